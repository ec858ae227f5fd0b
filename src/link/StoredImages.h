#pragma once
// The EEPROM images in the state change here and in the operations of the
// link (Connect, the writes, restore): a finish hands in the blocks it built,
// a comparison the blocks it read from a controller or a backup.

#include <cstdint>
#include <vector>

#include "base/SharedState.h"

namespace fieldset {

// Block 1 as a finish built it; `sizeBytes` goes into word 1 of block 0.
void StoreBlock1Image(SharedState& state, std::vector<std::uint32_t> words, std::int32_t sizeBytes);

// Block 2 as the CANopen finish built it: the image and the copy the
// windows load from.
void StoreBlock2Image(SharedState& state, std::vector<std::uint32_t> words, std::int32_t sizeBytes);

// The DeviceNet assembly section: the copy the write sends, sized by its words.
void StoreAssemblySection(SharedState& state, std::vector<std::uint32_t> words);

// The application byte of the stored header (0 CANopen, 1 DeviceNet).
void SetStoredApplication(SharedState& state, std::uint8_t application);

// A scratch state given the block-0 image read, for decoding it as Connect
// does.
void TakeBlock0ToDecode(SharedState& scratch, const std::vector<std::uint32_t>& block0);

// ... and blocks 1 and 2, as a usable stored configuration the windows would
// load their settings from.
void TakeSettingsToDecode(SharedState& scratch, const std::vector<std::uint32_t>& block1,
                          const std::vector<std::uint32_t>& block2);

}  // namespace fieldset
