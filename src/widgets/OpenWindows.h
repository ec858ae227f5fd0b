#pragma once
// The windows the program has open besides the main window: at most one of
// each kind, found by kind. The main window holds them, and they go with
// it: whatever is still open when it goes is deleted.

#include <QPointer>
#include <QWidget>
#include <typeindex>
#include <utility>
#include <vector>

namespace fieldset {

class OpenWindows {
 public:
  OpenWindows() = default;
  OpenWindows(const OpenWindows&) = delete;
  OpenWindows& operator=(const OpenWindows&) = delete;
  ~OpenWindows();

  // The open window of kind W, or nullptr.
  template <typename W>
  W* Find() const {
    return static_cast<W*>(Find(typeid(W)));
  }
  // `window` is the open window of kind W from now on.
  template <typename W>
  void Hold(W* window) {
    Hold(typeid(W), window);
  }
  // Shows the open window of kind W, not modal, brought to the front: the
  // one already open, unless `stale` says it shows what no longer is (it is
  // then deleted); otherwise the one `make` returns, held from now on.
  template <typename W, typename Stale, typename Make>
  W* Show(Stale stale, Make make) {
    W* window = Find<W>();
    if (window && stale(*window)) {
      delete window;
      window = nullptr;
    }
    if (!window) {
      window = make();
      Hold(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
  }
  // `window` is closing: it is no longer found, unless another took its place.
  template <typename W>
  void Release(const W* window) {
    if (Find<W>() == window) Hold(typeid(W), nullptr);
  }

 private:
  QWidget* Find(std::type_index kind) const;
  void Hold(std::type_index kind, QWidget* window);

  // In the order the kinds first opened.
  std::vector<std::pair<std::type_index, QPointer<QWidget>>> windows_;
};

}  // namespace fieldset
