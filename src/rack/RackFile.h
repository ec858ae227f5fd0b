#pragma once
// The rack file: a rack and its settings as a person chooses them in the
// offline window, the range panel and the configuration windows. It is the
// project's document: fieldset-cli builds EDS files and writes controllers
// from it, the windows open and save it, and `scan --json` prints one of what
// a controller holds, so one controller can be cloned onto another.
//
// This is the record; files/RackFileJson reads and writes its JSON,
// rack/RackApply puts it into the shared state and rack/RackCapture takes it
// out again.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/SharedState.h"

namespace fieldset {

// The "format" and "version" members every rack file written carries. Files
// without them (written before they existed) are read as version 1.
inline constexpr const char* RackFileFormat = "fieldset-rack";
inline constexpr int RackFileVersion = 1;

// The longest description or author a rack file may give. An EDS line of the
// strict format holds 255 characters and master tools read lines into buffers
// of that size; a longer text could never reach a reader whole, so it is
// refused with its field named instead of being cut without a word.
inline constexpr std::size_t MaxEdsTextLength = 255;

struct RackUnit {
  int slot = 0;
  int unit = 0;  // position in the editor's unit list of that slot
  friend bool operator==(const RackUnit&, const RackUnit&) = default;
};

// The safe state of one digital output byte (mode: the mask of the channels
// that take the value; value: their bit pattern) or of one analog output
// channel (mode 1 drives the value, 0 holds the last one; value in the unit
// of the channel's range).
struct RackOutputError {
  int mode = 0;
  double value = 0;
  friend bool operator==(const RackOutputError&, const RackOutputError&) = default;
};

// What scan saw beyond the rack data: written for the person, never read.
struct RackControllerNotes {
  std::string firmware;
  std::string baud;
  std::string storedConfiguration;  // "kept", "discarded" or "none"
  friend bool operator==(const RackControllerNotes&, const RackControllerNotes&) = default;
};

struct RackFile {
  Application application = Application::CANopen;
  int slotCount = 1;
  long long nodeId = 0;
  int baudCode = 0;
  std::vector<std::string> slots;          // catalogue model names, or "None"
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
    // slot -> one entry per digital output byte or analog output channel;
    // slots not named keep the stored settings (or the defaults).
    std::map<int, std::vector<RackOutputError>> outputErrors;
    friend bool operator==(const Canopen&, const Canopen&) = default;
  } canopen;
  struct DeviceNet {
    std::array<int, 3> produced{};
    int consumed = 0;
    int defaultConnection = 0;
    std::string description;
    std::string createdBy;
    // User-defined assemblies; absent means default mode.
    std::optional<std::vector<std::vector<RackUnit>>> outputs;
    std::optional<std::vector<std::vector<RackUnit>>> inputs;
    friend bool operator==(const DeviceNet&, const DeviceNet&) = default;
  } devicenet;
  std::optional<RackControllerNotes> controller;
  friend bool operator==(const RackFile&, const RackFile&) = default;
};

}  // namespace fieldset
