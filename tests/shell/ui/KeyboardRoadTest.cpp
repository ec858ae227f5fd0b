// The keyboard's way through the windows: every view closes with Escape and
// with its Close button, the main window starts at the port list and Connect,
// read-only boxes stay out of the Tab chain, the menus answer their
// mnemonics and shortcuts, and the slots name their modules to the keyboard
// and to screen readers.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "canopen/ui/CanopenWindow.h"
#include "canopen/ui/DeviceObjectView.h"
#include "canopen/ui/PdoResultView.h"
#include "devicenet/ui/ApplicationObjectView.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "devicenet/ui/AssemblyObjectView.h"
#include "modules/ui/ModuleInfoWindow.h"
#include "shell/ui/MainWindow.h"
#include "support/ConfigurationWindows.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::Control;
using testing::Road;

// Fixture built on testing::ConfigurationWindows, whose BuildEdsFile, Canopen, Editor, main and
// person the tests below use; it only adds a way to hand the keyboard to one window.
struct KeyboardRoad : testing::ConfigurationWindows {
  // Makes `window` the one the keyboard talks to, as a click on it would.
  static void Activate(QWidget* window) {
    window->activateWindow();
    // An ASSERT in a void helper returns only from the helper, so the calling test goes on; a
    // window that never became active then shows up in the later key checks, with its objectName
    // printed here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << window->objectName().toStdString();
  }
};

// name is both the objectName the opened view must carry and, by its prefix, the choice of road;
// open presses the opener's button and returns the view, or null if none was found.
struct ViewCase {
  const char* name;
  std::function<QWidget*(KeyboardRoad&)> open;
};

// The road is taken from each name's prefix, so a new entry opened from the DeviceNet editor must
// keep a name starting with "Ass" or "App", and every other name is built on the CANopen road.
const ViewCase kViews[] = {
    {"PdoResultView",
     [](KeyboardRoad& f) -> QWidget* {
       Control<QPushButton>(*f.Canopen(), "ShowSettingResult")->click();
       return f.Canopen()->PdoView();
     }},
    {"DeviceObjectView",
     [](KeyboardRoad& f) -> QWidget* {
       Control<QPushButton>(*f.Canopen(), "ShowObjDictionary")->click();
       return f.Canopen()->DeviceView();
     }},
    {"ModuleInfoWindow",
     [](KeyboardRoad& f) -> QWidget* {
       Control<QPushButton>(*f.Canopen(), "ShowBrix")->click();
       return f.Canopen()->ModuleView();
     }},
    {"AssObjView",
     [](KeyboardRoad& f) -> QWidget* {
       Control<QPushButton>(*f.Editor(), "ShowSettingResult")->click();
       // The DeviceNet views are looked up among the main window's open windows, not asked of the
       // editor.
       return AssemblyObjectView::Loaded(f.main->openWindows());
     }},
    {"AppObjView",
     [](KeyboardRoad& f) -> QWidget* {
       Control<QPushButton>(*f.Editor(), "AppObj")->click();
       return ApplicationObjectView::Loaded(f.main->openWindows());
     }},
};

TEST_F(KeyboardRoad, EveryViewClosesWithEscapeAndWithItsCloseButton) {
  for (const ViewCase& c : kViews) {
    SCOPED_TRACE(c.name);
    // Calls the fixture's TearDown at the top of every round so each case builds its windows anew;
    // gtest still calls TearDown once more after the test body.
    TearDown();
    // Prefix test with rfind at position 0: "AssObjView" gives 0, so DeviceNet; "PdoResultView"
    // gives npos, so CANopen.
    const bool devicenet =
        std::string(c.name).rfind("Ass", 0) == 0 || std::string(c.name).rfind("App", 0) == 0;
    BuildEdsFile(devicenet ? Road::DeviceNet : Road::Canopen);
    // The cast gives both branches of ?: the one type QWidget*; the opener must still be visible
    // after each way of closing.
    QWidget* opener = devicenet ? static_cast<QWidget*>(Editor()) : Canopen();
    ASSERT_NE(opener, nullptr);

    // A QPointer turns null if the view is deleted, so the check after Escape accepts a view that
    // was either deleted or only hidden.
    QPointer<QWidget> view = c.open(*this);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->objectName(), c.name);
    Activate(view);
    QTest::keyClick(view.data(), Qt::Key_Escape);
    testing::Settle();
    EXPECT_TRUE(!view || !view->isVisible()) << "Escape leaves the view open";
    EXPECT_TRUE(opener->isVisible());

    // The view is opened a second time through the same lambda, so opening must work whether
    // Escape deleted the view or hid it.
    view = c.open(*this);
    ASSERT_TRUE(view);
    auto* close = Control<QPushButton>(*view, "CloseButton");
    EXPECT_EQ(close->text(), "Close");
    EXPECT_TRUE(close->isVisible());
    Activate(view);
    // Tab reaches the button; Space presses it.
    for (int i = 0; i < 12 && !close->hasFocus(); ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The loop above stops after 12 Tabs, so a view with more focus stops before Close than that
    // fails here.
    ASSERT_TRUE(close->hasFocus()) << "Tab does not reach Close";
    QTest::keyClick(close, Qt::Key_Space);
    testing::Settle();
    EXPECT_TRUE(!view || !view->isVisible()) << "Close leaves the view open";
    EXPECT_TRUE(opener->isVisible());
  }
}

TEST_F(KeyboardRoad, TheMainWindowStartsAtThePortAndConnectAndTabPassesTheBoxesThatOnlyShow) {
  // Fresh, the window gives the port list the focus.
  {
    SharedState freshState;
    testing::EmulatorLink freshLink(testing::FastConfig(4, {"PX05", "-", "-", "-"}));
    auto fresh = std::make_unique<MainWindow>(freshState, freshLink, person);
    fresh->show();
    Activate(fresh.get());
    EXPECT_EQ(QApplication::focusWidget(), Control<QComboBox>(*fresh, "ComPort"));
    testing::CloseAtTestEnd(fresh, person);
  }
  BuildEdsFile(Road::Canopen);
  // Leaves the CANopen window so the main window, hidden behind the configuration windows, can be
  // shown and activated.
  Canopen()->Back();
  testing::Settle();
  Activate(main.get());
  auto* ports = Control<QComboBox>(*main, "ComPort");
  auto* connect = Control<QPushButton>(*main, "Connect");
  // Focus is put on the port list directly, so the walk starts there whatever activation chose.
  ports->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(ports, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), connect);
  // Once round the whole chain: no read-only box on the way.
  QWidget* start = QApplication::focusWidget();
  // At most 60 Tabs, in case focus never comes back to Connect; any QLineEdit reached on the way
  // must be editable.
  for (int i = 0; i < 60; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (auto* box = qobject_cast<QLineEdit*>(now)) {
      EXPECT_FALSE(box->isReadOnly()) << box->objectName().toStdString() << " takes Tab focus";
    }
    if (now == start) break;
  }
  // ClickFocus keeps these six display boxes out of the Tab chain while a mouse click can still
  // focus them.
  for (const char* name :
       {"FirmwareVer", "CANBaud", "CANNodeId", "CommunicationState", "ModuleTypeText", "ChannelNumberText"})
    EXPECT_EQ(Control<QLineEdit>(*main, name)->focusPolicy(), Qt::ClickFocus) << name;
}

TEST_F(KeyboardRoad, MenusHaveMnemonicsAndTheStandardShortcuts) {
  BuildEdsFile(Road::Canopen);
  Canopen()->Back();
  testing::Settle();
  Activate(main.get());
  // Each top-level menu title must contain '&', which Qt reads as the mnemonic marker.
  for (QAction* menu : main->menuBar()->actions())
    EXPECT_TRUE(menu->text().contains('&')) << menu->text().toStdString() << " has no mnemonic";

  std::vector<RackFileQuestion> asked;
  // The hook replaces the file question, so Ctrl+O and Ctrl+Shift+S only record which question
  // came; the empty path returned opens and saves nothing.
  main->askRackFile = [&](RackFileQuestion q) {
    asked.push_back(q);
    return std::filesystem::path();
  };
  QTest::keyClick(main.get(), Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(main.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  // Order counts: Ctrl+O must ask Open, then Ctrl+Shift+S must ask Save.
  EXPECT_EQ(asked, (std::vector<RackFileQuestion>{RackFileQuestion::Open, RackFileQuestion::Save}));

  // Ctrl+Q asks the exit question; "No" keeps the program.
  person.questions.clear();
  // A single "No" for the exit question, so the window stays visible.
  person.answers = {false};
  QTest::keyClick(main.get(), Qt::Key_Q, Qt::ControlModifier);
  ASSERT_EQ(person.questions.size(), 1u);
  EXPECT_EQ(person.questions[0].text, "Are you sure to exit this program?");
  EXPECT_TRUE(main->isVisible());

  // F1 shows the About window as a child named "AboutForm"; it is closed by hand at the end.
  QTest::keyClick(main.get(), Qt::Key_F1);
  auto* about = main->findChild<QWidget*>("AboutForm");
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  about->close();
}

TEST_F(KeyboardRoad, SlotsNameTheirModuleInTooltipAndAccessibleDescription) {
  BuildEdsFile(Road::Canopen);
  Canopen()->Back();
  testing::Settle();
  // Expected text for slots 0 to 7 in order; the same model may stand in two slots, as PX04 does
  // at 0 and 7.
  const char* models[] = {"PX04", "PX02", "SX105", "PX05", "PX12", "PX03", "PX01", "PX04"};
  for (int s = 0; s < 8; ++s) {
    // The slot is found by base name and index; the other tests name the same buttons Slot_0 to
    // Slot_7.
    auto* slot = Control<QPushButton>(*main, "Slot", s);
    EXPECT_EQ(slot->toolTip(), models[s]) << s;
    EXPECT_EQ(slot->accessibleDescription(), models[s]) << s;
  }
}

}  // namespace
}  // namespace fieldset
