#pragma once
// "TimeOut Setting": the console time-out in milliseconds.

#include <QDialog>

#include "base/SharedState.h"
#include "shell/TimeOutSetting.h"

class QLineEdit;
class QPushButton;

namespace fieldset {

class TimeOutDialog : public QDialog {
 public:
  TimeOutDialog(SharedState& state, QWidget* mainWindow);

 private:
  // Controls, each with the documented name it carries as objectName.
  QLineEdit* valueBox_ = nullptr;    // TimeOutValue
  QPushButton* okButton_ = nullptr;  // OKButton

  SharedState& state_;
};

}  // namespace fieldset
