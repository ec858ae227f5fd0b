#include "shell/ui/MessageBoxOperator.h"

#include <QApplication>
#include <QMessageBox>

#include "shell/ui/ChangesDialog.h"

namespace fieldset {

namespace {
QString TitleOf(const std::string& title) {
  return title.empty() ? QString(kProgramTitle) : QString::fromStdString(title);
}
bool Shown(const QWidget* window) {
  return window && window->isVisible();
}
}  // namespace

QMessageBox::Icon BoxIcon(Operator::Icon icon, const std::string& title) {
  switch (icon) {
    case Operator::Icon::Information:
      return QMessageBox::Information;
    case Operator::Icon::Warning:
      return QMessageBox::Warning;
    case Operator::Icon::Error:
      return QMessageBox::Critical;
    case Operator::Icon::None:
      break;
  }
  // A message whose kind its caller left open is judged by its title, as
  // the person reads it: every box has an icon, and one kind one icon.
  if (title == "Error") return QMessageBox::Critical;
  if (title == "Warning" || title == "Warn") return QMessageBox::Warning;
  return QMessageBox::Information;
}

QWidget* MessageBoxOperator::Owner() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  // The active window, even while an operation has disabled it: the person
  // looks at it. Not the main window while another window has disabled it
  // (the offline window, the time-out dialog): that window is the person's.
  if (QWidget* active = QApplication::activeWindow();
      Shown(active) && (active->isEnabled() || active != parent_))
    return active;
  // None active (the person is in another program): the main window when it
  // can be used, else the window standing in for it (the main window is
  // hidden or disabled while a configuration or the offline window is open).
  if (Shown(parent_) && parent_->isEnabled()) return parent_;
  QWidget* standIn = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = window->windowType();
    if (window == parent_ || !Shown(window) || (type != Qt::Window && type != Qt::Dialog)) continue;
    if (window->isEnabled()) return window;
    if (!standIn) standIn = window;
  }
  return standIn ? standIn : parent_;
}

void MessageBoxOperator::ShowMessage(const std::string& text, const std::string& title, Icon icon) {
  ShowMessageWithDetail(text, {}, title, icon);
}

void MessageBoxOperator::ShowMessageWithDetail(const std::string& text, const std::string& detail,
                                               const std::string& title, Icon icon) {
  QMessageBox box(Owner());
  // The box's own text is the one the person knows; what it means now is
  // the informative text under it, where it is read without a click.
  if (!detail.empty()) box.setInformativeText(QString::fromStdString(detail));
  box.setWindowTitle(TitleOf(title));
  box.setText(QString::fromStdString(text));
  box.setStandardButtons(QMessageBox::Ok);
  box.setIcon(BoxIcon(icon, title));
  box.exec();
}

bool MessageBoxOperator::AskYesNo(const std::string& text, const std::string& title) {
  return QMessageBox::question(Owner(), TitleOf(title), QString::fromStdString(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool MessageBoxOperator::AskOkCancel(const std::string& text, const std::string& title) {
  return QMessageBox::question(Owner(), TitleOf(title), QString::fromStdString(text),
                               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool MessageBoxOperator::ConfirmChanges(const std::vector<std::string>& lines) {
  ChangesDialog dialog(lines, Owner());
  return dialog.exec() == QDialog::Accepted;
}

bool MessageBoxOperator::ConfirmErase(const std::vector<std::string>& lines) {
  ChangesDialog dialog(lines, Owner(), ChangesDialog::Action::Erase);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace fieldset
