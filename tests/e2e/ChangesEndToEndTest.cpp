// "Changes to the controller" through the real windows and the real serial
// port, against trellis-sim on a pseudo-terminal: the CANopen window's Finish
// stops at the real dialog, which lists what the controller's EEPROM file
// holds and what the finish would put there; Cancel leaves the file byte for
// byte as it was and the window open, Write stores the configuration.

#include <gtest/gtest.h>

#include <cctype>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <deque>
#include <filesystem>

#include "SimProcess.h"
#include "canopen/ui/CanopenWindow.h"
#include "link/ChangeQuestion.h"
#include "link/qt/QtSerialLink.h"
#include "shell/ui/MainWindow.h"
#include "support/ChangesDialogAnswer.h"
#include "support/CliProcess.h"
#include "support/PressConnect.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;
using testing::ChangesDialogHand;

class ChangesEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TestFolder("fieldset-changes-e2e");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ASSERT_TRUE(sim_.Start(TRELLIS_SIM_PATH, {"--slots", "4", "--rack", "PX05,SX105,PX02,-", "--node", "9",
                                              "--app", "canopen", "--eeprom", Eeprom().string()}))
        << sim_.Error();
    ComPortMap map;
    map.Assign(1, sim_.DevicePath());
    link_ = std::make_unique<QtSerialLink>(map);
    window_ = std::make_unique<MainWindow>(state_, *link_, person_);
    person_.parent = window_.get();
    window_->EdsFolder = folder_;
    window_->BackupFolder = folder_ / "backups";
    window_->show();
  }
  void TearDown() override {
    if (window_) {
      person_.defaultAnswer = true;
      window_->close();
      window_.reset();
    }
    testing::Settle();
    sim_.Stop();
    fs::remove_all(folder_);
  }
  fs::path Eeprom() const { return folder_ / "eeprom.bin"; }
  void PressConnect() {
    testing::PressConnect(*window_, Application::CANopen);
    ASSERT_TRUE(state_.Rack.RackKnown) << (person_.messages.empty() ? "no message" : person_.messages[0].text);
  }
  CanopenWindow* OpenWithHeartbeat(const char* ms) {
    QTest::mouseClick(window_->findChild<QPushButton*>("WriteEDS"), Qt::LeftButton);
    CanopenWindow* w = CanopenWindow::Find(window_->openWindows());
    if (!w) return nullptr;
    w->findChild<QRadioButton*>("ErrControl_1")->click();
    w->findChild<QLineEdit*>("Heartbeat_T")->setText(ms);
    return w;
  }
  static void PressFinish(CanopenWindow* w) {
    QTest::mouseClick(w->findChild<QPushButton*>("FinishButton"), Qt::LeftButton);
    testing::Settle();
  }
  std::string Status() const {
    return window_->findChild<QLineEdit*>("CommunicationState")->text().toStdString();
  }

  sim::SimProcess sim_;
  SharedState state_;
  testing::DialogPerson person_;
  std::unique_ptr<QtSerialLink> link_;
  std::unique_ptr<MainWindow> window_;
  fs::path folder_;
};

TEST_F(ChangesEndToEnd, TheFinishWritesOnlyAfterWriteInTheDialog) {
  std::deque<const char*> buttons = {"WriteButton", "CancelButton", "WriteButton"};
  ChangesDialogHand hand([&buttons](QDialog* dialog) {
    ASSERT_FALSE(buttons.empty()) << "a dialog too many";
    ChangesDialogHand::Click(buttons.front())(dialog);
    buttons.pop_front();
  });

  // An erased controller: the first finish stores a configuration.
  PressConnect();
  CanopenWindow* w = OpenWithHeartbeat("1000");
  ASSERT_NE(w, nullptr);
  PressFinish(w);
  ASSERT_EQ(hand.shown.size(), 1u);
  // Headed by "no stored configuration", the list says what the write stores.
  EXPECT_EQ(hand.shown[0].rfind("no stored configuration\nApplication: none \xE2\x86\x92 CANopen\n", 0), 0u)
      << hand.shown[0];
  EXPECT_NE(hand.shown[0].find("\nHeartbeat: none \xE2\x86\x92 1000 ms"), std::string::npos) << hand.shown[0];
  ASSERT_EQ(Status(), "Produce .EDS file is OK");
  EXPECT_EQ(CanopenWindow::Find(window_->openWindows()), nullptr);

  // The next one lists the one change; Cancel writes nothing.
  PressConnect();
  w = OpenWithHeartbeat("2000");
  ASSERT_NE(w, nullptr);
  const std::string stored = testing::FileText(Eeprom());
  const std::size_t logBefore = window_->consoleLog().Size();
  PressFinish(w);
  ASSERT_EQ(hand.shown.size(), 2u);
  // The first write to the erased controller sized block 1 as a + 12; this
  // one keeps that size: only the setting changes.
  EXPECT_EQ(hand.shown[1], "Heartbeat: 1000 \u2192 2000 ms");
  EXPECT_EQ(testing::FileText(Eeprom()), stored);
  EXPECT_EQ(Status(), WriteCancelledStatus);
  ASSERT_EQ(CanopenWindow::Find(window_->openWindows()), w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(link_->IsOpen());
  // The finish read the controller afresh before it asked; after the
  // question nothing was sent, and no value was typed at all.
  const auto lines = window_->consoleLog().Lines();
  ASSERT_GT(lines.size(), logBefore + 2);
  EXPECT_EQ(lines.back().Text, "Finish (CANopen): cancelled");
  for (std::size_t i = logBefore; i < lines.size(); ++i) {
    const std::string& text = lines[i].Text;
    EXPECT_FALSE(lines[i].Direction == LogDirection::Sent && !text.empty() &&
                 (std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-'))
        << "typed: " << text;
  }

  // Write from the same window stores it.
  PressFinish(w);
  ASSERT_EQ(hand.shown.size(), 3u);
  EXPECT_EQ(hand.shown[2], hand.shown[1]);
  ASSERT_EQ(Status(), "Produce .EDS file is OK");
  EXPECT_NE(testing::FileText(Eeprom()), stored);
  PressConnect();
  QTest::mouseClick(window_->findChild<QPushButton*>("WriteEDS"), Qt::LeftButton);
  w = CanopenWindow::Find(window_->openWindows());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->findChild<QLineEdit*>("Heartbeat_T")->text(), "2000");
  w->Back();
  EXPECT_TRUE(buttons.empty());
}

// A finish lists what the controller holds when it writes, not what the
// last Connect read: a controller erased by another program since is listed
// as it is now, with the note that it changed.
TEST_F(ChangesEndToEnd, AControllerErasedSinceConnectIsListedAsItIsNow) {
  std::deque<const char*> buttons = {"WriteButton", "CancelButton"};
  ChangesDialogHand hand([&buttons](QDialog* dialog) {
    ASSERT_FALSE(buttons.empty()) << "a dialog too many";
    QTest::mouseClick(dialog->findChild<QPushButton*>(buttons.front()), Qt::LeftButton);
    buttons.pop_front();
  });
  PressConnect();
  CanopenWindow* w = OpenWithHeartbeat("1000");
  ASSERT_NE(w, nullptr);
  PressFinish(w);
  ASSERT_EQ(Status(), "Produce .EDS file is OK");

  PressConnect();
  w = OpenWithHeartbeat("1000");
  ASSERT_NE(w, nullptr);
  // Another program erases the controller while the window is open.
  const testing::CliRun reset = testing::RunCli("reset --port '" + sim_.DevicePath() +
                                                "' --app canopen --backup-dir '" + (folder_ / "cli").string() + "'");
  ASSERT_EQ(reset.status, 0) << reset.out;
  const std::string erased = testing::FileText(Eeprom());
  PressFinish(w);
  ASSERT_EQ(hand.shown.size(), 2u);
  EXPECT_EQ(
      hand.shown[1].rfind(
          "The controller changed since Connect: the stored configuration\nno stored configuration\n", 0),
      0u)
      << hand.shown[1];
  EXPECT_EQ(Status(), WriteCancelledStatus);
  EXPECT_EQ(testing::FileText(Eeprom()), erased);
  w->Back();
  EXPECT_TRUE(buttons.empty());
}

}  // namespace
}  // namespace fieldset
