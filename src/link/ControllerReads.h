#pragma once
// What one operation has read from the controller so far: who it is (the
// switches and the module in every slot) and every EEPROM word, each at its
// block and address. A word is read once per operation: the phase that
// needs it again (the backup after Connect, the change list, the Connect
// after a restore) takes it from here.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/SharedState.h"
#include "link/Console.h"
#include "link/EepromBackup.h"

namespace fieldset {

// The controller as the switches and the two buses name it, decoded under
// the application the node-ID switches were read for.
struct ControllerIdentity {
  Application App = Application::CANopen;
  std::uint8_t NodeId = 0;
  // The switches' raw value: NodeId decoded under App.
  std::uint8_t NodeSwitches = 0;
  std::uint8_t BaudCode = 0;
  std::uint8_t SlotCount = 0;
  // What each slot answered: the parallel-bus ID code, or the serial-bus name
  // for a slot the parallel bus reads as empty.
  std::array<std::string, MaxSlots> Keys{};
  std::array<bool, MaxSlots> SerialSlot{};
  // Serial names read twice alike (a name the catalogue does not know).
  std::array<bool, MaxSlots> Confirmed{};
  // Model name per slot as the catalogue identifies it, "" for none.
  std::vector<std::string> Models;
};

// EEPROM words by place. Blocks are 256 bytes; a place is a block and a byte
// address (a multiple of 4).
class EepromWords {
 public:
  std::optional<std::uint32_t> At(int block, int address) const;
  bool Has(int block, int address) const { return At(block, address).has_value(); }
  void Set(int block, int address, std::uint32_t word);
  // Every word of the runs, at their places (a run goes on into the next
  // block past address 252).
  void Apply(const std::vector<EepromRun>& runs);
  bool Empty() const { return words_.empty(); }
  std::size_t Size() const { return words_.size(); }
  // `count` words from `address` of `block` on, as far as all are held.
  std::optional<std::vector<std::uint32_t>> Stretch(int block, int address, std::size_t count) const;
  // The words held, as runs of consecutive places (the form a backup keeps).
  std::vector<EepromRun> Runs() const;

 private:
  static int Key(int block, int address) { return block * EepromBlockWords + address / 4; }
  std::map<int, std::uint32_t> words_;
};

struct ControllerReads {
  std::optional<ControllerIdentity> Identity;
  EepromWords Words;
  // The identity holds for reads decoded under `app`.
  bool KnowsController(Application app) const { return Identity && Identity->App == app; }
};

// Reads the words of `count` places from `address` of `block` on (across
// block ends) that `words` does not hold yet, and keeps them there. The
// console is at the EEPROM sub-console and stays there. False when an
// exchange failed.
bool ReadMissingWords(Console& console, EepromWords& words, int block, int address, std::size_t count);

}  // namespace fieldset
