// The way back through the real windows and the real serial port, against
// trellis-sim on a pseudo-terminal: a configuration stored by Finish, a
// backup of it by fieldset-cli, another configuration stored over it, and
// Restore EEPROM bringing the first one back.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <set>

#include "SimProcess.h"
#include "canopen/ui/CanopenWindow.h"
#include "link/Progress.h"
#include "link/qt/QtSerialLink.h"
#include "shell/ui/MainWindow.h"
#include "support/CliProcess.h"
#include "support/PressConnect.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::Control;

namespace fs = std::filesystem;
using testing::ScriptedOperator;

using testing::CliRun;
using testing::RunCli;

// Fixture for one sessionless run: each test gets a fresh folder, a trellis-sim process on a
// pseudo-terminal in it, a QtSerialLink that maps port 1 to that terminal, and a shown MainWindow
// whose EDS files and backups land in the same folder.
class SafetyEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TestFolder("fieldset-safety-e2e");
    // Wipes what an earlier run may have left, so the EEPROM file and backups start empty.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The sim gets a rack of PX05, SX105, PX02 and an empty fourth slot at node 9, with no pacing
    // or latency, its EEPROM kept in eeprom.bin and its terminal at Device().
    ASSERT_TRUE(sim_.Start(TRELLIS_SIM_PATH, {"--slots", "4", "--rack", "PX05,SX105,PX02,-", "--node", "9",
                                              "--app", "canopen", "--pace", "0", "--latency", "0", "--eeprom",
                                              (folder_ / "eeprom.bin").string(), "--link", Device()}))
        << sim_.Error();
    ComPortMap map;
    // Port 1 is the only port the link knows, and it names the sim's terminal.
    map.Assign(1, Device());
    link_ = std::make_unique<QtSerialLink>(map);
    window_ = std::make_unique<MainWindow>(state_, *link_, person_);
    window_->EdsFolder = folder_;
    window_->BackupFolder = folder_ / "backups";
    window_->show();
  }
  void TearDown() override {
    if (window_) {
      // Any question the close raises is answered yes, so closing never waits on the scripted
      // person.
      person_.defaultAnswer = true;
      window_->close();
      window_.reset();
    }
    // Pending events run before the sim stops, so no queued reply reaches a dead terminal.
    testing::Settle();
    sim_.Stop();
    fs::remove_all(folder_);
  }
  // Derived from the folder's own name, e.g. folder "fieldset-safety-e2e" gives
  // "fieldset-safety-e2e/fieldset-safety-e2e.tty".
  std::string Device() const { return (folder_ / (folder_.filename().string() + ".tty")).string(); }
  void PressConnect() {
    testing::PressConnect(*window_, Application::CANopen);
    ASSERT_TRUE(state_.Rack.RackKnown) << FirstMessage();
  }
  void ChooseRow(int row, int position) {
    Control<QComboBox>(*window_, "ChannelValue", row)->setCurrentIndex(position);
    // setCurrentIndex alone does not emit activated, which Qt sends only on a person's choice, so
    // it is sent by hand to run the window's handling of a chosen range.
    emit Control<QComboBox>(*window_, "ChannelValue", row)->activated(position);
  }
  // Sets the ranges of slot 2 (PX02) and stores them with Finish.
  void StoreRanges(const std::vector<int>& rows) {
    // Slot_2 is pressed before the rows are set and again after SettingParameter, so the ranges
    // are set and then taken over before Build EDS File.
    QTest::mouseClick(Control<QPushButton>(*window_, "Slot_2"), Qt::LeftButton);
    for (std::size_t row = 0; row < rows.size(); ++row) ChooseRow(static_cast<int>(row), rows[row]);
    QTest::mouseClick(Control<QPushButton>(*window_, "SettingParameter"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(*window_, "Slot_2"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(*window_, "WriteEDS"), Qt::LeftButton);
    CanopenWindow* w = CanopenWindow::Find(window_->openWindows());
    ASSERT_NE(w, nullptr);
    // Answers "Changes to the controller" with Write, so Finish stores the words instead of
    // cancelling.
    person_.changeAnswers = {testing::kWrite};
    QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::LeftButton);
    // Lets Finish run to its end before the status line is read.
    testing::Settle();
    ASSERT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text(), "Produce .EDS file is OK")
        << FirstMessage();
  }
  std::vector<int> RangeRows(int slot) {
    // The slot button is pressed once to show its rows and once more after they are read.
    QTest::mouseClick(Control<QPushButton>(*window_, "Slot", slot), Qt::LeftButton);
    std::vector<int> rows;
    // Only visible rows count, so the result has one entry per channel shown, four for the PX02 as
    // the tests expect.
    for (int row = 0; row < 10; ++row) {
      auto* box = Control<QComboBox>(*window_, "ChannelValue", row);
      if (box->isVisible()) rows.push_back(box->currentIndex());
    }
    QTest::mouseClick(Control<QPushButton>(*window_, "Slot", slot), Qt::LeftButton);
    return rows;
  }
  std::string FirstMessage() const {
    // Text for failure messages only: the first message the person was shown, if any.
    return person_.messages.empty() ? "no message" : person_.messages[0].text;
  }

  sim::SimProcess sim_;
  SharedState state_;
  ScriptedOperator person_;
  std::unique_ptr<QtSerialLink> link_;
  std::unique_ptr<MainWindow> window_;
  fs::path folder_;
};

TEST_F(SafetyEndToEnd, RestoreEepromBringsBackTheRangesOfABackupMadeBefore) {
  PressConnect();
  const std::vector<int> first = {0, 1, 0, 1};
  StoreRanges(first);
  // The log names the EDS file's full path.
  EXPECT_NE(
      window_->consoleLog().Text().find("note     EDS file " + fs::absolute(folder_ / "COPn9.eds").string()),
      std::string::npos);

  const fs::path backup = folder_ / "first.json";
  // The backup is made by the command line tool on the same terminal, with its stderr written to
  // backup.err.
  const CliRun made = RunCli("backup --port '" + Device() + "' --app canopen --out '" + backup.string() + "'",
                             folder_ / "backup.err");
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  // stderr goes to a file, not a terminal, so the tool writes no progress line there.
  EXPECT_EQ(made.err, "");  // no progress line on a pipe

  // A fresh Connect reads the controller again, proving Finish stored the first ranges.
  PressConnect();
  ASSERT_EQ(RangeRows(2), first);
  StoreRanges({1, 0, 1, 0});
  PressConnect();
  ASSERT_EQ(RangeRows(2), (std::vector<int>{1, 0, 1, 0}));

  person_.changeAnswers = {testing::kWrite};
  // The change question is answered Write; afterwards the link is expected closed and the rack
  // still known.
  window_->RestoreEepromFrom(backup);
  EXPECT_TRUE(person_.messages.empty()) << FirstMessage();
  EXPECT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text().toStdString(),
            "EEPROM is restored from " + backup.string());
  EXPECT_TRUE(state_.Rack.RackKnown);
  EXPECT_FALSE(link_->IsOpen());
  EXPECT_FALSE(state_.Operation.Busy);
  EXPECT_EQ(RangeRows(2), first);
  const auto lines = window_->consoleLog().Lines();
  EXPECT_EQ(lines.back().Text, "Restore EEPROM: done");
}

// Closing the main window, by its title bar or by File > Exit, while a write
// or Reset EEPROM stores words is refused: the operation completes.
TEST_F(SafetyEndToEnd, ClosingDuringAWriteOrAResetIsRefusedAndTheOperationCompletes) {
  PressConnect();
  int closes = 0;
  // Fires on the first progress step (done == 1) of a write or a Reset EEPROM and tries both ways
  // of closing there; closes counts how often it fired.
  person_.atProgress = [&](const ScriptedOperator::Progress& p) {
    if ((p.phase != PhaseWrite && p.phase != PhaseResetEeprom) || p.done != 1) return;
    ++closes;
    window_->close();
    Control<QAction>(*window_, "ExitProgram")->trigger();
  };
  StoreRanges({0, 1, 0, 1});
  // One firing per stored configuration: the write reported a single first step, and the window is
  // still shown.
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(window_->isVisible());
  PressConnect();
  ASSERT_EQ(RangeRows(2), (std::vector<int>{0, 1, 0, 1}));

  person_.messages.clear();
  // Yes to the Reset EEPROM question, Write to the change question that follows.
  person_.answers = {true};
  person_.changeAnswers = {testing::kWrite};
  Control<QAction>(*window_, "ResetEEPROMButton")->trigger();
  testing::Settle();
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(person_.messages.empty()) << FirstMessage();
  EXPECT_FALSE(state_.Operation.Busy);
  // After Reset EEPROM the stored image is no longer taken as usable.
  EXPECT_NE(state_.Eeprom.Validity, ImageValidity::Usable);
  for (const auto& question : person_.questions)
    EXPECT_NE(question.text, "Are you sure to exit this program?") << "asked while the controller was busy";
  // Idle again, Exit asks as it always does.
  EXPECT_TRUE(Control<QAction>(*window_, "ExitProgram")->isEnabled());
}

// The backup a finish saves on its own before it writes holds what the
// controller held; restoring it brings those ranges back.
TEST_F(SafetyEndToEnd, TheBackupAFinishSavesBeforeItWritesRestoresTheOldRanges) {
  const auto backups = [this] {
    // Only files directly in the backups folder count, not those in subfolders.
    std::set<fs::path> files;
    if (fs::exists(folder_ / "backups"))
      for (const auto& entry : fs::directory_iterator(folder_ / "backups")) files.insert(entry.path());
    return files;
  };
  PressConnect();
  const std::vector<int> first = {0, 1, 0, 1};
  StoreRanges(first);
  PressConnect();
  // Taken after the first finish, so only the backup of the second finish is new; it holds the
  // first ranges.
  const std::set<fs::path> before = backups();
  StoreRanges({1, 0, 1, 0});
  std::vector<fs::path> made;
  for (const fs::path& file : backups())
    if (!before.count(file)) made.push_back(file);
  ASSERT_EQ(made.size(), 1u) << "one backup per finish";
  EXPECT_NE(window_->consoleLog().Text().find(made[0].string()), std::string::npos) << "the log names it";

  person_.changeAnswers = {testing::kWrite};
  // The backup the second finish made is restored; the ranges of the first finish come back.
  window_->RestoreEepromFrom(made[0]);
  EXPECT_TRUE(person_.messages.empty()) << FirstMessage();
  EXPECT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text().toStdString(),
            "EEPROM is restored from " + made[0].string());
  EXPECT_EQ(RangeRows(2), first);
}

}  // namespace
}  // namespace fieldset
