#include "shell/ui/MessageBoxOperator.h"

#include <QMessageBox>

#include "shell/ui/ChangesDialog.h"

namespace fieldset {

namespace {
QString TitleOf(const std::string& title) {
  return title.empty() ? QString(kProgramTitle) : QString::fromStdString(title);
}
}  // namespace

void MessageBoxOperator::ShowMessage(const std::string& text, const std::string& title, Icon icon) {
  ShowMessageWithDetail(text, {}, title, icon);
}

void MessageBoxOperator::ShowMessageWithDetail(const std::string& text, const std::string& detail,
                                               const std::string& title, Icon icon) {
  QMessageBox box(parent_);
  // The box's own text is the one the person knows; what it means now is
  // the informative text under it, where it is read without a click.
  if (!detail.empty()) box.setInformativeText(QString::fromStdString(detail));
  box.setWindowTitle(TitleOf(title));
  box.setText(QString::fromStdString(text));
  box.setStandardButtons(QMessageBox::Ok);
  switch (icon) {
    case Icon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case Icon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case Icon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case Icon::None:
      break;
  }
  box.exec();
}

bool MessageBoxOperator::AskYesNo(const std::string& text, const std::string& title) {
  return QMessageBox::question(parent_, TitleOf(title), QString::fromStdString(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool MessageBoxOperator::AskOkCancel(const std::string& text, const std::string& title) {
  return QMessageBox::question(parent_, TitleOf(title), QString::fromStdString(text),
                               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool MessageBoxOperator::ConfirmChanges(const std::vector<std::string>& lines) {
  ChangesDialog dialog(lines, parent_);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace fieldset
