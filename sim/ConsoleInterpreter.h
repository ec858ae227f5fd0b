#pragma once
// The controller console's command interpreter: one typed line in, the text
// the console prints after the line's echo out (reply lines, then the prompt
// of where the console now is). Knows nothing of timing or faults.
//
// Levels and prompts:
//   top level        "TRLCAN> "   inp ADDR, use eeprom, use com0, /q, exit
//   EEPROM           "[EEPROM:]"  block N, el A, exit, /q
//   long editor      "-->"        after "Long(A)=" value CR LF
//   serial bus       "[COM0:]"    /slot N, $AAcmd, /q, exit

#include <cstdint>
#include <string>
#include <string_view>

#include "EmulatorConfig.h"
#include "EmulatorEeprom.h"

namespace fieldset::sim {

enum class ConsoleLevel { Top, Eeprom, Editor, SerialBus };

class ConsoleInterpreter {
 public:
  ConsoleInterpreter(const EmulatorConfig& config, EmulatorEeprom& eeprom);

  // `line` is the typed line without its line end.
  std::string Execute(std::string_view line);

  ConsoleLevel Level() const { return level_; }
  int SelectedBlock() const { return block_; }
  // The address the editor's label shows (256 on past the selected block).
  int EditorAddress() const { return address_; }
  int RoutedSlot() const { return slot_; }

  // Text of the failed save after the last Execute, if the EEPROM file could
  // not be written; empty otherwise.
  std::string TakeSaveError();

 private:
  std::string Top(std::string_view word, std::string_view argument);
  std::string Eeprom(std::string_view word, std::string_view argument);
  std::string Editor(std::string_view line, std::string_view word, std::string_view argument);
  std::string SerialBus(std::string_view line, std::string_view word, std::string_view argument);

  std::string PortRead(std::string_view argument) const;
  std::string ModuleAnswer(std::string_view line) const;
  std::string EditorPrompt() const;
  // The block of the long under the editor: with EditorEnd::Next the editor
  // goes on past the selected block, its address counting on from 256.
  int EditorBlock() const;
  std::string Prompt() const;
  std::string Error(std::string_view text) const;

  const EmulatorConfig& config_;
  EmulatorEeprom& eeprom_;
  ConsoleLevel level_ = ConsoleLevel::Top;
  int block_ = 0;
  int address_ = 0;
  int slot_ = 0;
  std::string saveError_;
};

}  // namespace fieldset::sim
