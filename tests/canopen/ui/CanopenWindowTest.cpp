// The CANopen road through the windows, in process: "EDS File Information"
// with its validation, Back and Finish (online and offline), and the PDO,
// device-object and module views it opens.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "canopen/CanopenEdsWriter.h"
#include "canopen/ui/CanopenWindow.h"
#include "canopen/ui/DeviceObjectView.h"
#include "canopen/ui/PdoResultView.h"
#include "link/ChangeQuestion.h"
#include "modules/OfflineSetting.h"
#include "modules/ui/ModuleInfoWindow.h"
#include "shell/ui/MainWindow.h"
#include "support/EdsRules.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"
#include "widgets/ProgressDisplay.h"
#include "widgets/TextGridView.h"

namespace fieldset {
namespace {

using testing::Control;

using testing::FileText;
using testing::Settle;

using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

// A fixed clock, so the dates the windows stamp into files are the same on every run.
const LocalDateTime kNow{2026, 12, 11, 14, 35, 7};

// Slot 0: 32 digital outputs. Slot 1: 4 analog outputs. Slot 2: 8 analog
// inputs. Slot 3: 16 digital outputs and 16 digital inputs.
sim::EmulatorConfig Controller() {
  // A four-slot emulated controller; node 5 matches the file name EdsFile expects and the COB-IDs
  // the PDO view shows.
  auto config = FastConfig(4, {"PX04", "PX02", "SX105", "PX05"});
  config.nodeId = 5;
  return config;
}

// Members are destroyed in reverse order, so main, which is built from state, link and person,
// goes before them; the fixture keeps them declared first for that reason.
struct CanopenWindows : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  EmulatorLink link{Controller()};
  std::unique_ptr<MainWindow> main;
  std::filesystem::path folder;

  // Each test writes into its own fresh folder, and main is shown so that visibility checks on it
  // and on the windows it hides mean something.
  void SetUp() override {
    folder = testing::FreshTestFolder("fieldset-co-windows");
    main = std::make_unique<MainWindow>(state, link, person);
    main->EdsFolder = folder;
    main->Now = [] { return kNow; };
    main->show();
  }
  // Windows are closed through the scripted operator before the folder is removed, so nothing left
  // open still refers to the files.
  void TearDown() override {
    testing::CloseAtTestEnd(main, person);
    std::filesystem::remove_all(folder);
  }

  // Picks CANopen and connects to the emulator; the assert reports the last status text when the
  // rack stays unknown.
  void Connect() {
    Control<QRadioButton>(*main, "ApplicationSelect_0")->click();
    QTest::mouseClick(Control<QPushButton>(*main, "Connect"), Qt::LeftButton);
    ASSERT_TRUE(state.Rack.RackKnown) << person.LastStatus();
    // An erased EEPROM names no application; the person picks CANopen again.
    Control<QRadioButton>(*main, "ApplicationSelect_0")->click();
  }
  // Returns null when the button opened no CANopen window, which the tests check before using the
  // result.
  CanopenWindow* BuildEdsFile() {
    QTest::mouseClick(Control<QPushButton>(*main, "WriteEDS"), Qt::LeftButton);
    return CanopenWindow::Find(main->openWindows());
  }
  // Sets the whole text at once, without sending keystrokes.
  static void Type(QLineEdit* box, const char* text) { box->setText(text); }
  // Where a finish for node 5 is expected to write its file.
  std::filesystem::path EdsFile() const { return folder / CanopenEdsFileName(5); }
};

TEST_F(CanopenWindows, OpensWithEveryControlAndHidesTheMainWindow) {
  Connect();
  CanopenWindow* w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(main->isVisible());
  // Object names and the title are those the other tests and the control lookups depend on.
  EXPECT_EQ(w->objectName(), "COPEDS_F");
  EXPECT_EQ(w->windowTitle(), "EDS File Information");
  for (const char* name :
       {"EDSRegion", "EDSInfo_0", "EDSInfo_1", "SYNC_t", "TimeStamp_0", "TimeStamp_1", "ErrControl_0",
        "ErrControl_1", "ParameterSetting_frame_0", "ParameterSetting_frame_1", "Heartbeat_T",
        "GuardTime_T_0", "GuardTime_T_1", "ShowSettingResult", "ShowObjDictionary", "ShowBrix", "BackButton",
        "FinishButton"}) {
    EXPECT_NE(w->findChild<QWidget*>(name), nullptr) << name;
  }
  // No stored configuration: node guarding, no time stamp, every box 0.
  EXPECT_TRUE(Control<QRadioButton>(*w, "ErrControl_0")->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(*w, "TimeStamp_0")->isChecked());
  EXPECT_TRUE(Control<QGroupBox>(*w, "ParameterSetting_frame_0")->isVisible());
  EXPECT_FALSE(Control<QGroupBox>(*w, "ParameterSetting_frame_1")->isVisible());
  for (QLineEdit* box : {Control<QLineEdit>(*w, "SYNC_t"), Control<QLineEdit>(*w, "Heartbeat_T"),
                         Control<QLineEdit>(*w, "GuardTime_T_0"), Control<QLineEdit>(*w, "GuardTime_T_1")})
    EXPECT_EQ(box->text(), "0") << box->objectName().toStdString();
  // Opening the window has already filled the PDO settings, so the transmit count is known before
  // any finish.
  EXPECT_EQ(state.Settings.TxPdoCount, 4);

  Control<QRadioButton>(*w, "ErrControl_1")->click();
  EXPECT_TRUE(Control<QGroupBox>(*w, "ParameterSetting_frame_1")->isVisible());
  EXPECT_FALSE(Control<QGroupBox>(*w, "ParameterSetting_frame_0")->isVisible());
  // The radio buttons write straight into UserDefinedFlags: 0x04 for heartbeat and 0x08 for time
  // stamp.
  EXPECT_EQ(state.Settings.UserDefinedFlags & 0x04, 0x04);
  Control<QRadioButton>(*w, "TimeStamp_1")->click();
  EXPECT_EQ(state.Settings.UserDefinedFlags & 0x08, 0x08);
  Control<QRadioButton>(*w, "ErrControl_0")->click();
  Control<QRadioButton>(*w, "TimeStamp_0")->click();
  // Switching both back clears the flags to 0, so the buttons set no other bits.
  EXPECT_EQ(state.Settings.UserDefinedFlags, 0);
  EXPECT_TRUE(Control<QGroupBox>(*w, "ParameterSetting_frame_0")->isVisible());
}

// The limits of each box and the rule that only the boxes of the chosen protocol are validated.
TEST_F(CanopenWindows, FinishChecksTheBoxesOfTheChosenProtocol) {
  struct Case {
    const char* name;
    bool heartbeat;
    const char* heartbeatTime;
    const char* guardTime;
    const char* lifeFactor;
    const char* syncWindow;
    const char* message;  // empty: accepted, the window closes
  };
  // The limits are 65535 for heartbeat and guard time, 255 for the life factor and 4294967295 for
  // the window; guard values are ignored under heartbeat and heartbeat values under guarding.
  const Case cases[] = {
      {"heartbeat 65535", true, "65535", "0", "0", "0", ""},
      {"heartbeat 65536", true, "65536", "0", "0", "0", "Consumer Heartbeat Time is overflow"},
      {"heartbeat, guard time not checked", true, "1000", "70000", "300", "0", ""},
      {"guard time 65535, life 255", false, "0", "65535", "255", "0", ""},
      {"guard time 65536", false, "0", "65536", "3", "0", "Guard Time is overflow"},
      {"life factor 256", false, "0", "100", "256", "0", "Life factor is overflow"},
      {"guarding, heartbeat not checked", false, "99999", "100", "3", "0", ""},
      {"widest window", false, "0", "0", "0", "4294967295", ""},
      {"window beyond 32 bits", false, "0", "0", "0", "4294967296", "Synchronous Window Length is overflow"},
  };
  Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so a message from an earlier case is not counted again.
    person.messages.clear();
    CanopenWindow* w = BuildEdsFile();
    ASSERT_NE(w, nullptr);
    Control<QRadioButton>(*w, "ErrControl", c.heartbeat ? 1 : 0)->click();
    Type(Control<QLineEdit>(*w, "Heartbeat_T"), c.heartbeatTime);
    Type(Control<QLineEdit>(*w, "GuardTime_T_0"), c.guardTime);
    Type(Control<QLineEdit>(*w, "GuardTime_T_1"), c.lifeFactor);
    Type(Control<QLineEdit>(*w, "SYNC_t"), c.syncWindow);
    // Used only when the boxes are accepted; a rejected finish never reaches the change question.
    person.changeAnswers = {testing::kWrite};  // asked only when the boxes are accepted
    QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::LeftButton);
    Settle();
    if (*c.message == '\0') {
      // The streamed text is evaluated only when the expectation fails, that is when a message
      // exists to index.
      EXPECT_TRUE(person.messages.empty()) << person.messages[0].text;
      EXPECT_EQ(CanopenWindow::Find(main->openWindows()), nullptr);
      EXPECT_TRUE(main->isVisible());
      EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->text(), "Produce .EDS file is OK");
    } else {
      ASSERT_EQ(person.messages.size(), 1u);
      EXPECT_EQ(person.messages[0].text, c.message);
      // Rejection messages carry an empty title.
      EXPECT_EQ(person.messages[0].title, "");
      ASSERT_EQ(CanopenWindow::Find(main->openWindows()), w);  // stays open, nothing written
      EXPECT_TRUE(w->isVisible());
      // Leaves the window so the next case opens a fresh one from the main window.
      w->Back();
      Settle();
    }
  }
}

// Settings written to the controller by an online finish must come back on the next Connect.
TEST_F(CanopenWindows, HeartbeatWrittenByFinishComesBackAfterTheNextConnect) {
  Connect();
  CanopenWindow* w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  Control<QRadioButton>(*w, "ErrControl_1")->click();
  Type(Control<QLineEdit>(*w, "Heartbeat_T"), "1000");
  Control<QRadioButton>(*w, "TimeStamp_1")->click();
  Type(Control<QLineEdit>(*w, "SYNC_t"), "2500");
  Type(Control<QLineEdit>(*w, "EDSInfo_0"), "Line 4 dosing rack");
  Type(Control<QLineEdit>(*w, "EDSInfo_1"), "Commissioning");
  person.changeAnswers = {testing::kWrite};
  // The right button finishes too, so the window does not filter on the mouse button.
  QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::RightButton);  // any mouse button finishes
  Settle();
  EXPECT_EQ(CanopenWindow::Find(main->openWindows()), nullptr);
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->text(), "Produce .EDS file is OK");
  EXPECT_TRUE(FileText(EdsFile()).find("Description=Line 4 dosing rack\r\n") != std::string::npos);
  // After an online finish the link is closed again and the operation is no longer busy.
  EXPECT_FALSE(link.IsOpen());
  EXPECT_FALSE(state.Operation.Busy);

  // A plain click instead of Connect(): the helper would pick CANopen itself, and here the stored
  // image must do it.
  QTest::mouseClick(Control<QPushButton>(*main, "Connect"), Qt::LeftButton);
  ASSERT_TRUE(state.Rack.RackKnown) << person.LastStatus();
  EXPECT_TRUE(
      Control<QRadioButton>(*main, "ApplicationSelect_0")->isChecked());  // the stored image is CANopen
  w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Control<QRadioButton>(*w, "ErrControl_1")->isChecked());
  EXPECT_EQ(Control<QLineEdit>(*w, "Heartbeat_T")->text(), "1000");
  EXPECT_TRUE(Control<QGroupBox>(*w, "ParameterSetting_frame_1")->isVisible());
  EXPECT_FALSE(Control<QGroupBox>(*w, "ParameterSetting_frame_0")->isVisible());
  EXPECT_TRUE(Control<QRadioButton>(*w, "TimeStamp_1")->isChecked());
  EXPECT_EQ(Control<QLineEdit>(*w, "SYNC_t")->text(), "2500");
  EXPECT_EQ(Control<QLineEdit>(*w, "GuardTime_T_0")->text(), "0");
  // The controller keeps no texts: those of the last file of this node are offered again.
  EXPECT_EQ(Control<QLineEdit>(*w, "EDSInfo_0")->text(), "Line 4 dosing rack");
  // The EDS texts are kept in QSettings between tests, so this test removes them.
  QSettings().remove("EdsTexts");  // the next test starts without them
}

// An offline finish writes the file from the saved offline setting and never touches the
// controller.
TEST_F(CanopenWindows, OfflineFinishWritesOnlyTheFile) {
  // A no-op in place of the offline setting window, so the setting is made through the functions
  // below instead.
  main->openOfflineWindow = [](MainWindow&) {};
  Control<QRadioButton>(*main, "ApplicationSelect_0")->click();
  Control<QRadioButton>(*main, "OnOffline_1")->click();
  ResetForOfflineSetting(state);
  ASSERT_TRUE(ChooseOfflineSlotCount(state, 4));
  ApplyOfflineChoice(state, 0, "PX04");
  ApplyOfflineChoice(state, 1, "PX02");
  ApplyOfflineChoice(state, 2, "SX105");
  const OfflineSaveResult saved = SaveOfflineSetting(state, "5", 2);
  ASSERT_TRUE(saved.Saved) << saved.Message;
  // Counted after start-up, so only opens caused by the finish would change it.
  const int opens = link.opens;  // the port probing at start

  CanopenWindow* w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::LeftButton);
  Settle();
  EXPECT_EQ(CanopenWindow::Find(main->openWindows()), nullptr);
  EXPECT_TRUE(main->isVisible());
  // The expected offline text has no dot before EDS, unlike the online text.
  EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->text(), "Produce EDS file is OK");
  EXPECT_TRUE(std::filesystem::exists(EdsFile()));
  EXPECT_EQ(link.opens, opens);
  EXPECT_EQ(link.emulator->CommandsReceived(), 0u);
  // The EEPROM image is not marked usable, as nothing was read from or written to the controller.
  EXPECT_NE(state.Eeprom.Validity, ImageValidity::Usable);
}

// File > EDS Format > Strict: the next finish writes the strict file, the
// status line says a text was changed, and the choice outlives the window.
TEST_F(CanopenWindows, EdsFormatMenuChoosesTheStrictFileAndIsRemembered) {
  auto* strict = main->findChild<QAction*>("EdsFormatStrict");
  auto* controller = main->findChild<QAction*>("EdsFormatController");
  ASSERT_NE(strict, nullptr);
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(controller->isChecked());
  strict->trigger();
  EXPECT_FALSE(controller->isChecked());

  main->openOfflineWindow = [](MainWindow&) {};
  Control<QRadioButton>(*main, "ApplicationSelect_0")->click();
  Control<QRadioButton>(*main, "OnOffline_1")->click();
  ResetForOfflineSetting(state);
  ASSERT_TRUE(ChooseOfflineSlotCount(state, 4));
  ApplyOfflineChoice(state, 0, "PX04");
  ASSERT_TRUE(SaveOfflineSetting(state, "5", 2).Saved);
  CanopenWindow* w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  // A non-ASCII text, so the strict format has something to convert and the status line reports
  // it.
  Type(w->findChild<QLineEdit*>("EDSInfo_0"), "Stra\u00dfe 4");
  QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::LeftButton);
  Settle();
  EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->text(),
            "Produce EDS file is OK (texts made 7-bit ASCII for the strict format)");
  const std::string text = FileText(EdsFile());
  // CheckCia306 returns the problems it finds; an empty list means the strict file passes.
  EXPECT_TRUE(testing::CheckCia306(text).empty()) << testing::Describe(testing::CheckCia306(text));

  // A new main window (a restart) starts with the remembered choice.
  QSettings settings;
  // The choice lives in QSettings under edsFormat, which a new main window reads.
  EXPECT_EQ(settings.value("edsFormat").toString(), "strict");
  MainWindow again(state, link, person);
  EXPECT_TRUE(again.findChild<QAction*>("EdsFormatStrict")->isChecked());
  // Set back to the controller format so later tests start from the default.
  controller->trigger();
  EXPECT_EQ(QSettings().value("edsFormat").toString(), "controller");
}

// Back closes the CANopen window and every view it opened, and writes neither the file nor the
// controller.
TEST_F(CanopenWindows, BackWritesNothingAndClosesTheViews) {
  Connect();
  // Taken after Connect, so only traffic caused by the window would change them.
  const std::size_t commands = link.emulator->CommandsReceived();
  const int opens = link.opens;
  CanopenWindow* w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  Control<QRadioButton>(*w, "ErrControl_1")->click();
  Type(Control<QLineEdit>(*w, "Heartbeat_T"), "1000");
  Control<QPushButton>(*w, "ShowSettingResult")->click();
  Control<QPushButton>(*w, "ShowObjDictionary")->click();
  Control<QPushButton>(*w, "ShowBrix")->click();
  // QPointer turns null when its widget is deleted, which the check after Back relies on.
  QPointer<QWidget> views[] = {w->PdoView(), w->DeviceView(), w->ModuleView()};
  for (auto& view : views) {
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
  }

  QTest::mouseClick(Control<QPushButton>(*w, "BackButton"), Qt::LeftButton);
  Settle();
  EXPECT_EQ(CanopenWindow::Find(main->openWindows()), nullptr);
  for (auto& view : views) EXPECT_EQ(view, nullptr);
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(std::filesystem::exists(EdsFile()));
  EXPECT_EQ(link.emulator->CommandsReceived(), commands);
  EXPECT_EQ(link.opens, opens);
  // The heartbeat typed before Back never reaches the shared state.
  EXPECT_EQ(state.Canopen.HeartbeatTime, 0u);
}

// The PDO view lists receive and transmit PDOs on two tabs that share one grid, and the object
// view lists the module objects.
TEST_F(CanopenWindows, PdoViewShowsBothDirections) {
  Connect();
  CanopenWindow* w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  Control<QPushButton>(*w, "ShowSettingResult")->click();
  PdoResultView* view = w->PdoView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->windowTitle(), "PDO Setting Result");
  QTabBar* tabs = Control<QTabBar>(*view, "PDOParaTableTag");
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "Receive PDO");
  EXPECT_EQ(tabs->tabData(0).toString(), "R");
  EXPECT_EQ(tabs->tabText(1), "Transmit PDO");
  EXPECT_EQ(tabs->tabData(1).toString(), "T");
  EXPECT_EQ(tabs->currentIndex(), 0);
  TextGridView* grid = Control<TextGridView>(*view, "PDOParaRecord");
  EXPECT_EQ(grid->rowCount(), 17);
  EXPECT_EQ(grid->columnCount(), 13);
  EXPECT_EQ(grid->Cell(0, 1), "COB-ID (Hex)");
  // Row 0 is the header; receive PDO 1 of node 5 has the predefined COB-ID 0x200 + 5 = 0x205, and
  // transmit PDO 1 below has 0x180 + 5 = 0x185.
  EXPECT_EQ(grid->Cell(1, 1), "205");

  // Switching the tab refills the same grid with the transmit PDOs.
  tabs->setCurrentIndex(1);
  for (int row = 1; row <= 4; ++row) {
    EXPECT_EQ(grid->Cell(row, 0), std::to_string(row)) << row;
    EXPECT_EQ(grid->Cell(row, 2), "255") << row;
    EXPECT_TRUE(grid->item(row, 2)->textAlignment() & Qt::AlignRight) << row;
  }
  EXPECT_EQ(grid->Cell(1, 1), "185");
  // Only four transmit PDOs exist, so row 5 stays empty.
  EXPECT_EQ(grid->Cell(5, 0), "");
  // The digital inputs of slot 3, then the analog inputs of slot 2.
  EXPECT_EQ(grid->Cell(1, 5), "s 3c00~07");
  EXPECT_EQ(grid->Cell(2, 5), "s 2c 0");
  EXPECT_GT(grid->columnWidth(1), grid->columnWidth(0));

  Control<QPushButton>(*w, "ShowObjDictionary")->click();
  DeviceObjectView* objects = w->DeviceView();
  ASSERT_NE(objects, nullptr);
  EXPECT_EQ(Control<QTabBar>(*objects, "DeviceObjectTab")->tabText(0), "DI/DO Object");
  EXPECT_EQ(Control<TextGridView>(*objects, "DeviceObjectRecord")->Cell(0, 2), "0x6200");
  EXPECT_EQ(Control<TextGridView>(*objects, "DeviceObjectRecord")->Cell(3, 3),
            "FF");  // error mode of the first output byte
  Control<QTabBar>(*objects, "DeviceObjectTab")->setCurrentIndex(1);
  EXPECT_EQ(Control<QTabBar>(*objects, "DeviceObjectTab")->tabText(1), "AI/AO Object");
  EXPECT_EQ(Control<TextGridView>(*objects, "DeviceObjectRecord")->Cell(0, 1), "0x6401");
  // Three rows besides one per analog input channel.
  EXPECT_EQ(Control<TextGridView>(*objects, "DeviceObjectRecord")->rowCount(), 3 + 8);  // eight analog inputs
}

}  // namespace
}  // namespace fieldset

namespace fieldset {
namespace {

// The status line's tool tip holds the full path of the written file.
TEST_F(CanopenWindows, AfterAFinishTheStatusLineTellsWhereTheFileWent) {
  Connect();
  CanopenWindow* w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  person.changeAnswers = {testing::kWrite};
  QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::LeftButton);
  Settle();
  EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->text(), "Produce .EDS file is OK");
  EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->toolTip().toStdString(), EdsFile().string());
}

// A finish's result is read where the person looks: in the CANopen window
// when it stays open (the main window and its status line are hidden), in
// the main window when the finish closes it. Its progress bar goes when the
// finish ends, however it ended.
TEST_F(CanopenWindows, AFinishTellsItsResultWhereThePersonLooksAndPutsAwayItsBar) {
  // Two ways a finish can end without success: cancelled at the change question, and the
  // controller going silent during it.
  const struct {
    const char* name;
    std::size_t silentAfter;
    std::string status;
    bool windowStays;
  } cases[] = {
      {"cancelled at the change list", 0, WriteCancelledStatus, true},
      {"the controller falls silent", 40, "Timeout", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh emulator each case, so a silent controller from the previous case does not carry
    // over.
    link.Replace(Controller());
    Connect();
    CanopenWindow* w = BuildEdsFile();
    ASSERT_NE(w, nullptr);
    auto* bar = Control<QProgressBar>(*w, "FinishProgress");
    auto* status = Control<QLineEdit>(*w, "FinishStatus");
    auto* mainBar = Control<QProgressBar>(*main, "OperationProgress");
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(status->text().isEmpty());
    bool barShown = false;
    // Called at each progress report; it records whether the window's bar was visible and showed
    // the text for that report.
    person.atProgress = [&](const ScriptedOperator::Progress& p) {
      barShown = barShown || (bar->isVisible() && bar->format() == ProgressText(p.phase, p.done, p.total));
    };
    // Swapped in after Connect, so Connect still succeeds and only the finish meets the silence.
    if (c.silentAfter > 0) {
      auto silent = Controller();
      silent.silentAfter = c.silentAfter;
      link.Replace(silent);
    }
    person.changeAnswers = {testing::kCancel};
    QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::LeftButton);
    // Cleared at once because the lambda refers to the window's bar, which is deleted when the
    // finish closes the window.
    person.atProgress = nullptr;
    EXPECT_TRUE(barShown) << "no progress shown while the finish ran";
    // Both outcomes also leave their status on the main window's line.
    EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->text().toStdString(), c.status);
    if (c.windowStays) {
      ASSERT_EQ(CanopenWindow::Find(main->openWindows()), w);
      EXPECT_TRUE(w->isVisible());
      EXPECT_FALSE(main->isVisible());
      EXPECT_FALSE(bar->isVisible()) << "the bar stays after the finish ended";
      EXPECT_EQ(status->text().toStdString(), c.status);
      // Returns to the main window so the next case starts from there.
      w->Back();
    }
    Settle();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(mainBar->isVisible()) << "the main window shows the finish's bar";
  }
}

}  // namespace
}  // namespace fieldset
