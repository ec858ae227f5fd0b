#pragma once
// fieldset-cli run as a script runs it: through the shell, with nothing on
// its standard input, its exit status and what it printed kept.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TestFolder.h"

namespace fieldset::testing {

struct CliRun {
  int status = -1;
  std::string out, err;
};

// `args` as the shell reads them. Standard error goes to `errFile` and comes
// back in `err`; without one it is merged into `out`, as on a terminal.
inline CliRun RunCli(const std::string& args, const std::filesystem::path& errFile = {}) {
  CliRun r;
  const std::string errTo = errFile.empty() ? " 2>&1" : " 2>'" + errFile.string() + "'";
  const std::string command = std::string("'") + FIELDSET_CLI_PATH + "' " + args + errTo + " </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (!errFile.empty()) r.err = FileText(errFile);
  return r;
}

}  // namespace fieldset::testing
