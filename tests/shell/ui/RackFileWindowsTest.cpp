// Rack files through the windows: "Save Rack As…" saves what the windows
// hold, "Open Rack…" goes offline with it and gives the same configuration
// windows and the same EDS file, a file that cannot be read changes nothing,
// "Write Rack to Controller" writes what a file says into the controller the
// windows are connected to, and leaving the configuration windows with Back
// keeps nothing of what was changed in them.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>

#include "canopen/ui/CanopenWindow.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "devicenet/ui/ConnectionWindow.h"
#include "files/RackFileJson.h"
#include "rack/RackCapture.h"
#include "rack/RackFinish.h"
#include "rack/RackRacks.h"
#include "shell/ui/MainWindow.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

using testing::CanopenRack;
using testing::Control;
using testing::DeviceNetRack;
using testing::EmulatorLink;
using testing::FastConfig;
using testing::FileText;
using testing::ScriptedOperator;
using testing::Settle;

const LocalDateTime kNow{2026, 12, 11, 14, 35, 7};

// The controller a rack file was made for: its modules and switches.
sim::EmulatorConfig ControllerFor(const RackFile& rack) {
  std::vector<std::string> modules;
  modules.reserve(rack.modules.size());
  for (const std::string& name : rack.modules) modules.push_back(name == "None" ? "-" : name);
  auto config = FastConfig(rack.slotCount, modules);
  config.nodeId = static_cast<int>(rack.nodeId);
  config.baudCode = rack.baudCode;
  config.application =
      rack.application == Application::CANopen ? sim::Application::Canopen : sim::Application::DeviceNet;
  return config;
}

// What a window shows: every named text box, list (items and choice) and option.
using Snapshot = std::map<std::string, std::string>;

void Add(Snapshot& snapshot, const QWidget& window, const std::string& prefix) {
  for (const QLineEdit* box : window.findChildren<QLineEdit*>())
    if (!box->objectName().isEmpty())
      snapshot[prefix + box->objectName().toStdString()] = box->text().toStdString();
  for (const QComboBox* list : window.findChildren<QComboBox*>()) {
    if (list->objectName().isEmpty()) continue;
    std::string shown;
    for (int i = 0; i < list->count(); ++i) shown += list->itemText(i).toStdString() + "|";
    snapshot[prefix + list->objectName().toStdString()] = shown + " @" + std::to_string(list->currentIndex());
  }
  for (const QRadioButton* option : window.findChildren<QRadioButton*>())
    if (!option->objectName().isEmpty())
      snapshot[prefix + option->objectName().toStdString()] = option->isChecked() ? "chosen" : "";
}

// Rack files compared as their text, so a difference shows as one.
std::string Json(const RackFile& rack) {
  return RackFileJson(rack);
}

void Choose(QComboBox* list, int item) {
  ASSERT_GE(item, 0) << list->objectName().toStdString();
  list->setCurrentIndex(item);
  Q_EMIT list->activated(item);
}

void ChooseText(QComboBox* list, const QString& text) {
  Choose(list, list->findText(text));
}

void Press(QPushButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

// One run of the program: its own state and window, on a controller of its own.
struct Program {
  SharedState state;
  std::unique_ptr<EmulatorLink> link;
  std::unique_ptr<MainWindow> main;
  fs::path edsFolder;
};

struct RackFileWindows : ::testing::Test {
  fs::path folder;
  ScriptedOperator person;
  std::vector<std::unique_ptr<Program>> programs;
  // What the next file dialog answers, and what it was asked.
  fs::path chosenFile;
  std::vector<RackFileQuestion> questions;

  void SetUp() override {
    folder = testing::TestFolder("fieldset-rack-windows");
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    person.defaultAnswer = true;
    for (auto& p : programs) p->main->close();
    programs.clear();
    Settle();
    fs::remove_all(folder);
  }

  Program& Start(const sim::EmulatorConfig& controller) {
    auto p = std::make_unique<Program>();
    p->link = std::make_unique<EmulatorLink>(controller);
    p->main = std::make_unique<MainWindow>(p->state, *p->link, person);
    p->edsFolder = folder / ("eds-" + std::to_string(programs.size()));
    fs::create_directories(p->edsFolder);
    p->main->EdsFolder = p->edsFolder;
    p->main->BackupFolder = folder / "backups";
    p->main->Now = [] { return kNow; };
    p->main->askRackFile = [this](RackFileQuestion question) {
      questions.push_back(question);
      return chosenFile;
    };
    p->main->show();
    programs.push_back(std::move(p));
    return *programs.back();
  }

  // The menu item, answering its file dialog with `file`.
  void Use(Program& p, const char* action, const fs::path& file) {
    chosenFile = file;
    QAction* item = Control<QAction>(*p.main, action);
    ASSERT_TRUE(item->isEnabled()) << action;
    // A write goes on at "Changes to the controller".
    if (std::string_view(action) == "WriteRackToController") person.changeAnswers = {testing::kWrite};
    item->trigger();
    Settle();
  }
  void Connect(Program& p) {
    Press(Control<QPushButton>(*p.main, "Connect"));
    ASSERT_TRUE(p.state.Rack.RackKnown) << person.LastStatus();
  }
  std::string Status(Program& p) {
    return Control<QLineEdit>(*p.main, "CommunicationState")->text().toStdString();
  }

  // "Build EDS File": what the configuration windows show, the connection
  // window's too (DeviceNet), which stays open.
  Snapshot OpenConfiguration(Program& p) {
    Press(Control<QPushButton>(*p.main, "WriteEDS"));
    Snapshot shown;
    if (CanopenWindow* window = CanopenWindow::Find(p.main->openWindows())) {
      Add(shown, *window, "canopen.");
      return shown;
    }
    AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(p.main->openWindows());
    EXPECT_NE(editor, nullptr);
    if (!editor) return shown;
    Add(shown, *editor, "editor.");
    Press(Control<QPushButton>(*editor, "NextButton"));
    if (ConnectionWindow* connection = ConnectionWindow::Find(p.main->openWindows()))
      Add(shown, *connection, "connection.");
    return shown;
  }
  void Finish(Program& p) {
    person.changeAnswers = {testing::kWrite};  // asked online only
    if (CanopenWindow* window = CanopenWindow::Find(p.main->openWindows()))
      Press(Control<QPushButton>(*window, "FinishButton"));
    else if (ConnectionWindow* connection = ConnectionWindow::Find(p.main->openWindows()))
      Press(Control<QPushButton>(*connection, "FinishDeviceSet"));
    Settle();
    EXPECT_TRUE(p.main->isVisible());
  }
  // Back, through every configuration window, to the main window.
  void Back(Program& p) {
    if (CanopenWindow* window = CanopenWindow::Find(p.main->openWindows()))
      Press(Control<QPushButton>(*window, "BackButton"));
    if (ConnectionWindow* connection = ConnectionWindow::Find(p.main->openWindows())) {
      Press(Control<QPushButton>(*connection, "BackButton"));
      Settle();
    }
    if (AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(p.main->openWindows()))
      Press(Control<QPushButton>(*editor, "Command2"));
    Settle();
    EXPECT_TRUE(p.main->isVisible());
  }
  std::string Eds(Program& p) { return FileText(RackEdsFile(p.state, p.edsFolder)); }

  fs::path Saved(const RackFile& rack, const std::string& name) {
    fs::path file = folder / name;
    EXPECT_TRUE(SaveRackFile(file, rack).Ok);
    return file;
  }
};

// What the person changes in the configuration windows after Connect: every
// setting the windows offer, away from what the controller held.
void ChangeCanopenSettings(Program& p) {
  CanopenWindow* window = CanopenWindow::Find(p.main->openWindows());
  ASSERT_NE(window, nullptr);
  Control<QRadioButton>(*window, "ErrControl_0")->click();  // node guarding instead of heartbeat
  Control<QLineEdit>(*window, "GuardTime_T_0")->setText("300");
  Control<QLineEdit>(*window, "GuardTime_T_1")->setText("4");
  Control<QLineEdit>(*window, "SYNC_t")->setText("7000.5");
  Control<QRadioButton>(*window, "TimeStamp_1")->click();
  Control<QLineEdit>(*window, "EDSInfo_0")->setText(QString::fromUtf8("F\xC3\xB6rderband Linie 7"));
  Control<QLineEdit>(*window, "EDSInfo_1")->setText("Abnahme");
}

void ChangeDeviceNetSettings(Program& p) {
  AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(p.main->openWindows());
  ASSERT_NE(editor, nullptr);
  // A fourth input assembly: the counters of slot 4 after the digital inputs of slot 6.
  ASSERT_TRUE(Control<QRadioButton>(*editor, "InPara_1")->isChecked());
  ChooseText(Control<QComboBox>(*editor, "InsType_0"), "Input");
  ChooseText(Control<QComboBox>(*editor, "InsType_1"), "New");
  ChooseText(Control<QComboBox>(*editor, "InsMap_C_0"), "6");
  Choose(Control<QComboBox>(*editor, "InsMap_C_1"), 2);
  Press(Control<QPushButton>(*editor, "AddPDOMapping"));
  ChooseText(Control<QComboBox>(*editor, "InsMap_C_0"), "4");
  Choose(Control<QComboBox>(*editor, "InsMap_C_1"), 1);
  Press(Control<QPushButton>(*editor, "AddPDOMapping"));
  Press(Control<QPushButton>(*editor, "AddPDOPara"));
  Press(Control<QPushButton>(*editor, "NextButton"));
  ConnectionWindow* connection = ConnectionWindow::Find(p.main->openWindows());
  ASSERT_NE(connection, nullptr);
  ChooseText(Control<QComboBox>(*connection, "InpPut_0"), "INPUT  04(Assembly)");
  ChooseText(Control<QComboBox>(*connection, "OutPut_0"), "OUTPUT 01(Assembly)");
  Choose(Control<QComboBox>(*connection, "InpPut_1"), 1);
  Choose(Control<QComboBox>(*connection, "InpPut_2"), 3);
  Control<QRadioButton>(*connection, "IO_Info_1")->click();
  Control<QLineEdit>(*connection, "EDSInfo_0")->setText(QString::fromUtf8("Abf\xC3\xBCllung Linie 7"));
  Control<QLineEdit>(*connection, "EDSInfo_1")->setText("Abnahme");
}

struct Road {
  const char* name;
  RackFile (*rack)();
  void (*change)(Program&);
  int rangeSlot;  // a slot with a range list, set again in the range panel
};

RackFile HeartbeatRack() {
  return CanopenRack(true);
}

class RackFileRoads : public RackFileWindows, public ::testing::WithParamInterface<Road> {};

// A controller configured by a rack file, then changed through the range
// panel and every configuration window and finished; what the windows then
// hold is saved, opened in a program without hardware, saved and opened
// again: the same configuration windows each time, the same file, and from
// the two opened racks the same EDS file byte for byte.
TEST_P(RackFileRoads, SaveThenOpenGivesTheSameWindowsAndEdsFile) {
  const Road& road = GetParam();
  const RackFile given = road.rack();
  Program& online = Start(ControllerFor(given));
  Connect(online);
  Use(online, "WriteRackToController", Saved(given, "given.json"));
  ASSERT_EQ(Status(online), "Produce .EDS file is OK")
      << (person.messages.empty() ? "" : person.messages[0].text);
  // The erased controller named no application; the file's is shown.
  const bool canopen = given.application == Application::CANopen;
  EXPECT_TRUE(Control<QRadioButton>(*online.main, "ApplicationSelect", canopen ? 0 : 1)->isChecked());
  EXPECT_EQ(Control<QLineEdit>(*online.main, "CANBaud")->text().toStdString(),
            online.state.Session.BaudRateText[static_cast<std::size_t>(given.baudCode)]);

  // A person's session on that controller: Connect, a range, the windows, Finish.
  Connect(online);
  QTest::mouseClick(Control<QPushButton>(*online.main, "Slot", road.rangeSlot), Qt::LeftButton);
  QComboBox* row = Control<QComboBox>(*online.main, "ChannelValue", 0);
  const int range = (row->currentIndex() + 1) % row->count();
  Choose(row, range);
  Press(Control<QPushButton>(*online.main, "SettingParameter"));
  OpenConfiguration(online);
  road.change(online);
  Finish(online);
  ASSERT_EQ(Status(online), "Produce .EDS file is OK")
      << (person.messages.empty() ? "" : person.messages[0].text);
  // Opened again, the windows show what was finished.
  const Snapshot finished = OpenConfiguration(online);
  EXPECT_EQ(finished.at(canopen ? "canopen.EDSInfo_1" : "connection.EDSInfo_1"), "Abnahme");
  EXPECT_EQ(finished.at(canopen ? "canopen.SYNC_t" : "connection.IO_Info_1"), canopen ? "7000.5" : "chosen");
  Back(online);
  const fs::path first = folder / "first.json";
  Use(online, "SaveRackAs", first);
  EXPECT_EQ(questions.back(), RackFileQuestion::Save);
  EXPECT_EQ(Status(online), "Rack saved as " + first.string());

  const RackFileResult read = LoadRackFile(first);
  ASSERT_TRUE(read.rack) << read.error;
  EXPECT_EQ(read.rack->ranges.at(road.rangeSlot)[0], range);
  if (canopen) {
    EXPECT_FALSE(read.rack->canopen.heartbeat);
    EXPECT_EQ(read.rack->canopen.guardTime, 300);
    EXPECT_EQ(read.rack->canopen.syncWindowLength, 7000.5);
    EXPECT_EQ(read.rack->canopen.createdBy, "Abnahme");
    EXPECT_FALSE(read.rack->canopen.outputErrors.empty());
  } else {
    EXPECT_EQ(read.rack->devicenet.inputs->size(), 4u);
    EXPECT_EQ(read.rack->devicenet.defaultConnection, 1);
    EXPECT_EQ(read.rack->devicenet.createdBy, "Abnahme");
  }

  // Without hardware: Open Rack, the windows as they were, Finish, Save.
  Program& second = Start(FastConfig(1, {"-"}));
  Use(second, "OpenRack", first);
  EXPECT_EQ(questions.back(), RackFileQuestion::Open);
  EXPECT_TRUE(Control<QRadioButton>(*second.main, "OnOffline_1")->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(*second.main, "ApplicationSelect", canopen ? 0 : 1)->isChecked());
  EXPECT_EQ(Control<QLineEdit>(*second.main, "CANNodeId")->text().toStdString(),
            std::to_string(given.nodeId));
  EXPECT_EQ(Control<QLineEdit>(*second.main, "CANBaud")->text().toStdString(),
            second.state.Session.BaudRateText[static_cast<std::size_t>(given.baudCode)]);
  EXPECT_FALSE(Control<QComboBox>(*second.main, "ComPort")->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(*second.main, "Slot", road.rangeSlot)->isVisible());
  Snapshot opened;
  Add(opened, *second.main, "main.");
  opened.erase("main.CommunicationState");  // names the file
  const int probes = second.link->opens;    // the port list's
  EXPECT_EQ(OpenConfiguration(second), finished);
  Finish(second);
  EXPECT_EQ(second.link->opens, probes);  // offline: no port is opened
  const std::string eds = Eds(second);
  ASSERT_FALSE(eds.empty());
  const fs::path again = folder / "again.json";
  Use(second, "SaveRackAs", again);
  EXPECT_EQ(FileText(again), FileText(first));

  Program& third = Start(FastConfig(1, {"-"}));
  Use(third, "OpenRack", again);
  Snapshot reopened;
  Add(reopened, *third.main, "main.");
  reopened.erase("main.CommunicationState");
  EXPECT_EQ(reopened, opened);
  EXPECT_EQ(OpenConfiguration(third), finished);
  Finish(third);
  EXPECT_EQ(Eds(third), eds);
}

INSTANTIATE_TEST_SUITE_P(Applications, RackFileRoads,
                         ::testing::Values(Road{"CANopen", HeartbeatRack, ChangeCanopenSettings, 4},
                                           Road{"DeviceNet", DeviceNetRack, ChangeDeviceNetSettings, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be read, or asks for what the rack cannot hold, is
// refused naming the file and the JSON path of the field; the windows keep
// what they showed and the state what it held.
TEST_F(RackFileWindows, ARefusedFileChangesNothing) {
  const RackFile rack = CanopenRack(true);
  std::string unknownModule = RackFileJson(rack);
  unknownModule.replace(unknownModule.find("\"PX04\""), 6, "\"PX99\"");
  RackFile rangePastTheList = rack;
  rangePastTheList.ranges[1] = {1, 3};
  const struct {
    const char* name;
    std::string text;  // empty: the path is a folder
    std::string names;
  } cases[] = {
      {"NotJson", "{\"application\": ", "$: not a JSON document"},
      {"UnknownModule", unknownModule, "$.slots[2]"},
      {"RangePastTheList", RackFileJson(rangePastTheList), "$.ranges.1[1]: the list has 3 items"},
      {"Folder", "", "is a directory"},
  };
  Program& p = Start(ControllerFor(DeviceNetRack()));
  Connect(p);
  Snapshot before;
  Add(before, *p.main, "main.");
  const RackFile held = CaptureRackFile(p.state);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / (std::string(c.name) + (c.text.empty() ? "" : ".json"));
    if (c.text.empty())
      fs::create_directories(file);
    else
      std::ofstream(file, std::ios::binary) << c.text;
    person.messages.clear();
    Use(p, "OpenRack", file);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].title, "Open Rack");
    EXPECT_EQ(person.messages[0].text.rfind("The rack file is refused: " + file.string(), 0), 0u)
        << person.messages[0].text;
    EXPECT_NE(person.messages[0].text.find(c.names), std::string::npos) << person.messages[0].text;
    Snapshot after;
    Add(after, *p.main, "main.");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(p.state.Rack.RackKnown);
    EXPECT_FALSE(p.state.Session.OfflineMode);
    EXPECT_EQ(Json(CaptureRackFile(p.state)), Json(held));
  }
}

// Files written before rack files named their format and version open as
// version 1.
TEST_F(RackFileWindows, AFileWithoutFormatAndVersionOpens) {
  for (const RackFile& rack : {CanopenRack(false), DeviceNetRack()}) {
    QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(RackFileJson(rack))).object();
    ASSERT_TRUE(json.contains("format"));
    json.remove("format");
    json.remove("version");
    const fs::path file = folder / "older.json";
    std::ofstream(file, std::ios::binary) << QJsonDocument(json).toJson().toStdString();
    Program& p = Start(FastConfig(1, {"-"}));
    Use(p, "OpenRack", file);
    EXPECT_TRUE(person.messages.empty()) << person.messages[0].text;
    EXPECT_TRUE(p.state.Session.OfflineMode);
    EXPECT_EQ(Json(CaptureRackFile(p.state)), Json(rack));
  }
}

// The menu items follow what the windows hold: a rack to save once there is
// one, a controller to write to only while connected online.
TEST_F(RackFileWindows, TheActionsFollowWhatTheWindowsHold) {
  const RackFile rack = DeviceNetRack();
  Program& p = Start(ControllerFor(rack));
  const auto enabled = [&](const char* action) { return Control<QAction>(*p.main, action)->isEnabled(); };
  EXPECT_TRUE(enabled("OpenRack"));
  EXPECT_FALSE(enabled("SaveRackAs"));
  EXPECT_FALSE(enabled("WriteRackToController"));
  Connect(p);
  EXPECT_TRUE(enabled("SaveRackAs"));
  EXPECT_TRUE(enabled("WriteRackToController"));
  Use(p, "OpenRack", Saved(rack, "rack.json"));
  EXPECT_TRUE(enabled("SaveRackAs"));
  EXPECT_FALSE(enabled("WriteRackToController"));  // offline
  EXPECT_EQ(testing::ShownText(Control<QAction>(*p.main, "OpenRack")->text()), "Open Rack…");
  EXPECT_EQ(testing::ShownText(Control<QAction>(*p.main, "SaveRackAs")->text()), "Save Rack As…");
  EXPECT_EQ(testing::ShownText(Control<QAction>(*p.main, "WriteRackToController")->text()),
            "Write Rack to Controller");
}

// Nothing is written into a controller whose modules differ from the file,
// nor from a file that cannot be read (then nothing is even sent).
TEST_F(RackFileWindows, WriteRefusesAnotherRackAndABadFile) {
  RackFile rack = DeviceNetRack();
  Program& p = Start(ControllerFor(rack));
  Connect(p);
  const auto eeprom = [&] {
    std::vector<std::uint32_t> words;
    for (int block = 0; block < 8; ++block)
      for (int address = 0; address < 256; address += 4)
        words.push_back(p.link->emulator->ReadLong(block, address));
    return words;
  };
  const auto before = eeprom();

  RackFile other = rack;
  other.modules[1] = "SX103";
  person.messages.clear();
  Use(p, "WriteRackToController", Saved(other, "other.json"));
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text, "Slot 1 holds SX105, the rack file names SX103");
  EXPECT_EQ(person.messages[0].title, "Write Rack to Controller");
  EXPECT_EQ(Status(p), "The rack is not written");
  EXPECT_EQ(eeprom(), before);

  const fs::path bad = folder / "bad.json";
  std::ofstream(bad) << "[]";
  const int opens = p.link->opens;
  person.messages.clear();
  Use(p, "WriteRackToController", bad);
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text.rfind("The rack file is refused: " + bad.string() + ": $", 0), 0u)
      << person.messages[0].text;
  EXPECT_EQ(p.link->opens, opens);
  EXPECT_EQ(eeprom(), before);
  EXPECT_TRUE(Control<QPushButton>(*p.main, "Connect")->isEnabled());
}

// Writing a rack runs the finish of the windows: the "New additional
// Modules" question of Connect, the backup, the EEPROM write with its
// read-back and progress, the EDS file, and the console log.
TEST_F(RackFileWindows, WriteRunsTheFinishOfTheWindows) {
  const RackFile rack = CanopenRack(false);
  // The controller held a configuration of a rack with an empty slot 7,
  // which now holds a module: Connect asks.
  RackFile smaller = rack;
  smaller.modules[7] = "None";
  smaller.ranges.erase(7);
  smaller.canopen.outputErrors.erase(7);
  Program& p = Start(ControllerFor(smaller));
  Connect(p);
  Use(p, "WriteRackToController", Saved(smaller, "smaller.json"));
  ASSERT_EQ(Status(p), "Produce .EDS file is OK");
  p.link->Replace(ControllerFor(rack));

  person.questions.clear();
  person.progress.clear();
  Use(p, "WriteRackToController", Saved(rack, "rack.json"));
  EXPECT_EQ(Status(p), "Produce .EDS file is OK") << (person.messages.empty() ? "" : person.messages[0].text);
  ASSERT_FALSE(person.questions.empty());
  EXPECT_NE(person.questions[0].text.find("New additional Modules"), std::string::npos)
      << person.questions[0].text;
  bool readBack = false;
  for (const auto& step : person.progress) readBack = readBack || step.phase == "Read-back";
  EXPECT_TRUE(readBack);
  EXPECT_FALSE(fs::is_empty(folder / "backups"));
  EXPECT_FALSE(Eds(p).empty());
  const std::string log = p.main->consoleLog().Text();
  EXPECT_NE(log.find("begin    Write Rack to Controller (CANopen)"), std::string::npos);
  EXPECT_NE(log.find("rack file " + (folder / "rack.json").string()), std::string::npos);
  EXPECT_TRUE(Control<QRadioButton>(*p.main, "ApplicationSelect_0")->isChecked());
  EXPECT_TRUE(Control<QPushButton>(*p.main, "WriteEDS")->isEnabled());

  // What the controller now holds is the file.
  Connect(p);
  RackFile expected = rack;
  expected.canopen.description = expected.canopen.createdBy = "";  // not kept by the controller
  // 7.5 V comes back from the 12-bit output code as 7.499 V.
  expected.canopen.outputErrors.at(1)[1].value = 7.499;
  EXPECT_EQ(Json(CaptureRackFile(p.state)), Json(expected));
}

// The node switches decode per application (a DeviceNet node is set as two
// decimal digits). Connect reads them as the application chosen; when the
// stored configuration puts the rack under the other one, the node is decoded
// again as that one sets it, and a Write Rack decodes it as the file's.
TEST_F(RackFileWindows, TheNodeIdFollowsTheApplicationTheRackIsShownUnder) {
  RackFile canopen = CanopenRack(false);
  canopen.nodeId = 18;  // the switches read 0x12, which DeviceNet reads as 12
  canopen.baudCode = 2;
  Program& p = Start(ControllerFor(canopen));
  Connect(p);
  Use(p, "WriteRackToController", Saved(canopen, "canopen.json"));
  ASSERT_EQ(Status(p), "Produce .EDS file is OK") << (person.messages.empty() ? "" : person.messages[0].text);

  Control<QRadioButton>(*p.main, "ApplicationSelect_1")->click();
  Connect(p);
  EXPECT_TRUE(Control<QRadioButton>(*p.main, "ApplicationSelect_0")->isChecked());
  EXPECT_EQ(Control<QLineEdit>(*p.main, "CANNodeId")->text(), "18");
  EXPECT_EQ(p.state.Rack.NodeId, 18);

  RackFile devicenet;
  devicenet.application = Application::DeviceNet;
  devicenet.slotCount = canopen.slotCount;
  devicenet.modules = canopen.modules;
  devicenet.nodeId = 12;
  devicenet.baudCode = 2;
  Use(p, "WriteRackToController", Saved(devicenet, "devicenet.json"));
  ASSERT_EQ(Status(p), "Produce .EDS file is OK") << (person.messages.empty() ? "" : person.messages[0].text);
  EXPECT_TRUE(Control<QRadioButton>(*p.main, "ApplicationSelect_1")->isChecked());
  EXPECT_EQ(Control<QLineEdit>(*p.main, "CANNodeId")->text(), "12");
  EXPECT_TRUE(fs::exists(p.edsFolder / "TAVODNS 12.eds"));
}

// Back keeps nothing of what was changed in the configuration windows: the
// settings are those of the opened file, the write or the last finish.
TEST_F(RackFileWindows, BackKeepsNothingOfTheWindows) {
  // Offline, CANopen: options and boxes.
  const RackFile canopen = CanopenRack(true);
  Program& offline = Start(FastConfig(1, {"-"}));
  Use(offline, "OpenRack", Saved(canopen, "canopen.json"));
  const Snapshot shown = OpenConfiguration(offline);
  ChangeCanopenSettings(offline);
  Back(offline);
  EXPECT_EQ(Json(CaptureRackFile(offline.state)), Json(canopen));
  EXPECT_EQ(OpenConfiguration(offline), shown);
  Back(offline);

  // Online, DeviceNet: an assembly deleted in the editor.
  const RackFile devicenet = DeviceNetRack();
  Program& online = Start(ControllerFor(devicenet));
  Connect(online);
  Use(online, "WriteRackToController", Saved(devicenet, "devicenet.json"));
  ASSERT_EQ(Status(online), "Produce .EDS file is OK");
  Press(Control<QPushButton>(*online.main, "WriteEDS"));
  AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(online.main->openWindows());
  ASSERT_NE(editor, nullptr);
  ChooseText(Control<QComboBox>(*editor, "InsType_0"), "Input");
  ChooseText(Control<QComboBox>(*editor, "InsType_1"), "1");
  Press(Control<QPushButton>(*editor, "DeletePDO"));
  ASSERT_EQ(online.state.Settings.TxPdoCount, 2);
  Back(online);
  const fs::path saved = folder / "saved.json";
  Use(online, "SaveRackAs", saved);
  const RackFileResult read = LoadRackFile(saved);
  ASSERT_TRUE(read.rack) << read.error;
  EXPECT_EQ(Json(*read.rack), Json(devicenet));
}

// A file that cannot be written is reported with its path and reason.
TEST_F(RackFileWindows, ASaveThatFailsSaysWhy) {
  Program& p = Start(FastConfig(1, {"-"}));
  Use(p, "OpenRack", Saved(DeviceNetRack(), "rack.json"));
  person.messages.clear();
  const fs::path nowhere = folder / "no such folder" / "rack.json";
  Use(p, "SaveRackAs", nowhere);
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_NE(person.messages[0].text.find(nowhere.string()), std::string::npos) << person.messages[0].text;
  EXPECT_EQ(Status(p), "The rack is not saved");
  EXPECT_FALSE(fs::exists(nowhere));
}

// A rack that could not be opened again is not saved: the controller's baud
// switches read 3, beyond the DeviceNet list, while DeviceNet is chosen.
TEST_F(RackFileWindows, ARackThatCouldNotBeOpenedAgainIsNotSaved) {
  auto config = FastConfig(2, {"PX05", "SX105"});
  config.application = sim::Application::DeviceNet;
  config.nodeId = 12;
  config.baudCode = 3;
  Program& p = Start(config);
  Connect(p);
  ASSERT_EQ(Control<QLineEdit>(*p.main, "CANBaud")->text(), "Error");
  person.messages.clear();
  const fs::path file = folder / "rack.json";
  Use(p, "SaveRackAs", file);
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text,
            "The rack cannot be saved as a rack file: $.baudCode: must be from 0 to 2");
  EXPECT_EQ(Status(p), "The rack is not saved");
  EXPECT_FALSE(fs::exists(file));
  // As CANopen, the same switches name a baud rate.
  Control<QRadioButton>(*p.main, "ApplicationSelect_0")->click();
  Use(p, "SaveRackAs", file);
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace fieldset
