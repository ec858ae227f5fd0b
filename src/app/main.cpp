// Fieldset: configuration of the Trellis CAN slave I/O controller.

#include <QApplication>
#include <QCommandLineParser>
#include <QSerialPortInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "link/ConsoleLog.h"
#include "link/LoggingLink.h"
#include "link/qt/QtSerialLink.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxOperator.h"
#include "shell/ui/ProgramIdentity.h"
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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Fieldset");
  QApplication::setApplicationName("Fieldset");
  QApplication::setApplicationVersion(FIELDSET_VERSION);
  // Docks group the windows with the launcher of this desktop entry, under its icon.
  SetProgramIdentity();
  QCommandLineParser parser;
  parser.setApplicationDescription("Configuration of the Trellis CAN slave I/O controller.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption portOption(
      "port", "Assigns COM N (1..10) of the port list to a serial device path; may be repeated.", "N=DEVICE");
  parser.addOption(portOption);
  if (!parser.parse(QApplication::arguments())) {
    std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
    return 2;
  }
  if (parser.isSet("help")) parser.showHelp(0);
  if (parser.isSet("version")) parser.showVersion();
  ComPortMap map = SystemPortMap();
  // The ports named on the command line, listed even when their device is missing.
  std::vector<int> given;
  for (const QString& value : parser.values(portOption)) {
    const auto option = ParsePortOption(value.toStdString());
    if (!option) {
      std::fprintf(stderr, "--port %s: N is 1..10, DEVICE a serial device path\n\n%s", qPrintable(value),
                   qPrintable(parser.helpText()));
      return 2;
    }
    map.Assign(option->number, option->device);
    given.push_back(option->number);
  }

  ShowSplashForOneSecond();
  SharedState state;
  QtSerialLink cable(map);
  // Every operation of every window is recorded for "Console Log…".
  ConsoleLog log;
  LoggingLink link(cable, log);
  MessageBoxOperator person;
  MainWindow window(state, link, person, map.Describe());
  person.setParent(&window);
  window.PortDevice = [map](int number) { return map.DeviceFor(number); };
  window.PortGiven = [given](int number) {
    return std::find(given.begin(), given.end(), number) != given.end();
  };
  window.ListPorts();
  // Every write to a controller goes into the history beside the backups.
  window.HistoryFile = DefaultHistoryFile();
  window.show();
  return QApplication::exec();
}
