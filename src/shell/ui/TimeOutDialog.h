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
  QLineEdit* TimeOutValue = nullptr;
  QPushButton* OKButton = nullptr;

 private:
  SharedState& state_;
};

}  // namespace fieldset
