/*
 * Tests the general setting window on its own, with a ProbeLink whose ports list decides what the
 * window finds and a ScriptedOperator that answers its questions. The tests cover the controls it
 * must hold and its first state, the port probe, the application and online/offline switches, the
 * exit question and the time-out dialog. Each test sets link.ports before Open, because the window
 * probes the ports while it is built. TearDown gives a default "yes" so that closing the window at
 * the end is answered.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "shell/ui/MainWindow.h"
#include "shell/ui/TimeOutDialog.h"
#include "support/ProbeLink.h"
#include "support/ScriptedOperator.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::Control;

using testing::ProbeLink;
using testing::ScriptedOperator;

struct MainWindowFixture : ::testing::Test {
  SharedState state;
  ProbeLink link;
  ScriptedOperator person;
  std::unique_ptr<MainWindow> window;

  // Builds the window without showing it; tests that check visibility or closing call show
  // themselves.
  void Open() { window = std::make_unique<MainWindow>(state, link, person); }
  // Only a built window is closed; the default "yes" answers the exit question that close asks.
  void TearDown() override {
    if (window) {
      person.defaultAnswer = true;
      window->close();
    }
  }
};

TEST_F(MainWindowFixture, StartsOnlineWithDeviceNetAndEveryDocumentedControl) {
  link.ports = {{1, PortOpenResult::Status::Opened}};
  Open();
  for (const char* name : {"Frame1",
                           "Frame2",
                           "SettingStates",
                           "ApplicationLayerFrame",
                           "CANParameterRegion",
                           "FirmwareVer",
                           "CANBaud",
                           "CANNodeId",
                           "CommunicationRegion",
                           "ComPort",
                           "Connect",
                           "CommunicationState",
                           "WriteEDS",
                           "EixtProgram",
                           "ConfigurationRegion",
                           "ModuleInfo",
                           "ModuleTypeText",
                           "ChannelNumberText",
                           "SettingParameter",
                           "Slot_0",
                           "Slot_7",
                           "MousePoint_7",
                           "Trellis_3",
                           "OnOffline_1",
                           "ApplicationSelect_1",
                           "SettingChannel_9",
                           "ChannelValue_0",
                           "ChannelValue_9"})
    EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
  // These are menu actions, so they are looked up as QAction rather than as widgets.
  for (const char* name : {"ExitProgram", "TimeOutSetting", "ConnectButton", "ResetEEPROMButton", "About"})
    EXPECT_NE(window->findChild<QAction*>(name), nullptr) << name;
  EXPECT_EQ(window->windowTitle(), "General Setting");
  EXPECT_TRUE(Control<QRadioButton>(*window, "OnOffline_0")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(*window, "OnOffline_1")->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(*window, "ApplicationSelect_1")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(*window, "ApplicationSelect_0")->isChecked());
  EXPECT_EQ(state.Session.SelectedApplication, Application::DeviceNet);
  EXPECT_EQ(state.Session.BaudRateText[0], "  125   Kbps");
  // 300 ms is also the value ApplyTimeOutText leaves when it refuses a text.
  EXPECT_EQ(state.Link.ConsoleTimeoutMs, 300u);
  EXPECT_FALSE(state.Rack.RackKnown);
  EXPECT_FALSE(state.Operation.Busy);
  // The module panel, the slots and the channel lists stay hidden while the rack is unknown.
  EXPECT_TRUE(Control<QGroupBox>(*window, "ModuleInfo")->isHidden());
  EXPECT_TRUE(Control<QPushButton>(*window, "SettingParameter")->isHidden());
  for (int s = 0; s < 8; ++s) EXPECT_TRUE(Control<QPushButton>(*window, "Slot", s)->isHidden()) << s;
  for (int r = 0; r < 10; ++r) EXPECT_TRUE(Control<QComboBox>(*window, "ChannelValue", r)->isHidden()) << r;
  EXPECT_EQ(window->KindNames[4], "DI&DO");
  EXPECT_EQ(Control<QLineEdit>(*window, "CommunicationState")->text(), "");
  // The list shows the first probed port, port 1.
  EXPECT_EQ(Control<QComboBox>(*window, "ComPort")->currentText(), "COM 1");
}

TEST_F(MainWindowFixture, ProbingListsPresentAndOccupiedPortsOnly) {
  link.ports = {{1, PortOpenResult::Status::Opened},
                {3, PortOpenResult::Status::InUse},
                {7, PortOpenResult::Status::OtherError}};
  Open();
  ASSERT_EQ(Control<QComboBox>(*window, "ComPort")->count(), 3);
  EXPECT_EQ(Control<QComboBox>(*window, "ComPort")->itemText(0), "COM 1");
  EXPECT_EQ(Control<QComboBox>(*window, "ComPort")->itemText(1), "COM 3");
  EXPECT_EQ(Control<QComboBox>(*window, "ComPort")->itemText(2), "COM 7");
  EXPECT_EQ(state.Link.PortNumbers[0], 1);
  EXPECT_EQ(state.Link.PortNumbers[1], 3);
  EXPECT_EQ(state.Link.PortNumbers[2], 7);
  // Ten open attempts although only three ports answer, so the probe tries more port numbers than
  // it lists.
  EXPECT_EQ(link.opens, 10);
  // The probe leaves no port open behind it.
  EXPECT_FALSE(link.IsOpen());
}

TEST_F(MainWindowFixture, NoPortAtAllLeavesAnEmptyList) {
  Open();
  EXPECT_EQ(Control<QComboBox>(*window, "ComPort")->count(), 0);
  // With nothing listed the selected port number is 0.
  EXPECT_EQ(window->SelectedPortNumber(), 0);
}

TEST_F(MainWindowFixture, ApplicationChangeShowsZeroBaudForAnImageOfTheOtherLayer) {
  Open();
  // An image marked usable and stored for DeviceNet, with no Connect needed.
  state.Eeprom.Validity = ImageValidity::Usable;
  state.Eeprom.StoredApplication = 1;  // a DeviceNet image was read
  Control<QRadioButton>(*window, "ApplicationSelect_0")->click();
  // Choosing CANopen over a DeviceNet image shows "0" as the baud, while the baud table switches
  // to the CANopen entries.
  EXPECT_EQ(Control<QLineEdit>(*window, "CANBaud")->text(), "0");
  EXPECT_EQ(state.Session.SelectedApplication, Application::CANopen);
  EXPECT_EQ(state.Session.BaudRateText[7], "1000   Kbps");
  EXPECT_FALSE(Control<QRadioButton>(*window, "ApplicationSelect_1")->isChecked());
  // Cleared so the next check sees only what choosing DeviceNet writes, not the "0" left from
  // before.
  Control<QLineEdit>(*window, "CANBaud")->clear();
  Control<QRadioButton>(*window, "ApplicationSelect_1")->click();
  EXPECT_EQ(Control<QLineEdit>(*window, "CANBaud")->text(),
            "");  // the image is DeviceNet: nothing to warn about
  EXPECT_EQ(state.Session.BaudRateText[0], "  125   Kbps");
  EXPECT_EQ(state.Session.BaudRateText[3], "  125   Kbps");
}

TEST_F(MainWindowFixture, OfflineThenOnlineLeavesTheRackUnknown) {
  Open();
  int offlineOpened = 0;
  window->openOfflineWindow = [&](MainWindow&) { ++offlineOpened; };
  // The rack is marked known directly, so the test can see Online forget it.
  state.Rack.RackKnown = true;
  Control<QRadioButton>(*window, "OnOffline_1")->click();
  EXPECT_TRUE(state.Session.OfflineMode);
  EXPECT_FALSE(Control<QComboBox>(*window, "ComPort")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(*window, "Connect")->isEnabled());
  EXPECT_EQ(offlineOpened, 1);
  Control<QRadioButton>(*window, "OnOffline_0")->click();
  EXPECT_FALSE(state.Session.OfflineMode);
  EXPECT_FALSE(state.Rack.RackKnown);
  EXPECT_TRUE(Control<QPushButton>(*window, "Connect")->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>(*window, "OnOffline_0")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(*window, "OnOffline_1")->isChecked());
}

TEST_F(MainWindowFixture, ExitAskedAndNoKeepsTheWindow) {
  Open();
  window->show();
  // One "No": close is refused and the window stays visible.
  person.answers = {false};
  window->close();
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(person.questions.size(), 1u);
  EXPECT_EQ(person.questions[0].text, "Are you sure to exit this program?");
  EXPECT_EQ(person.questions[0].title, "Exit Query");
  // Then one "yes", and the same close goes through.
  person.answers = {true};
  window->close();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowFixture, TimeOutDialogAcceptsOnlyValuesItsLabelAllows) {
  const struct {
    const char* text;
    std::uint32_t after;
  } cases[] = {{"250", 250},     {"0", 300},    {"-5", 300},      {"abc", 300}, {"100000", 300},
               {"99999", 99999}, {" 40ms", 40}, {"32768", 32768}, {"2.5", 2},   {"0.4", 300}};
  for (auto c : cases) {
    // A fresh state per case, so each starts at 300.
    SharedState s;
    // The return value must be true exactly when the text was taken.
    EXPECT_EQ(ApplyTimeOutText(s, c.text), c.after != 300) << c.text;
    EXPECT_EQ(s.Link.ConsoleTimeoutMs, c.after) << c.text;
  }
}

TEST_F(MainWindowFixture, TimeOutDialogReenablesTheMainWindowWhenClosed) {
  Open();
  window->show();
  Control<QAction>(*window, "TimeOutSetting")->trigger();
  // While the dialog is open the main window is disabled.
  EXPECT_FALSE(window->isEnabled());
  auto* dialog = window->findChild<TimeOutDialog*>("TimeOut_F");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "TimeOut Setting");
  EXPECT_EQ(Control<QLineEdit>(*dialog, "TimeOutValue")->text(), "300");
  Control<QLineEdit>(*dialog, "TimeOutValue")->setText("abc");
  dialog->close();  // the close box: nothing changes
  // Runs any pending deferred deletes, so the closed dialog is gone before the main window is
  // checked and before the next lookup.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(state.Link.ConsoleTimeoutMs, 300u);

  Control<QAction>(*window, "TimeOutSetting")->trigger();
  // Looked up anew, so the checks act on the second dialog, not the first.
  dialog = window->findChild<TimeOutDialog*>("TimeOut_F");
  ASSERT_NE(dialog, nullptr);
  Control<QLineEdit>(*dialog, "TimeOutValue")->setText("250");
  // OK stores the typed 250 and enables the main window again.
  QTest::mouseClick(Control<QPushButton>(*dialog, "OKButton"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(state.Link.ConsoleTimeoutMs, 250u);
  EXPECT_TRUE(window->isEnabled());
}

}  // namespace
}  // namespace fieldset
