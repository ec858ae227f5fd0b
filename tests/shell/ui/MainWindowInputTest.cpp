// One result whatever the input: the mouse, the keyboard and the
// accessibility action give the same window; the status line is written
// before a message box opens; the windows fit a 1024 x 768 screen.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "modules/ui/ModuleInfoWindow.h"
#include "modules/ui/OfflineWindow.h"
#include "shell/ui/AboutWindow.h"
#include "shell/ui/MainWindow.h"
#include "support/ProbeLink.h"
#include "support/ScriptedOperator.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::ProbeLink;
using testing::ScriptedOperator;

// The three ways of pressing a button; every round of the input test repeats the same steps with
// one of them.
enum class Input { Mouse, Space, Accessibility };

// Gives SCOPED_TRACE a readable name per round; "?" is returned only for a value outside the enum.
const char* NameOf(Input input) {
  switch (input) {
    case Input::Mouse:
      return "mouse";
    case Input::Space:
      return "Space";
    case Input::Accessibility:
      return "accessibility action";
  }
  return "?";
}

// Presses one button the chosen way and returns once the press has taken effect, so the caller can
// check the result on the next line.
void Press(QAbstractButton* button, Input input) {
  switch (input) {
    case Input::Mouse:
      QTest::mouseClick(button, Qt::LeftButton);
      break;
    case Input::Space:
      // Focus is given first, so the button is the focused widget when Space arrives, as it is for
      // a keyboard user.
      button->setFocus();
      QTest::keyClick(button, Qt::Key_Space);
      break;
    case Input::Accessibility: {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
      // These ASSERTs return only from Press; the caller goes on, and its next check reports the
      // missed press.
      ASSERT_NE(accessible, nullptr);
      ASSERT_NE(accessible->actionInterface(), nullptr);
      accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      // The action presses the button as an animated click: down now, clicked when it comes up.
      ASSERT_TRUE(QTest::qWaitFor([button] { return !button->isDown(); }, 2000));
      break;
    }
  }
}

// Remembers what the status line said when each message box opened.
struct StatusAtMessage : ScriptedOperator {
  // Null until Open finds "CommunicationState"; while it is null, each message records "".
  QLineEdit* statusBox = nullptr;
  std::vector<std::string> statusWhenShown;
  // The status text is taken before the message is passed on, so each entry holds what the line
  // said when the box opened.
  void ShowMessage(const std::string& text, const std::string& title, Icon icon) override {
    statusWhenShown.push_back(statusBox ? statusBox->text().toStdString() : "");
    ScriptedOperator::ShowMessage(text, title, icon);
  }
  void ShowMessageWithDetail(const std::string& text, const std::string& detail, const std::string& title,
                             Icon icon) override {
    statusWhenShown.push_back(statusBox ? statusBox->text().toStdString() : "");
    ScriptedOperator::ShowMessageWithDetail(text, detail, title, icon);
  }
};

// Each test sets link.ports before Open, because the window fills its port list when it is built.
struct MainWindowInput : ::testing::Test {
  SharedState state;
  ProbeLink link;
  StatusAtMessage person;
  std::unique_ptr<MainWindow> window;

  // statusBox is set only after construction, so a message shown by the constructor would record
  // "".
  void Open() {
    window = std::make_unique<MainWindow>(state, link, person);
    person.statusBox = window->findChild<QLineEdit*>("CommunicationState");
    window->show();
  }
  // T defaults to QAbstractButton so radio and push buttons need no type; the caller's
  // source_location makes a failed lookup point at the test line.
  template <typename T = QAbstractButton>
  T* Control(const char* name, std::source_location at = std::source_location::current()) {
    return testing::Control<T>(*window, name, at);
  }
  void TearDown() override {
    // A default "yes" answers the exit question that close asks, so the window really closes.
    person.defaultAnswer = true;
    if (window) window->close();
    testing::Settle();
  }
};

TEST_F(MainWindowInput, ButtonsAndOptionPairsGiveOneResultForEveryInput) {
  for (Input input : {Input::Mouse, Input::Space, Input::Accessibility}) {
    SCOPED_TRACE(NameOf(input));
    // Each round starts from fresh state, since the last round changed the chosen application and
    // the offline flag.
    state = SharedState{};
    // Port 1 reports InUse, so Connect ends with the occupied message and nothing is read.
    link.ports = {{1, PortOpenResult::Status::InUse}};
    Open();
    // Connect on an occupied port: the attempt is made and reported.
    Press(Control("Connect"), input);
    EXPECT_EQ(Control<QLineEdit>("CommunicationState")->text(), "COM 1 has been occupied");
    // Build EDS File without a rack.
    Press(Control("WriteEDS"), input);
    EXPECT_EQ(Control<QLineEdit>("CommunicationState")->text(), "Connect to Trellis first");
    // The application pair.
    Press(Control("ApplicationSelect_0"), input);
    EXPECT_TRUE(Control("ApplicationSelect_0")->isChecked());
    EXPECT_FALSE(Control("ApplicationSelect_1")->isChecked());
    EXPECT_EQ(state.Session.SelectedApplication, Application::CANopen);
    // The online/offline pair: Offline opens the offline window, Online closes it.
    int offlineOpened = 0;
    // The hook counts instead of opening an offline window; one Offline press must call it exactly
    // once.
    window->openOfflineWindow = [&](MainWindow&) { ++offlineOpened; };
    Press(Control("OnOffline_1"), input);
    EXPECT_TRUE(state.Session.OfflineMode);
    EXPECT_EQ(offlineOpened, 1);
    // Offline disables Connect and Online enables it again, for every input.
    EXPECT_FALSE(Control("Connect")->isEnabled());
    Press(Control("OnOffline_0"), input);
    EXPECT_FALSE(state.Session.OfflineMode);
    EXPECT_TRUE(Control("Connect")->isEnabled());
    // Closed and reset so the next round's Open builds a new window and TearDown finds none left
    // over.
    window->close();
    window.reset();
    testing::Settle();
  }
}

TEST_F(MainWindowInput, OtherMouseButtonsStartConnectAndBuildEdsFileToo) {
  link.ports = {{1, PortOpenResult::Status::InUse}};
  Open();
  // A right click and a middle click must still start Connect and Build EDS File.
  QTest::mouseClick(Control("Connect"), Qt::RightButton);
  EXPECT_EQ(Control<QLineEdit>("CommunicationState")->text(), "COM 1 has been occupied");
  QTest::mouseClick(Control("WriteEDS"), Qt::MiddleButton);
  EXPECT_EQ(Control<QLineEdit>("CommunicationState")->text(), "Connect to Trellis first");
}

TEST_F(MainWindowInput, OptionPairsReadAsRadioButtonsAndEveryControlHasAName) {
  link.ports = {{1, PortOpenResult::Status::Opened}};
  Open();
  for (const char* name : {"OnOffline_0", "OnOffline_1", "ApplicationSelect_0", "ApplicationSelect_1"}) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Control(name));
    ASSERT_NE(accessible, nullptr) << name;
    EXPECT_EQ(accessible->role(), QAccessible::RadioButton) << name;
  }
  // Only buttons, line edits and combo boxes are checked; controls without an objectName or named
  // with Qt's internal "qt_" prefix are skipped.
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLineEdit*>(control) &&
        !qobject_cast<QComboBox*>(control))
      continue;
    if (control->objectName().isEmpty() || control->objectName().startsWith("qt_")) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    // A name of only spaces counts as empty after trimmed().
    EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
        << control->objectName().toStdString() << " has no accessible name";
  }
}

TEST_F(MainWindowInput, TheStatusLineIsWrittenBeforeTheMessageBoxOpens) {
  link.ports = {{1, PortOpenResult::Status::InUse}};
  Open();
  Control("Connect")->click();
  ASSERT_EQ(person.MessageTexts(), std::vector<std::string>{"COM 1 has been occupied"});
  // Equal texts show the status line was set before the box opened; writing it afterwards would
  // have recorded "" here.
  EXPECT_EQ(person.statusWhenShown, std::vector<std::string>{"COM 1 has been occupied"});
}

TEST_F(MainWindowInput, BackOnlineAfterAnOfflineSaveBothApplicationsCanBeChosen) {
  link.ports = {{1, PortOpenResult::Status::Opened}};
  Open();
  Control("OnOffline_1")->click();
  OfflineWindow* offline = OfflineWindow::Find(window->openWindows());
  ASSERT_NE(offline, nullptr);
  // Node ID 5 and the first baud entry make a valid offline setting, so SaveSetting marks the rack
  // known.
  offline->findChild<QLineEdit*>("CANNodeId")->setText("5");
  offline->findChild<QComboBox*>("CANBaudrate")->setCurrentIndex(0);
  offline->SaveSetting();
  testing::Settle();
  ASSERT_TRUE(state.Rack.RackKnown);
  // With an offline rack saved, both application options are locked; going back online unlocks
  // them.
  EXPECT_FALSE(Control("ApplicationSelect_0")->isEnabled());
  EXPECT_FALSE(Control("ApplicationSelect_1")->isEnabled());
  Control("OnOffline_0")->click();
  EXPECT_TRUE(Control("ApplicationSelect_0")->isEnabled());
  EXPECT_TRUE(Control("ApplicationSelect_1")->isEnabled());
  Control("ApplicationSelect_0")->click();
  EXPECT_EQ(state.Session.SelectedApplication, Application::CANopen);
}

// What the windows need at least, against a 1024 x 768 screen less a task bar.
TEST_F(MainWindowInput, EveryWindowFitsA1024By768Screen) {
  link.ports = {{1, PortOpenResult::Status::Opened}};
  Open();
  // 48 pixels are kept for the task bar, so every window must fit in 1024 x 720.
  const QSize available(1024, 768 - 48);
  Control("OnOffline_1")->click();
  OfflineWindow* offline = OfflineWindow::Find(window->openWindows());
  ASSERT_NE(offline, nullptr);
  // About and Module Information are built on the stack and never shown; only their sizes are
  // read.
  AboutWindow about;
  ModuleInfoWindow moduleInfo(state);
  const std::pair<const char*, QWidget*> windows[] = {{"General Setting", window.get()},
                                                      {"Off-line Setting", offline},
                                                      {"About", &about},
                                                      {"Module Information", &moduleInfo}};
  for (auto [name, w] : windows) {
    // The larger of size hint and set minimum in each dimension: a hint of 600 x 500 with a
    // minimum of 640 x 400 gives 640 x 500.
    const QSize needed = w->minimumSizeHint().expandedTo(w->minimumSize());
    EXPECT_LE(needed.width(), available.width()) << name;
    EXPECT_LE(needed.height(), available.height()) << name;
    // The frame size is checked as well, so the window as placed must fit, not only its least
    // size.
    EXPECT_LE(w->frameGeometry().width(), available.width()) << name;
    EXPECT_LE(w->frameGeometry().height(), available.height()) << name;
  }
  // Closes the offline window without its question.
  offline->CloseWithoutAsking();
}

}  // namespace
}  // namespace fieldset
