#pragma once
// Everything an operation needs from the person: messages, questions and the
// status line. The application shows real message boxes; tests answer from a
// script.

#include <string>

namespace fieldset {

class Operator {
 public:
  enum class Icon { None, Information, Warning, Error };

  virtual ~Operator() = default;
  // An empty title means the program's own title.
  virtual void ShowMessage(const std::string& text, const std::string& title = {},
                           Icon icon = Icon::None) = 0;
  virtual bool AskYesNo(const std::string& text, const std::string& title = {}) = 0;
  virtual bool AskOkCancel(const std::string& text, const std::string& title = {}) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  // An operation has taken the controller: the front end disables whatever
  // could start another one. Given back by the front end when the operation returns.
  virtual void OperationStarted() {}
};

} // namespace fieldset
