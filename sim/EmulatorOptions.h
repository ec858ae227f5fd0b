#pragma once
// The command line of trellis-sim, turned into an EmulatorConfig.

#include <string>
#include <string_view>
#include <vector>

#include "EmulatorConfig.h"

namespace fieldset::sim {

struct EmulatorOptions {
  EmulatorConfig config;
  bool showHelp = false;
  bool showVersion = false;
  std::string error;  // empty when the command line was understood
  bool ok() const { return error.empty(); }
};

// argv[0] is the program name and is skipped.
EmulatorOptions ParseEmulatorOptions(int argc, const char* const* argv);
EmulatorOptions ParseEmulatorOptions(const std::vector<std::string>& args);

// "PX05,SX105,-,id:2C" -> one RackSlot per item; an empty vector and `error`
// set when an item is not understood.
std::vector<RackSlot> ParseRackList(std::string_view list, std::string& error);

std::string EmulatorUsage();

// "trellis-sim VERSION", the version of the build (CMake's project version).
std::string EmulatorVersion();

}  // namespace fieldset::sim
