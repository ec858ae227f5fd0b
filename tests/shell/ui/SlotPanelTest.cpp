// Connect, the slot panel and the range panel through the main window,
// against the in-process controller emulator.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "modules/ui/RackPictureView.h"
#include "shell/ui/MainWindow.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::Control;

using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

// The link is first built with an eight-slot list. SetUp then replaces its emulator with one built
// from the same list but with node id 5, which is the node Connect is expected to read. "id:77"
// fills slot 6 and "-" fills slot 7.
struct SlotPanelFixture : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  EmulatorLink link{FastConfig(8, {"PX05", "SX105", "PX01", "SX113", "PX23", "PX03", "id:77", "-"})};
  std::unique_ptr<MainWindow> window;

  void SetUp() override {
    // An immediately invoked lambda builds the config, so nodeId can be changed before the
    // emulator is constructed.
    link.emulator = std::make_unique<sim::ControllerEmulator>([] {
      auto c = FastConfig(8, {"PX05", "SX105", "PX01", "SX113", "PX23", "PX03", "id:77", "-"});
      c.nodeId = 5;
      return c;
    }());
    window = std::make_unique<MainWindow>(state, link, person);
    window->show();
  }
  void TearDown() override {
    // Before closing, the operator's default answer becomes true, so any question the window asks
    // while it closes gets a yes.
    person.defaultAnswer = true;
    window->close();
  }
  // Presses slot button s with the given mouse button. The left button selects, and a press on an
  // already selected slot deselects it.
  void ClickSlot(int s, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(Control<QPushButton>(*window, "Slot", s), button);
  }
  // setCurrentIndex does not emit QComboBox::activated, which Qt emits only for a user's choice.
  // It is emitted by hand so the handlers that react to a choice run.
  void ChooseRow(int row, int position) {
    Control<QComboBox>(*window, "ChannelValue", row)->setCurrentIndex(position);
    emit Control<QComboBox>(*window, "ChannelValue", row)->activated(position);
  }
};

TEST_F(SlotPanelFixture, ConnectShowsTheRackAndTheHardwareState) {
  Control<QPushButton>(*window, "Connect")->click();  // the keyboard and accessibility road
  // A right-button press follows the programmatic click; every check below must hold after both
  // presses.
  QTest::mouseClick(Control<QPushButton>(*window, "Connect"), Qt::RightButton);
  ASSERT_TRUE(state.Rack.RackKnown) << (person.messages.empty() ? "" : person.messages[0].text);
  EXPECT_EQ(Control<QLineEdit>(*window, "FirmwareVer")->text(), "1.02---2007/11/05");
  EXPECT_EQ(Control<QLineEdit>(*window, "CANNodeId")->text(), "5");
  // An erased EEPROM names no application: DeviceNet, chosen at start, stays,
  // and the switch code 3 has no DeviceNet baud text.
  EXPECT_TRUE(Control<QRadioButton>(*window, "ApplicationSelect_1")->isChecked());
  EXPECT_EQ(Control<QLineEdit>(*window, "CANBaud")->text(), "Error");
  EXPECT_EQ(Control<QLineEdit>(*window, "CommunicationState")->text(), "Waiting for configuration");
  // Only the first rack picture is shown for this rack.
  EXPECT_TRUE(Control<RackPictureView>(*window, "Trellis_0")->isVisible());
  EXPECT_FALSE(Control<RackPictureView>(*window, "Trellis_1")->isVisible());
  // s < 6 covers slots 0 to 5. Slot 6 holds the unsupported "id:77" and slot 7 is empty.
  for (int s = 0; s < 8; ++s)
    EXPECT_EQ(Control<QPushButton>(*window, "Slot", s)->isVisible(), s < 6) << s;  // unknown and empty hidden
  EXPECT_TRUE(Control<QGroupBox>(*window, "ModuleInfo")->isVisible());
  EXPECT_TRUE(Control<QPushButton>(*window, "WriteEDS")->isEnabled());
  EXPECT_TRUE(Control<QAction>(*window, "ConnectButton")->isEnabled());
  // The link is expected to be closed again once Connect has finished.
  EXPECT_FALSE(link.IsOpen());
}

// Nothing in an erased EEPROM can be trusted, its application byte included:
// every Connect keeps the application the person chose, reads the baud rate
// as that application sets the switches, and Build EDS File opens its window.
TEST_F(SlotPanelFixture, AnErasedControllerKeepsTheChosenApplication) {
  // The window openers are replaced by lambdas that only record which window would open, so no
  // configuration window appears.
  std::string opened;
  window->openCanopenWindow = [&](MainWindow&) { opened = "CANopen"; };
  window->openDeviceNetWindow = [&](MainWindow&) { opened = "DeviceNet"; };
  // The rounds go CANopen, then DeviceNet, then back to CANopen, so switching back is checked as
  // well.
  const struct {
    int option;  // 0 CANopen, 1 DeviceNet
    const char* baud;
    const char* window;
  } choices[] = {{0, "  125   Kbps", "CANopen"}, {1, "Error", "DeviceNet"}, {0, "  125   Kbps", "CANopen"}};
  for (const auto& choice : choices) {
    SCOPED_TRACE(choice.window);
    Control<QRadioButton>(*window, "ApplicationSelect", choice.option)->click();
    // Two connects per choice show that a second Connect keeps the chosen application too.
    for (int connect = 0; connect < 2; ++connect) {
      QTest::mouseClick(Control<QPushButton>(*window, "Connect"), Qt::LeftButton);
      ASSERT_TRUE(state.Rack.RackKnown) << (person.messages.empty() ? "" : person.messages[0].text);
      EXPECT_TRUE(Control<QRadioButton>(*window, "ApplicationSelect", choice.option)->isChecked());
      EXPECT_FALSE(Control<QRadioButton>(*window, "ApplicationSelect", 1 - choice.option)->isChecked());
      // The same switches read as "  125   Kbps" under CANopen and as "Error" under DeviceNet.
      EXPECT_EQ(Control<QLineEdit>(*window, "CANBaud")->text(), choice.baud);
      EXPECT_EQ(Control<QLineEdit>(*window, "CANNodeId")->text(), "5");
    }
    opened.clear();
    QTest::mouseClick(Control<QPushButton>(*window, "WriteEDS"), Qt::LeftButton);
    EXPECT_EQ(opened, choice.window);
    // The main window is shown again in case the Build EDS File press hid it, so the next round
    // works on a visible window.
    window->show();
  }
}

TEST_F(SlotPanelFixture, SelectingSlotsShowsTheirRangesAndSetStoresThem) {
  QTest::mouseClick(Control<QPushButton>(*window, "Connect"), Qt::LeftButton);
  ASSERT_TRUE(state.Rack.RackKnown);
  ClickSlot(2);  // PX01: eight rows
  EXPECT_EQ(window->slotPanel().SelectedSlot, 2);
  EXPECT_EQ(Control<QLineEdit>(*window, "ModuleTypeText")->text(), "AI");
  // The channel count is shown with a leading space.
  EXPECT_EQ(Control<QLineEdit>(*window, "ChannelNumberText")->text(), " 8");
  EXPECT_TRUE(Control<QLabel>(*window, "MousePoint_2")->isVisible());
  EXPECT_EQ(Control<QLabel>(*window, "MousePoint_2")->text(), "PX01");
  // Ten row combos exist. Only as many as the module has channels are shown, so eight here.
  for (int r = 0; r < 10; ++r)
    EXPECT_EQ(Control<QComboBox>(*window, "ChannelValue", r)->isVisible(), r < 8) << r;
  EXPECT_EQ(Control<QComboBox>(*window, "ChannelValue_0")->itemText(0), " 0: -10.00   V   ~  +10.00   V");
  EXPECT_TRUE(Control<QPushButton>(*window, "SettingParameter")->isVisible());
  ChooseRow(3, 4);  // PX01 rows are independent
  // Row 2 stays at position 0, because choosing on row 3 changed only that row.
  EXPECT_EQ(Control<QComboBox>(*window, "ChannelValue_2")->currentIndex(), 0);
  QTest::mouseClick(Control<QPushButton>(*window, "SettingParameter"), Qt::LeftButton);
  // After Set, channel 3 of slot 2 holds position 4, code 0x04 and CurrentRange 1.
  EXPECT_EQ(state.Rack.SlotTable[2].RangeIndex[3], 4);
  EXPECT_EQ(state.Rack.SlotTable[2].RangeCode[3], 0x04);
  EXPECT_EQ(state.Rack.SlotTable[2].CurrentRange[3], 1);
  EXPECT_EQ(Control<QLineEdit>(*window, "CommunicationState")->text(), "Setting Ok");

  ClickSlot(5);  // PX03: a digital module, no range panel
  EXPECT_EQ(Control<QLineEdit>(*window, "ModuleTypeText")->text(), "DI");
  EXPECT_EQ(Control<QLineEdit>(*window, "ChannelNumberText")->text(), " 32");
  EXPECT_FALSE(Control<QLabel>(*window, "MousePoint_2")->isVisible());
  for (int r = 0; r < 10; ++r) EXPECT_FALSE(Control<QComboBox>(*window, "ChannelValue", r)->isVisible()) << r;
  // A second click on the selected slot deselects it. The status text returns to waiting.
  ClickSlot(5);  // again: deselect
  EXPECT_EQ(window->slotPanel().SelectedSlot, NoSlot);
  EXPECT_EQ(Control<QLineEdit>(*window, "CommunicationState")->text(), "Waiting for configuration");
  // No slot action in this test may raise a message.
  EXPECT_TRUE(person.messages.empty());
}

TEST_F(SlotPanelFixture, ChannelsEightAndNineOfATenChannelModuleFollowTheApplication) {
  // The emulator is swapped for a four-slot rack with SX109 in slot 1 before Connect, so the scan
  // reads the new rack.
  link.emulator = std::make_unique<sim::ControllerEmulator>(FastConfig(4, {"PX05", "SX109", "-", "-"}));
  QTest::mouseClick(Control<QPushButton>(*window, "Connect"), Qt::LeftButton);
  ASSERT_TRUE(state.Rack.RackKnown);
  ASSERT_TRUE(
      Control<QRadioButton>(*window, "ApplicationSelect_1")->isChecked());  // erased EEPROM: DeviceNet
  ClickSlot(1);
  ASSERT_EQ(window->slotPanel().SelectedSlot, 1);
  struct Step {
    int option;  // 0 CANopen, 1 DeviceNet
    bool settable;
  };
  // Rows 0 to 7 are always enabled with no tooltip. Rows 8 and 9 are enabled only under DeviceNet;
  // under CANopen they are disabled and carry a non-empty tooltip.
  for (const Step& step : {Step{1, true}, Step{0, false}, Step{1, true}}) {
    SCOPED_TRACE(step.option == 0 ? "CANopen" : "DeviceNet");
    // The option is clicked only when it is not already chosen.
    if (!Control<QRadioButton>(*window, "ApplicationSelect", step.option)->isChecked())
      Control<QRadioButton>(*window, "ApplicationSelect", step.option)->click();
    for (int r = 0; r < 10; ++r) {
      EXPECT_TRUE(Control<QComboBox>(*window, "ChannelValue", r)->isVisible()) << r;
      EXPECT_EQ(Control<QComboBox>(*window, "ChannelValue", r)->isEnabled(), r < 8 || step.settable) << r;
      EXPECT_EQ(Control<QComboBox>(*window, "ChannelValue", r)->toolTip().isEmpty(), r < 8 || step.settable)
          << r;
    }
  }
  // Selected again on CANopen, the rows come up disabled at once.
  Control<QRadioButton>(*window, "ApplicationSelect_0")->click();
  // Selecting slot 0 and then slot 1 rebuilds slot 1's panel while CANopen is already chosen.
  ClickSlot(0);
  ClickSlot(1);
  EXPECT_FALSE(Control<QComboBox>(*window, "ChannelValue_8")->isEnabled());
  EXPECT_TRUE(Control<QComboBox>(*window, "ChannelValue_8")->toolTip().contains("CANopen"));
}

TEST_F(SlotPanelFixture, LinkedRowsOfASharedRangeModuleAndOfTheCounter) {
  QTest::mouseClick(Control<QPushButton>(*window, "Connect"), Qt::LeftButton);
  ClickSlot(1);  // SX105: the whole module shares one range
  // Choosing position 3 on row 5 moves all eight rows, and Set then stores the shared code 0x0B
  // for every channel.
  ChooseRow(5, 3);
  for (int r = 0; r < 8; ++r)
    EXPECT_EQ(Control<QComboBox>(*window, "ChannelValue", r)->currentIndex(), 3) << r;
  QTest::mouseClick(Control<QPushButton>(*window, "SettingParameter"), Qt::LeftButton);
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(state.Rack.SlotTable[1].RangeCode[ch], 0x0B) << ch;

  // Rows 2 and 3 are linked one-sidedly. Choosing 0 on row 2 sets row 3 to 0, and choosing 2 on
  // row 3 sets row 2 to 2. Choosing 3 on row 2 leaves row 3 at 2.
  ClickSlot(4);  // PX23: counters in pairs
  ChooseRow(2, 0);
  EXPECT_EQ(Control<QComboBox>(*window, "ChannelValue_3")->currentIndex(), 0);
  ChooseRow(3, 2);
  EXPECT_EQ(Control<QComboBox>(*window, "ChannelValue_2")->currentIndex(), 2);
  ChooseRow(2, 3);
  EXPECT_EQ(Control<QComboBox>(*window, "ChannelValue_3")->currentIndex(), 2);
}

TEST_F(SlotPanelFixture, PointingAndOtherButtons) {
  QTest::mouseClick(Control<QPushButton>(*window, "Connect"), Qt::LeftButton);
  // An Enter event is sent straight to the slot button to simulate hovering without moving the
  // real pointer.
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(Control<QPushButton>(*window, "Slot_0"), &enter);
  EXPECT_EQ(window->slotPanel().HighlightedSlot, 0);
  EXPECT_EQ(Control<QLineEdit>(*window, "ModuleTypeText")->text(),
            "DI&DO");  // PX05, while its kind text reads DO&DI
  EXPECT_TRUE(Control<QLabel>(*window, "MousePoint_0")->isVisible());
  ClickSlot(1);
  // Hovering slot 3 while slot 1 is selected leaves the panel on slot 1's type, AI.
  QCoreApplication::sendEvent(Control<QPushButton>(*window, "Slot_3"), &enter);
  EXPECT_EQ(Control<QLineEdit>(*window, "ModuleTypeText")->text(),
            "AI");  // the selected slot keeps the frame
  // A right-button press on the selected slot deselects it and unchecks its button.
  ClickSlot(1, Qt::RightButton);
  EXPECT_EQ(window->slotPanel().SelectedSlot, NoSlot);
  EXPECT_FALSE(Control<QPushButton>(*window, "Slot_1")->isChecked());
}

TEST_F(SlotPanelFixture, AnUnknownModuleIsReportedWhenSelected) {
  QTest::mouseClick(Control<QPushButton>(*window, "Connect"), Qt::LeftButton);
  Control<QPushButton>(*window, "Slot_6")->show();  // the scan hides it; a test can still press it
  ClickSlot(6);
  // Selecting the unsupported module still makes it the selected slot, and exactly one message is
  // shown.
  EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{"This module is not supported!"});
  EXPECT_EQ(window->slotPanel().SelectedSlot, 6);
}

TEST_F(SlotPanelFixture, BuildEdsFileNeedsAConnect) {
  // Only the CANopen opener is stubbed. Without a Connect, the status asks for one and the main
  // window stays visible.
  window->openCanopenWindow = [](MainWindow&) {};
  QTest::mouseClick(Control<QPushButton>(*window, "WriteEDS"), Qt::LeftButton);
  EXPECT_EQ(Control<QLineEdit>(*window, "CommunicationState")->text(), "Connect to Trellis first");
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace fieldset

namespace fieldset {
namespace {

TEST_F(SlotPanelFixture, SpaceOnAFocusedSlotSelectsItLikeAClick) {
  QTest::mouseClick(Control<QPushButton>(*window, "Connect"), Qt::LeftButton);
  // Space on the slot button toggles selection just as a click does: the first press selects and
  // checks it, the second deselects.
  QTest::keyClick(Control<QPushButton>(*window, "Slot_2"), Qt::Key_Space);
  EXPECT_EQ(window->slotPanel().SelectedSlot, 2);
  EXPECT_TRUE(Control<QPushButton>(*window, "Slot_2")->isChecked());
  EXPECT_TRUE(Control<QComboBox>(*window, "ChannelValue_0")->isVisible());
  QTest::keyClick(Control<QPushButton>(*window, "Slot_2"), Qt::Key_Space);
  EXPECT_EQ(window->slotPanel().SelectedSlot, NoSlot);
  EXPECT_FALSE(Control<QPushButton>(*window, "Slot_2")->isChecked());
}

}  // namespace
}  // namespace fieldset
