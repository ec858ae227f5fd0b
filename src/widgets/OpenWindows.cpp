#include "widgets/OpenWindows.h"

namespace fieldset {

OpenWindows::~OpenWindows() {
  // A window may take another along as it goes; the pointers follow.
  const auto open = std::move(windows_);
  for (const auto& [kind, window] : open) delete window.data();
}

QWidget* OpenWindows::Find(std::type_index kind) const {
  for (const auto& [held, window] : windows_)
    if (held == kind) return window.data();
  return nullptr;
}

void OpenWindows::Hold(std::type_index kind, QWidget* window) {
  for (auto& [held, slot] : windows_) {
    if (held == kind) {
      slot = window;
      return;
    }
  }
  windows_.emplace_back(kind, window);
}

}  // namespace fieldset
