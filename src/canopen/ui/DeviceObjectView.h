#pragma once
// "Device Object Information": the process-data objects of the I/O profile
// and the output error settings, digital on one tab and analog on the other.
// Shows the values present when a tab is chosen.

#include <QWidget>

#include "base/SharedState.h"

class QGroupBox;
class QTabBar;

namespace fieldset {

class TextGridView;

class DeviceObjectView : public QWidget {
 public:
  // A window of its own; `parent` (the CANopen window) takes it along when it goes.
  explicit DeviceObjectView(const SharedState& state, QWidget* parent = nullptr);

  // Rebuilds the grid for the selected tab.
  void Refill();

 private:
  // Controls, each with the documented name it carries as objectName.
  QGroupBox* frame_ = nullptr;    // SettingResultFrame
  QTabBar* tabs_ = nullptr;       // DeviceObjectTab
  TextGridView* grid_ = nullptr;  // DeviceObjectRecord

  const SharedState& state_;
};

}  // namespace fieldset
