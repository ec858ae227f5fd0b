// Messages that help, through the real windows: "Timeout" and "Can't open
// COM 5!" keep their words and say beside them the port, its device and
// what the line met; a port given on the command line whose device is
// missing stays listed and says why when used; after "COM 1 has been
// occupied" the window says the rack shown is the earlier Connect's; each
// kind of message box has its icon. Also: the change list of an erased
// controller lists what the write stores, and Reset EEPROM's button reads
// "Erase"; Tab into an option group lands on the checked option.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "SimProcess.h"
#include "canopen/ui/CanopenWindow.h"
#include "link/qt/QtSerialLink.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxOperator.h"
#include "shell/ui/ProgramIdentity.h"
#include "support/ChangesDialogAnswer.h"
#include "support/EmulatorLink.h"
#include "support/PressConnect.h"
#include "support/ProbeLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

using testing::Control;
using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

const LocalDateTime kNow{2026, 12, 11, 14, 35, 7};

std::vector<std::string> Items(const QComboBox* list) {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(list->count()));
  for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
  return items;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A picture of the window for a person to look at, when FIELDSET_WINDOW_SHOTS
// names a folder.
void Shot(QWidget* window, const char* name) {
  const QString folder = qEnvironmentVariable("FIELDSET_WINDOW_SHOTS");
  if (folder.isEmpty()) return;
  QCoreApplication::processEvents();
  window->grab().save(folder + "/" + name + ".png");
}

struct MessagesThroughWindows : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  std::unique_ptr<EmulatorLink> link;
  std::unique_ptr<MainWindow> main;
  fs::path dir;

  void SetUp() override { dir = testing::FreshTestFolder("fieldset-messages-windows"); }
  void TearDown() override {
    testing::CloseAtTestEnd(main, person);
    fs::remove_all(dir);
  }
  void Start(const sim::EmulatorConfig& config, Operator* who = nullptr) {
    link = std::make_unique<EmulatorLink>(config);
    main = std::make_unique<MainWindow>(state, *link, who ? *who : person);
    main->EdsFolder = dir;
    main->BackupFolder = dir / "backups";
    main->Now = [] { return kNow; };
    main->show();
  }
  static sim::EmulatorConfig Rack(const std::vector<std::string>& modules = {"PX05", "SX105", "PX02", "-"}) {
    auto config = FastConfig(4, modules);
    config.nodeId = 5;
    return config;
  }
  // Connect, CANopen chosen (an erased controller keeps the choice).
  void PressConnect() { testing::PressConnect(*main, Application::CANopen); }
  QString Status() { return Control<QLineEdit>(*main, "CommunicationState")->text(); }
};

TEST_F(MessagesThroughWindows, TimeoutKeepsItsWordAndSaysWhatTheLineMet) {
  auto config = Rack();
  config.silentAfter = 6;  // the controller stops answering during the switch reads
  Start(config);
  state.Link.ConsoleTimeoutMs = 300;
  PressConnect();
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text, "Timeout");
  EXPECT_EQ(Status(), "Timeout");
  const std::string& detail = person.messages[0].detail;
  EXPECT_EQ(detail.rfind("COM 1: no answer from the controller within 300 ms to \xE2\x80\x9C", 0), 0u)
      << detail;
  // The detail stays beside the status line once the box is closed.
  EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->toolTip().toStdString(), detail);
}

TEST_F(MessagesThroughWindows, AfterOccupiedTheWindowSaysTheRackShownIsTheEarlierConnects) {
  Start(Rack());
  PressConnect();
  ASSERT_TRUE(state.Rack.RackKnown);
  auto* source = Control<QLabel>(*main, "RackSource");
  EXPECT_EQ(source->text(), "Read by Connect at 14:35:07 from COM 1");
  EXPECT_TRUE(source->isVisible());

  link->openResult = {PortOpenResult::Status::InUse, "/dev/ttyUSB0: Permission denied", {}};
  PressConnect();
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text, "COM 1 has been occupied");
  EXPECT_EQ(Status(), "COM 1 has been occupied");
  const std::string& detail = person.messages[0].detail;
  EXPECT_TRUE(Contains(detail, "COM 1 is /dev/ttyUSB0: Permission denied")) << detail;
  EXPECT_TRUE(Contains(detail, "The rack shown is the one the Connect at 14:35:07 read from COM 1"))
      << detail;
  // The rack stays, and says whose it is.
  EXPECT_TRUE(Control<QPushButton>(*main, "Slot_0")->isVisible());
  EXPECT_TRUE(source->isVisible());
  EXPECT_EQ(
      source->text(),
      "Read by the earlier Connect at 14:35:07 from COM 1: the last attempt did not reach the controller");
  Shot(main.get(), "Main_F-occupied");

  // A Connect that gets through reads the rack anew.
  link->openResult = {};
  main->Now = [] { return LocalDateTime{2026, 12, 11, 14, 40, 0}; };
  PressConnect();
  EXPECT_EQ(source->text(), "Read by Connect at 14:40:00 from COM 1");
}

TEST_F(MessagesThroughWindows, AnErasedControllersChangeListListsWhatTheWriteStores) {
  Start(Rack());
  PressConnect();
  ASSERT_EQ(state.Eeprom.Validity, ImageValidity::Damaged) << "a controller never written holds no configuration";
  QTest::mouseClick(Control<QPushButton>(*main, "WriteEDS"), Qt::LeftButton);
  CanopenWindow* canopen = CanopenWindow::Find(main->openWindows());
  ASSERT_NE(canopen, nullptr);
  Control<QRadioButton>(*canopen, "ErrControl_1")->click();
  Control<QLineEdit>(*canopen, "Heartbeat_T")->setText("1000");
  person.changeAnswers = {testing::kCancel};
  QTest::mouseClick(Control<QPushButton>(*canopen, "FinishButton"), Qt::LeftButton);
  ASSERT_EQ(person.changeLists.size(), 1u);
  const std::vector<std::string>& lines = person.changeLists[0];
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "no stored configuration");
  const std::vector<std::string> expectedStart = {
      "no stored configuration",         "Application: none \xE2\x86\x92 CANopen",
      "Slots: none \xE2\x86\x92 4",      "Slot 0: none \xE2\x86\x92 PX05",
      "Slot 1: none \xE2\x86\x92 SX105", "Slot 1 (SX105) CH 0: none \xE2\x86\x92 ",
  };
  for (std::size_t i = 0; i < expectedStart.size(); ++i)
    EXPECT_EQ(lines[i].rfind(expectedStart[i], 0), 0u) << "line " << i << ": " << lines[i];
  // The application's settings follow the rack, as in a list of changes.
  const auto at = [&](const std::string& start) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  };
  ASSERT_NE(at("Error control: none \xE2\x86\x92 heartbeat"), lines.end());
  ASSERT_NE(at("Heartbeat: none \xE2\x86\x92 1000 ms"), lines.end());
  ASSERT_NE(at("Output error mode, slot 2"), lines.end()) << "PX02's analog outputs";
  EXPECT_LT(at("Slot 2: none"), at("Error control")) << "slots before the communication settings";
  EXPECT_LT(at("Heartbeat"), at("Output error mode")) << "then the output errors";
}

TEST_F(MessagesThroughWindows, ResetEepromsQuestionGoesOnWithErase) {
  testing::DialogPerson seer;
  Start(Rack(), &seer);
  seer.parent = main.get();
  PressConnect();
  ASSERT_TRUE(state.Rack.RackKnown);
  testing::ChangesDialogHand hand(testing::ChangesDialogHand::Click("CancelButton"));
  main->findChild<QAction*>("ResetEEPROMButton")->trigger();
  ASSERT_EQ(hand.buttons.size(), 1u);
  EXPECT_EQ(hand.buttons[0], "&Erase");
  EXPECT_EQ(seer.erasedLists, std::vector<std::size_t>{0});
  testing::CloseAtTestEnd(main, seer);
}

TEST_F(MessagesThroughWindows, AFinishesQuestionStillGoesOnWithWrite) {
  testing::DialogPerson seer;
  Start(Rack(), &seer);
  seer.parent = main.get();
  PressConnect();
  QTest::mouseClick(Control<QPushButton>(*main, "WriteEDS"), Qt::LeftButton);
  CanopenWindow* canopen = CanopenWindow::Find(main->openWindows());
  ASSERT_NE(canopen, nullptr);
  testing::ChangesDialogHand hand(testing::ChangesDialogHand::Click("CancelButton"));
  QTest::mouseClick(Control<QPushButton>(*canopen, "FinishButton"), Qt::LeftButton);
  ASSERT_EQ(hand.buttons.size(), 1u);
  EXPECT_EQ(hand.buttons[0], "&Write");
  testing::CloseAtTestEnd(main, seer);
}

// The message boxes the windows open, each closed the moment it shows.
class BoxHand : public QObject {
 public:
  BoxHand() { qApp->installEventFilter(this); }
  ~BoxHand() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box && event->type() == QEvent::Show) {
      shown.push_back({box->text().toStdString(), box->icon()});
      QMetaObject::invokeMethod(
          this,
          [b = QPointer<QMessageBox>(box)] {
            if (b) b->done(QMessageBox::Ok);
          },
          Qt::QueuedConnection);
    }
    return false;
  }
  struct Box {
    std::string text;
    QMessageBox::Icon icon;
  };
  std::vector<Box> shown;
};

TEST_F(MessagesThroughWindows, EachKindOfMessageBoxHasItsIcon) {
  MessageBoxOperator boxes;
  Start(Rack({"PX05", "SX999", "PX02", "-"}), &boxes);
  boxes.setParent(main.get());
  BoxHand hand;
  // A port held by another program: refused before anything started.
  link->openResult = {PortOpenResult::Status::InUse, "busy", {}};
  PressConnect();
  // A port whose device is missing.
  link->openResult = {PortOpenResult::Status::NotFound, "/dev/ttyUSB7: No such file or directory", {}};
  PressConnect();
  // A module the program does not know.
  link->openResult = {};
  PressConnect();
  QTest::mouseClick(Control<QPushButton>(*main, "Slot_1"), Qt::LeftButton);
  // A rack file refused.
  std::ofstream(dir / "broken.json") << "{";
  main->OpenRackFrom(dir / "broken.json");
  // The line falls silent.
  link->emulator = std::make_unique<sim::ControllerEmulator>([] {
    auto c = Rack();
    c.silentAfter = 2;
    return c;
  }());
  state.Link.ConsoleTimeoutMs = 50;
  main->SelectOnline();
  PressConnect();
  const std::vector<std::pair<std::string, QMessageBox::Icon>> expected = {
      {"COM 1 has been occupied", QMessageBox::Warning},
      {"Can't open COM 1!", QMessageBox::Warning},
      {"This module is not supported!", QMessageBox::Warning},
      {"", QMessageBox::Warning},  // the refused rack file
      {"Timeout", QMessageBox::Critical},
  };
  ASSERT_EQ(hand.shown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (!expected[i].first.empty()) {
      EXPECT_EQ(hand.shown[i].text, expected[i].first) << i;
    }
    EXPECT_EQ(hand.shown[i].icon, expected[i].second) << hand.shown[i].text;
  }
  // A message whose caller left its kind open is judged by its title.
  EXPECT_EQ(BoxIcon(Operator::Icon::None, "Error"), QMessageBox::Critical);
  EXPECT_EQ(BoxIcon(Operator::Icon::None, "Warning"), QMessageBox::Warning);
  EXPECT_EQ(BoxIcon(Operator::Icon::None, ""), QMessageBox::Information);
  testing::CloseAtTestEnd(main, person);
}

TEST_F(MessagesThroughWindows, AnUnknownSerialModuleAndAModuleWithoutRangesSaySo) {
  Start(Rack({"PX05", "SX999", "SX111", "-"}));
  PressConnect();
  ASSERT_TRUE(state.Rack.RackKnown);
  // The slot whose module named itself "SX999" shows, under that name.
  auto* unknown = Control<QPushButton>(*main, "Slot_1");
  EXPECT_TRUE(unknown->isVisible()) << "not an empty slot";
  EXPECT_EQ(Control<QLabel>(*main, "MousePoint_1")->text(), "SX999");
  EXPECT_EQ(unknown->toolTip(), "SX999 (unknown)");
  QTest::mouseClick(unknown, Qt::LeftButton);
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text, "This module is not supported!");
  EXPECT_TRUE(Contains(person.messages[0].detail, "\xE2\x80\x9CSX999\xE2\x80\x9D"))
      << person.messages[0].detail;
  auto* note = Control<QLabel>(*main, "RangeNote");
  EXPECT_TRUE(note->isVisible());
  EXPECT_TRUE(note->text().contains("SX999"));
  Shot(main.get(), "Main_F-sx999");

  // SX111 has no range list: the panel says so instead of staying empty.
  QTest::mouseClick(Control<QPushButton>(*main, "Slot_2"), Qt::LeftButton);
  EXPECT_TRUE(note->isVisible());
  Shot(main.get(), "Main_F-sx111");
  EXPECT_EQ(note->text(),
            "SX111 has no range list: its 8 channels are stored without a range (range code 0x40), "
            "and nothing is set here.");
  EXPECT_FALSE(Control<QComboBox>(*main, "ChannelValue_0")->isVisible());
  // Deselected, the panel is empty again, and so is the note.
  QTest::mouseClick(Control<QPushButton>(*main, "Slot_2"), Qt::LeftButton);
  EXPECT_FALSE(note->isVisible());
}

TEST_F(MessagesThroughWindows, EdsTextsComeBackAfterConnectForTheSameNodeAndApplication) {
  Start(Rack());
  PressConnect();
  QTest::mouseClick(Control<QPushButton>(*main, "WriteEDS"), Qt::LeftButton);
  CanopenWindow* canopen = CanopenWindow::Find(main->openWindows());
  ASSERT_NE(canopen, nullptr);
  Control<QLineEdit>(*canopen, "EDSInfo_0")->setText("Hall 3 conveyor");
  Control<QLineEdit>(*canopen, "EDSInfo_1")->setText("R. Okafor");
  person.changeAnswers = {testing::kWrite};
  QTest::mouseClick(Control<QPushButton>(*canopen, "FinishButton"), Qt::LeftButton);
  testing::Settle();
  ASSERT_EQ(Status(), "Produce .EDS file is OK");
  testing::CloseAtTestEnd(main, person);

  // The next run of the program, on the same controller.
  state = SharedState{};
  Start(Rack());
  PressConnect();
  QTest::mouseClick(Control<QPushButton>(*main, "WriteEDS"), Qt::LeftButton);
  canopen = CanopenWindow::Find(main->openWindows());
  ASSERT_NE(canopen, nullptr);
  EXPECT_EQ(Control<QLineEdit>(*canopen, "EDSInfo_0")->text(), "Hall 3 conveyor");
  EXPECT_EQ(Control<QLineEdit>(*canopen, "EDSInfo_1")->text(), "R. Okafor");
  testing::CloseAtTestEnd(main, person);

  // Another node: nothing remembered for it.
  state = SharedState{};
  auto other = Rack();
  other.nodeId = 6;
  Start(other);
  PressConnect();
  QTest::mouseClick(Control<QPushButton>(*main, "WriteEDS"), Qt::LeftButton);
  canopen = CanopenWindow::Find(main->openWindows());
  ASSERT_NE(canopen, nullptr);
  EXPECT_EQ(Control<QLineEdit>(*canopen, "EDSInfo_0")->text(), "");
  QSettings().remove("EdsTexts");
}

TEST_F(MessagesThroughWindows, TabIntoAnOptionGroupLandsOnTheCheckedOption) {
  Start(Rack());
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  // At start Online and DeviceNet are the checked options.
  ASSERT_TRUE(Control<QRadioButton>(*main, "ApplicationSelect_1")->isChecked());
  Control<QPushButton>(*main, "EixtProgram")->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "OnOffline_0");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "ApplicationSelect_1")
      << "the checked one, not the first";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "OnOffline_0");
  // Chosen with the arrow keys, the other option becomes the stop.
  Control<QRadioButton>(*main, "ApplicationSelect_0")->click();
  Control<QPushButton>(*main, "EixtProgram")->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "ApplicationSelect_0");
}

// The real serial port: a device given on the command line that is not there.
TEST(MessagesOnARealPort, AGivenPortWhoseDeviceIsMissingStaysListedAndSaysWhyWhenUsed) {
  const fs::path dir = testing::FreshTestFolder("fieldset-missing-port");
  const std::string missing = (dir / "ttyUSB9").string();
  ComPortMap map;
  map.Assign(3, missing);
  map.Assign(4, (dir / "ttyUSB8").string());  // mapped, yet not given: left out
  QtSerialLink cable(map);
  SharedState state;
  ScriptedOperator person;
  auto main = std::make_unique<MainWindow>(state, cable, person, map.Describe());
  main->PortGiven = [](int n) { return n == 3; };
  main->ListPorts();
  main->show();
  auto* ports = Control<QComboBox>(*main, "ComPort");
  EXPECT_EQ(Items(ports), std::vector<std::string>{"COM 3"});
  EXPECT_EQ(ports->toolTip().toStdString(), "COM 3 = " + missing + " (not found)");
  QTest::mouseClick(Control<QPushButton>(*main, "Connect"), Qt::LeftButton);
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text, "Can't open COM 3!");
  EXPECT_EQ(person.messages[0].title, "Warning");
  EXPECT_EQ(person.messages[0].detail, "COM 3 is " + missing + ": No such file or directory");
  testing::CloseAtTestEnd(main, person);
  fs::remove_all(dir);
}

// The real serial port: a controller that falls silent on a pseudo-terminal.
TEST(MessagesOnARealPort, TimeoutNamesThePortItsDeviceAndWhatWasAsked) {
  sim::SimProcess sim;
  ASSERT_TRUE(sim.Start(TRELLIS_SIM_PATH, {"--slots", "4", "--rack", "PX05,SX105,-,PX01", "--pace", "0",
                                           "--latency", "0", "--silent-after", "5"}))
      << sim.Error();
  ComPortMap map;
  map.Assign(1, sim.DevicePath());
  QtSerialLink cable(map);
  SharedState state;
  ScriptedOperator person;
  auto main = std::make_unique<MainWindow>(state, cable, person, map.Describe());
  main->show();
  state.Link.ConsoleTimeoutMs = 200;
  QTest::mouseClick(Control<QPushButton>(*main, "Connect"), Qt::LeftButton);
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text, "Timeout");
  const std::string start =
      "COM 1 (" + sim.DevicePath() + "): no answer from the controller within 200 ms to \xE2\x80\x9C";
  EXPECT_EQ(person.messages[0].detail.rfind(start, 0), 0u) << person.messages[0].detail;
  testing::CloseAtTestEnd(main, person);
  sim.Stop();
}

// Docks group the windows with the launcher: the desktop file name and the
// icon are the desktop entry's.
TEST(ProgramIdentity, TheDesktopNameAndIconAreTheDesktopEntrys) {
  const fs::path entry =
      fs::path(FIELDSET_FIXTURES) / ".." / ".." / "packaging" / (std::string(ProgramId) + ".desktop");
  ASSERT_TRUE(fs::exists(entry)) << entry;
  const std::string text = testing::FileText(entry);
  EXPECT_TRUE(Contains(text, "\nIcon=" + std::string(ProgramId) + "\n")) << text;
  EXPECT_TRUE(fs::exists(entry.parent_path() / (std::string(ProgramId) + ".svg")));

  SetProgramIdentity();
  EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), ProgramId);
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  EXPECT_FALSE(QApplication::windowIcon().pixmap(48, 48).isNull());
  SharedState state;
  testing::ProbeLink link;
  ScriptedOperator person;
  auto main = std::make_unique<MainWindow>(state, link, person);
  EXPECT_FALSE(main->windowIcon().isNull()) << "every window takes the program's icon";
  testing::CloseAtTestEnd(main, person);
}

}  // namespace
}  // namespace fieldset
