#pragma once
// A message box the window shows with an OK button, as the model asks for it.

#include <string>

namespace fieldset {

struct UserMessage {
  std::string Text;
  // Empty: the program's own title.
  std::string Title;

  bool operator==(const UserMessage&) const = default;
};

}  // namespace fieldset
