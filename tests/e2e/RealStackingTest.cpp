// Under a real window manager (openbox on an X server of its own), a message
// box of the offline window stays in front of it, and once answered the
// offline window is still above the main window it disabled: the person is
// never left before a dead main window with the offline window buried.
// tests/e2e/real_pointer.sh runs these; elsewhere they skip.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include "canopen/ui/CanopenWindow.h"
#include "canopen/ui/PdoResultView.h"
#include "modules/ui/OfflineWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxOperator.h"
#include "support/ChangesDialogAnswer.h"
#include "support/EmulatorLink.h"
#include "support/ProbeLink.h"
#include "support/ScriptedOperator.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::Control;

// The X server's answer for a property of the root window, or "".
QString RootProperty(const char* name) {
  QProcess xprop;
  xprop.start("xprop", {"-root", name});
  if (!xprop.waitForFinished(5000)) return {};
  return QString::fromLatin1(xprop.readAllStandardOutput());
}

// The managed windows, bottom first, as the window manager stacks them.
std::vector<unsigned long> Stacking() {
  std::vector<unsigned long> ids;
  const QString text = RootProperty("_NET_CLIENT_LIST_STACKING");
  for (const auto& match : QRegularExpression("0x[0-9a-fA-F]+").globalMatch(text))
    ids.push_back(match.captured().toULong(nullptr, 16));
  return ids;
}

bool Above(const QWidget* upper, const QWidget* lower) {
  const std::vector<unsigned long> order = Stacking();
  // The window manager stacks the frame; the list names the client window.
  const auto find = [&](const QWidget* w) {
    return std::find(order.begin(), order.end(), static_cast<unsigned long>(w->winId()));
  };
  return find(upper) != order.end() && find(lower) != order.end() && find(upper) > find(lower);
}

// Presses Escape with the real keyboard once each message box shows, and
// keeps what stood where while it showed.
class EscapeHand : public QObject {
 public:
  EscapeHand() { qApp->installEventFilter(this); }
  ~EscapeHand() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (event->type() != QEvent::Show || !box) return false;
    QMetaObject::invokeMethod(
        box,
        [this, box] {
          const bool shown = QTest::qWaitForWindowActive(box, 5000);
          owners.push_back(box->parentWidget() ? box->parentWidget()->objectName().toStdString() : "");
          boxOnTop.push_back(shown && box->parentWidget() && Above(box, box->parentWidget()));
          QProcess::execute("xdotool", {"key", "--clearmodifiers", "Escape"});
          // Should the key miss, the box must not stay open for good.
          if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 5000)) box->reject();
        },
        Qt::QueuedConnection);
    return false;
  }
  std::vector<std::string> owners;
  std::vector<bool> boxOnTop;
};

TEST(RealStacking, AfterEachMessageOfTheOfflineWindowItStaysAboveTheMainWindow) {
  if (QGuiApplication::platformName() != "xcb")
    GTEST_SKIP() << "needs an X server; tests/e2e/real_pointer.sh runs these cases under Xvfb";
  if (QStandardPaths::findExecutable("xdotool").isEmpty() ||
      QStandardPaths::findExecutable("xprop").isEmpty())
    GTEST_SKIP() << "xdotool and xprop are not installed";
  if (!RootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id"))
    GTEST_SKIP() << "no window manager runs (real_pointer.sh starts openbox when it is installed)";

  testing::ProbeLink link;
  link.ports = {{1, PortOpenResult::Status::Opened}};
  SharedState state;
  MessageBoxOperator person;
  {
    MainWindow main(state, link, person);
    person.setParent(&main);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 5000));
    main.findChild<QRadioButton*>("OnOffline_1")->click();
    OfflineWindow* offline = OfflineWindow::Find(main.openWindows());
    ASSERT_NE(offline, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(offline, 5000));

    EscapeHand hand;
    const struct {
      const char* name;
      std::function<void()> act;
    } steps[] = {
        {"an empty node ID",
         [&] {
           Control<QLineEdit>(*offline, "CANNodeId")->clear();
           Control<QPushButton>(*offline, "SetExit")->click();
         }},
        {"the close question, cancelled", [&] { offline->close(); }},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      const std::size_t before = hand.owners.size();
      step.act();
      ASSERT_EQ(hand.owners.size(), before + 1) << "no message box";
      EXPECT_EQ(hand.owners.back(), "OfflineWindow");
      EXPECT_TRUE(hand.boxOnTop.back()) << "the box is not above the offline window";
      ASSERT_TRUE(offline->isVisible());
      EXPECT_TRUE(QTest::qWaitFor([&] { return Above(offline, &main); }, 5000))
          << "the disabled main window came in front of the offline window";
      EXPECT_TRUE(QTest::qWaitForWindowActive(offline, 5000));
    }
    offline->CloseWithoutAsking();
    main.CloseOtherWindows();
  }
  testing::Settle();
}

// A key on the real keyboard, as the X server sends it to the focused window.
void Key(const char* key) {
  ASSERT_EQ(QProcess::execute("xdotool", {"key", "--clearmodifiers", key}), 0) << "xdotool key " << key;
}

QString FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName() : QString();
}

// Whether the X server's keyboard focus is on the window: only then does a key
// sent now reach it (a window manager gives the focus a moment after Qt asks).
bool XKeyboardFocusOn(const QWidget* window) {
  QProcess xdotool;
  xdotool.start("xdotool", {"getwindowfocus"});
  if (!xdotool.waitForFinished(5000)) return false;
  return xdotool.readAllStandardOutput().trimmed().toULongLong() == window->winId();
}

// Tab on the real keyboard until a control of one of those names has the
// focus; false when the window's Tab chain does not reach one.
bool TabTo(const QStringList& names) {
  for (int i = 0; i < 60 && !names.contains(FocusName()); ++i) {
    const QWidget* before = QApplication::focusWidget();
    if (!QTest::qWaitFor([] {
          const QWidget* active = QApplication::activeWindow();
          return active && XKeyboardFocusOn(active);
        }, 5000))
      return false;
    Key("Tab");
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, 2000)) return false;
  }
  return names.contains(FocusName());
}

// Why the real keyboard cannot be had here, or nullptr.
const char* WhyNoRealKeyboard() {
  if (QGuiApplication::platformName() != "xcb")
    return "needs an X server; tests/e2e/real_pointer.sh runs these cases under Xvfb";
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) return "xdotool is not installed";
  return nullptr;
}

// The CANopen rack of both keyboard cases: four modules, node 5.
sim::EmulatorConfig FourModulesOnNode5() {
  auto config = testing::FastConfig(4, {"PX04", "PX02", "SX105", "PX05"});
  config.nodeId = 5;
  return config;
}

// The real keyboard leaves a view with Escape: the key the X server sends
// goes through the window's shortcut, not a test's own event.
TEST(RealScreen, EscapeOnTheRealKeyboardClosesAView) {
  if (const char* why = WhyNoRealKeyboard()) GTEST_SKIP() << why;
  testing::EmulatorLink link(FourModulesOnNode5());
  SharedState state;
  testing::ScriptedOperator person;
  {
    MainWindow main(state, link, person);
    main.show();
    Control<QRadioButton>(main, "ApplicationSelect", 0)->click();
    Control<QPushButton>(main, "Connect")->click();
    ASSERT_TRUE(state.Rack.RackKnown);
    Control<QRadioButton>(main, "ApplicationSelect", 0)->click();
    Control<QPushButton>(main, "WriteEDS")->click();
    CanopenWindow* canopen = CanopenWindow::Find(main.openWindows());
    ASSERT_NE(canopen, nullptr);
    Control<QPushButton>(*canopen, "ShowSettingResult")->click();
    QPointer<QWidget> view = canopen->PdoView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.data(), 5000));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "--clearmodifiers", "Escape"}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view || !view->isVisible(); }, 5000))
        << "Escape left the PDO view open";
    EXPECT_TRUE(canopen->isVisible());
    person.defaultAnswer = true;
    main.CloseOtherWindows();
  }
  testing::Settle();
}

// A whole CANopen finish and the way back, by the keyboard alone: the
// application option, Connect, Build EDS File, Back, Build EDS File again,
// Finish, and Write in "Changes to the controller". The test
// only waits and looks; the window manager's part (activating the window that
// opens) is done as a window manager would. Runs under the window manager:
// without one, the X server's keyboard focus need not follow a modal dialog.
TEST(RealKeyboard, AWholeCanopenFinishAndBackByTheKeyboardAlone) {
  if (const char* why = WhyNoRealKeyboard()) GTEST_SKIP() << why;
  testing::EmulatorLink link(FourModulesOnNode5());
  SharedState state;
  testing::DialogPerson person;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  {
    MainWindow main(state, link, person);
    person.parent = &main;
    main.EdsFolder = folder.path().toStdString();
    main.BackupFolder = folder.filePath("backups").toStdString();
    main.HistoryFile.clear();
    const auto bringUp = [](QWidget* window) {
      window->activateWindow();
      return QTest::qWaitForWindowActive(window, 5000);
    };
    main.show();
    ASSERT_TRUE(bringUp(&main));

    // CANopen: Tab lands on the checked option, the arrow keys choose.
    ASSERT_TRUE(TabTo({"ApplicationSelect_0", "ApplicationSelect_1"})) << FocusName().toStdString();
    if (FocusName() == "ApplicationSelect_1") Key("Up");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Control<QRadioButton>(main, "ApplicationSelect", 0)->isChecked(); }, 2000));

    ASSERT_TRUE(TabTo({"Connect"})) << FocusName().toStdString();
    Key("space");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.Rack.RackKnown && !state.Operation.Busy; }, 10000))
        << person.LastStatus();
    ASSERT_TRUE(Control<QRadioButton>(main, "ApplicationSelect", 0)->isChecked());

    const auto buildEdsFile = [&]() -> CanopenWindow* {
      if (!bringUp(&main) || !TabTo({"WriteEDS"})) return nullptr;
      Key("space");
      CanopenWindow* canopen = nullptr;
      if (!QTest::qWaitFor([&] { return (canopen = CanopenWindow::Find(main.openWindows())) != nullptr; }, 5000))
        return nullptr;
      return bringUp(canopen) ? canopen : nullptr;
    };
    CanopenWindow* canopen = buildEdsFile();
    ASSERT_NE(canopen, nullptr) << "Build EDS File by the keyboard; focus on " << FocusName().toStdString();
    ASSERT_TRUE(TabTo({"BackButton"})) << FocusName().toStdString();
    Key("space");
    ASSERT_TRUE(QTest::qWaitFor([&] { return CanopenWindow::Find(main.openWindows()) == nullptr && main.isVisible(); },
                                5000))
        << "Back left the CANopen window open";

    canopen = buildEdsFile();
    ASSERT_NE(canopen, nullptr) << "Build EDS File again; focus on " << FocusName().toStdString();
    bool dialogActive = false;
    testing::ChangesDialogHand hand([&](QDialog* dialog) {
      dialogActive = QTest::qWaitForWindowActive(dialog, 5000);
      // Should the keys not arrive, the dialog must not stay open for good.
      QTimer::singleShot(20000, dialog, [dialog] { dialog->reject(); });
      // Enter and Escape cancel: the person tabs to Write.
      if (TabTo({"WriteButton"})) Key("space");
    });
    ASSERT_TRUE(TabTo({"FinishButton"})) << FocusName().toStdString();
    Key("space");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hand.shown.size() == 1 && !state.Operation.Busy; }, 20000))
        << "no \"Changes to the controller\" after Finish";
    EXPECT_TRUE(dialogActive) << "the dialog did not take the keyboard";
    ASSERT_TRUE(QTest::qWaitFor([&] { return CanopenWindow::Find(main.openWindows()) == nullptr; }, 20000))
        << person.LastStatus();
    EXPECT_EQ(person.LastStatus(), "Produce .EDS file is OK");
    EXPECT_TRUE(std::filesystem::exists(folder.filePath("COPn5.eds").toStdString()));
    EXPECT_TRUE(main.isVisible());
    main.close();
  }
  testing::Settle();
}

}  // namespace
}  // namespace fieldset
