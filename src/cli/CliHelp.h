#pragma once
// fieldset-cli's commands, the options each takes and their help: one table,
// so the help a command prints and the options it accepts never disagree.

#include <string>
#include <string_view>
#include <vector>

namespace fieldset {

struct CliOptionHelp {
  const char* name;   // without "--": "port"
  const char* value;  // "DEVICE"; "" for a switch
  const char* text;
};

struct CliCommandHelp {
  const char* name;
  const char* usage;  // after "fieldset-cli "
  const char* text;   // what the command does
  std::vector<CliOptionHelp> options;
};

// The command of that name; nullptr for none.
const CliCommandHelp* FindCliCommand(std::string_view name);
const std::vector<CliCommandHelp>& CliCommands();

// The command takes --option.
bool CommandTakes(const CliCommandHelp& command, std::string_view option);

// `fieldset-cli help COMMAND`, `fieldset-cli COMMAND --help`.
std::string CommandHelpText(const CliCommandHelp& command);

// A usage error: what was wrong, then where the help is
// ("Try 'fieldset-cli help write'."; without a known command, the general help).
std::string UsageErrorText(std::string_view command, const std::string& what);

}  // namespace fieldset
