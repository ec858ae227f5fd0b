#pragma once
// The real cable: a QSerialPort behind the console's SerialLink. Waits run a
// nested event loop that wakes on readyRead or at the deadline, so the
// windows stay live and an exchange ends the moment its marker is in.

#include <QElapsedTimer>
#include <QSerialPort>

#include "link/ComPortMap.h"
#include "link/SerialLink.h"

namespace fieldset {

class QtSerialLink : public SerialLink {
 public:
  explicit QtSerialLink(ComPortMap map);

  PortOpenResult Open(std::uint8_t portNumber) override;
  void Close() override;
  bool IsOpen() const override;
  void Write(const std::string& bytes) override;
  std::size_t BytesWaiting() override;
  std::string ReadAll() override;
  std::size_t OutputPending() override;
  void ClearInput() override;
  std::uint64_t NowMs() override;
  void ProcessEvents() override;
  void WaitForInput(std::uint64_t deadlineMs) override;
  std::string DeviceOf(std::uint8_t portNumber) const override {
    return map_.DeviceFor(portNumber).value_or("");
  }

  const ComPortMap& map() const { return map_; }
  // Times a port has been opened (tests check that offline work opens none).
  int openCount() const { return openCount_; }

 private:
  ComPortMap map_;
  QSerialPort port_;
  QElapsedTimer clock_;
  int openCount_ = 0;
};

// What a failed open reports: every text names the device and the system's
// reason. A permission error is the port being held by another program
// ("COM n has been occupied") unless the device's own permissions refuse
// this user (`accessError`, errno of access(2) for reading and writing).
PortOpenResult DescribeOpenFailure(const std::string& device, QSerialPort::SerialPortError error,
                                   const std::string& systemText, int accessError);

}  // namespace fieldset
