#pragma once
// What the DeviceNet finish stores besides the configuration header: the
// connection choices (EEPROM block 1) and the assembly section (block 2 and
// the blocks after it).

#include "base/SharedState.h"

namespace fieldset {

// Byte size of the DeviceNet block-1 image (seven words).
inline constexpr std::int32_t DeviceNetBlock1Size = 28;

// Takes the modes chosen in the assembly editor (NextUserDefinedFlags) into
// UserDefinedFlags and builds the two images the online finish writes:
// Block1Image / Block1Size (the connection choices) and Block2ImageCopy /
// Block2Size (the assembly section). Block 0 is built apart. The
// configuration becomes usable (Validity) only once the EEPROM
// holds these images, which the caller knows after the write.
void PrepareDeviceNetImages(SharedState& state);

}  // namespace fieldset
