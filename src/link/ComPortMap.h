#pragma once
// Which device stands behind "COM n". On Windows COM n is the system port
// COMn. Elsewhere COM n is the n-th serial device the system reports (sorted
// by path), and `--port N=DEVICE` assigns or overrides an entry (a USB
// adapter, a symlink, the emulator's pseudo-terminal).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/SharedState.h"

namespace fieldset {

class ComPortMap {
 public:
  ComPortMap() = default;
  // `systemDevices` as the system reports them; they are sorted here.
  static ComPortMap FromSystemDevices(std::vector<std::string> systemDevices);
  static ComPortMap WindowsNames();

  void Assign(int number, std::string device);
  std::optional<std::string> DeviceFor(int number) const;
  // One line per mapped entry, "COM 1 = /dev/ttyUSB0", for the port list's tooltip.
  std::string Describe() const;

 private:
  std::array<std::string, MaxComPorts + 1> devices_{};  // index 1..10
};

struct PortOption {
  int number = 0;
  std::string device;
};

// A port's name in file and folder names: the device path without "/dev/"
// (or "\\.\"), every character but letters, digits, ".", "_" and "-" made
// "-" ("/dev/ttyUSB0": "ttyUSB0", "/dev/pts/5": "pts-5"); never hidden, "."
// or a name read as an option.
std::string PortFileName(const std::string& device);

// Parses the value of `--port N=DEVICE`; N must be 1..10 and DEVICE not empty.
std::optional<PortOption> ParsePortOption(std::string_view text);

}  // namespace fieldset
