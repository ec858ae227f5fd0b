// A port that cannot be opened is reported with the device and the system's
// reason, in the windows (through OpenControllerPort) and in fieldset-cli.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/CliCommands.h"
#include "link/Connect.h"
#include "link/qt/QtSerialLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;
using Status = PortOpenResult::Status;

// Each row fixes how the Qt error, the system's text and the access errno turn into a status and a
// message. A PermissionError becomes OtherError when the errno is EACCES and InUse when it is 0,
// so a busy port is told apart from a refused one. In every row the message is the device, a colon
// and the system's text unchanged.
TEST(QtSerialLink, AFailedOpenNamesTheDeviceAndTheReason) {
  const struct {
    const char* what;
    QSerialPort::SerialPortError error;
    const char* systemText;
    int accessError;
    Status status;
    const char* text;
  } cases[] = {
      {"no permission for this user", QSerialPort::PermissionError, "Permission denied", EACCES,
       Status::OtherError, "/dev/ttyUSB0: Permission denied"},
      {"held by another program", QSerialPort::PermissionError, "Device or resource busy", 0, Status::InUse,
       "/dev/ttyUSB0: Device or resource busy"},
      {"gone", QSerialPort::DeviceNotFoundError, "No such file or directory", 0, Status::NotFound,
       "/dev/ttyUSB0: No such file or directory"},
      {"no serial line", QSerialPort::UnsupportedOperationError, "Inappropriate ioctl for device", 0,
       Status::OtherError, "/dev/ttyUSB0: Inappropriate ioctl for device"},
      {"adapter fault", QSerialPort::ResourceError, "Input/output error", 0, Status::OtherError,
       "/dev/ttyUSB0: Input/output error"},
  };
  for (const auto& c : cases) {
    const PortOpenResult result = DescribeOpenFailure("/dev/ttyUSB0", c.error, c.systemText, c.accessError);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.errorText, c.text) << c.what;
  }
  // A control byte in the device name is spelled out in the message as the four characters
  // backslash, x, 1, b rather than passed through raw, while the rest of the name and the reason
  // stay as given.
  EXPECT_EQ(DescribeOpenFailure("/dev/\x1b[2J", QSerialPort::ResourceError, "x", 0).errorText,
            "/dev/\\x1b[2J: x");
}

// Real paths that are no serial line: the windows' message and fieldset-cli's
// both read "DEVICE: reason".
TEST(QtSerialLink, PathsThatAreNoSerialLineAreReportedWithTheirReason) {
  // A directory and a plain file, made fresh for this run, stand for real paths that open or fail
  // without being a serial line. The directory fails with "Is a directory", while the file and
  // /dev/null fail on the serial setup with "Inappropriate ioctl for device".
  const fs::path folder = testing::TestFolder("qtserial");
  fs::create_directories(folder / "dir");
  std::ofstream(folder / "file") << "x";
  const struct {
    std::string device;
    std::string message;
  } cases[] = {
      {(folder / "dir").string(), (folder / "dir").string() + ": Is a directory"},
      {(folder / "file").string(), (folder / "file").string() + ": Inappropriate ioctl for device"},
      {"/dev/null", "/dev/null: Inappropriate ioctl for device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    ComPortMap map;
    map.Assign(1, c.device);
    QtSerialLink link(map);
    testing::ScriptedOperator person;
    // The window path must fail and show the operator exactly one message, with no retry prompt or
    // second line.
    EXPECT_EQ(OpenControllerPort(link, person, 1), OperationResult::Failed);
    EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{c.message});

    std::ostringstream out, err;
    // The CLI builds its own QtSerialLink from the device it is given, so the same path is opened
    // through a second, independent route.
    CliContext context{out, err, LocalDateTime{2026, 12, 12, 9, 0, 0}, [](const std::string& device) {
                         ComPortMap cliMap;
                         cliMap.Assign(1, device);
                         return std::make_unique<QtSerialLink>(cliMap);
                       }};
    // A failed scan exits with 1 and writes the same "DEVICE: reason" text to stderr as one
    // newline-ended line, with nothing else on it.
    EXPECT_EQ(RunCli({"scan", "--port", c.device}, context), 1);
    EXPECT_EQ(err.str(), c.message + "\n");
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace fieldset
