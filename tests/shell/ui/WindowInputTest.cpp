// One result whatever the input: every button and option of the
// configuration windows does the same when clicked with the pointer, pressed
// with the keyboard or pressed through the accessibility interface (as a
// screen reader does); and every control tells accessibility tools what it is.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <functional>

#include "canopen/ui/PdoResultView.h"
#include "devicenet/ui/ConnectionWindow.h"
#include "shell/ui/TimeOutDialog.h"
#include "support/ConfigurationWindows.h"

namespace fieldset {
namespace {

using testing::Control;

using testing::Road;

// These are the three ways a control can be pressed, and every case in kPresses is run once with
// each.
enum class Input { Pointer, Keyboard, Accessibility };

// Used in the SCOPED_TRACE text. The final return covers values outside the enumerators.
const char* NameOf(Input input) {
  switch (input) {
    case Input::Pointer:
      return "pointer";
    case Input::Keyboard:
      return "keyboard";
    case Input::Accessibility:
      return "accessibility";
  }
  return "";
}

// Presses `control` the way `input` does and lets the press take effect.
void Press(QAbstractButton* control, Input input) {
  switch (input) {
    case Input::Pointer: {
      // A radio button takes the pointer on its indicator and text only.
      const QPoint at =
          qobject_cast<QRadioButton*>(control) ? QPoint(8, control->height() / 2) : control->rect().center();
      QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
      break;
    }
    case Input::Keyboard:
      // Focus is set first, as a keyboard user would tab to the button, then Space presses it.
      control->setFocus();
      QTest::keyClick(control, Qt::Key_Space);
      break;
    case Input::Accessibility: {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
      // A fatal assertion here returns from Press only. The caller's later checks still run and
      // report the outcome.
      ASSERT_NE(accessible, nullptr);
      QAccessibleActionInterface* actions = accessible->actionInterface();
      ASSERT_NE(actions, nullptr);
      ASSERT_FALSE(actions->actionNames().isEmpty());
      // The first action is the one a screen reader offers: press, or toggle for an option.
      QPointer<QAbstractButton> alive(control);
      actions->doAction(actions->actionNames().first());
      // A press through accessibility is an animated click: it lands a moment later.
      QTest::qWait(200);
      (void)alive;
      break;
    }
  }
  // Settle runs after every input, so the result is read once the press's follow-up work has run.
  testing::Settle();
}

struct WindowInput : testing::ConfigurationWindows {};

// Each case gives a name, a function that builds the windows and returns the control to press, and
// a function that renders what the press left behind as text. Every input is then compared against
// the same expected string.
struct PressCase {
  const char* name;
  // Opens the windows and returns the control to press.
  std::function<QAbstractButton*(WindowInput&)> open;
  // What the press left behind, as text.
  std::function<std::string(WindowInput&)> result;
  std::string expected;
};

// Reads one bit of UserDefinedFlags. With flags 0b100, bit 2 gives "set" and bit 3 gives "clear".
std::string Flag(const SharedState& state, int bit) {
  return (state.Settings.UserDefinedFlags >> bit) & 1 ? "set" : "clear";
}

const PressCase kPresses[] = {
    {"Heartbeat Protocol",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       return Control<QRadioButton>(*f.Canopen(), "ErrControl_1");
     },
     [](WindowInput& f) {
       // The case passes only if bit 2 is set and the heartbeat parameter frame has become
       // visible.
       return Flag(f.state, 2) + (Control<QGroupBox>(*f.Canopen(), "ParameterSetting_frame_1")->isVisible()
                                      ? " heartbeat frame"
                                      : "");
     },
     "set heartbeat frame"},
    {"Time Stamp Protocol",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       return Control<QRadioButton>(*f.Canopen(), "TimeStamp_1");
     },
     [](WindowInput& f) { return Flag(f.state, 3); }, "set"},
    {"PDO Information",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       return Control<QPushButton>(*f.Canopen(), "ShowSettingResult");
     },
     [](WindowInput& f) { return f.Canopen()->PdoView() ? f.Canopen()->PdoView()->windowTitle().toStdString() : ""; },
     "PDO Setting Result"},
    {"CANopen Back",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       return Control<QPushButton>(*f.Canopen(), "BackButton");
     },
     [](WindowInput& f) { return std::string(f.Canopen() ? "open" : "closed") + (f.main->isVisible() ? " main" : ""); },
     "closed main"},
    {"CANopen Finish",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       // The scripted answer kWrite is queued before the press, so the question Finish asks is
       // answered without a real dialog.
       f.person.changeAnswers = {testing::kWrite};
       return Control<QPushButton>(*f.Canopen(), "FinishButton");
     },
     [](WindowInput& f) { return Control<QLineEdit>(*f.main, "CommunicationState")->text().toStdString(); },
     "Produce .EDS file is OK"},
    {"User define mode (inputs)",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::DeviceNet);
       return Control<QRadioButton>(*f.Editor(), "InPara_1");
     },
     [](WindowInput& f) {
       return std::to_string(f.state.Settings.TxPdoCount) + " " +
              Control<QComboBox>(*f.Editor(), "InsType_1")->currentText().toStdString();
     },
     "0 New"},
    {"Next",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::DeviceNet);
       return Control<QPushButton>(*f.Editor(), "NextButton");
     },
     [](WindowInput& f) {
       return std::string(ConnectionWindow::Find(f.main->openWindows()) ? "connection window" : "");
     },
     "connection window"},
    {"COS default connection",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::DeviceNet);
       // Next is clicked in code to reach the connection window; only the final press varies with
       // the input.
       Control<QPushButton>(*f.Editor(), "NextButton")->click();
       return Control<QRadioButton>(*ConnectionWindow::Find(f.main->openWindows()), "IO_Info_2");
     },
     [](WindowInput& f) { return std::to_string(f.state.DeviceNet.DefaultConnection); }, "2"},
    {"DeviceNet Finish",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::DeviceNet);
       Control<QPushButton>(*f.Editor(), "NextButton")->click();
       f.person.changeAnswers = {testing::kWrite};
       return Control<QPushButton>(*ConnectionWindow::Find(f.main->openWindows()), "FinishDeviceSet");
     },
     [](WindowInput& f) { return Control<QLineEdit>(*f.main, "CommunicationState")->text().toStdString(); },
     "Produce .EDS file is OK"},
    {"TimeOut OK",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       // The CANopen window is closed first, and the timeout dialog is then opened from the main
       // window's action.
       f.Canopen()->Back();
       testing::Settle();
       Control<QAction>(*f.main, "TimeOutSetting")->trigger();
       auto* dialog = f.main->findChild<TimeOutDialog*>("TimeOut_F");
       Control<QLineEdit>(*dialog, "TimeOutValue")->setText("250");
       return Control<QPushButton>(*dialog, "OKButton");
     },
     [](WindowInput& f) {
       // The expected "250" carries no " open", so OK must both store the value and remove the
       // dialog.
       return std::to_string(f.state.Link.ConsoleTimeoutMs) +
              (f.main->findChild<TimeOutDialog*>("TimeOut_F") ? " open" : "");
     },
     "250"},
};

TEST_F(WindowInput, PointerKeyboardAndAccessibilityGiveTheSameWindow) {
  for (const PressCase& c : kPresses) {
    for (Input input : {Input::Pointer, Input::Keyboard, Input::Accessibility}) {
      SCOPED_TRACE(std::string(c.name) + " by " + NameOf(input));
      // TearDown is called as a reset at the start of each run, so every press starts from fresh
      // windows.
      TearDown();
      QAbstractButton* control = c.open(*this);
      ASSERT_NE(control, nullptr);
      // The control must be enabled, so a press that a disabled control ignores cannot look like a
      // result.
      ASSERT_TRUE(control->isEnabled());
      Press(control, input);
      EXPECT_EQ(c.result(*this), c.expected);
    }
  }
}

// Every control of every configuration window has an accessible name, and
// options read as radio buttons.
TEST_F(WindowInput, EveryControlTellsAccessibilityToolsWhatItIs) {
  for (Road road : {Road::Canopen, Road::DeviceNet}) {
    TearDown();
    BuildEdsFile(road);
    if (road == Road::Canopen) {
      Control<QAction>(*main, "TimeOutSetting")
          ->trigger();  // the main window is hidden, its menu still works
      ASSERT_NE(main->findChild<TimeOutDialog*>("TimeOut_F"), nullptr);
      // Both view windows are opened so their controls are checked along with the rest.
      for (QPushButton* view : {Control<QPushButton>(*Canopen(), "ShowSettingResult"),
                                Control<QPushButton>(*Canopen(), "ShowObjDictionary")})
        view->click();
    } else {
      Control<QPushButton>(*Editor(), "ShowSettingResult")->click();
      Control<QPushButton>(*Editor(), "AppObj")->click();
      Control<QPushButton>(*Editor(), "NextButton")->click();
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
      // Hidden windows and the main window are skipped.
      if (!window->isVisible() || window == main.get()) continue;
      for (QWidget* control : window->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                               qobject_cast<QComboBox*>(control) || qobject_cast<QTabBar*>(control) ||
                               qobject_cast<QTableView*>(control);
        // Only named, visible controls of the listed kinds are checked. Unnamed internal children
        // are passed over.
        if (!isControl || !control->isVisibleTo(window) || control->objectName().isEmpty()) continue;
        const std::string where =
            window->objectName().toStdString() + " / " + control->objectName().toStdString();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << where;
        // The accessible name must not be blank after trimming whitespace.
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty()) << where;
        if (qobject_cast<QRadioButton*>(control)) {
          EXPECT_EQ(accessible->role(), QAccessible::RadioButton) << where;
        }
      }
    }
  }
}

TEST_F(WindowInput, BoxesAreNamedByTheirLabels) {
  BuildEdsFile(Road::Canopen);
  const struct {
    QWidget* box;
    const char* name;
  } cases[] = {
      {Control<QLineEdit>(*Canopen(), "EDSInfo_0"), "Description:"},
      {Control<QLineEdit>(*Canopen(), "EDSInfo_1"), "Created By:"},
      {Control<QLineEdit>(*Canopen(), "SYNC_t"), "Synchronous Window Length (1us)"},
      {Control<QLineEdit>(*Canopen(), "Heartbeat_T"), "Consumer Heartbeat Time (1ms)"},
      {Control<QLineEdit>(*Canopen(), "GuardTime_T_0"), "Guard Time (1ms)"},
      {Control<QLineEdit>(*Canopen(), "GuardTime_T_1"), "Life factor"},
  };
  // Each box must take its label's full text as its accessible name, colon and unit included.
  for (const auto& c : cases)
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c.box)->text(QAccessible::Name), c.name);
}

}  // namespace
}  // namespace fieldset
