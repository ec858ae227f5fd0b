#pragma once
// "PDO Setting Result": the generated receive and transmit PDOs, one tab per
// direction, read-only. The tables do not change while the CANopen window is
// open, so the grid is rebuilt only when a tab is chosen.

#include <QWidget>

#include "base/SharedState.h"

class QGroupBox;
class QTabBar;

namespace fieldset {

class TextGridView;

class PdoResultView : public QWidget {
 public:
  // A window of its own; `parent` (the CANopen window) takes it along when it goes.
  explicit PdoResultView(const SharedState& state, QWidget* parent = nullptr);

  // Rebuilds the grid for the selected tab ("R" receive, "T" transmit).
  void Refill();

 private:
  // Controls, each with the documented name it carries as objectName.
  QGroupBox* frame_ = nullptr;    // SettingResultFrame
  QTabBar* tabs_ = nullptr;       // PDOParaTableTag
  TextGridView* grid_ = nullptr;  // PDOParaRecord

  const SharedState& state_;
};

}  // namespace fieldset
