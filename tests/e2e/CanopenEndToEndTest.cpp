// The CANopen road through the real windows and the real serial port, against
// trellis-sim on a pseudo-terminal: Connect, ranges, Build EDS File, Finish,
// the EDS file against a checked copy, and what the controller gives back
// after a restart; Reset EEPROM.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SimProcess.h"
#include "canopen/ui/CanopenWindow.h"
#include "canopen/ui/DeviceObjectView.h"
#include "link/qt/QtSerialLink.h"
#include "shell/ui/MainWindow.h"
#include "support/GoldenFile.h"
#include "support/PressConnect.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"
#include "widgets/TextGridView.h"

namespace fieldset {
namespace {

using testing::Control;

using testing::ScriptedOperator;

const LocalDateTime kNow{2026, 12, 11, 14, 35, 7};

// The mixed rack: PX05 (16 DO, 16 DI), SX105 (8 AI), PX02 (4 AO), SX113
// (4 AO), PX23 (8 counters), SX132 (2 counters, 2 DO), PX03 (32 DI), empty.
const std::vector<std::string> kRack = {
    "--slots", "8", "--rack",    "PX05,SX105,PX02,SX113,PX23,SX132,PX03,-",
    "--node",  "9", "--app",     "canopen",
    "--pace",  "0", "--latency", "0"};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CanopenEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TestFolder("fieldset-co-end-to-end");
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(StartSim());
    // COM 1 is the emulator's stable link, so a restarted controller is found
    // where the old one was.
    ComPortMap map;
    map.Assign(1, Device());
    link_ = std::make_unique<QtSerialLink>(map);
    StartProgram();
  }
  void StartProgram() {
    if (window_) {
      window_->close();
      window_.reset();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state_ = SharedState{};
    person_ = ScriptedOperator{};
    window_ = std::make_unique<MainWindow>(state_, *link_, person_);
    window_->EdsFolder = folder_;
    window_->Now = [] { return kNow; };
    window_->show();
  }
  void TearDown() override {
    if (window_) {
      person_.defaultAnswer = true;
      window_->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.Stop();
    std::filesystem::remove_all(folder_);
  }
  // The emulator's line under a name of this test alone: the serial port's
  // lock file is named after it.
  std::string Device() const { return (folder_ / (folder_.filename().string() + ".tty")).string(); }
  // The EEPROM lives in a file, as a controller's survives a power cycle.
  bool StartSim() {
    std::vector<std::string> args = kRack;
    args.insert(args.end(), {"--eeprom", (folder_ / "eeprom.bin").string(), "--link", Device()});
    const bool started = sim_.Start(TRELLIS_SIM_PATH, args);
    EXPECT_TRUE(started) << sim_.Error();
    return started;
  }
  void RestartSim() {
    sim_.Stop();
    ASSERT_TRUE(StartSim());
  }
  void PressConnect() { testing::PressConnect(*window_, Application::CANopen); }
  CanopenWindow* BuildEdsFile() {
    QTest::mouseClick(Control<QPushButton>(*window_, "WriteEDS"), Qt::LeftButton);
    return CanopenWindow::Find(window_->openWindows());
  }
  void ChooseRow(int row, int position) {
    Control<QComboBox>(*window_, "ChannelValue", row)->setCurrentIndex(position);
    emit Control<QComboBox>(*window_, "ChannelValue", row)->activated(position);
  }
  // The range panel of a slot as the person sees it: one chosen item per row.
  std::vector<int> RangeRows(int slot) {
    QTest::mouseClick(Control<QPushButton>(*window_, "Slot", slot), Qt::LeftButton);
    std::vector<int> rows;
    for (int row = 0; row < 10; ++row) {
      auto* box = Control<QComboBox>(*window_, "ChannelValue", row);
      if (box->isVisible()) rows.push_back(box->currentIndex());
    }
    QTest::mouseClick(Control<QPushButton>(*window_, "Slot", slot), Qt::LeftButton);  // deselect
    return rows;
  }
  // Every cell of both tabs of "Device Object Information".
  std::vector<std::string> DeviceObjects(CanopenWindow* w) {
    QTest::mouseClick(Control<QPushButton>(*w, "ShowObjDictionary"), Qt::LeftButton);
    DeviceObjectView* view = w->DeviceView();
    std::vector<std::string> cells;
    if (!view) return cells;
    for (int tab = 0; tab < Control<QTabBar>(*view, "DeviceObjectTab")->count(); ++tab) {
      Control<QTabBar>(*view, "DeviceObjectTab")->setCurrentIndex(tab);
      TextGridView* grid = Control<TextGridView>(*view, "DeviceObjectRecord");
      for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) cells.push_back(grid->Cell(r, c));
    }
    view->close();
    return cells;
  }
  std::string FirstMessage() const {
    return person_.messages.empty() ? "no message" : person_.messages[0].text;
  }

  sim::SimProcess sim_;
  SharedState state_;
  ScriptedOperator person_;
  std::unique_ptr<QtSerialLink> link_;
  std::unique_ptr<MainWindow> window_;
  std::filesystem::path folder_;
};

TEST_F(CanopenEndToEnd, ConfigurationStoredByFinishComesBackFromARestartedController) {
  PressConnect();
  ASSERT_TRUE(state_.Rack.RackKnown) << FirstMessage();
  Control<QRadioButton>(*window_, "ApplicationSelect_0")->click();  // an erased EEPROM names no application
  EXPECT_TRUE(person_.messages.empty()) << FirstMessage();

  // Slot 2 (PX02): -10..10 V and 0..20 mA alternately, each channel on its
  // own. Slot 3 (SX113): 4..20 mA, which its channels share.
  QTest::mouseClick(Control<QPushButton>(*window_, "Slot_2"), Qt::LeftButton);
  ChooseRow(1, 1);
  ChooseRow(3, 1);
  QTest::mouseClick(Control<QPushButton>(*window_, "SettingParameter"), Qt::LeftButton);
  QTest::mouseClick(Control<QPushButton>(*window_, "Slot_3"), Qt::LeftButton);
  ChooseRow(2, 1);
  QTest::mouseClick(Control<QPushButton>(*window_, "SettingParameter"), Qt::LeftButton);
  QTest::mouseClick(Control<QPushButton>(*window_, "Slot_3"), Qt::LeftButton);
  const std::vector<int> px02 = RangeRows(2), sx113 = RangeRows(3);
  ASSERT_EQ(px02, (std::vector<int>{0, 1, 0, 1}));
  ASSERT_EQ(sx113, (std::vector<int>{1, 1, 1, 1}));
  std::array<std::array<std::uint8_t, 17>, 8> ranges{};
  for (int s = 0; s < 8; ++s) ranges[s] = state_.Rack.SlotTable[s].RangeCode;

  CanopenWindow* w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  Control<QRadioButton>(*w, "ErrControl_1")->click();
  Control<QLineEdit>(*w, "Heartbeat_T")->setText("1000");
  Control<QRadioButton>(*w, "TimeStamp_1")->click();
  Control<QLineEdit>(*w, "SYNC_t")->setText("2500");
  Control<QLineEdit>(*w, "EDSInfo_0")->setText("Line 4 dosing rack");
  Control<QLineEdit>(*w, "EDSInfo_1")->setText("Commissioning");
  // The windows show the output error settings but offer no editing; a
  // stored configuration brings them, so a few are set where the finish
  // takes them from, to tell the stored ones from the defaults later.
  state_.Rack.SlotTable[0].ErrorMode[1] = 0;
  state_.Rack.SlotTable[0].DoErrorValue[1] = 0xA5;
  state_.Rack.SlotTable[2].AoErrorValue[0] = 5.0f;
  state_.Rack.SlotTable[3].AoErrorValue[1] = 12.0f;
  state_.Rack.SlotTable[3].ErrorMode[1] = 0;
  const std::vector<std::string> objects = DeviceObjects(w);
  ASSERT_FALSE(objects.empty());
  person_.changeAnswers = {testing::kWrite};
  QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_TRUE(person_.messages.empty()) << FirstMessage();
  EXPECT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text(), "Produce .EDS file is OK");
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(link_->IsOpen());
  EXPECT_FALSE(state_.Operation.Busy);
  testing::ExpectSameAsFixture("canopen_online_rack8_node9.eds", ReadFile(folder_ / "COPn9.eds"));

  // The controller is switched off and on; a new run of the program finds it.
  RestartSim();
  StartProgram();
  PressConnect();
  ASSERT_TRUE(state_.Rack.RackKnown) << FirstMessage();
  EXPECT_TRUE(person_.messages.empty()) << FirstMessage();
  EXPECT_EQ(state_.Eeprom.Validity, ImageValidity::Usable);
  EXPECT_TRUE(
      Control<QRadioButton>(*window_, "ApplicationSelect_0")->isChecked());  // the stored image is CANopen
  EXPECT_EQ(RangeRows(2), px02);
  EXPECT_EQ(RangeRows(3), sx113);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(state_.Rack.SlotTable[s].RangeCode, ranges[s]) << "slot " << s;
  w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Control<QRadioButton>(*w, "ErrControl_1")->isChecked());
  EXPECT_EQ(Control<QLineEdit>(*w, "Heartbeat_T")->text(), "1000");
  EXPECT_TRUE(Control<QRadioButton>(*w, "TimeStamp_1")->isChecked());
  EXPECT_EQ(Control<QLineEdit>(*w, "SYNC_t")->text(), "2500");
  EXPECT_EQ(DeviceObjects(w), objects);
  w->Back();
}

TEST_F(CanopenEndToEnd, ResetEepromForgetsTheStoredConfiguration) {
  PressConnect();
  ASSERT_TRUE(state_.Rack.RackKnown) << FirstMessage();
  Control<QRadioButton>(*window_, "ApplicationSelect_0")->click();
  QTest::mouseClick(Control<QPushButton>(*window_, "Slot_2"), Qt::LeftButton);
  ChooseRow(0, 1);
  QTest::mouseClick(Control<QPushButton>(*window_, "SettingParameter"), Qt::LeftButton);
  CanopenWindow* w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  Control<QRadioButton>(*w, "ErrControl_1")->click();
  Control<QLineEdit>(*w, "Heartbeat_T")->setText("1000");
  person_.changeAnswers = {testing::kWrite};
  QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text(), "Produce .EDS file is OK")
      << FirstMessage();
  PressConnect();
  ASSERT_EQ(state_.Eeprom.Validity, ImageValidity::Usable);
  ASSERT_EQ(RangeRows(2)[0], 1);

  // "Reset EEPROM", OK, and the Connect that follows it.
  person_.changeAnswers = {testing::kWrite};
  Control<QAction>(*window_, "ResetEEPROMButton")->trigger();
  ASSERT_EQ(person_.questions.size(), 1u) << person_.questions.front().text;
  EXPECT_EQ(person_.questions[0].text,
            "Are you sure to delete data stored in TrellisCAN EEPROM, and reconnect to TrellisCAN");
  ASSERT_TRUE(state_.Rack.RackKnown) << FirstMessage();
  EXPECT_TRUE(person_.messages.empty()) << FirstMessage();  // no "Module Arrangement" message
  EXPECT_EQ(state_.Eeprom.Validity, ImageValidity::Damaged);
  EXPECT_NE(state_.Eeprom.Validity, ImageValidity::Usable);
  EXPECT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text(), "Waiting for configuration");
  EXPECT_EQ(RangeRows(2), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_FALSE(link_->IsOpen());
  Control<QRadioButton>(*window_, "ApplicationSelect_0")->click();
  w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Control<QRadioButton>(*w, "ErrControl_0")->isChecked());  // node guarding, the default
  EXPECT_EQ(Control<QLineEdit>(*w, "Heartbeat_T")->text(), "0");
  w->Back();
}

}  // namespace
}  // namespace fieldset
