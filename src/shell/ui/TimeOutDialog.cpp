#include "shell/ui/TimeOutDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fieldset {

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
    if (!ApplyTimeOutText(state_, TimeOutValue->text().toStdString()))
      TimeOutValue->setText(QString::number(state_.ConsoleTimeoutMs));
    close();
  });
}

}  // namespace fieldset
