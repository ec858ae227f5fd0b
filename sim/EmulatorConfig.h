#pragma once
// Everything that makes one emulated controller: its switches, its rack, its
// firmware, where its EEPROM lives, how fast its console line is and which
// faults it shows. Filled by ParseEmulatorOptions or directly by a test.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fieldset::sim {

enum class Application { Canopen, DeviceNet };

struct RackSlot {
  enum class Kind {
    Empty,     // nothing on either bus
    Parallel,  // answers its two-character ID code on the parallel read
    Serial     // parallel read sees nothing; the name comes over the serial bus
  };
  Kind kind = Kind::Empty;
  std::string text;  // the ID code (Parallel) or the reported name (Serial)
};

struct FirmwareId {
  int major = 1;
  int minor = 2;
  int year = 2007;
  int month = 11;
  int day = 5;
};

// What the long editor does after the last long of a block (address 252) is
// stored or stepped over: close and print "[EEPROM:]", go on into the next
// block as "Long(256)=", "Long(260)=" ... (up to the end of block 15), or
// wrap round to "Long(0)=" of the same block.
enum class EditorEnd { Close, Next, Wrap };

// What the long editor does with a line that is neither a number, an empty
// line, "." nor "block N": print "Error: bad value" and show the same long
// again, close without storing ("[EEPROM:]"), or step on to the next long
// without storing, as an empty line does.
enum class EditorOther { Error, Close, Step };

struct EmulatorConfig {
  // Rack: 8 or 4 slots; `rack` has one entry per slot (missing entries are
  // empty slots).
  int slotCount = 8;
  std::vector<RackSlot> rack;

  // Switches.
  Application application = Application::Canopen;
  int nodeId = 1;
  int baudCode = 3;

  FirmwareId firmware;

  EditorEnd editorEnd = EditorEnd::Next;
  EditorOther editorOther = EditorOther::Error;
  // Whether the console shows each typed line back (then CR LF) before its
  // reply, as a terminal expects, or prints only its reply.
  bool echo = true;

  // EEPROM file; empty keeps the EEPROM in memory only.
  std::string eepromFile;

  // Console line: bytes arrive and leave at paceBaud/10 per second (0: at once), each
  // reply after latencyMs of thinking time.
  std::uint32_t paceBaud = 115200;
  std::uint32_t latencyMs = 1;

  // Faults. A count N means "from the N-th received line on"; 0 is off.
  std::size_t silentAfter = 0;
  std::size_t hangupAfter = 0;
  std::size_t garbleAfter = 0;
  std::size_t slowAfter = 0;
  std::uint32_t slowMs = 0;
  bool chunks = false;
  std::uint32_t chunkGapMs = 2;
  // Output cut at random points into pieces of 1..64 bytes, 0.5..16 ms
  // apart, nothing added: what a USB adapter's transfers make of a reply.
  bool split = false;
  std::uint64_t seed = 1;

  // Program only (not used by the core).
  std::string linkPath;
  bool verbose = false;
  // Serve only while standard output is open: a parent that reads the
  // device path from a pipe and dies takes the emulator with it.
  bool untilStdoutClosed = false;
};

// The default rack: every kind of slot, both buses, an empty slot last.
std::vector<RackSlot> DefaultRack(int slotCount);

}  // namespace fieldset::sim
