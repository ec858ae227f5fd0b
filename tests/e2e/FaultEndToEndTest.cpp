// Faults on a real line: the windows and QSerialPort against trellis-sim on a
// pseudo-terminal that falls silent, hangs up (the device vanishes), garbles
// its replies, cuts them into pieces, answers too late, or is held by another
// program. Each fault is reported, the controls come back, nothing waits
// longer than the time-out, no EDS file follows a failed write, and the next
// Connect finds a whole configuration or none. Lines are sampled here; every
// line of every operation is swept in process (ConnectFaultTest,
// CanopenFinishFaultTest, DeviceNetFinishFaultTest).

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "SimProcess.h"
#include "canopen/CanopenFinish.h"
#include "canopen/ui/CanopenWindow.h"
#include "devicenet/DeviceNetFinishOperation.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "devicenet/ui/ConnectionWindow.h"
#include "link/Connect.h"
#include "link/ConsoleLog.h"
#include "link/EepromTransfer.h"
#include "link/qt/QtSerialLink.h"
#include "shell/ui/MainWindow.h"
#include "support/EmulatorLink.h"
#include "support/PressConnect.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::Control;

using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

const LocalDateTime kNow{2026, 12, 11, 14, 35, 7};
constexpr std::uint32_t kTimeoutMs = 100;

struct Rack {
  std::vector<std::string> items;
  sim::Application application;
  int node;
};
// Slot 0: 32 DO. Slot 1: 4 AO. Slot 2: 8 AI on the serial bus. Slot 3: 16 DO, 16 DI.
const Rack kCanopenRack{{"PX04", "PX02", "SX105", "PX05"}, sim::Application::Canopen, 5};
// Slot 0: 16 DO. Slot 1: 32 DI. Slot 2: 4 AO. Slot 3: 8 AI.
const Rack kDeviceNetRack{{"PX12", "PX03", "PX02", "PX01"}, sim::Application::DeviceNet, 23};

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

class FaultEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TestFolder("fieldset-fault-end-to-end");
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "eds");
    ComPortMap map;
    map.Assign(1, Device());
    link_ = std::make_unique<QtSerialLink>(map);
  }
  void TearDown() override {
    CloseProgram();
    sim_.Stop();
    std::filesystem::remove_all(folder_);
  }

  // The emulator's line under a name of this test alone: the serial port's
  // lock file is named after it.
  std::string Device() const { return (folder_ / (folder_.filename().string() + ".tty")).string(); }
  std::filesystem::path Eeprom() const { return folder_ / "eeprom.bin"; }

  // The controller, with its EEPROM in a file and its line at a fixed path,
  // so it can be restarted with a fault and found where it was.
  void StartSim(const Rack& rack, std::vector<std::string> fault = {}) {
    sim_.Stop();
    std::vector<std::string> args = {
        "--slots",   "4",
        "--rack",    Join(rack.items),
        "--node",    std::to_string(rack.node),
        "--app",     rack.application == sim::Application::Canopen ? "canopen" : "devicenet",
        "--pace",    "0",
        "--latency", "0",
        "--eeprom",  Eeprom().string(),
        "--link",    Device()};
    args.insert(args.end(), fault.begin(), fault.end());
    ASSERT_TRUE(sim_.Start(TRELLIS_SIM_PATH, args)) << sim_.Error();
  }
  // A new run of the program.
  void StartProgram(Application application) {
    CloseProgram();
    state_ = SharedState{};
    person_ = ScriptedOperator{};
    window_ = std::make_unique<MainWindow>(state_, *link_, person_);
    window_->EdsFolder = folder_ / "eds";
    window_->Now = [] { return kNow; };
    window_->show();
    state_.Link.ConsoleTimeoutMs = kTimeoutMs;
    Control<QRadioButton>(*window_, "ApplicationSelect", application == Application::CANopen ? 0 : 1)
        ->click();
  }
  void CloseProgram() {
    if (!window_) return;
    person_.defaultAnswer = true;
    window_->close();
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void PressConnect() { testing::PressConnect(*window_); }
  // Presses `button` and counts the exchanges that waited out their whole
  // time-out, as the console log notes them. A count, not the wall clock: a
  // busy machine makes every wait longer, never more numerous.
  std::size_t TimeOutsOfClick(QPushButton* button) {
    const ConsoleLog& log = window_->consoleLog();
    const std::uint64_t before = log.TotalLines();
    QTest::mouseClick(button, Qt::LeftButton);
    const std::vector<ConsoleLogLine> lines = log.Lines();
    const auto added = static_cast<std::size_t>(std::min<std::uint64_t>(log.TotalLines() - before, lines.size()));
    return static_cast<std::size_t>(
        std::count_if(lines.end() - static_cast<std::ptrdiff_t>(added), lines.end(), [](const ConsoleLogLine& line) {
          return line.Direction == LogDirection::Note && line.Text.starts_with("waited ") &&
                 line.Text.find(", in vain") != std::string::npos;
        }));
  }
  std::string Messages() const {
    std::string text;
    for (const auto& m : person_.messages) text += "\"" + m.text + "\" ";
    return text.empty() ? "no message" : text;
  }

  // Whatever failed, the person can start again.
  void ExpectControlsBack() {
    EXPECT_FALSE(state_.Operation.Busy);
    EXPECT_FALSE(link_->IsOpen());
    for (QWidget* w : std::initializer_list<QWidget*>{
             Control<QPushButton>(*window_, "Connect"), Control<QComboBox>(*window_, "ComPort"),
             Control<QPushButton>(*window_, "WriteEDS"), Control<QPushButton>(*window_, "EixtProgram"),
             Control<QRadioButton>(*window_, "ApplicationSelect_0"),
             Control<QRadioButton>(*window_, "ApplicationSelect_1"),
             Control<QRadioButton>(*window_, "OnOffline_0"), Control<QRadioButton>(*window_, "OnOffline_1")})
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (QAction* a :
         {Control<QAction>(*window_, "ConnectButton"), Control<QAction>(*window_, "ResetEEPROMButton"),
          Control<QAction>(*window_, "TimeOutSetting")})
      EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  }
  // A failed Connect: one of its messages in the box, its status line, the
  // controls back. A Connect that read something forgets the rack, so
  // "Build EDS File" is refused.
  void ExpectFailedConnect(const std::vector<std::string>& allowed, bool rackForgotten = true) {
    ASSERT_EQ(person_.messages.size(), 1u) << Messages();
    const std::string message = person_.messages[0].text;
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), message), allowed.end()) << message;
    EXPECT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text().toStdString(),
              message == "NodeID Error" ? "NodeID or Application error" : message);
    ExpectControlsBack();
    if (!rackForgotten) return;
    EXPECT_FALSE(state_.Rack.RackKnown);
    QTest::mouseClick(Control<QPushButton>(*window_, "WriteEDS"), Qt::LeftButton);
    EXPECT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text(), "Connect to Trellis first");
  }

  // Lines of a whole operation, counted on the in-process controller with
  // the state as the windows left it.
  template <typename Operation>
  // `eeprom`, when given, is what the twin's EEPROM holds (a write stores
  // only what differs, so its lines depend on it); the file is not changed.
  std::size_t LinesOf(const Rack& rack, Operation operation, const std::filesystem::path& eeprom = {}) {
    auto config = FastConfig(4, rack.items);
    config.application = rack.application;
    config.nodeId = rack.node;
    if (!eeprom.empty()) {
      config.eepromFile = (folder_ / "twin-eeprom.bin").string();
      std::filesystem::copy_file(eeprom, config.eepromFile, std::filesystem::copy_options::overwrite_existing);
    }
    EmulatorLink twin(config);
    SharedState copy = state_;
    ScriptedOperator nobody;
    Console console(copy.Link, twin);
    operation(copy, console, nobody);
    return twin.emulator->CommandsReceived();
  }

  sim::SimProcess sim_;
  SharedState state_;
  ScriptedOperator person_;
  std::unique_ptr<QtSerialLink> link_;
  std::unique_ptr<MainWindow> window_;
  std::filesystem::path folder_;
};

// A finish as the windows run it, for counting its lines: the windows save
// a backup before they write, so the count takes one too (kept nowhere).
FinishRequest CountingRequest() {
  FinishRequest request{true, 1, {}, kNow};
  request.EdsFolder = std::filesystem::temp_directory_path() / "fieldset-no-such-folder" / "twin";
  request.SaveBackup = [](const EepromBackup&) { return BackupSaveResult{true, {}, {}}; };
  return request;
}

TEST_F(FaultEndToEnd, ConnectCutOffOrGarbledOrLateIsReportedAndGivesTheControlsBack) {
  StartProgram(Application::CANopen);
  // The Connect of the 4-slot rack on an erased EEPROM: 4 console resets,
  // 3 switch reads (lines 5..7), 4 slot reads, the serial bus (12..18), the
  // firmware words and block 0, "exit".
  const std::size_t lines = LinesOf(kCanopenRack, [](SharedState& state, Console& console, Operator& op) {
    state.Session.SelectedApplication = Application::CANopen;
    Connect(state, console, op, 1);
  });
  struct Case {
    const char* name;
    std::vector<std::string> fault;
    std::vector<std::string> messages;
  };
  const std::vector<std::string> timeout{"Timeout"};
  // A garbled reply whose marker comes through may carry damaged data.
  const std::vector<std::string> damaged{"Timeout", "Received data is illegal", "NodeID Error"};
  const std::string last = std::to_string(lines);
  const Case cases[] = {
      {"silent from the first reset", {"--silent-after", "1"}, timeout},
      {"silent at the node switches", {"--silent-after", "5"}, timeout},
      {"silent at a module name", {"--silent-after", "16"}, timeout},
      {"silent inside block 0", {"--silent-after", std::to_string(lines - 10)}, timeout},
      {"silent at the last exit", {"--silent-after", last}, timeout},
      {"hang-up at the rack switch", {"--hangup-after", "7"}, timeout},
      {"hang-up inside block 0", {"--hangup-after", std::to_string(lines - 20)}, timeout},
      {"garbled from the node switches", {"--garble-after", "5"}, damaged},
      {"garbled from a module name", {"--garble-after", "16"}, damaged},
      {"garbled from block 0", {"--garble-after", std::to_string(lines - 15)}, damaged},
      {"late from the switches", {"--slow-after", "5", "150"}, damaged},
      {"late from block 0", {"--slow-after", std::to_string(lines - 15), "150"}, damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartSim(kCanopenRack, c.fault);
    StartProgram(Application::CANopen);
    const std::size_t timeOuts = TimeOutsOfClick(Control<QPushButton>(*window_, "Connect"));
    ExpectFailedConnect(c.messages);
    // Connect gives up: the three resets that may fail, the one that ends
    // Connect, and the "." every Connect waits out.
    EXPECT_LE(timeOuts, 5u);
    if (HasFailure()) return;
  }
  // The controller answers again: the next Connect reads the rack.
  StartSim(kCanopenRack);
  StartProgram(Application::CANopen);
  PressConnect();
  EXPECT_TRUE(state_.Rack.RackKnown) << Messages();
  EXPECT_TRUE(person_.messages.empty()) << Messages();
  EXPECT_EQ(state_.Rack.SlotTable[2].ModelName, "SX105");
}

TEST_F(FaultEndToEnd, RepliesInPiecesReadTheSameRack) {
  // Every reply cut at random points into pieces of 1 to 64 bytes, 0.5 to
  // 16 ms apart, nothing added: what a USB adapter makes of a reply. However
  // the reader groups the pieces the text is the same, so the rack reads
  // exactly, the first time. (Blanks at piece edges, which no adapter adds,
  // are swept in process.)
  const char* models[] = {"PX04", "PX02", "SX105", "PX05"};
  StartSim(kCanopenRack, {"--split", "--seed", "3"});
  StartProgram(Application::CANopen);
  state_.Link.ConsoleTimeoutMs = 300;
  PressConnect();
  ASSERT_TRUE(state_.Rack.RackKnown) << Messages();
  EXPECT_TRUE(person_.messages.empty()) << Messages();
  EXPECT_EQ(Control<QLineEdit>(*window_, "FirmwareVer")->text(), "1.02---2007/11/05");
  EXPECT_EQ(Control<QLineEdit>(*window_, "CANNodeId")->text(), "5");
  ExpectControlsBack();
  for (int slot = 0; slot < 4; ++slot)
    EXPECT_EQ(state_.Rack.SlotTable[slot].ModelName, models[slot]) << "slot " << slot;
}

TEST_F(FaultEndToEnd, PortHeldByAnotherProgramIsReportedAsOccupied) {
  StartSim(kCanopenRack);
  StartProgram(Application::CANopen);
  PressConnect();
  ASSERT_TRUE(state_.Rack.RackKnown) << Messages();
  QSerialPort other;
  other.setPortName(QString::fromStdString(Device()));
  ASSERT_TRUE(other.open(QIODevice::ReadWrite)) << other.errorString().toStdString();

  // Connect: nothing is read, so the rack found before stays known.
  PressConnect();
  ExpectFailedConnect({"COM 1 has been occupied"}, false);

  // The CANopen finish: nothing is written, the main window is back.
  other.close();
  PressConnect();
  ASSERT_TRUE(state_.Rack.RackKnown) << Messages();
  Control<QRadioButton>(*window_, "ApplicationSelect_0")->click();
  QTest::mouseClick(Control<QPushButton>(*window_, "WriteEDS"), Qt::LeftButton);
  CanopenWindow* w = CanopenWindow::Find(window_->openWindows());
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(other.open(QIODevice::ReadWrite));
  person_.messages.clear();
  person_.changeAnswers = {testing::kWrite};  // asked before the port is opened
  QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(person_.MessageTexts(), std::vector<std::string>{"COM 1 has been occupied"});
  EXPECT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text(), "COM 1 has been occupied");
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "eds" / "COPn5.eds"));
  ExpectControlsBack();
  other.close();
}

// A fault at a line of a finish's write.
struct WriteSample {
  const char* name;
  const char* option;
  double where;  // the line, as a share of the whole write
};

TEST_F(FaultEndToEnd, CanopenFinishCutOffIsReportedAndLeavesTheOldConfigurationOrNone) {
  StartSim(kCanopenRack);
  StartProgram(Application::CANopen);
  PressConnect();
  ASSERT_TRUE(state_.Rack.RackKnown) << Messages();
  Control<QRadioButton>(*window_, "ApplicationSelect_0")->click();
  QTest::mouseClick(Control<QPushButton>(*window_, "WriteEDS"), Qt::LeftButton);
  CanopenWindow* w = CanopenWindow::Find(window_->openWindows());
  ASSERT_NE(w, nullptr);
  Control<QRadioButton>(*w, "ErrControl_1")->click();
  Control<QLineEdit>(*w, "Heartbeat_T")->setText("1000");
  person_.changeAnswers = {testing::kWrite};
  QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text(), "Produce .EDS file is OK")
      << Messages();
  sim_.Stop();
  const std::filesystem::path stored = folder_ / "eeprom-stored.bin";
  std::filesystem::copy_file(Eeprom(), stored);

  const WriteSample samples[] = {
      {"silent at the exit that must succeed", "--silent-after", 0.0},
      {"silent a third into the write", "--silent-after", 0.3},
      {"device gone two thirds into the write", "--hangup-after", 0.6},
      {"silent in the last run, the marker's", "--silent-after", 0.95},
  };
  for (const WriteSample& s : samples) {
    SCOPED_TRACE(s.name);
    std::filesystem::copy_file(stored, Eeprom(), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(folder_ / "eds" / "COPn5.eds");
    StartSim(kCanopenRack);
    StartProgram(Application::CANopen);
    PressConnect();
    ASSERT_EQ(state_.Eeprom.Validity, ImageValidity::Usable) << Messages();
    QTest::mouseClick(Control<QPushButton>(*window_, "WriteEDS"), Qt::LeftButton);
    w = CanopenWindow::Find(window_->openWindows());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Control<QRadioButton>(*w, "ErrControl_1")->isChecked());
    Control<QRadioButton>(*w, "ErrControl_0")->click();  // the new configuration: node guarding
    Control<QLineEdit>(*w, "GuardTime_T_0")->setText("300");
    Control<QLineEdit>(*w, "GuardTime_T_1")->setText("3");
    const std::size_t lines = LinesOf(
        kCanopenRack,
        [&](SharedState& twin, Console& console, Operator& op) { FinishPDO(twin, console, op, CountingRequest()); },
        stored);
    const std::size_t line = 3 + static_cast<std::size_t>(s.where * (lines - 3));
    StartSim(kCanopenRack, {s.option, std::to_string(line)});

    person_.changeAnswers = {testing::kWrite};
    const std::size_t timeOuts = TimeOutsOfClick(Control<QPushButton>(*w, "FinishButton"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(person_.MessageTexts(), std::vector<std::string>{"Timeout"}) << "line " << line;
    EXPECT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text(), "Timeout");
    EXPECT_EQ(CanopenWindow::Find(window_->openWindows()), nullptr);
    EXPECT_TRUE(window_->isVisible());
    ExpectControlsBack();
    EXPECT_FALSE(std::filesystem::exists(folder_ / "eds" / "COPn5.eds"));
    // The finish gives up: the "." that leaves a long editor which is not
    // open, the two console resets, and the exchange that failed.
    EXPECT_LE(timeOuts, 4u);

    // Switched off and on: the old configuration whole, or none.
    StartSim(kCanopenRack);
    StartProgram(Application::CANopen);
    PressConnect();
    ASSERT_TRUE(state_.Rack.RackKnown) << Messages();
    EXPECT_TRUE(person_.messages.empty()) << Messages();
    QTest::mouseClick(Control<QPushButton>(*window_, "WriteEDS"), Qt::LeftButton);
    w = CanopenWindow::Find(window_->openWindows());
    ASSERT_NE(w, nullptr);
    if (state_.Eeprom.Validity == ImageValidity::Usable) {
      EXPECT_TRUE(Control<QRadioButton>(*w, "ErrControl_1")->isChecked());
      EXPECT_EQ(Control<QLineEdit>(*w, "Heartbeat_T")->text(), "1000");
    } else {
      EXPECT_EQ(state_.Eeprom.Validity, ImageValidity::Damaged);
      EXPECT_TRUE(Control<QRadioButton>(*w, "ErrControl_0")->isChecked());
      EXPECT_EQ(Control<QLineEdit>(*w, "GuardTime_T_0")->text(), "0");
    }
    w->Back();
    sim_.Stop();
    if (HasFailure()) return;
  }
}

TEST_F(FaultEndToEnd, DeviceNetFinishCutOffKeepsTheConnectionWindowAndWritesNoFile) {
  const std::filesystem::path eds = folder_ / "eds" / "TAVODNS 23.eds";
  const WriteSample samples[] = {
      {"silent at \"use eeprom\"", "--silent-after", 0.0},
      {"device gone early in block 0", "--hangup-after", 0.1},
      {"silent halfway through the write", "--silent-after", 0.5},
      {"device gone after the marker is stored", "--hangup-after", 0.99},
  };
  for (const WriteSample& s : samples) {
    SCOPED_TRACE(s.name);
    StartSim(kDeviceNetRack);
    StartProgram(Application::DeviceNet);
    PressConnect();
    ASSERT_TRUE(state_.Rack.RackKnown) << Messages();
    QTest::mouseClick(Control<QPushButton>(*window_, "WriteEDS"), Qt::LeftButton);
    AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(window_->openWindows());
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(Control<QPushButton>(*editor, "NextButton"), Qt::LeftButton);
    ConnectionWindow* connection = ConnectionWindow::Find(window_->openWindows());
    ASSERT_NE(connection, nullptr);
    const std::size_t lines = LinesOf(kDeviceNetRack, [&](SharedState& twin, Console& console, Operator& op) {
      FinishDeviceNet(twin, console, op, CountingRequest());
    });
    const std::size_t line = 1 + static_cast<std::size_t>(s.where * (lines - 1));
    StartSim(kDeviceNetRack, {s.option, std::to_string(line)});
    person_.messages.clear();
    person_.changeAnswers = {testing::kWrite};

    const std::size_t timeOuts = TimeOutsOfClick(Control<QPushButton>(*connection, "FinishDeviceSet"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The tail of a whole write: the marker, ".", its read-back "el 40", "."
    // and "exit". Lost once the marker is sent, the controller may hold the
    // whole configuration, unconfirmed.
    const std::string expected = line + 4 >= lines ? UnverifiedWriteMessage : "Timeout";
    EXPECT_EQ(person_.MessageTexts(), std::vector<std::string>{expected})
        << "line " << line << " of " << lines;
    EXPECT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text().toStdString(), expected);
    // The person may try again or go back.
    ASSERT_EQ(ConnectionWindow::Find(window_->openWindows()), connection);
    EXPECT_TRUE(connection->isVisible());
    EXPECT_TRUE(connection->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(*connection, "FinishDeviceSet")->isEnabled());
    EXPECT_FALSE(state_.Operation.Busy);
    EXPECT_FALSE(link_->IsOpen());
    EXPECT_FALSE(std::filesystem::exists(eds));
    // The finish gives up: the three console resets that may fail, and the
    // exchange that failed.
    EXPECT_LE(timeOuts, 4u);

    // Switched off and on: the default assemblies of an erased EEPROM, or
    // the configuration the finish completed before its last answer.
    StartSim(kDeviceNetRack);
    StartProgram(Application::DeviceNet);
    PressConnect();
    ASSERT_TRUE(state_.Rack.RackKnown) << Messages();
    EXPECT_TRUE(person_.messages.empty()) << Messages();
    EXPECT_TRUE(state_.Eeprom.Validity == ImageValidity::Usable || (state_.Eeprom.Validity == ImageValidity::Damaged));
    sim_.Stop();
    std::filesystem::remove(Eeprom());
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace fieldset
