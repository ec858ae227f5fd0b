// Fieldset: configuration of the Trellis CAN slave I/O controller.

#include <QApplication>
#include <QCommandLineParser>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <algorithm>
#include <cstdio>
#include <optional>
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

// What the command line asks of the windows, read before any window system
// is started: --help, --version and a mistyped option are answered on a
// terminal or in a script where no display exists.
struct StartOptions {
  ComPortMap map;
  std::optional<int> application;  // 0 CANopen, 1 DeviceNet (the ApplicationSelect index)
  QString rackFile;
  // The ports named on the command line, listed even when their device is missing.
  std::vector<int> given;
};

// The arguments without the options every Qt program takes (-platform
// offscreen, -style Fusion, ...): QApplication reads those itself, later.
QStringList WithoutQtOptions(int argc, char** argv) {
  static const QStringList withValue = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                        "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                        "style", "stylesheet", "display", "geometry", "title", "name",
                                        "qmljsdebugger"};
  static const QStringList flags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    if (i == 0 || !argument.startsWith('-') || argument == "-" || argument == "--") {
      arguments << argument;
      continue;
    }
    QString name = argument.mid(argument.startsWith("--") ? 2 : 1);
    const bool joined = name.contains('=');
    name = name.section('=', 0, 0);
    if (withValue.contains(name)) {
      if (!joined) ++i;
    } else if (!flags.contains(name)) {
      arguments << argument;
    }
  }
  return arguments;
}

// Fills `options`; a value is an exit status when the program ends here.
std::optional<int> ReadCommandLine(int argc, char** argv, StartOptions& options) {
  const QStringList arguments = WithoutQtOptions(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Configuration of the Trellis CAN slave I/O controller.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption portOption(
      "port", "Assigns COM N (1..10) of the port list to a serial device path; may be repeated.", "N=DEVICE");
  parser.addOption(portOption);
  const QCommandLineOption appOption(
      "app", "The application layer the main window starts with: canopen or devicenet (the default).", "APP");
  parser.addOption(appOption);
  parser.addPositionalArgument("RACKFILE", "A rack file to open, as File > Open Rack does (optional).",
                               "[RACKFILE]");
  const bool parsed = parser.parse(arguments);
  // Without an application object Qt cannot name the program itself.
  const QByteArray help = parser.helpText().replace("<executable_name>", "fieldset").toLocal8Bit();
  if (parser.isSet("help") || parser.optionNames().contains("help-all")) {
    std::fputs(help.constData(), stdout);
    return 0;
  }
  if (parser.isSet("version")) {
    std::printf("Fieldset %s\n", FIELDSET_VERSION);
    return 0;
  }
  if (!parsed) {
    std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()), help.constData());
    return 2;
  }
  for (const QString& value : parser.values(portOption)) {
    const auto option = ParsePortOption(value.toStdString());
    if (!option) {
      std::fprintf(stderr, "--port %s: N is 1..10, DEVICE a serial device path\n\n%s", qPrintable(value),
                   help.constData());
      return 2;
    }
    options.map.Assign(option->number, option->device);
    options.given.push_back(option->number);
  }
  if (parser.isSet(appOption)) {
    const QString app = parser.value(appOption).toLower();
    if (app != "canopen" && app != "devicenet") {
      std::fprintf(stderr, "--app %s: canopen or devicenet\n\n%s", qPrintable(parser.value(appOption)),
                   help.constData());
      return 2;
    }
    options.application = app == "canopen" ? 0 : 1;
  }
  const QStringList positional = parser.positionalArguments();
  if (positional.size() > 1) {
    std::fprintf(stderr, "One rack file at most, not %d\n\n%s", int(positional.size()),
                 help.constData());
    return 2;
  }
  if (!positional.isEmpty()) options.rackFile = positional.front();
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // The names Qt keeps the settings under (~/.config/Fieldset/Fieldset.conf);
  // the data folder (backups, history) is the application's alone, see
  // files/DataFolder.h.
  QCoreApplication::setOrganizationName("Fieldset");
  QCoreApplication::setApplicationName("Fieldset");
  QCoreApplication::setApplicationVersion(FIELDSET_VERSION);
  StartOptions options;
  options.map = SystemPortMap();
  if (const auto status = ReadCommandLine(argc, argv, options)) return *status;

  QApplication app(argc, argv);
  // Docks group the windows with the launcher of this desktop entry, under its icon.
  SetProgramIdentity();
  ShowSplashForOneSecond();
  SharedState state;
  QtSerialLink cable(options.map);
  // Every operation of every window is recorded for "Console Log…".
  ConsoleLog log;
  LoggingLink link(cable, log);
  MessageBoxOperator person;
  MainWindow window(state, link, person, options.map.Describe());
  person.setParent(&window);
  const ComPortMap map = options.map;
  window.PortDevice = [map](int number) { return map.DeviceFor(number); };
  window.PortGiven = [given = options.given](int number) {
    return std::find(given.begin(), given.end(), number) != given.end();
  };
  window.ListPorts();
  // Every write to a controller goes into the history beside the backups.
  window.HistoryFile = DefaultHistoryFile();
  window.show();
  if (options.application) {
    // As if the person had chosen the option: the emulator or the cable
    // at COM 1 speaks that application.
    if (auto* button = window.findChild<QRadioButton*>(QString("ApplicationSelect_%1").arg(*options.application)))
      button->click();
  }
  if (!options.rackFile.isEmpty()) {
    // A rack file given by the desktop (a double-click) or on the command
    // line: opened as File > Open Rack opens it; a refused one is said in
    // the message box, and on standard error for a terminal.
    const std::filesystem::path file(options.rackFile.toStdString());
    if (window.OpenRackFrom(file))
      std::fprintf(stderr, "fieldset: rack opened from %s\n", file.string().c_str());
    else
      std::fprintf(stderr, "fieldset: %s: the rack file was not opened\n", file.string().c_str());
  }
  return QApplication::exec();
}
