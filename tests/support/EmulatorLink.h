#pragma once
// The in-process controller emulator behind a serial link, on a fake clock:
// every wait jumps to the next byte the emulator has due, so a whole Connect
// runs in microseconds while keeping the console's timing.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ControllerEmulator.h"
#include "link/SerialLink.h"

namespace fieldset::testing {

class EmulatorLink : public SerialLink {
 public:
  explicit EmulatorLink(sim::EmulatorConfig config)
      : emulator(std::make_unique<sim::ControllerEmulator>(std::move(config))) {}

  PortOpenResult Open(std::uint8_t) override {
    ++opens;
    if (openResult.ok()) open_ = true;
    return openResult;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

  void Write(const std::string& bytes) override {
    if (!open_) return;
    writes.push_back(bytes);
    emulator->Receive(bytes, now_);
  }
  std::size_t BytesWaiting() override {
    if (open_) buffer_ += emulator->TakeOutput(now_);
    return buffer_.size();
  }
  std::string ReadAll() override {
    BytesWaiting();
    return std::exchange(buffer_, {});
  }
  std::size_t OutputPending() override { return 0; }
  void ClearInput() override {
    BytesWaiting();
    buffer_.clear();
  }
  std::uint64_t NowMs() override { return now_; }
  void ProcessEvents() override {}
  void WaitForInput(std::uint64_t deadlineMs) override {
    const auto due = emulator->NextOutputDueMs();
    now_ = (due && *due < deadlineMs) ? std::max(now_, *due) : std::max(now_, deadlineMs);
  }

  // Restarts the controller with the same EEPROM content and a new config
  // (a power cycle, or another rack in the same slots).
  void Replace(sim::EmulatorConfig config) {
    auto fresh = std::make_unique<sim::ControllerEmulator>(std::move(config));
    for (int block = 0; block < 16; ++block)
      for (int address = 0; address < 256; address += 4)
        fresh->WriteLong(block, address, emulator->ReadLong(block, address));
    emulator = std::move(fresh);
  }

  // What the program wrote to the open port, one entry per write.
  std::string Sent() const;
  // The same, line by line (each ends in "\r", which is left out).
  std::vector<std::string> SentLines() const;

  std::unique_ptr<sim::ControllerEmulator> emulator;
  std::vector<std::string> writes;
  PortOpenResult openResult;
  int opens = 0;

 private:
  bool open_ = false;
  std::uint64_t now_ = 0;
  std::string buffer_;
};

// A config for in-process tests: instant line, no thinking time.
sim::EmulatorConfig FastConfig(int slotCount, const std::vector<std::string>& rack);

}  // namespace fieldset::testing
