#pragma once
// The assembly section of EEPROM block 2 (DeviceNet): a three-word header
// (flags, 0, both counts) followed by the user-defined assemblies, 10 words
// each. Output records are preceded by ceil(outputs / 4) zero words, a gap
// the controller firmware expects.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/SharedState.h"

namespace fieldset {

// Words of one stored assembly: identifier, MapCount x 65536 + 255, 8 entries.
inline constexpr std::size_t AssemblyRecordWords = 10;

// Bits 31..24 of word 0 of the stored section (Block2ImageCopy); 0 when the
// image holds no word.
std::uint8_t StoredAssemblyFlags(const SharedState& state);

// UserDefinedFlags taken from the stored section, as the editor restores them.
void TakeStoredAssemblyFlags(SharedState& state);

// Restores the user-defined assemblies of the direction (received: outputs,
// transmitted: inputs) from Block2ImageCopy, when the direction's bit of
// UserDefinedFlags is set (otherwise nothing changes). A stored count of 0
// sets the count and leaves the table as it was. The input side also takes
// the stored output count into RxPdoCount when outputs are stored too.
// A damaged section never reads past the image: a count above 16 is taken
// as 16 and words beyond the end of the image read as 0. Returns false when
// either happened, true for a whole section.
bool LoadStoredAssemblies(SharedState& state, Direction direction);

// Byte length of the section for the flags and counts.
std::int32_t AssemblySectionLength(std::uint8_t flags, std::uint8_t outputCount, std::uint8_t inputCount);

// The section's words from UserDefinedFlags, both counts and both tables;
// its length in bytes is AssemblySectionLength of the same values.
std::vector<std::uint32_t> EncodeAssemblySection(const SharedState& state);

}  // namespace fieldset
