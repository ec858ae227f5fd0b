// Fieldset: configuration of the Trellis CAN slave I/O controller.

#include <QApplication>
#include <QSerialPortInfo>
#include <cstdio>

#include "link/qt/QtSerialLink.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxOperator.h"
#include "shell/ui/SplashWindow.h"

using namespace fieldset;

namespace {

ComPortMap SystemPortMap() {
#ifdef Q_OS_WIN
  return ComPortMap::WindowsNames();
#else
  std::vector<std::string> devices;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    devices.push_back(info.systemLocation().toStdString());
  return ComPortMap::FromSystemDevices(devices);
#endif
}

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--port N=DEVICE]...\n  N is 1..10; DEVICE a serial device path\n",
               program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Fieldset");
  ComPortMap map = SystemPortMap();
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    QString arg = args[i];
    QString value;
    if (arg == "--port" && i + 1 < args.size())
      value = args[++i];
    else if (arg.startsWith("--port="))
      value = arg.mid(7);
    else
      return Usage(argv[0]);
    const auto option = ParsePortOption(value.toStdString());
    if (!option) return Usage(argv[0]);
    map.Assign(option->number, option->device);
  }

  ShowSplashForOneSecond();
  SharedState state;
  QtSerialLink link(map);
  MessageBoxOperator person;
  MainWindow window(state, link, person, map.Describe());
  person.setParent(&window);
  window.show();
  return QApplication::exec();
}
