#include "ControllerEmulator.h"

#include <algorithm>
#include <utility>

namespace fieldset::sim {

namespace {

constexpr std::uint64_t kUsPerMs = 1000;

}  // namespace

ControllerEmulator::ControllerEmulator(EmulatorConfig config)
    : config_(std::move(config)),
      interpreter_(config_, eeprom_),
      schedule_(config_.paceBaud),
      random_(config_.seed) {
  config_.rack.resize(static_cast<std::size_t>(config_.slotCount));
  eeprom_.PutFirmware(config_.firmware);
  if (!config_.eepromFile.empty()) {
    if (!eeprom_.Attach(config_.eepromFile)) {
      startError_ = eeprom_.LastError();
      return;
    }
    // The firmware identifies itself afresh at every power-up.
    eeprom_.PutFirmware(config_.firmware);
    if (!eeprom_.Save()) {
      startError_ = eeprom_.LastError();
      eeprom_.Detach();
    }
  }
}

void ControllerEmulator::WriteLong(int block, int address, std::uint32_t value) {
  if (!eeprom_.WriteLong(block, address, value) && EmulatorEeprom::ValidAddress(block, address)) {
    diagnostics_ += "EEPROM not saved: " + eeprom_.LastError() + "\n";
  }
}

bool ControllerEmulator::Quiet(std::size_t lineNumber) const {
  return (config_.silentAfter != 0 && lineNumber >= config_.silentAfter) ||
         (config_.hangupAfter != 0 && lineNumber >= config_.hangupAfter);
}

void ControllerEmulator::Receive(std::string_view bytes, std::uint64_t nowMs) {
  ReceiveUs(bytes, nowMs * kUsPerMs);
}

void ControllerEmulator::ReceiveUs(std::string_view bytes, std::uint64_t nowUs) {
  if (hungUp_) return;
  // On a paced line a byte is in 10 bit times after the one before it (and
  // after it was handed over): what the PC writes at once arrives one byte
  // at a time, and each echoed character leaves as it arrives.
  const bool paced = config_.paceBaud != 0;
  const bool echoEach = paced && !config_.chunks && !config_.split;
  std::uint64_t arrivalUs = nowUs;
  std::string echo;
  for (char c : bytes) {
    if (paced) {
      rxLastNs_ = std::max(rxLastNs_, nowUs * 1000) + 10'000'000'000ull / config_.paceBaud;
      arrivalUs = (rxLastNs_ + 999) / 1000;
    }
    if (lastWasCr_ && c == '\n') {
      lastWasCr_ = false;
      continue;
    }
    lastWasCr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      EndLine(echo, arrivalUs);
      if (hungUp_) return;
      continue;
    }
    const std::size_t before = echo.size();
    if (c == '\b' || c == 0x7F) {
      if (!line_.empty()) {
        line_.pop_back();
        echo += "\b \b";
      }
    } else {
      if (c == '\t') c = ' ';
      if (static_cast<unsigned char>(c) < 0x20 || line_.size() >= kMaxLineLength) continue;
      line_.push_back(c);
      echo.push_back(c);
    }
    if (!config_.echo) echo.clear();
    if (echoEach && echo.size() > before && !Quiet(commands_ + 1)) Emit(std::exchange(echo, {}), arrivalUs);
  }
  if (!config_.echo) echo.clear();
  if (!Quiet(commands_ + 1)) Emit(std::move(echo), arrivalUs);
}

void ControllerEmulator::EndLine(std::string& echo, std::uint64_t nowUs) {
  const std::size_t number = ++commands_;
  const std::string line = std::exchange(line_, {});
  if (config_.verbose) diagnostics_ += "line " + std::to_string(number) + ": " + line + "\n";

  if (config_.hangupAfter != 0 && number >= config_.hangupAfter) {
    hungUp_ = true;
    schedule_.Clear();
    return;
  }
  if (config_.silentAfter != 0 && number >= config_.silentAfter) {
    // A console that has stopped answering does not act on commands either.
    echo.clear();
    return;
  }

  std::string reply = interpreter_.Execute(line);
  if (std::string error = interpreter_.TakeSaveError(); !error.empty()) {
    diagnostics_ += "EEPROM not saved: " + error + "\n";
  }

  if (config_.echo) {
    echo += "\r\n";
    Emit(std::exchange(echo, {}), nowUs);
  }

  if (config_.garbleAfter != 0 && number >= config_.garbleAfter) Garble(reply);
  std::uint64_t readyUs = nowUs + config_.latencyMs * kUsPerMs;
  if (config_.slowAfter != 0 && number >= config_.slowAfter) readyUs += config_.slowMs * kUsPerMs;
  Emit(std::move(reply), readyUs);
}

void ControllerEmulator::Emit(std::string text, std::uint64_t readyUs) {
  if (text.empty()) return;
  if (config_.split) {
    // Pieces of 1..64 bytes, 0.5..16 ms apart, each handed out on its own;
    // nothing is added, so any reader gets the plain text back.
    std::size_t position = 0;
    while (position < text.size()) {
      const std::size_t length = 1 + random_() % 64;
      const std::uint64_t gapUs = 500 + random_() % (16 * kUsPerMs - 500 + 1);
      schedule_.Enqueue(text.substr(position, length), readyUs, true, gapUs);
      position += length;
    }
    return;
  }
  if (!config_.chunks) {
    schedule_.Enqueue(std::move(text), readyUs);
    return;
  }
  // Pieces of 1..8 characters, each sent on its own after a short pause,
  // some with a blank added at either edge.
  const std::uint64_t gapUs = config_.chunkGapMs * kUsPerMs;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t length = 1 + random_() % 8;
    std::string chunk = text.substr(position, length);
    position += chunk.size();
    if (random_() % 2 == 0) chunk.insert(chunk.begin(), ' ');
    if (random_() % 2 == 0) chunk.push_back(' ');
    schedule_.Enqueue(std::move(chunk), readyUs, true, gapUs);
  }
}

void ControllerEmulator::Garble(std::string& text) {
  // Line breaks are kept so the reply keeps its shape; any other character
  // may turn into a different printable one.
  auto change = [this](char& c) {
    const char replacement = static_cast<char>('!' + random_() % 93);
    c = replacement == c ? static_cast<char>(c == '~' ? '!' : c + 1) : replacement;
  };
  bool changed = false;
  for (char& c : text) {
    if (c == '\r' || c == '\n' || random_() % 3 != 0) continue;
    change(c);
    changed = true;
  }
  if (changed) return;
  for (char& c : text) {
    if (c != '\r' && c != '\n') {
      change(c);
      return;
    }
  }
}

std::string ControllerEmulator::TakeOutput(std::uint64_t nowMs) {
  return TakeOutputUs(nowMs * kUsPerMs);
}

std::string ControllerEmulator::TakeOutputUs(std::uint64_t nowUs) {
  if (hungUp_) return {};
  return schedule_.Take(nowUs);
}

std::optional<std::uint64_t> ControllerEmulator::NextOutputDueMs() const {
  auto due = NextOutputDueUs();
  if (!due) return std::nullopt;
  return (*due + kUsPerMs - 1) / kUsPerMs;
}

std::optional<std::uint64_t> ControllerEmulator::NextOutputDueUs() const {
  if (hungUp_) return std::nullopt;
  return schedule_.NextDueUs();
}

std::optional<std::uint64_t> ControllerEmulator::LastOutputDueUs() const {
  if (hungUp_) return std::nullopt;
  return schedule_.LastDueUs();
}

}  // namespace fieldset::sim
