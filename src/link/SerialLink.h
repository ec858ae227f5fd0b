#pragma once
// The serial cable as the console conversation needs it. The application
// puts a QSerialPort behind it; tests put a scripted peer or the in-process
// controller emulator behind it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fieldset {

struct PortOpenResult {
  enum class Status {
    Opened,
    NotFound,   // no such port: it is not listed at all
    InUse,      // held by another program: "COM n has been occupied"
    OtherError  // reported with the system's own text
  };
  Status status = Status::Opened;
  // The device as the person gave it and the system's reason
  // ("/dev/ttyUSB0: Permission denied"), shown beside the port's message.
  std::string errorText;
  // What the person can do about it, when there is a known way (access to
  // the serial devices for a user who has none); empty otherwise.
  std::string advice;
  bool ok() const { return status == Status::Opened; }
};

class SerialLink {
 public:
  virtual ~SerialLink() = default;

  // Opens COM port `portNumber` (1..10) at 115200,n,8,1.
  virtual PortOpenResult Open(std::uint8_t portNumber) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  virtual void Write(const std::string& bytes) = 0;
  virtual std::size_t BytesWaiting() = 0;
  virtual std::string ReadAll() = 0;
  // Bytes written but not yet handed to the line.
  virtual std::size_t OutputPending() = 0;
  virtual void ClearInput() = 0;

  // Monotonic milliseconds; never wraps in practice.
  virtual std::uint64_t NowMs() = 0;
  // One pass of pending user-interface events.
  virtual void ProcessEvents() = 0;
  // Lets the user interface run until new input arrives or the clock
  // reaches `deadlineMs`, whichever comes first. Input already waiting does
  // not end the wait; only input arriving during it does.
  virtual void WaitForInput(std::uint64_t deadlineMs) = 0;

  // The device behind COM `portNumber` as the system names it
  // ("/dev/ttyUSB0", "COM3"), for what the person reads when the port or the
  // controller behind it fails; empty when the link cannot tell.
  virtual std::string DeviceOf(std::uint8_t portNumber) const {
    (void)portNumber;
    return {};
  }

  // A remark about the conversation for whoever keeps its log (what an
  // exchange waited for and why it ended); a link without a log drops it.
  virtual void LogNote(std::string_view text) { (void)text; }
};

}  // namespace fieldset
