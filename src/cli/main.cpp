// fieldset-cli: Fieldset's configuration work from the command line.

#include <QCoreApplication>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "cli/CliCommands.h"
#include "link/qt/QtSerialLink.h"

using namespace fieldset;

namespace {

// SOURCE_DATE_EPOCH (seconds, UTC) makes the EDS dates reproducible;
// otherwise the PC's local time.
LocalDateTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm parts{};
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch && *epoch) {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (end && *end == '\0' && seconds >= 0) {
      t = static_cast<std::time_t>(seconds);
      gmtime_r(&t, &parts);
      return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
              parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    }
  }
  localtime_r(&t, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  CliContext context{std::cout, std::cerr, Now(), [](const std::string& device) {
                       ComPortMap map;
                       map.Assign(1, device);
                       return std::make_unique<QtSerialLink>(map);
                     }};
  return RunCli(args, context);
}
