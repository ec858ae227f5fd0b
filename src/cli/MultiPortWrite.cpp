/*
 * Runs one child fieldset-cli write per port side by side and waits for all of them in a Qt event
 * loop. RunMultiPortWrite first makes each port's EDS and report folders, then builds a PortRun
 * per port. Each run's QProcess signals feed PassOn, which relays complete output lines after the
 * port's label, and a shared ended lambda, which prints the run's final state and counts down the
 * runs still going. When the count reaches zero the loop quits and the failed ports are summed up.
 */
#include "cli/MultiPortWrite.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <memory>
#include <ostream>
#include <system_error>

#include "base/EchoText.h"

namespace fieldset {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}


// Two paths of one device (a symlink and its target) would have two runs
// fight over one cable.
bool SameDevice(const std::string& a, const std::string& b) {
  // canonicalFilePath is empty for a path that does not exist, so two missing paths never count as
  // the same device.
  const QString pathA = QFileInfo(Q(a)).canonicalFilePath();
  return !pathA.isEmpty() && pathA == QFileInfo(Q(b)).canonicalFilePath();
}

// One port's fieldset-cli. Its output is passed on line by line, each line
// whole and after the port's name, so the ports' lines never run into each
// other.
struct PortRun {
  std::string device;
  std::string label;  // "PORT: "
  QProcess process;
  // Each holds output received after the last newline until the rest of its line arrives.
  std::string outPart, errPart;
  // Set by ended the first time a run's end is reported, so each run is counted once.
  bool ended = false;
  bool failed = false;
};

// Appends the new bytes, prints every complete line after the label and keeps the unfinished tail.
// With part "ab\ncd", "PORT: ab" is printed and "cd" stays in part.
void PassOn(std::string& part, const QByteArray& bytes, const std::string& label, std::ostream& stream) {
  part.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  std::size_t start = 0;
  for (std::size_t end; (end = part.find('\n', start)) != std::string::npos; start = end + 1)
    stream << label << std::string_view(part).substr(start, end - start) << "\n";
  part.erase(0, start);
  stream << std::flush;
}

// What the run left without a line end still ends a line of its own.
void PassOnRest(std::string& part, const std::string& label, std::ostream& stream) {
  if (part.empty()) return;
  stream << label << part << "\n" << std::flush;
  part.clear();
}

QStringList PortArguments(const MultiPortWrite& request, const std::string& device) {
  const std::string name = PortFileName(device);
  QStringList args{"write", Q(request.rackPath), "--port", Q(device)};
  args << "--out" << Q((request.edsFolder / name).string());
  args << "--backup-dir" << Q((request.backupFolder / name).string());
  if (request.reportFolder) args << "--report" << Q((*request.reportFolder / name).string());
  if (request.log) args << "--log" << Q(PortLogPath(*request.log, device).string());
  if (request.keepOld) args << "--keep-old" << Q(*request.keepOld);
  if (request.edsFormat) args << "--eds-format" << Q(*request.edsFormat);
  if (request.timeout) args << "--timeout" << Q(*request.timeout);
  if (request.dryRun) args << "--dry-run";
  if (request.quiet) args << "--quiet";
  return args;
}

// Exit code 0 reads as done and 1 as plain failure. Any other code, such as 2, gives "failed (exit
// status 2)", and a crash is named separately.
std::string EndText(const QProcess& process) {
  if (process.exitStatus() == QProcess::CrashExit) return "failed (fieldset-cli ended abnormally)";
  if (process.exitCode() == 0) return "done";
  if (process.exitCode() == 1) return "failed";
  return "failed (exit status " + std::to_string(process.exitCode()) + ")";
}

}  // namespace


// Inserts the port's file name before the extension: "logs/write.log" becomes "logs/write-" +
// PortFileName(device) + ".log".
std::filesystem::path PortLogPath(const std::filesystem::path& log, const std::string& device) {
  return log.parent_path() / (log.stem().string() + "-" + PortFileName(device) + log.extension().string());
}

// Compares each pair once (j below i) and returns the first clash found. It tests, in order,
// identical text, one canonical device and one derived file name.
std::string CheckPortsApart(const std::vector<std::string>& ports) {
  for (std::size_t i = 0; i < ports.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) {
      const std::string a = EchoText(ports[j]), b = EchoText(ports[i]);
      if (ports[i] == ports[j]) return "--port " + a + " is given twice";
      if (SameDevice(ports[j], ports[i])) return "--port " + a + " and --port " + b + " are the same device";
      if (PortFileName(ports[i]) == PortFileName(ports[j]))
        return "--port " + a + " and --port " + b + " would share the file name " +
               EchoText(PortFileName(ports[i]));
    }
  return {};
}

int RunMultiPortWrite(const MultiPortWrite& request, CliContext& context) {
  // The EDS files go into folders of the ports' own, made before any port
  // is written, so a folder that cannot be made stops everything untouched.
  if (!request.dryRun)
    for (const std::string& device : request.ports) {
      // The EDS folder is always made, and the report folder only when one was given.
      for (const auto& parent : {std::optional(request.edsFolder), request.reportFolder}) {
        if (!parent) continue;
        const std::filesystem::path folder = *parent / PortFileName(device);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
          context.err << EscapeText(folder.string()) << ": the folder cannot be made: " << error.message()
                      << "\nNothing is written to the controllers.\n";
          return 1;
        }
      }
    }

  // Each PortRun is held on the heap, so the QProcess and the references r and p captured by the
  // lambdas keep their address while the vector grows.
  std::vector<std::unique_ptr<PortRun>> runs;
  QEventLoop loop;
  std::size_t running = request.ports.size();
  // Shared by the finished and errorOccurred handlers. The run.ended guard turns a second report
  // into a no-op, so running drops once per port and the loop quits only after the last run.
  auto ended = [&](PortRun& run, const std::string& text) {
    if (run.ended) return;
    run.ended = true;
    run.failed = text != "done";
    PassOnRest(run.outPart, run.label, context.out);
    PassOnRest(run.errPart, run.label, context.err);
    context.out << run.label << text << "\n" << std::flush;
    if (--running == 0) loop.quit();
  };
  for (const std::string& device : request.ports) {
    auto run = std::make_unique<PortRun>();
    run->device = device;
    run->label = EscapeText(device) + ": ";
    PortRun& r = *run;
    QProcess& p = r.process;
    p.setProgram(Q(context.program.string()));
    p.setArguments(PortArguments(request, device));
    // Nobody answers a question on the ports' behalf: the answers are on the
    // command line, and a run that read its input would find it empty.
    if (request.rackPath != "-") p.setStandardInputFile(QProcess::nullDevice());
    QObject::connect(&p, &QProcess::readyReadStandardOutput,
                     [&] { PassOn(r.outPart, p.readAllStandardOutput(), r.label, context.out); });
    QObject::connect(&p, &QProcess::readyReadStandardError,
                     [&] { PassOn(r.errPart, p.readAllStandardError(), r.label, context.err); });
    QObject::connect(&p, &QProcess::finished, [&](int, QProcess::ExitStatus) {
      PassOn(r.outPart, p.readAllStandardOutput(), r.label, context.out);
      PassOn(r.errPart, p.readAllStandardError(), r.label, context.err);
      ended(r, EndText(p));
    });
    QObject::connect(&p, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
      if (error == QProcess::FailedToStart)
        ended(r, "failed (" + EscapeText(context.program.string()) +
                     " cannot be started: " + p.errorString().toStdString() + ")");
    });
    runs.push_back(std::move(run));
  }
  for (auto& run : runs) {
    run->process.start();
    // With rackPath "-", each run gets the rack text on standard input, and closing the channel
    // lets the child see the end of its input.
    if (request.rackPath == "-") {
      run->process.write(QByteArray::fromStdString(request.rackText));
      run->process.closeWriteChannel();
    }
  }
  // A run that fails to start can call ended during start(), so every run may have ended before
  // the loop exists. A quit() issued then would not stop a later exec, so exec is skipped.
  if (running > 0) loop.exec();

  std::vector<std::string> failed;
  for (const auto& run : runs)
    if (run->failed) failed.push_back(EscapeText(run->device));
  if (failed.empty()) return 0;
  context.err << "write failed on " << failed.size() << " of " << runs.size() << " ports:";
  for (const std::string& device : failed) context.err << " " << device;
  context.err << "\n";
  return 1;
}

}  // namespace fieldset
