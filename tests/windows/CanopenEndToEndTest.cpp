// The CANopen road through the real windows and the real serial port, against
// trellis-sim on a pseudo-terminal: Connect, Build EDS File, Finish, and a
// second Connect that reads back what was stored.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "SimProcess.h"
#include "app/QtSerialLink.h"
#include "canopen/CanopenWindow.h"
#include "shell/MainWindow.h"
#include "support/ScriptedOperator.h"

namespace fieldset {
namespace {

using testing::ScriptedOperator;

// Each test starts trellis-sim itself through StartSim, so it can pick its own rack, node and
// application.
class CanopenEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is emptied before each test, so an EDS file left by an earlier run cannot make
    // the exists check pass.
    folder_ = std::filesystem::temp_directory_path() / "fieldset-co-end-to-end";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void StartSim(std::vector<std::string> args) {
    ASSERT_TRUE(sim_.Start(TRELLIS_SIM_PATH, args)) << sim_.Error();
    ComPortMap map;
    // Port 1 is mapped to the simulator's pseudo-terminal, so the real serial link reaches the
    // simulator when the window opens port 1.
    map.Assign(1, sim_.DevicePath());
    link_ = std::make_unique<QtSerialLink>(map);
    window_ = std::make_unique<MainWindow>(state_, *link_, person_);
    window_->EdsFolder = folder_;
    // A fixed clock gives every run the same time for what the window stamps into its files.
    window_->Now = [] { return LocalDateTime{2026, 12, 11, 14, 35, 7}; };
    window_->show();
  }
  void TearDown() override {
    // Closing may ask questions, so they are all answered yes. Deferred deletes are then flushed,
    // so the windows are gone before the simulator stops.
    if (window_) {
      person_.defaultAnswer = true;
      window_->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.Stop();
    std::filesystem::remove_all(folder_);
  }
  void PressConnect() {
    // The first application is chosen before Connect is pressed.
    window_->ApplicationSelect[0]->click();
    QTest::mouseClick(window_->ConnectBtn, Qt::LeftButton);
  }
  CanopenWindow* BuildEdsFile() {
    QTest::mouseClick(window_->WriteEDS, Qt::LeftButton);
    return CanopenWindow::Find(*window_);
  }
  std::string FirstMessage() const {
    return person_.messages.empty() ? "no message" : person_.messages[0].text;
  }

  sim::SimProcess sim_;
  SharedState state_;
  ScriptedOperator person_;
  // link_ is declared before window_, so it is destroyed after it, and the window is never left
  // holding a destroyed link.
  std::unique_ptr<QtSerialLink> link_;
  std::unique_ptr<MainWindow> window_;
  std::filesystem::path folder_;
};

TEST_F(CanopenEndToEnd, FinishStoresTheParametersAndWritesTheFile) {
  // The simulator has four slots with the given modules, at node 12; the EDS file name COPn12.eds
  // carries that node.
  StartSim({"--slots", "4", "--rack", "PX04,PX02,SX105,PX05", "--node", "12", "--app", "canopen"});
  PressConnect();
  ASSERT_TRUE(state_.RackKnown) << FirstMessage();
  window_->ApplicationSelect[0]->click();  // an erased EEPROM names no application
  CanopenWindow* w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  w->ErrControl[1]->click();
  w->Heartbeat_T->setText("1000");
  w->TimeStamp[1]->click();
  w->EDSInfo[0]->setText("Line 4 dosing rack");
  w->EDSInfo[1]->setText("Commissioning");
  QTest::mouseClick(w->FinishButton, Qt::LeftButton);
  // Windows that Finish closed are deleted here, before the checks.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_TRUE(person_.messages.empty()) << FirstMessage();
  // No message was shown, and the status reports success.
  EXPECT_EQ(window_->CommunicationState->text(), "Produce .EDS file is OK");
  EXPECT_TRUE(std::filesystem::exists(folder_ / "COPn12.eds"));
  EXPECT_TRUE(window_->isVisible());
  // After Finish the port is closed and the busy flag is cleared.
  EXPECT_FALSE(link_->IsOpen());
  EXPECT_FALSE(state_.Busy);

  // The second Connect reads back what Finish stored: the EEPROM now counts as valid.
  PressConnect();
  ASSERT_TRUE(state_.RackKnown) << FirstMessage();
  EXPECT_EQ(state_.EepromConfigValid, 1);
  EXPECT_TRUE(window_->ApplicationSelect[0]->isChecked());
  w = BuildEdsFile();
  ASSERT_NE(w, nullptr);
  // The choices made before Finish come back from the EEPROM as they were entered.
  EXPECT_TRUE(w->ErrControl[1]->isChecked());
  EXPECT_EQ(w->Heartbeat_T->text(), "1000");
  EXPECT_TRUE(w->TimeStamp[1]->isChecked());
}

}  // namespace
}  // namespace fieldset
