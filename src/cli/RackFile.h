#pragma once
// The rack file of fieldset-cli: a rack and its settings as a person would
// choose them in the offline window and the configuration windows.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/SharedState.h"

namespace fieldset {

// The longest description or author a rack file may give. An EDS line of the
// strict format holds 255 characters and master tools read lines into buffers
// of that size; a longer text could never reach a reader whole, so it is
// refused with its field named instead of being cut without a word.
inline constexpr std::size_t MaxEdsTextLength = 255;

struct RackUnit {
  int slot = 0;
  int unit = 0;  // position in the editor's unit list of that slot
};

struct RackFile {
  Application application = Application::CANopen;
  int slotCount = 1;
  long long nodeId = 0;
  int baudCode = 0;
  std::vector<std::string> slots;          // names from the offline module list, or "None"
  std::map<int, std::vector<int>> ranges;  // slot -> list positions per channel
  struct Canopen {
    bool heartbeat = false;
    double heartbeatTime = 0;
    double guardTime = 0;
    double lifeTimeFactor = 0;
    double syncWindowLength = 0;
    bool timeStamp = false;
    std::string description;
    std::string createdBy;
  } canopen;
  struct DeviceNet {
    std::array<int, 3> produced{};
    int consumed = 0;
    int defaultConnection = 0;
    std::string description;
    std::string createdBy;
    // User-defined assemblies (online only); absent means default mode.
    std::optional<std::vector<std::vector<RackUnit>>> outputs;
    std::optional<std::vector<std::vector<RackUnit>>> inputs;
  } devicenet;
};

struct RackFileResult {
  std::optional<RackFile> rack;
  std::string error;  // "$.slots[2]: what is wrong"
};

RackFileResult ReadRackFile(std::string_view text);

}  // namespace fieldset
