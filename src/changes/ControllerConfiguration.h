#pragma once
// A controller configuration as the EEPROM images carry it, in the terms the
// engineer set it in: the module of every slot, the range of every analog and
// counter channel, and the settings of the application (CANopen error
// control, SYNC window, time stamp and output error settings; DeviceNet
// assemblies and I/O connections).
//
// The record is decoded from the three images (block 0 from byte address 40
// with header, module entries and ranges; block 1; the chain from block 2)
// with the same decoders Connect and the configuration windows use, run on a
// scratch state. It is what both sides of a write preview are made of: what
// the controller holds now, and what it will hold after the write.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/SharedState.h"
#include "link/EepromBackup.h"

namespace fieldset {

// The words of the three images, as the controller keeps them.
struct ConfigurationImages {
  std::vector<std::uint32_t> Block0;  // block 0 from byte address 40
  std::vector<std::uint32_t> Block1;  // block 1 from address 0
  std::vector<std::uint32_t> Block2;  // block 2 from address 0, on into the blocks after it
  // False when only block 0 is known (Connect reads blocks 1 and 2 only for
  // a configuration it keeps): the application settings are then unknown.
  bool SettingsKnown = true;
};

// Output error setting of one digital output byte: ErrorMode is the mask of
// the channels that take the error value (0 = every channel holds its last
// state), ErrorValue their bit pattern.
struct DigitalErrorSetting {
  std::uint8_t Mode = 0;
  std::uint8_t Value = 0;
  friend bool operator==(const DigitalErrorSetting&, const DigitalErrorSetting&) = default;
};

// Output error setting of one analog output channel: mode 0 holds the last
// value, 1 drives the error value; the value is in the channel's unit.
struct AnalogErrorValue {
  std::uint8_t Mode = 0;
  float Value = 0;
  std::string Unit;  // "mA" or "V"
  friend bool operator==(const AnalogErrorValue&, const AnalogErrorValue&) = default;
};

struct SlotConfiguration {
  // Model name ("PX02", "SX105"); empty for an empty slot; "module code N"
  // for a module the catalogue does not know.
  std::string Module;
  // Range of each channel whose range the image holds, as the engineer
  // writes it ("0~20 mA", "Pt100 -100~100℃", "Counter Mode"). Empty for a
  // module without range list.
  std::vector<std::string> Ranges;
  // CANopen: per digital output byte, per analog output channel.
  std::vector<DigitalErrorSetting> DigitalErrors;
  std::vector<AnalogErrorValue> AnalogErrors;
  friend bool operator==(const SlotConfiguration&, const SlotConfiguration&) = default;
};

struct CanopenConfiguration {
  bool Heartbeat = false;           // else node guarding
  std::uint32_t HeartbeatTime = 0;  // ms
  std::uint32_t GuardTime = 0;      // ms
  std::uint32_t LifeTimeFactor = 0;
  std::uint32_t SyncWindowLength = 0;  // µs
  bool TimeStamp = false;
  friend bool operator==(const CanopenConfiguration&, const CanopenConfiguration&) = default;
};

// One assembly: its units in byte order ("slot 0 DO 00~07", "slot 2 AO 0").
using AssemblyUnits = std::vector<std::string>;

struct DeviceNetConfiguration {
  // False: the controller builds the assemblies of that side from its
  // modules; they are then the default assemblies of the stored rack.
  bool OutputsUserDefined = false;
  bool InputsUserDefined = false;
  std::vector<AssemblyUnits> Outputs;
  std::vector<AssemblyUnits> Inputs;
  // Produced connection of Poll, Strobe and COS/Cyclic, consumed of Poll,
  // named as the engineer picked them: "None", "input assembly 2",
  // "slot 0 DI data", "list item 9" (past the list).
  std::array<std::string, 3> Produced{};
  std::string Consumed;
  std::uint32_t DefaultConnection = 0;  // 0 Poll, 1 Strobe, 2 COS, 3 Cyclic
  friend bool operator==(const DeviceNetConfiguration&, const DeviceNetConfiguration&) = default;
};

struct ControllerConfiguration {
  // False: no stored configuration (erased cells, a marker that is not 436,
  // a header Connect refuses, or what Reset EEPROM leaves).
  bool Stored = false;
  Application App = Application::CANopen;
  // The node-ID switches belong to the controller, not to the images: only a
  // record made from the state or from a backup knows them.
  std::optional<int> NodeId;
  int BaudCode = 0;
  std::string BaudText;  // "125 Kbps", "Initial Mode", "Error"
  int SlotCount = 0;
  std::vector<SlotConfiguration> Slots;
  bool SettingsKnown = true;
  std::optional<CanopenConfiguration> Canopen;      // App CANopen and settings known
  std::optional<DeviceNetConfiguration> DeviceNet;  // App DeviceNet and settings known
  friend bool operator==(const ControllerConfiguration&, const ControllerConfiguration&) = default;
};

// Decodes the images. `modelNames` names the modules of the rack the images
// belong to (slot order, "" for none): the module entries of block 0 carry
// only a module code and type, which several serial-bus models share, so a
// slot whose entry matches the named model takes that model; any other slot
// takes the first catalogue model with its code and type.
ControllerConfiguration DecodeConfiguration(const ConfigurationImages& images,
                                            const std::vector<std::string>& modelNames);

// The model names of the state's slot table (the rack found by Connect or
// set up offline).
std::vector<std::string> RackModelNames(const SharedState& state);

// --- Where the two sides of a preview come from ------------------------------

// What the controller holds, as Connect read it (and as a finish leaves it
// after a successful write): Block0Image, Block1Image and Block2ImageCopy.
// Blocks 1 and 2 count only when the stored configuration was kept
// (Validity Usable); otherwise only block 0 is known. Call it before a
// finish builds its images: they replace the ones read.
ConfigurationImages StoredImages(const SharedState& state);
ControllerConfiguration StoredConfiguration(const SharedState& state);

// The images a finish of `application` is about to write, built from the
// state the way the finish builds them (CANopen: block 1, block 0, the three
// parameter words; DeviceNet: connections, assembly section, block 0), on a
// copy: nothing in the state changes and nothing is sent. Call it after the
// window's settings are applied (CANopen: ApplyCanopenParameters; DeviceNet:
// the connection choices), right before the finish.
ConfigurationImages IncomingImages(const SharedState& state, Application application,
                                   const LocalDateTime& now);
ControllerConfiguration IncomingConfiguration(const SharedState& state, Application application);

// The configuration a backup puts back: its block-0 run from address 40
// (the words below are the firmware's), block 1 and the chain, decoded for
// the backup's rack and node ID.
ConfigurationImages BackupImages(const EepromBackup& backup);
ControllerConfiguration BackupConfiguration(const EepromBackup& backup);

// What Reset EEPROM leaves: no stored configuration.
ControllerConfiguration ErasedConfiguration();

// The range of a list item as the engineer writes it: " 1: -  0.00mA  ~
// +20.00mA" gives "0~20 mA", " Pt100 -100℃ ~ +100℃ " gives
// "Pt100 -100~100℃", " 50: Counter Mode" gives "Counter Mode".
std::string RangeWords(std::string_view itemText);

}  // namespace fieldset
