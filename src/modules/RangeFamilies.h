#pragma once
// The range lists of the analog and counter modules: per family the item
// texts the range panel shows, the module's own code for each item (what
// the controller stores) and the engineering range behind it.

#include <cstdint>
#include <span>
#include <string_view>

#include "base/SlotRecord.h"

namespace fieldset {

struct RangeItem {
  std::string_view Text;  // UTF-8, blanks and misprints as the panel shows them
  std::uint8_t Code;      // RangeCode: the module's own type code
  float Min;              // RangeMin
  float Span;             // RangeSpan
  std::uint8_t Current;   // CurrentRange: 1 for a current (mA) range
};

struct RangeFamily {
  std::string_view Name;
  int Rows;  // channel rows the panel shows
  std::span<const RangeItem> Items;
  // A position at or past the end of the list: true = take the last item,
  // false = leave the channel's derived fields as they are.
  bool BeyondTakesLast;
  // Turns a code as stored in the controller back into a list position.
  std::uint8_t (*StoredCodeToPosition)(std::uint8_t code);
};

// Family of a model name (SX101 ... SX132, PX01, PX02, PX23); nullptr for a
// module without range list (SX111, digital modules, unknown names).
const RangeFamily* FindRangeFamily(std::string_view modelName);

// Family as the range derivation picks it: by model name for a serial-bus
// module, by ModuleCode (17, 24, 80) for a parallel-bus module.
const RangeFamily* RangeFamilyOf(const SlotRecord& record);

// RangeCode given to every channel of a module without range list.
inline constexpr std::uint8_t NoFamilyRangeCode = 0x40;

}  // namespace fieldset
