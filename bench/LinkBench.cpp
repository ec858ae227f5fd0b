// How close the console link runs to the speed of the cable: Connect, the
// two finishes and the backup of the largest configuration against
// trellis-sim on a pseudo-terminal paced like a 115200-baud line both ways,
// each compared with its lower bound. An exchange cannot end before its command has
// crossed the line, the controller has thought about it and its reply has
// crossed back; the echo of each character leaves as the character arrives,
// so it overlaps the sending, and the line feed of the echoed line end leaves
// during the thinking time. That is: the bytes the PC receives at 11520
// bytes per second, less one per exchange, plus the thinking time per
// exchange; an exchange that runs out its time-out counts its time-out alone.
//
// Then the same work as commissioning runs it: fieldset-cli write of the
// largest rack file of each layer to N = 1, 2, 4 and 8 emulated controllers at
// once, each on a line of its own. The work waits on the cables, not on the
// processor, so N controllers should take about as long as one.

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "BenchRoads.h"
#include "SimProcess.h"
#include "base/NumberText.h"
#include "link/Connect.h"
#include "link/Console.h"
#include "link/ConsoleLog.h"
#include "link/EepromBackup.h"
#include "link/LoggingLink.h"
#include "link/Progress.h"
#include "link/RestoreOperation.h"
#include "link/qt/QtSerialLink.h"
#include "support/BorrowedLink.h"
#include "support/ScriptedOperator.h"

using namespace fieldset;

namespace {

constexpr double kBytesPerSecond = 11520.0;
constexpr double kLatencyMs = 1.0;

// Counts what crosses the cable.
class CountingLink : public testing::BorrowedLink {
 public:
  using BorrowedLink::BorrowedLink;
  void Write(const std::string& bytes) override {
    // Every exchange starts with one write: settle the one before it.
    EndExchange();
    sent += bytes.size();
    BorrowedLink::Write(bytes);
  }
  // The previous exchange ran out its time-out when the console's count of
  // them grew since it began: what it received arrived within that time.
  void EndExchange() {
    if (console && console->TimedOutCount() > timedOutSeen) {
      timedOutSeen = console->TimedOutCount();
      receivedInTimeOuts += received - receivedAtStart;
    }
    receivedAtStart = received;
  }
  std::string ReadAll() override {
    std::string bytes = BorrowedLink::ReadAll();
    received += bytes.size();
    return bytes;
  }

  std::size_t sent = 0;
  std::size_t received = 0;
  const Console* console = nullptr;
  std::size_t timedOutSeen = 0;
  std::size_t receivedAtStart = 0;
  std::size_t receivedInTimeOuts = 0;
};

// The person, who also notes when each progress phase begins: the time and
// the exchanges made so far, so a finish's write and its read-back can be
// told apart.
class PhaseTimingOperator : public testing::ScriptedOperator {
 public:
  struct Mark {
    std::string phase;
    std::chrono::steady_clock::time_point at;
    std::size_t exchanges;
  };
  void ReportProgress(const std::string& phase, std::size_t done, std::size_t total) override {
    ScriptedOperator::ReportProgress(phase, done, total);
    if (done == 0 && console)
      marks.push_back({phase, std::chrono::steady_clock::now(), console->ExchangeCount()});
  }
  const Console* console = nullptr;
  std::vector<Mark> marks;
};

struct Bench {
  SharedState state;
  PhaseTimingOperator person;
  sim::SimProcess sim;
  std::unique_ptr<QtSerialLink> port;
  std::unique_ptr<CountingLink> link;
  ConsoleLog log;
  std::unique_ptr<LoggingLink> logging;

  bool Start(const std::vector<std::string>& args) {
    if (!sim.Start(TRELLIS_SIM_PATH, args)) {
      std::fprintf(stderr, "trellis-sim: %s\n", sim.Error().c_str());
      return false;
    }
    ComPortMap map;
    map.Assign(1, sim.DevicePath());
    port = std::make_unique<QtSerialLink>(map);
    link = std::make_unique<CountingLink>(*port);
    logging = std::make_unique<LoggingLink>(*link, log);
    return true;
  }

  // Runs one operation and prints its figures.
  // `logged`: through the console log, as the program runs it.
  bool Measure(const char* name, const std::function<bool(Console&)>& operation, bool logged = false) {
    Console console(state.Link, logged ? static_cast<SerialLink&>(*logging) : *link);
    link->sent = link->received = link->receivedAtStart = link->receivedInTimeOuts = link->timedOutSeen = 0;
    link->console = &console;
    person.console = &console;
    person.marks.clear();
    const auto begin = std::chrono::steady_clock::now();
    const bool ok = operation(console);
    const auto end = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - begin).count();
    person.console = nullptr;
    link->EndExchange();
    link->console = nullptr;
    if (!ok) {
      std::printf("%-40s FAILED: %s\n", name,
                  person.messages.empty() ? "?" : person.messages.back().text.c_str());
      return false;
    }
    const std::size_t timedOut = console.TimedOutCount();
    const std::size_t answered = console.ExchangeCount() - timedOut;
    const double lineBytes =
        static_cast<double>(link->received - link->receivedInTimeOuts) - static_cast<double>(answered);
    const double bound = lineBytes / kBytesPerSecond * 1000.0 + kLatencyMs * static_cast<double>(answered) +
                         static_cast<double>(state.Link.ConsoleTimeoutMs) * static_cast<double>(timedOut);
    std::printf(
        "%-36s %8.1f ms | bound %8.1f ms | ratio %4.2f | exchanges %3zu sent %5zu B received %5zu B "
        "time-outs %zu\n",
        name, ms, bound, ms / bound, console.ExchangeCount(), link->sent, link->received, timedOut);
    PrintPhases(console, begin, end);
    return true;
  }

  // Time and exchanges of each phase the operation reported, from its
  // start to the next phase's (the last runs to the operation's end: the
  // read-back then includes storing the image marker and reading it, and the
  // EDS file); what ran before the first phase counts as "open".
  void PrintPhases(const Console& console, std::chrono::steady_clock::time_point begin,
                   std::chrono::steady_clock::time_point end) const {
    const auto& marks = person.marks;
    std::string line;
    auto add = [&](const std::string& phase, std::chrono::steady_clock::time_point from,
                   std::chrono::steady_clock::time_point to, std::size_t exchanges) {
      char part[96];
      std::snprintf(part, sizeof part, "%s %.1f ms %zu ex", phase.c_str(),
                    std::chrono::duration<double, std::milli>(to - from).count(), exchanges);
      line += (line.empty() ? "" : " | ") + std::string(part);
    };
    if (marks.empty()) return;
    add("open", begin, marks[0].at, marks[0].exchanges);
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const auto until = i + 1 < marks.size() ? marks[i + 1].at : end;
      const std::size_t untilExchanges = i + 1 < marks.size() ? marks[i + 1].exchanges : console.ExchangeCount();
      add(marks[i].phase, marks[i].at, until, untilExchanges - marks[i].exchanges);
    }
    std::printf("%-36s %s\n", "", line.c_str());
  }
};

// What the console log costs per exchange against what an exchange costs on
// the cable: a typical long-editor exchange (a word sent, its echo, the next
// label and the prompt arriving in three pieces), logged a million times
// into a full log.
void MeasureLogCost() {
  ConsoleLog log;
  constexpr int kExchanges = 1000000;
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < kExchanges; ++i) {
    const auto ms = static_cast<std::uint64_t>(i);
    log.Sent("-1234567\r", ms);
    log.Received("-1234567\r\n", ms);
    log.Received("Long(44)=", ms);
    log.Received("436\r\n-->", ms);
  }
  log.FlushReceived();
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() / kExchanges;
  const double lineNs = (9 + 11 + 9 + 8) / kBytesPerSecond * 1e9 + kLatencyMs * 1e6;
  std::printf("Console log: %.0f ns per exchange; the exchange takes %.0f ns on the cable (%.4f%%)\n", ns,
              lineNs, 100.0 * ns / lineNs);
}

bool ConnectOk(Bench& bench, Console& console, ControllerReads* reads = nullptr) {
  return Connect(bench.state, console, bench.person, 1, reads) == OperationResult::Done;
}

// fieldset-cli backup: Connect, the port opened again and blocks 0 to 7 read
// whole, the words Connect read taken from it.
bool BackupOk(Bench& bench, Console& console, EepromBackup& backup) {
  ControllerReads reads;
  if (!ConnectOk(bench, console, &reads)) return false;
  if (OpenControllerPort(*bench.link, bench.person, 1) != OperationResult::Done) return false;
  const bool read = BackupWholeEeprom(bench.state, console, bench.person, kBenchTime, backup, &reads);
  bench.link->Close();
  return read;
}

// fieldset-cli write: Connect, then the finish with Connect's reads.
bool CliWriteOk(Bench& bench, const BenchRoad& road, Console& console, const std::filesystem::path& folder) {
  ControllerReads reads;
  return ConnectOk(bench, console, &reads) && road.finish(bench.state, console, bench.person, folder, &reads);
}

bool RestoreOk(Bench& bench, Console& console, const EepromBackup& backup) {
  RestoreRequest request;
  request.PortNumber = 1;
  request.Mismatch = RackMismatch::Force;
  request.Now = kBenchTime;
  const RestoreResult restored = RestoreEeprom(bench.state, console, bench.person, backup, request);
  return restored.Result == OperationResult::Done && restored.ClosingConnect == OperationResult::Done;
}

bool ResetOk(Bench& bench, Console& console) {
  ControllerReads reads;
  bench.person.answers = {true};
  return ResetEeprom(bench.state, console, bench.person, 1, nullptr, kBenchTime, nullptr, &reads) ==
             OperationResult::Done &&
         ConnectOk(bench, console, &reads);
}

// Reading blocks 0 to 7 as every read now does ("el A" and "." per word:
// nothing typed) against the typed-back read it replaced ("el A", then each
// long answered with the value it shows, which stores it again).
void MeasureReadCost(Bench& bench) {
  constexpr int kBlocks = 8;
  double ms[2] = {0, 0};
  std::size_t exchanges[2] = {0, 0};
  for (int typedBack = 0; typedBack < 2; ++typedBack) {
    Console console(bench.state.Link, *bench.link);
    if (OpenControllerPort(*bench.link, bench.person, 1) != OperationResult::Done) return;
    const auto begin = std::chrono::steady_clock::now();
    console.SendAndExpect("use eeprom", "[EEPROM:]");
    for (int block = 0; block < kBlocks; ++block) {
      if (!typedBack) {
        std::vector<std::uint32_t> words;
        ReadEepromRun(console, block, 0, 64, words);
        continue;
      }
      console.SendAndExpect("block " + std::to_string(block), "[EEPROM:]");
      double value = 0;
      console.SendAndReadValue("el 0", "Long(0)=", value);
      for (int a = 4; a < 256; a += 4)
        console.SendAndReadValue(TrimSpaces(SignedLongText(ToUnsigned32(value))), "Long(" + std::to_string(a) + ")=",
                                 value);
      console.SendAndExpect(".", "[EEPROM:]");
    }
    console.SendAndExpect("exit", "TRLCAN");
    ms[typedBack] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    exchanges[typedBack] = console.ExchangeCount();
    bench.link->Close();
  }
  std::printf("%-36s %8.1f ms, %3zu exchanges | typed back %8.1f ms, %3zu exchanges | cost %.2f x\n",
              "Read blocks 0 to 7, storing nothing", ms[0], exchanges[0], ms[1], exchanges[1], ms[0] / ms[1]);
}

// Wall time of one fieldset-cli write of the road's rack file to `count`
// fresh controllers at once (erased EEPROMs, started before the clock runs);
// negative when it failed.
double TimeParallelWrite(const BenchRoad& road, int count, const std::filesystem::path& folder,
                         const std::filesystem::path& rackFile) {
  std::vector<std::unique_ptr<sim::SimProcess>> sims;
  QStringList args{"write", QString::fromStdString(rackFile.string())};
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> simArgs = road.simArgs;
    simArgs.insert(simArgs.end(), {"--pace", "115200", "--latency", "1"});
    sims.push_back(std::make_unique<sim::SimProcess>());
    if (!sims.back()->Start(TRELLIS_SIM_PATH, simArgs)) {
      std::fprintf(stderr, "trellis-sim: %s\n", sims.back()->Error().c_str());
      return -1;
    }
    args << "--port" << QString::fromStdString(sims.back()->DevicePath());
  }
  const auto run = folder / (std::string(road.name) + "-parallel-" + std::to_string(count));
  std::filesystem::remove_all(run);
  // One port writes into the folder as it is; several make their own inside it.
  std::filesystem::create_directories(run / "eds");
  args << "--out" << QString::fromStdString((run / "eds").string()) << "--backup-dir"
       << QString::fromStdString((run / "backups").string());
  QProcess cli;
  const auto begin = std::chrono::steady_clock::now();
  cli.start(FIELDSET_CLI_PATH, args);
  const bool finished = cli.waitForFinished(600000);
  const auto end = std::chrono::steady_clock::now();
  if (!finished || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
    std::fprintf(stderr, "fieldset-cli write to %d controllers failed:\n%s%s", count,
                 cli.readAllStandardOutput().constData(), cli.readAllStandardError().constData());
    return -1;
  }
  return std::chrono::duration<double, std::milli>(end - begin).count();
}

// Commissioning N controllers at once against one. Three rounds of N = 1,
// 2, 4, 8, the best run of each kept: a stray delay on a busy machine (a
// pseudo-terminal hands each write on through a kernel worker, which other
// programs' work can hold up for milliseconds) does not decide a figure, and
// a slow spell is shared by every N.
bool MeasureParallelWrites(const BenchRoad& road, const std::filesystem::path& folder) {
  const auto rackFile = folder / (std::string(road.name) + "-rack.json");
  std::ofstream(rackFile) << road.rackFile;
  constexpr std::array<int, 4> kCounts{1, 2, 4, 8};
  constexpr int kRounds = 3;
  std::array<double, kCounts.size()> best{}, worst{};
  for (int round = 0; round < kRounds; ++round)
    for (std::size_t i = 0; i < kCounts.size(); ++i) {
      const double ms = TimeParallelWrite(road, kCounts[i], folder, rackFile);
      if (ms < 0) return false;
      best[i] = round == 0 ? ms : std::min(best[i], ms);
      worst[i] = std::max(worst[i], ms);
    }
  // The slowest run beside the best shows the spread: a T(N) / T(1) closer
  // to 1.00 than that is the same time.
  for (std::size_t i = 0; i < kCounts.size(); ++i)
    std::printf("%-36s %8.1f ms (slowest run %6.0f ms) | T(N) / T(1) %4.2f\n",
                (std::string(road.name) + " write to N = " + std::to_string(kCounts[i]) + " at once").c_str(),
                best[i], worst[i], best[i] / best[0]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto folder = std::filesystem::temp_directory_path() / "fieldset-bench";
  std::filesystem::create_directories(folder);
  std::printf(
      "Console link against trellis-sim --pace 115200 --latency 1 (lower bound: bytes received at %.0f B/s, "
      "less the echoed line feed, + %.0f ms thinking per command + protocol time-outs)\n",
      kBytesPerSecond, kLatencyMs);
  MeasureLogCost();
  bool ok = true;
  for (const BenchRoad& road : BenchRoads()) {
    Bench bench;
    const auto eeprom = folder / (std::string(road.name) + "-eeprom.bin");
    std::filesystem::remove(eeprom);
    std::vector<std::string> args = road.simArgs;
    args.insert(args.end(), {"--pace", "115200", "--latency", "1", "--eeprom", eeprom.string()});
    if (!bench.Start(args)) return 1;
    LoadBaudRateText(bench.state, Application::CANopen);
    LoadBaudRateText(bench.state, road.application);
    const std::string prefix = road.name;
    EepromBackup backup;
    ok = bench.Measure((prefix + " Connect, erased EEPROM").c_str(),
                       [&](Console& c) { return ConnectOk(bench, c); }) &&
         bench.Measure((prefix + " Finish, largest image").c_str(),
                       [&](Console& c) { return road.finish(bench.state, c, bench.person, folder, nullptr); }) &&
         bench.Measure((prefix + " Connect, largest image").c_str(),
                       [&](Console& c) { return ConnectOk(bench, c); }) &&
         bench.Measure((prefix + " Connect, largest image, logged").c_str(),
                       [&](Console& c) { return ConnectOk(bench, c); }, true) &&
         bench.Measure((prefix + " Backup, Connect + blocks 0-7").c_str(),
                       [&](Console& c) { return BackupOk(bench, c, backup); }) &&
         bench.Measure((prefix + " CLI write, Connect + finish").c_str(),
                       [&](Console& c) { return CliWriteOk(bench, road, c, folder); }) &&
         bench.Measure((prefix + " Reset EEPROM + Connect").c_str(),
                       [&](Console& c) { return ResetOk(bench, c); }) &&
         bench.Measure((prefix + " Restore, largest image").c_str(),
                       [&](Console& c) { return RestoreOk(bench, c, backup); }) &&
         ok;
    if (road.application == Application::CANopen) MeasureReadCost(bench);
  }
  std::printf(
      "Commissioning at once: fieldset-cli write of the largest rack file (Connect, backup, write, "
      "read-back, "
      "EDS file) to N emulated controllers, each on a line of its own; wall time, the best of three runs\n");
  for (const BenchRoad& road : BenchRoads()) ok = MeasureParallelWrites(road, folder) && ok;
  return ok ? 0 : 1;
}
