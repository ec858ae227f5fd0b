/*
 * Setters that put EEPROM images and their byte sizes into the state's Eeprom part. The Take
 * functions fill a scratch state, so its images can be decoded the way Connect decodes them.
 */
#include "link/StoredImages.h"

#include <utility>

namespace fieldset {

void StoreBlock1Image(SharedState& state, std::vector<std::uint32_t> words, std::int32_t sizeBytes) {
  state.Eeprom.Block1Size = sizeBytes;
  state.Eeprom.Block1Image = std::move(words);
}

void StoreBlock2Image(SharedState& state, std::vector<std::uint32_t> words, std::int32_t sizeBytes) {
  state.Eeprom.Block2Size = sizeBytes;
  // The copy is taken before the move, which can leave `words` empty.
  state.Eeprom.Block2ImageCopy = words;
  state.Eeprom.Block2Image = std::move(words);
}

void StoreAssemblySection(SharedState& state, std::vector<std::uint32_t> words) {
  // The size in bytes comes from the word count: 12 words gives 48.
  state.Eeprom.Block2Size = static_cast<std::int32_t>(words.size() * 4);
  // Only the copy changes; Block2Image keeps what it held.
  state.Eeprom.Block2ImageCopy = std::move(words);
}

void SetStoredApplication(SharedState& state, std::uint8_t application) {
  state.Eeprom.StoredApplication = application;
}

void TakeBlock0ToDecode(SharedState& scratch, const std::vector<std::uint32_t>& block0) {
  scratch.Eeprom.Block0Image = block0;
}

void TakeSettingsToDecode(SharedState& scratch, const std::vector<std::uint32_t>& block1,
                          const std::vector<std::uint32_t>& block2) {
  scratch.Eeprom.Validity = ImageValidity::Usable;
  scratch.Eeprom.Block1Image = block1;
  scratch.Eeprom.Block2Image = block2;
  scratch.Eeprom.Block2ImageCopy = block2;
}

}  // namespace fieldset
