// The real windows and the real serial port against trellis-sim on a
// pseudo-terminal, as a user's cable would be.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "SimProcess.h"
#include "link/qt/QtSerialLink.h"
#include "shell/ui/MainWindow.h"
#include "support/PressConnect.h"
#include "support/ScriptedOperator.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::Control;

using testing::ScriptedOperator;

// Each test starts the simulator with its own arguments and only then builds the link and the
// window, which hold references to the link, state and operator.
class EndToEnd : public ::testing::Test {
 protected:
  void StartSim(const std::vector<std::string>& args) {
    ASSERT_TRUE(sim_.Start(TRELLIS_SIM_PATH, args)) << sim_.Error();
    ComPortMap map;
    // COM 1 is mapped to the simulator's pseudo-terminal, so the window's first port is that
    // device.
    map.Assign(1, sim_.DevicePath());
    link_ = std::make_unique<QtSerialLink>(map);
    window_ = std::make_unique<MainWindow>(state_, *link_, person_);
    window_->show();
  }
  // window_ is checked because it is null when StartSim never ran or stopped before creating it.
  void TearDown() override {
    if (window_) {
      person_.defaultAnswer = true;
      window_->close();
    }
    sim_.Stop();
  }
  void PressConnect() { testing::PressConnect(*window_); }

  sim::SimProcess sim_;
  SharedState state_;
  ScriptedOperator person_;
  std::unique_ptr<QtSerialLink> link_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(EndToEnd, ConnectOverAPseudoTerminal) {
  StartSim({"--slots", "4", "--rack", "PX05,SX105,-,PX01", "--node", "12", "--app", "devicenet"});
  ASSERT_EQ(Control<QComboBox>(*window_, "ComPort")->itemText(0), "COM 1");
  PressConnect();
  ASSERT_TRUE(state_.Rack.RackKnown) << (person_.messages.empty() ? "no message" : person_.messages[0].text);
  // The values read back are the simulator's arguments: node 12, SX105 in slot 1 and PX01 in slot
  // 3, with slot 2 given as empty.
  EXPECT_EQ(Control<QLineEdit>(*window_, "CANNodeId")->text(), "12");
  EXPECT_EQ(Control<QLineEdit>(*window_, "FirmwareVer")->text(), "1.02---2007/11/05");
  EXPECT_EQ(state_.Rack.SlotTable[1].ModelName, "SX105");
  EXPECT_EQ(state_.Rack.SlotTable[3].ModelName, "PX01");
  EXPECT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text(), "Waiting for configuration");
  // After Connect the port is closed again and the busy flag cleared, so the controls are free for
  // the next operation.
  EXPECT_FALSE(link_->IsOpen());
  EXPECT_FALSE(state_.Operation.Busy);
}

}  // namespace
}  // namespace fieldset
