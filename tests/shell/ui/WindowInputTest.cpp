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

using testing::Road;

enum class Input { Pointer, Keyboard, Accessibility };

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
      control->setFocus();
      QTest::keyClick(control, Qt::Key_Space);
      break;
    case Input::Accessibility: {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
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
  testing::Settle();
}

struct WindowInput : testing::ConfigurationWindows {};

struct PressCase {
  const char* name;
  // Opens the windows and returns the control to press.
  std::function<QAbstractButton*(WindowInput&)> open;
  // What the press left behind, as text.
  std::function<std::string(WindowInput&)> result;
  std::string expected;
};

std::string Flag(const SharedState& state, int bit) {
  return (state.UserDefinedFlags >> bit) & 1 ? "set" : "clear";
}

const PressCase kPresses[] = {
    {"Heartbeat Protocol",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       return f.Canopen()->ErrControl[1];
     },
     [](WindowInput& f) {
       return Flag(f.state, 2) +
              (f.Canopen()->ParameterSetting_frame[1]->isVisible() ? " heartbeat frame" : "");
     },
     "set heartbeat frame"},
    {"Time Stamp Protocol",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       return f.Canopen()->TimeStamp[1];
     },
     [](WindowInput& f) { return Flag(f.state, 3); }, "set"},
    {"PDO Information",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       return f.Canopen()->ShowSettingResult;
     },
     [](WindowInput& f) {
       return f.Canopen()->PdoView() ? f.Canopen()->PdoView()->windowTitle().toStdString() : "";
     },
     "PDO Setting Result"},
    {"CANopen Back",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       return f.Canopen()->BackButton;
     },
     [](WindowInput& f) {
       return std::string(f.Canopen() ? "open" : "closed") + (f.main->isVisible() ? " main" : "");
     },
     "closed main"},
    {"CANopen Finish",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       f.person.changeAnswers = {testing::kWrite};
       return f.Canopen()->FinishButton;
     },
     [](WindowInput& f) { return f.main->CommunicationState->text().toStdString(); },
     "Produce .EDS file is OK"},
    {"User define mode (inputs)",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::DeviceNet);
       return f.Editor()->InPara[1];
     },
     [](WindowInput& f) {
       return std::to_string(f.state.TxPdoCount) + " " + f.Editor()->InsType[1]->currentText().toStdString();
     },
     "0 New"},
    {"Next",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::DeviceNet);
       return f.Editor()->NextButton;
     },
     [](WindowInput& f) { return std::string(ConnectionWindow::Find(*f.main) ? "connection window" : ""); },
     "connection window"},
    {"COS default connection",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::DeviceNet);
       f.Editor()->NextButton->click();
       return ConnectionWindow::Find(*f.main)->IO_Info[2];
     },
     [](WindowInput& f) { return std::to_string(f.state.DefaultConnection); }, "2"},
    {"DeviceNet Finish",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::DeviceNet);
       f.Editor()->NextButton->click();
       f.person.changeAnswers = {testing::kWrite};
       return ConnectionWindow::Find(*f.main)->FinishDeviceSet;
     },
     [](WindowInput& f) { return f.main->CommunicationState->text().toStdString(); },
     "Produce .EDS file is OK"},
    {"TimeOut OK",
     [](WindowInput& f) -> QAbstractButton* {
       f.BuildEdsFile(Road::Canopen);
       f.Canopen()->Back();
       testing::Settle();
       f.main->TimeOutSetting->trigger();
       auto* dialog = f.main->findChild<TimeOutDialog*>("TimeOut_F");
       dialog->TimeOutValue->setText("250");
       return dialog->OKButton;
     },
     [](WindowInput& f) {
       return std::to_string(f.state.ConsoleTimeoutMs) +
              (f.main->findChild<TimeOutDialog*>("TimeOut_F") ? " open" : "");
     },
     "250"},
};

TEST_F(WindowInput, PointerKeyboardAndAccessibilityGiveTheSameWindow) {
  for (const PressCase& c : kPresses) {
    for (Input input : {Input::Pointer, Input::Keyboard, Input::Accessibility}) {
      SCOPED_TRACE(std::string(c.name) + " by " + NameOf(input));
      TearDown();
      QAbstractButton* control = c.open(*this);
      ASSERT_NE(control, nullptr);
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
      main->TimeOutSetting->trigger();  // the main window is hidden, its menu still works
      ASSERT_NE(main->findChild<TimeOutDialog*>("TimeOut_F"), nullptr);
      for (QPushButton* view : {Canopen()->ShowSettingResult, Canopen()->ShowObjDictionary}) view->click();
    } else {
      Editor()->ShowSettingResult->click();
      Editor()->AppObj->click();
      Editor()->NextButton->click();
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible() || window == main.get()) continue;
      for (QWidget* control : window->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                               qobject_cast<QComboBox*>(control) || qobject_cast<QTabBar*>(control) ||
                               qobject_cast<QTableView*>(control);
        if (!isControl || !control->isVisibleTo(window) || control->objectName().isEmpty()) continue;
        const std::string where =
            window->objectName().toStdString() + " / " + control->objectName().toStdString();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << where;
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty()) << where;
        if (qobject_cast<QRadioButton*>(control))
          EXPECT_EQ(accessible->role(), QAccessible::RadioButton) << where;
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
      {Canopen()->EDSInfo[0], "Description:"},
      {Canopen()->EDSInfo[1], "Created By:"},
      {Canopen()->SYNC_t, "Synchronous Window Length (1us)"},
      {Canopen()->Heartbeat_T, "Consumer Heartbeat Time (1ms)"},
      {Canopen()->GuardTime_T[0], "Guard Time (1ms)"},
      {Canopen()->GuardTime_T[1], "Life factor"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c.box)->text(QAccessible::Name), c.name);
}

}  // namespace
}  // namespace fieldset
