#pragma once
// "Module Information": every slot with its channel counts. Filled once when
// it opens; not refreshed while open.

#include <QWidget>

#include "base/SharedState.h"

namespace fieldset {

class TextGridView;

class ModuleInfoWindow : public QWidget {
 public:
  explicit ModuleInfoWindow(const SharedState& state, QWidget* parent = nullptr);

 private:
  // Controls, each with the documented name it carries as objectName.
  TextGridView* grid_ = nullptr;  // ModuleInfoRecord
};

}  // namespace fieldset
