#pragma once
// "TimeOut Setting": the console time-out in milliseconds.

#include <QDialog>

#include "shell/SharedState.h"

class QLineEdit;
class QPushButton;

namespace fieldset {

// Reads the dialog's text as the console time-out: 1..99999 ms, rounded
// halves to even; anything else leaves the current value.
bool ApplyTimeOutText(SharedState& state, const std::string& text);

class TimeOutDialog : public QDialog {
 public:
  TimeOutDialog(SharedState& state, QWidget* mainWindow);
  QLineEdit* TimeOutValue = nullptr;
  QPushButton* OKButton = nullptr;

 private:
  SharedState& state_;
};

}  // namespace fieldset
