#pragma once
// The controller's EEPROM: 16 blocks of 256 bytes, addressed by the console
// as 32-bit longs at byte addresses 0, 4, ... 252 of a block.
//
// Kept in a file, it is a raw 4096-byte image (block b, address a at file
// offset 256 b + a, longs little-endian), rewritten whole after every stored
// long through a temporary file in the same folder and a rename, so a killed
// emulator never leaves half an image.

#include <array>
#include <cstdint>
#include <string>

#include "EmulatorConfig.h"

namespace fieldset::sim {

class EmulatorEeprom {
 public:
  static constexpr int kBlocks = 16;
  static constexpr int kBlockBytes = 256;
  static constexpr int kBytes = kBlocks * kBlockBytes;

  // Erased (every byte 0xFF) and held in memory.
  EmulatorEeprom();

  static bool ValidAddress(int block, int address) {
    return block >= 0 && block < kBlocks && address >= 0 && address <= kBlockBytes - 4 && address % 4 == 0;
  }

  // Invalid addresses read as an erased long and are not stored.
  std::uint32_t ReadLong(int block, int address) const;
  // Stores and, when a file is attached, saves the image. False when the
  // address is invalid or the save failed (see LastError).
  bool WriteLong(int block, int address, std::uint32_t value);

  // The firmware writes its identification into block 0 at power-up:
  // address 0 = major in b1, minor in b0; address 4 = year in the high half,
  // month in b1, day in b0. Memory only; the next save carries it.
  void PutFirmware(const FirmwareId& firmware);

  // Attaches `path`: loads it when it exists (it must hold exactly 4096
  // bytes), otherwise keeps the current content; the next Save creates it.
  // False with LastError set when the file cannot be read; nothing is
  // attached then, so a file that could not be read is never overwritten.
  // Only a regular file or a new path is taken. A file that may not be
  // written is loaded and served from memory, never saved (ReadOnly()).
  bool Attach(const std::string& path);
  bool ReadOnly() const { return readOnly_; }
  void Detach() { path_.clear(); }
  bool Save();

  const std::string& LastError() const { return lastError_; }

 private:
  std::array<std::uint8_t, kBytes> bytes_;
  std::string path_;
  std::string lastError_;
  bool readOnly_ = false;
};

}  // namespace fieldset::sim
