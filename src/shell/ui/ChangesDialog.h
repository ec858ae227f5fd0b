#pragma once
// "Changes to the controller": what a write is about to change in the
// controller, one line per changed setting, before anything is written.
// "Write" ("Erase" before Reset EEPROM) goes on, "Cancel" (also Escape and
// Enter) stops the write with nothing sent. The list scrolls and can be selected and copied (Ctrl+C);
// "Copy All" puts the whole list on the clipboard.

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QTextEdit;
class QPushButton;

namespace fieldset {

// The one line of an empty list: the write changes no setting.
inline constexpr const char* NoChangesLine =
    "Nothing changes: the controller already holds this configuration.";

class ChangesDialog : public QDialog {
  Q_OBJECT
 public:
  // What the button that goes on does.
  enum class Action { Write, Erase };

  explicit ChangesDialog(const std::vector<std::string>& lines, QWidget* parent = nullptr,
                         Action action = Action::Write);

  // The list as the clipboard gets it: one change per line, each ending with
  // a line break; an empty list gives NoChangesLine.
  QString ListText() const;

 private:
  void CopyAll();

  QLabel* heading_ = nullptr;
  QTextEdit* list_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QPushButton* writeButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace fieldset
