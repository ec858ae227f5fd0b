#pragma once
// Everything an operation needs from the person: messages, questions and the
// status line. The application shows real message boxes; tests answer from a
// script.

#include <cstddef>
#include <string>
#include <vector>

namespace fieldset {

class Operator {
 public:
  // What kind of message it is, shown as the box's icon:
  //   Error        an operation failed on its way (the line, the controller,
  //                a file that could not be written): "Timeout", a verify;
  //   Warning      it was refused or could not start, or something needs
  //                the person's eye: "Can't open COM 5!", "COM 5 has been
  //                occupied", a refused file, a module not supported;
  //   Information  a result or a note;
  //   None         the front end judges by the title ("Error", "Warning").
  enum class Icon { None, Information, Warning, Error };

  virtual ~Operator() = default;
  // An empty title means the program's own title.
  virtual void ShowMessage(const std::string& text, const std::string& title = {},
                           Icon icon = Icon::None) = 0;
  // A message and what follows from it, beside the text: a message box's
  // detail, the lines after it on a terminal. The text stays the one the
  // person knows ("Timeout"); the detail says what it means now.
  virtual void ShowMessageWithDetail(const std::string& text, const std::string& detail,
                                     const std::string& title = {}, Icon icon = Icon::None) {
    (void)detail;
    ShowMessage(text, title, icon);
  }
  virtual bool AskYesNo(const std::string& text, const std::string& title = {}) = 0;
  virtual bool AskOkCancel(const std::string& text, const std::string& title = {}) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  // Right before a write to the controller: what the write changes there, one
  // line per changed setting (an empty list: no setting changes). True: the
  // person chose "Write"; false: "Cancel", and nothing more is sent. Every
  // front end answers it itself, wrappers pass it on: a default answer could
  // let a write through unseen.
  virtual bool ConfirmChanges(const std::vector<std::string>& lines) = 0;
  // The same question before a write that erases the stored configuration
  // (Reset EEPROM): the button that goes on says "Erase". A front end that
  // makes no difference asks ConfirmChanges.
  virtual bool ConfirmErase(const std::vector<std::string>& lines) { return ConfirmChanges(lines); }
  // An operation has taken the controller: the front end disables whatever
  // could start another one. Given back by the front end when the operation returns.
  virtual void OperationStarted() {}
  // A long transfer moves on: `done` of `total` words of `phase` ("Connect",
  // "Backup", "Write", "Read-back", "Reset EEPROM", "Restore"). Within one
  // phase `done` never goes back and reaches `total` once, if the phase
  // completes; a new phase starts again from 0.
  virtual void ReportProgress(const std::string& phase, std::size_t done, std::size_t total) {
    (void)phase;
    (void)done;
    (void)total;
  }
};

}  // namespace fieldset
