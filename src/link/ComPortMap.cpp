/*
 * Maps COM numbers 1..MaxComPorts to device paths; index 0 of the array is never filled. A map
 * starts either from the system's sorted devices or from Windows COMn names. Assign then overrides
 * entries, typically with values that ParsePortOption accepted. DeviceFor and Describe treat an
 * empty entry as unmapped. PortFileName turns a device path into a fragment usable in file names.
 */
#include "link/ComPortMap.h"

#include <algorithm>

namespace fieldset {

namespace {
bool KeptInName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}
}  // namespace

std::string PortFileName(const std::string& device) {
  std::string_view path = device;
  for (const std::string_view prefix : {std::string_view("/dev/"), std::string_view("\\\\.\\")})
    if (path.substr(0, prefix.size()) == prefix) path.remove_prefix(prefix.size());
  std::string name;
  for (const char c : path) name.push_back(KeptInName(c) ? c : '-');
  const std::size_t first = name.find_first_not_of("-.");
  // Leading "-" and "." are dropped so the name can never be hidden or taken as an option. A name
  // made only of those characters becomes "port".
  return first == std::string::npos ? "port" : name.substr(first);
}

ComPortMap ComPortMap::FromSystemDevices(std::vector<std::string> systemDevices) {
  std::sort(systemDevices.begin(), systemDevices.end());
  ComPortMap map;
  // After sorting, the first device is COM 1. Devices beyond MaxComPorts are ignored.
  for (std::size_t i = 0; i < systemDevices.size() && i < MaxComPorts; ++i)
    map.devices_[i + 1] = systemDevices[i];
  return map;
}

ComPortMap ComPortMap::WindowsNames() {
  ComPortMap map;
  for (std::size_t n = 1; n <= MaxComPorts; ++n) map.devices_[n] = "COM" + std::to_string(n);
  return map;
}

void ComPortMap::Assign(int number, std::string device) {
  // An out-of-range number is ignored without any error.
  if (number >= 1 && number <= static_cast<int>(MaxComPorts)) devices_[number] = std::move(device);
}

std::optional<std::string> ComPortMap::DeviceFor(int number) const {
  if (number < 1 || number > static_cast<int>(MaxComPorts) || devices_[number].empty()) return std::nullopt;
  return devices_[number];
}

std::string ComPortMap::Describe() const {
  std::string text;
  for (std::size_t n = 1; n <= MaxComPorts; ++n) {
    if (devices_[n].empty()) continue;
    if (!text.empty()) text += "\n";
    text += "COM " + std::to_string(n) + " = " + devices_[n];
  }
  return text.empty() ? "No serial device found" : text;
}

std::optional<PortOption> ParsePortOption(std::string_view text) {
  const auto eq = text.find('=');
  // This rejects a missing "=", an empty number and an empty device.
  if (eq == std::string_view::npos || eq == 0 || eq + 1 >= text.size()) return std::nullopt;
  int number = 0;
  for (char c : text.substr(0, eq)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
    // Stopping at 99 keeps long digit runs from overflowing. Leading zeros are accepted, so "07=x"
    // gives 7.
    if (number > 99) return std::nullopt;
  }
  if (number < 1 || number > static_cast<int>(MaxComPorts)) return std::nullopt;
  return PortOption{number, std::string(text.substr(eq + 1))};
}

}  // namespace fieldset
