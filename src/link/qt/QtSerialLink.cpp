#include "link/qt/QtSerialLink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "base/EchoText.h"

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace fieldset {

QtSerialLink::QtSerialLink(ComPortMap map) : map_(std::move(map)) {
  clock_.start();
}

PortOpenResult QtSerialLink::Open(std::uint8_t portNumber) {
  if (port_.isOpen()) port_.close();
  const auto device = map_.DeviceFor(portNumber);
  if (!device) return {PortOpenResult::Status::NotFound, "no serial device is assigned to this port", {}};
#ifndef Q_OS_WIN
  // The system's own reason: a device given with --port may be missing
  // ("No such file or directory") or behind a folder this user cannot enter.
  if (::access(device->c_str(), F_OK) != 0)
    return {PortOpenResult::Status::NotFound, EscapeText(*device) + ": " + std::strerror(errno), {}};
#endif
  port_.setPortName(QString::fromStdString(*device));
  port_.setBaudRate(QSerialPort::Baud115200);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  ++openCount_;
  if (port_.open(QIODevice::ReadWrite)) return {};
  const auto error = port_.error();
  const std::string text = port_.errorString().toStdString();
  port_.clearError();
  int accessError = 0;
#ifndef Q_OS_WIN
  // Qt reports a port another program holds and a port this user may not
  // open alike; only the second is refused by the device's own permissions.
  if (error == QSerialPort::PermissionError && ::access(device->c_str(), R_OK | W_OK) != 0)
    accessError = errno;
#endif
  return DescribeOpenFailure(*device, error, text, accessError);
}

PortOpenResult DescribeOpenFailure(const std::string& device, QSerialPort::SerialPortError error,
                                   const std::string& systemText, int accessError) {
  // "/dev/ttyUSB0: Permission denied": the device as given and the system's reason.
  const std::string text = EscapeText(device) + ": " + systemText;
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return {PortOpenResult::Status::NotFound, text, {}};
    case QSerialPort::PermissionError:
      // On Debian the serial devices belong to the group dialout; a user
      // outside it is refused until added to it and logged in again.
      if (accessError == EACCES || accessError == EPERM)
        return {PortOpenResult::Status::OtherError, text,
                "To use serial ports, add your user to the group dialout (sudo usermod -aG dialout $USER), "
                "then log out and in again."};
      return {PortOpenResult::Status::InUse, text, {}};
    default:
      return {PortOpenResult::Status::OtherError, text, {}};
  }
}

void QtSerialLink::Close() {
  if (port_.isOpen()) port_.close();
}

bool QtSerialLink::IsOpen() const {
  return port_.isOpen();
}

void QtSerialLink::Write(const std::string& bytes) {
  if (port_.isOpen()) port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::size_t QtSerialLink::BytesWaiting() {
  return port_.isOpen() ? static_cast<std::size_t>(port_.bytesAvailable()) : 0;
}

std::string QtSerialLink::ReadAll() {
  return port_.isOpen() ? port_.readAll().toStdString() : std::string{};
}

std::size_t QtSerialLink::OutputPending() {
  if (!port_.isOpen()) return 1;  // a closed line never drains
  // Hand what is buffered to the driver now instead of at the next event pass.
  port_.flush();
  return static_cast<std::size_t>(port_.bytesToWrite());
}

void QtSerialLink::ClearInput() {
  if (port_.isOpen()) port_.clear(QSerialPort::Input);
}

std::uint64_t QtSerialLink::NowMs() {
  return static_cast<std::uint64_t>(clock_.elapsed());
}

void QtSerialLink::ProcessEvents() {
  QCoreApplication::processEvents();
}

void QtSerialLink::WaitForInput(std::uint64_t deadlineMs) {
  const std::uint64_t now = NowMs();
  if (now >= deadlineMs) return;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&port_, &QSerialPort::readyRead, &loop, &QEventLoop::quit);
  QObject::connect(&port_, &QSerialPort::errorOccurred, &loop, [this, &loop](QSerialPort::SerialPortError e) {
    if (e == QSerialPort::NoError) return;
    // A vanished line (cable pulled, adapter gone) keeps raising errors; close
    // it so the exchange runs out its time-out instead of spinning.
    if (e == QSerialPort::ResourceError) port_.close();
    loop.quit();
  });
  timer.start(static_cast<int>(deadlineMs - now));
  loop.exec();
}

}  // namespace fieldset
