// Whole conversations with the emulated console, byte for byte: the echo,
// the reply and the prompt of every line the configuration program sends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmulatorDriver.h"
#include "EmulatorOptions.h"

namespace fieldset::sim {
namespace {

using testing::EmulatorDriver;
using testing::InstantConfig;

// One line sent to the emulator, with the exact text it must print back, compared byte for byte.
struct Exchange {
  std::string sent;
  std::string output;  // everything printed for the line, echo included
};

// Exchanges run in order against one emulator, so each line meets the console state the lines
// before it left. An empty args list means the default options.
struct Conversation {
  std::string name;
  std::vector<std::string> args;  // trellis-sim options
  std::vector<Exchange> exchanges;
};

// Builds the output for a line answered at the top level: echo, CR LF, the reply, then the top
// prompt, which ends in a blank and no line end. A reply carries its own CR LF. For example,
// Top("exit") is "exit\r\nTRLCAN> ".
std::string Top(const std::string& echo, const std::string& reply = "") {
  return echo + "\r\n" + reply + "TRLCAN> ";
}
// A port read. Read("inp 0x1c0", "50") gives "inp 0x1c0\r\ndata=50\r\nTRLCAN> ".
std::string Read(const std::string& command, const std::string& data) {
  return Top(command, "data=" + data + "\r\n");
}
// Same shape as Top, but ending in the COM0 sub-console prompt, which has no trailing blank.
std::string Com(const std::string& echo, const std::string& reply = "") {
  return echo + "\r\n" + reply + "[COM0:]";
}
// Same shape again, ending in the EEPROM sub-console prompt.
std::string Ee(const std::string& echo, const std::string& reply = "") {
  return echo + "\r\n" + reply + "[EEPROM:]";
}
// The long editor shows the long at the selected address and waits at "-->". For example, Long("el
// 40", 40, "-1") is "el 40\r\nLong(40)=-1\r\n-->". After a value is stored, the address shown is 4
// bytes further on.
std::string Long(const std::string& echo, int address, const std::string& value) {
  return echo + "\r\nLong(" + std::to_string(address) + ")=" + value + "\r\n-->";
}
// A line the editor refuses: the long is shown again, nothing stored.
std::string Refused(const std::string& echo, int address, const std::string& value) {
  // The error line comes before the long, and the address does not move: "12x" typed at 244 is
  // refused and Long(244) is shown again.
  return echo + "\r\nError: bad value\r\nLong(" + std::to_string(address) + ")=" + value + "\r\n-->";
}

// Built once, on the first call, and kept in a function-local static. Each conversation is run on
// a fresh emulator.
const std::vector<Conversation>& Conversations() {
  // Points the table pins down. A number typed at a long stores it and shows the long 4 bytes on.
  // An empty line moves on without storing. 4294967294 and -2147483648 are taken; 4294967296 and
  // "12x" are refused. "." closes the editor but is an unknown command at the top. A slot port
  // answers only to its exact written form, so "inp 0x0100" reads 2c while "inp 0x100" reads FF.
  // --editor-end and --editor-other decide what follows address 252 and a line that is not a
  // number.
  static const std::vector<Conversation> conversations = {
      {"connect, mixed 8-slot rack, CANopen node 1 baud 3",
       {},
       {
           {"/q", Top("/q")},
           {"exit", Top("exit")},
           {".", Top(".", "Error: unknown command\r\n")},
           {"exit", Top("exit")},
           {"inp 0x3a0", Read("inp 0x3a0", "EF")},
           {"inp 0x3c0", Read("inp 0x3c0", "FC")},
           {"inp 0x1c0", Read("inp 0x1c0", "50")},
           {"inp 0x0100", Read("inp 0x0100", "2E")},
           {"inp 0x0180", Read("inp 0x0180", "FF")},
           {"inp 0x0200", Read("inp 0x0200", "05")},
           {"inp 0x0280", Read("inp 0x0280", "FF")},
           {"inp 0x140", Read("inp 0x140", "61")},
           {"inp 0x160", Read("inp 0x160", "60")},
           {"inp 0x180", Read("inp 0x180", "2C")},
           {"inp 0x1A0", Read("inp 0x1A0", "A0")},
           {"use com0", Com("use com0")},
           {"/slot  0", Com("/slot  0")},
           {"$00M", Com("$00M", "!00\r\n")},
           {"/slot  1", Com("/slot  1")},
           {"$00M", Com("$00M", "!00SX105{3D\r\n")},
           {"/slot  3", Com("/slot  3")},
           {"$00M", Com("$00M", "!00SX113{3C\r\n")},
           {"/slot  5", Com("/slot  5")},
           {"$00M", Com("$00M", "!00SX132{3D\r\n")},
           {"/slot  7", Com("/slot  7")},
           {"$00M", Com("$00M", "!00\r\n")},
           {"/q", Top("/q")},
           {"use eeprom", Ee("use eeprom")},
           {"block 0", Ee("block 0")},
           {"el 0", Long("el 0", 0, "258")},
           {"258", Long("258", 4, "131533573")},
           {"131533573", Long("131533573", 8, "-1")},
           {".", Ee(".")},
           {"el 40", Long("el 40", 40, "-1")},
           {"-1", Long("-1", 44, "-1")},
           {".", Ee(".")},
           {"exit", Top("exit")},
       }},
      {"connect, 4-slot rack, DeviceNet node 12 baud 1",
       {"--slots", "4", "--rack", "PX05,SX105,-,PX01", "--app", "devicenet", "--node", "12", "--baud", "1"},
       {
           {"inp 0x3a0", Read("inp 0x3a0", "DE")},
           {"inp 0x3c0", Read("inp 0x3c0", "FE")},
           {"inp 0x1c0", Read("inp 0x1c0", "51")},
           {"inp 0x0100", Read("inp 0x0100", "2E")},
           {"inp 0x0180", Read("inp 0x0180", "FF")},
           {"inp 0x0200", Read("inp 0x0200", "FF")},
           {"inp 0x0280", Read("inp 0x0280", "03")},
           {"use com0", Com("use com0")},
           {"/slot  0", Com("/slot  0")},
           {"$00M", Com("$00M", "!00\r\n")},
           {"/slot  1", Com("/slot  1")},
           {"$00M", Com("$00M", "!00SX105{3D\r\n")},
           {"/slot  2", Com("/slot  2")},
           {"$00M", Com("$00M", "!00\r\n")},
           {"exit", Top("exit")},
       }},
      {"port addresses: written forms and the 0x180 overlap",
       {"--rack", "id:2c,PX01,-,-,-,-,PX04,-"},
       {
           {"inp 0x0100", Read("inp 0x0100", "2c")},
           {"INP 0x0100", Read("INP 0x0100", "2c")},
           {"inp 0x0180", Read("inp 0x0180", "03")},
           {"inp 0x180", Read("inp 0x180", "2F")},
           {"inp 0x1A0", Read("inp 0x1A0", "A0")},
           // Other written forms of the slot ports read the idle bus.
           {"inp 0x100", Read("inp 0x100", "FF")},
           {"inp 0x00100", Read("inp 0x00100", "FF")},
           {"INP 0X0100", Read("INP 0X0100", "FF")},
           {"inp 0x00180", Read("inp 0x00180", "FF")},
           {"inp 0x1a0", Read("inp 0x1a0", "FF")},
           {"inp 0x01A0", Read("inp 0x01A0", "FF")},
           {"inp 180", Read("inp 180", "FF")},
           {"inp 0x3A0", Read("inp 0x3A0", "EF")},
           {"inp 0x300", Read("inp 0x300", "FF")},
           {"inp", Top("inp", "Error: missing address\r\n")},
           {"inp 0xZZ", Top("inp 0xZZ", "Error: bad address\r\n")},
       }},
      {"a 4-slot rack has no upper slots",
       {"--slots", "4", "--rack", "PX01,PX03"},
       {
           {"inp 0x0180", Read("inp 0x0180", "2C")},
           {"inp 0x180", Read("inp 0x180", "80")},
           {"inp 0x140", Read("inp 0x140", "40")},
       }},
      {"sub-consoles: what leaves them and what they refuse",
       {},
       {
           {"", Top("")},
           {"use com1", Top("use com1", "Error: unknown device\r\n")},
           {"block 1", Top("block 1", "Error: unknown command\r\n")},
           {"use com0", Com("use com0")},
           {"/slot 9", Com("/slot 9", "Error: bad slot number\r\n")},
           {"/slot 3", Com("/slot 3")},
           {"$00F", Com("$00F", "?00\r\n")},
           {"exit", Top("exit")},
           {"use eeprom", Ee("use eeprom")},
           {".", Ee(".", "Error: unknown command\r\n")},
           {"block 16", Ee("block 16", "Error: bad block number\r\n")},
           {"el 2", Ee("el 2", "Error: bad address\r\n")},
           {"el 256", Ee("el 256", "Error: bad address\r\n")},
           {"/q", Top("/q")},
       }},
      {"long editor: values, steps and the end of a block",
       {"--editor-end", "close"},
       {
           {"use eeprom", Ee("use eeprom")},
           {"block 3", Ee("block 3")},
           {"el 240", Long("el 240", 240, "-1")},
           {"4294967294", Long("4294967294", 244, "-1")},
           {"12x", Refused("12x", 244, "-1")},
           {"4294967296", Refused("4294967296", 244, "-1")},
           {"-2147483648", Long("-2147483648", 248, "-1")},
           {"", Long("", 252, "-1")},
           {" 7", Ee(" 7")},
           {"el 240", Long("el 240", 240, "-2")},
           {"block  5", Ee("block  5")},
           {"el 240", Long("el 240", 240, "-1")},
           {"block 3", Ee("block 3")},
           {"el 244", Long("el 244", 244, "-2147483648")},
           {"exit", Refused("exit", 244, "-2147483648")},
           {"", Long("", 248, "-1")},
           {"", Long("", 252, "7")},
           {".", Ee(".")},
       }},
      {"long editor going on into the next block",
       {"--editor-end", "next"},
       {
           {"use eeprom", Ee("use eeprom")},
           {"block 14", Ee("block 14")},
           {"el 252", Long("el 252", 252, "-1")},
           {"6", Long("6", 256, "-1")},
           {"-3", Long("-3", 260, "-1")},
           {"block 15", Ee("block 15")},
           {"el 0", Long("el 0", 0, "-3")},
           {".", Ee(".")},
           {"el 252", Long("el 252", 252, "-1")},
           {"", Ee("")},  // no block after the last one
           {"block 14", Ee("block 14")},
           {"el 252", Long("el 252", 252, "6")},
           {".", Ee(".")},
       }},
      {"long editor wrapping round to the start of its block",
       {"--editor-end", "wrap"},
       {
           {"use eeprom", Ee("use eeprom")},
           {"block 3", Ee("block 3")},
           {"el 252", Long("el 252", 252, "-1")},
           {"9", Long("9", 0, "-1")},
           {"", Long("", 4, "-1")},
           {"block  3", Ee("block  3")},
           {"el 252", Long("el 252", 252, "9")},
           {"", Long("", 0, "-1")},
           {".", Ee(".")},
       }},
      {"a line that is no number closes the editor",
       {"--editor-other", "close"},
       {
           {"use eeprom", Ee("use eeprom")},
           {"el 40", Long("el 40", 40, "-1")},
           {"/q", Ee("/q")},
           {"el 40", Long("el 40", 40, "-1")},
           {"4294967296", Refused("4294967296", 40, "-1")},  // too wide: refused all the same
           {",", Ee(",")},
           {"el 40", Long("el 40", 40, "-1")},
           {".", Ee(".")},
       }},
      {"a line that is no number steps on",
       {"--editor-other", "step"},
       {
           {"use eeprom", Ee("use eeprom")},
           {"el 244", Long("el 244", 244, "-1")},
           {"exit", Long("exit", 248, "-1")},
           {"4294967296", Refused("4294967296", 248, "-1")},
           {"12x", Long("12x", 252, "-1")},
           {"el 40", Long("el 40", 256, "-1")},  // on into block 1 (--editor-end next)
           {".", Ee(".")},
           {"el 244", Long("el 244", 244, "-1")},  // nothing was stored
       }},
  };
  return conversations;
}

// Each conversation gets its own driver, built from its parsed options. An ASSERT on bad options
// stops the whole test, not just that conversation.
TEST(ConsoleConversation, EveryLinePrintsEchoReplyAndPrompt) {
  for (const Conversation& conversation : Conversations()) {
    SCOPED_TRACE(conversation.name);
    EmulatorOptions options = ParseEmulatorOptions(conversation.args);
    ASSERT_TRUE(options.ok()) << options.error;
    // paceBaud and latencyMs are set to zero whatever the options say; only the text is compared
    // here.
    options.config.paceBaud = 0;
    options.config.latencyMs = 0;
    EmulatorDriver driver(options.config);
    for (std::size_t i = 0; i < conversation.exchanges.size(); ++i) {
      const Exchange& exchange = conversation.exchanges[i];
      // Numbers the lines from 1 and quotes what was sent, so a failure names the exchange within
      // its conversation.
      SCOPED_TRACE("line " + std::to_string(i + 1) + ": \"" + exchange.sent + "\"");
      // Send returns everything printed for the line, which must equal the echo, reply and prompt
      // built by the helpers above.
      EXPECT_EQ(driver.Send(exchange.sent), exchange.output);
    }
  }
}

// If a line's own echo held the marker a reader waits for, the wait could end at the echo, before
// the reply or prompt came. Each pair checks that the line plus CR LF does not contain its marker.
TEST(ConsoleConversation, EchoNeverHoldsTheMarkerTheLineWaitsFor) {
  struct Case {
    std::string line;
    std::string marker;
  };
  const std::vector<Case> cases = {
      {"use com0", "[COM0:]"}, {"use eeprom", "[EEPROM:]"}, {"el 40", "Long(40)="},
      {"inp 0x1c0", "TRLCAN"}, {"/slot  1", "[COM0:]"},     {"$00M", "!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((c.line + "\r\n").find(c.marker), std::string::npos) << c.line;
  }
  // And the marker does come, after the echo.
  EmulatorDriver driver(InstantConfig());
  // The marker follows straight after the echo's CR LF, with nothing between them.
  EXPECT_EQ(driver.Send("use com0"), "use com0\r\n[COM0:]");
}

// LF CR counts as two lines: the LF ends "exit" and the CR ends an empty line, which prints a
// second prompt. Backspace and DEL each echo "\b \b" and drop the last character, so "inq", with
// the q and then the x removed, becomes "inp 0x1c0".
TEST(ConsoleConversation, LineEndsAndEditingKeys) {
  struct Case {
    std::string name;
    std::string typed;
    std::string output;
    std::size_t lines;
  };
  // The tab case splits its literal after \x01 because a hex escape takes every hex digit that
  // follows it; written as one string, "\x01c0" would be a single escape rather than \x01 followed
  // by "c0".
  const std::vector<Case> cases = {
      {"CR", "inp 0x1c0\r", "inp 0x1c0\r\ndata=50\r\nTRLCAN> ", 1},
      {"LF", "inp 0x1c0\n", "inp 0x1c0\r\ndata=50\r\nTRLCAN> ", 1},
      {"CR LF is one line end", "exit\r\n", "exit\r\nTRLCAN> ", 1},
      {"LF CR is two", "exit\n\r", "exit\r\nTRLCAN> \r\nTRLCAN> ", 2},
      {"backspace and delete", "inq\bx\x7fp 0x1c0\r", "inq\b \bx\b \bp 0x1c0\r\ndata=50\r\nTRLCAN> ", 1},
      {"tab is a blank, other controls are dropped",
       "inp\t0x1\x01"
       "c0\r",
       "inp 0x1c0\r\ndata=50\r\nTRLCAN> ", 1},
      {"two lines in one write", "/q\rexit\r", "/q\r\nTRLCAN> exit\r\nTRLCAN> ", 2},
      {"a partial line is echoed but not run", "inp 0x", "inp 0x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatorDriver driver(InstantConfig());
    // The typed bytes reach the emulator in a single write. Drain collects all the output, and
    // CommandsReceived counts the lines that were run, so a partial line gives only its echo and a
    // count of 0.
    driver.emulator.Receive(c.typed, 0);
    EXPECT_EQ(driver.Drain(), c.output);
    EXPECT_EQ(driver.emulator.CommandsReceived(), c.lines);
  }
}

// The line is gathered across three writes and runs only at the CR. The separate LF adds neither a
// line nor a prompt, so the output is one echo, one reply and one prompt.
TEST(ConsoleConversation, LineSplitAcrossWritesRunsOnceComplete) {
  EmulatorDriver driver(InstantConfig());
  driver.emulator.Receive("inp 0x", 0);
  driver.emulator.Receive("1c0", 1);
  driver.emulator.Receive("\r", 2);
  driver.emulator.Receive("\n", 3);  // belongs to the CR before it
  EXPECT_EQ(driver.Drain(), "inp 0x1c0\r\ndata=50\r\nTRLCAN> ");
  EXPECT_EQ(driver.emulator.CommandsReceived(), 1u);
}

}  // namespace
}  // namespace fieldset::sim
