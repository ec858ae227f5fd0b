#include "shell/ui/TimeOutDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/NumberBox.h"

namespace fieldset {

TimeOutDialog::TimeOutDialog(SharedState& state, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Window), state_(state) {
  setObjectName("TimeOut_F");
  setWindowTitle("TimeOut Setting");
  setAttribute(Qt::WA_DeleteOnClose);
  TimeOutValue = new QLineEdit(QString::number(state_.ConsoleTimeoutMs), this);
  TimeOutValue->setObjectName("TimeOutValue");
  // Milliseconds; a fraction is rounded.
  TakeNumbers(TimeOutValue, NumberKind::Decimal);
  auto* label = new QLabel("Input TimeOut Value (0ms<TimeOut<100000ms)", this);
  label->setBuddy(TimeOutValue);
  TimeOutValue->setAccessibleName(label->text());
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setMinimumWidth(90);
  auto* entry = new QHBoxLayout;
  entry->addWidget(TimeOutValue, 1);
  entry->addSpacing(12);
  entry->addWidget(OKButton);
  auto* dialog = new QVBoxLayout(this);
  dialog->addWidget(label);
  dialog->addLayout(entry);
  dialog->setSizeConstraint(QLayout::SetFixedSize);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, [this] {
    if (!ApplyTimeOutText(state_, TimeOutValue->text().toStdString()))
      TimeOutValue->setText(QString::number(state_.ConsoleTimeoutMs));
    close();
  });
}

}  // namespace fieldset
