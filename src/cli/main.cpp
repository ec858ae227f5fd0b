// fieldset-cli: Fieldset's configuration work from the command line.

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <cstdio>
#include <iostream>
#include <memory>
#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>

#include <csignal>
#endif

#include "base/EchoText.h"
#include "cli/CliCommands.h"
#include "link/qt/QtSerialLink.h"

using namespace fieldset;

namespace {

LocalDateTime FromQt(const QDateTime& t) {
  return {t.date().year(), t.date().month(),  t.date().day(),
          t.time().hour(), t.time().minute(), t.time().second()};
}

// SOURCE_DATE_EPOCH (seconds, UTC) makes the EDS dates reproducible. The
// EEPROM date words record when the controller was configured and always
// take the PC's local time.
std::optional<LocalDateTime> EdsTime() {
  bool ok = false;
  const qint64 seconds = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
  if (ok && seconds >= 0) return FromQt(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
  return std::nullopt;
}

#ifndef _WIN32
volatile std::sig_atomic_t stopSignal = 0;

// The first Ctrl-C, SIGTERM or SIGHUP asks the run to stop between two words
// and end in order; the handlers go back to the default, so a second one
// ends the program at once.
extern "C" void OnStopSignal(int number) {
  stopSignal = number;
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &plain, nullptr);
}

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // RunCli says what went wrong itself; this catches what fails around it
  // (the application object, the clock, the link's construction).
  try {
    // A PDF report is laid out with fonts, which the Gui application brings;
    // no window is shown, so no display is needed.
    bool report = argc > 1 && std::string(argv[1]) == "report";
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      report = report || arg == "--report" || arg.rfind("--report=", 0) == 0;
    }
    if (report && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = report ? std::make_unique<QGuiApplication>(argc, argv)
                                                   : std::make_unique<QCoreApplication>(argc, argv);
    // The same names as the windows, so both keep their EEPROM backups and
    // the history of writes in one data folder (files/DataFolder.h).
    QCoreApplication::setOrganizationName("Fieldset");
    QCoreApplication::setApplicationName("Fieldset");
    QCoreApplication::setApplicationVersion(FIELDSET_VERSION);
    std::vector<std::string> args(argv + 1, argv + argc);
    CliContext context{std::cout, std::cerr, FromQt(QDateTime::currentDateTime()),
                       [](const std::string& device) {
                         ComPortMap map;
                         map.Assign(1, device);
                         return std::make_unique<QtSerialLink>(map);
                       }};
    context.edsTime = EdsTime();
    context.program = QCoreApplication::applicationFilePath().toStdString();
    context.in = &std::cin;
    // A progress line only where a person watches it.
    context.progressToTerminal = isatty(fileno(stderr)) == 1;
#ifndef _WIN32
    CatchStopSignals();
    context.stopSignal = [] { return static_cast<int>(stopSignal); };
#endif
    return RunCli(args, context);
  } catch (const std::bad_alloc&) {
    std::cerr << "fieldset-cli: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "fieldset-cli: " << EscapeText(e.what()) << "\n";
  } catch (...) {
    std::cerr << "fieldset-cli: an unexpected error\n";
  }
  return 2;
}
