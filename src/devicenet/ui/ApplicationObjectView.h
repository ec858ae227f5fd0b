#pragma once
// "Application Object Information": one row per slot with the fourteen
// attributes of its application object. Filled when it loads; opening it
// again while it is loaded only brings it to the front.

#include <QWidget>

#include "base/SharedState.h"
#include "widgets/OpenWindows.h"

class QGroupBox;

namespace fieldset {

class TextGridView;

class ApplicationObjectView : public QWidget {
 public:
  explicit ApplicationObjectView(const SharedState& state);

  // Loads the view of `state` among the open `windows` (unless it is
  // loaded) and shows it, not modal.
  static ApplicationObjectView* Open(OpenWindows& windows, const SharedState& state);
  // The loaded view, or nullptr.
  static ApplicationObjectView* Loaded(const OpenWindows& windows);
  // Unloads it if it is loaded.
  static void Unload(OpenWindows& windows);

 private:
  // Controls, each with the documented name it carries as objectName.
  QGroupBox* frame_ = nullptr;    // AppObjFrame
  TextGridView* grid_ = nullptr;  // AppObjRecord

  const SharedState& state_;
};

}  // namespace fieldset
