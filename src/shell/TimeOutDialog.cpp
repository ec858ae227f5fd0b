/*
 * The "TimeOut Setting" window: a line edit holding the console time-out in milliseconds, and an
 * OK button. OK hands the edit's text to ApplyTimeOutText and then closes the window, which
 * deletes itself.
 */
#include "shell/TimeOutDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "link/NumberText.h"

namespace fieldset {

bool ApplyTimeOutText(SharedState& state, const std::string& text) {
  // Leading blanks skipped, trailing text ignored, like the console's numbers.
  const double value = LeadingNumber(text);
  // Written as !(value > 0) so that a NaN is refused as well as zero and negative values.
  if (value >= 100000 || !(value > 0)) return false;
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  const double rounded = RoundHalfEven(value);
  if (rounded < 1) return false;  // 0.3 would round to a time-out of nothing
  state.ConsoleTimeoutMs = static_cast<std::uint32_t>(rounded);
  return true;
}

TimeOutDialog::TimeOutDialog(SharedState& state, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Window), state_(state) {
  setObjectName("TimeOut_F");
  setWindowTitle("TimeOut Setting");
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(340, 120);
  auto* label = new QLabel("Input TimeOut Value (0ms<TimeOut<100000ms)", this);
  label->setGeometry(12, 10, 320, 22);
  TimeOutValue = new QLineEdit(QString::number(state_.ConsoleTimeoutMs), this);
  TimeOutValue->setObjectName("TimeOutValue");
  TimeOutValue->setGeometry(12, 40, 200, 26);
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(230, 38, 90, 30);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, [this] {
    // A refused text is replaced by the value still in force; the window closes either way.
    if (!ApplyTimeOutText(state_, TimeOutValue->text().toStdString()))
      TimeOutValue->setText(QString::number(state_.ConsoleTimeoutMs));
    close();
  });
}

}  // namespace fieldset
