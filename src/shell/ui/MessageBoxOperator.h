#pragma once
// The person at the screen: real message boxes.

#include <QMessageBox>
#include <QWidget>

#include "link/Operator.h"

namespace fieldset {

inline constexpr const char* kProgramTitle = "Fieldset";

// The icon a message box of this kind shows (see Operator::Icon).
QMessageBox::Icon BoxIcon(Operator::Icon icon, const std::string& title);

// Every box and dialog belongs to the window the person is working in (the
// active one, or the modal one in front), so the window manager keeps it in
// front of that window and that window in front of the others; `parent` is
// the owner only when none of the program's windows is active.
class MessageBoxOperator : public Operator {
 public:
  explicit MessageBoxOperator(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }
  // The window the next box belongs to.
  QWidget* Owner() const;

  void ShowMessage(const std::string& text, const std::string& title, Icon icon) override;
  void ShowMessageWithDetail(const std::string& text, const std::string& detail, const std::string& title,
                             Icon icon) override;
  bool AskYesNo(const std::string& text, const std::string& title) override;
  bool AskOkCancel(const std::string& text, const std::string& title) override;
  // "Changes to the controller" (ChangesDialog): true on "Write".
  bool ConfirmChanges(const std::vector<std::string>& lines) override;
  // The same dialog with "Erase" (Reset EEPROM).
  bool ConfirmErase(const std::vector<std::string>& lines) override;
  void SetStatus(const std::string&) override {}

 private:
  QWidget* parent_;
};

}  // namespace fieldset
