/*
 * Small independent window that edits the console time-out: the box starts with the current value,
 * and OK hands its text to ApplyTimeOutText before closing.
 */
#include "shell/ui/TimeOutDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/NumberBox.h"

namespace fieldset {

TimeOutDialog::TimeOutDialog(SharedState& state, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Window), state_(state) {
  setObjectName("TimeOut_F");
  setWindowTitle("TimeOut Setting");
  // The dialog frees itself when closed, so whoever opens it keeps no owning pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  valueBox_ = new QLineEdit(QString::number(state_.Link.ConsoleTimeoutMs), this);
  valueBox_->setObjectName("TimeOutValue");
  // Milliseconds; a fraction is rounded.
  TakeNumbers(valueBox_, NumberKind::Decimal);
  auto* label = new QLabel("Input TimeOut Value (0ms<TimeOut<100000ms)", this);
  label->setBuddy(valueBox_);
  valueBox_->setAccessibleName(label->text());
  okButton_ = new QPushButton("OK", this);
  okButton_->setObjectName("OKButton");
  okButton_->setMinimumWidth(90);
  auto* entry = new QHBoxLayout;
  entry->addWidget(valueBox_, 1);
  entry->addSpacing(12);
  entry->addWidget(okButton_);
  auto* dialog = new QVBoxLayout(this);
  dialog->addWidget(label);
  dialog->addLayout(entry);
  dialog->setSizeConstraint(QLayout::SetFixedSize);
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, [this] {
    // When the text is not taken, the box shows the stored value again; the window closes either
    // way.
    if (!ApplyTimeOutText(state_, valueBox_->text().toStdString()))
      valueBox_->setText(QString::number(state_.Link.ConsoleTimeoutMs));
    close();
  });
}

}  // namespace fieldset
