// The X server's own pointer over the racks of the main and the offline
// window: xdotool moves it, the server sends the enter and motion events a
// person's mouse sends, and the test reads the screen back. Synthetic
// events take another road through Qt, so only this proves the hover.
//
// Runs on an X server of its own (tests/e2e/real_pointer.sh starts one);
// on any other platform the cases skip.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "SimProcess.h"
#include "link/ChangeQuestion.h"
#include "link/qt/QtSerialLink.h"
#include "modules/ui/OfflineWindow.h"
#include "shell/ui/MainWindow.h"
#include "support/ChangesDialogAnswer.h"
#include "support/ProbeLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::ProbeLink;
using testing::ScriptedOperator;

// What the person sees at a widget's point: the pixel the X server shows.
QColor ScreenColourAt(QWidget* widget, QPoint local) {
  const QPoint global = widget->mapToGlobal(local);
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
  return shot.pixelColor(0, 0);
}

// Away from the slot number in the middle of the button. The style may shade
// the colour (hover, bevel), so the test reads its hue, not its exact value.
QColor SlotColour(QWidget* button) {
  return ScreenColourAt(button, {button->width() / 4, button->height() / 4});
}

bool LooksRed(QWidget* button) {
  const QColor c = SlotColour(button);
  return c.red() > 200 && c.red() - std::max(c.green(), c.blue()) > 80;
}

bool LooksGrey(QWidget* button) {
  const QColor c = SlotColour(button);
  return std::abs(c.red() - c.green()) < 16 && std::abs(c.green() - c.blue()) < 16 && c.red() > 150;
}

class RealPointer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb")
      GTEST_SKIP() << "needs an X server; tests/e2e/real_pointer.sh runs these cases under Xvfb";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
  }

  // Puts the real pointer on `local` of `widget` and lets the window take the events.
  static void PointAt(QWidget* widget, QPoint local) {
    const QPoint global = widget->mapToGlobal(local);
    const int rc = QProcess::execute(
        "xdotool", {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
    ASSERT_EQ(rc, 0) << "xdotool mousemove";
  }
  static void PointAtCentre(QWidget* widget) { PointAt(widget, widget->rect().center()); }
  // A point of `widget` not covered by any of its children (its own background).
  static void PointAtBackground(QWidget* widget) {
    for (int y = widget->height() - 3; y > 0; y -= 2)
      for (int x = widget->width() - 3; x > 0; x -= 4)
        if (!widget->childAt(x, y)) return PointAt(widget, {x, y});
    FAIL() << "no bare point in " << widget->objectName().toStdString();
  }

  template <typename Condition>
  static bool Within(Condition&& condition) {
    return QTest::qWaitFor(condition, 3000);
  }
};

TEST_F(RealPointer, MainWindowSlotsHighlightUnderThePointerAndClearOverTheFrame) {
  sim::SimProcess sim;
  ASSERT_TRUE(sim.Start(TRELLIS_SIM_PATH, {"--slots", "4", "--rack", "PX05,SX105,-,PX01", "--node", "12"}))
      << sim.Error();
  ComPortMap map;
  map.Assign(1, sim.DevicePath());
  QtSerialLink link(map);
  SharedState state;
  ScriptedOperator person;
  MainWindow window(state, link, person);
  window.move(0, 0);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The pointer starts away from the window, so the first move is an enter.
  ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--sync", "1000", "740"}), 0);

  QTest::mouseClick(window.findChild<QPushButton*>("Connect"), Qt::LeftButton);
  ASSERT_TRUE(state.Rack.RackKnown) << (person.messages.empty() ? "no message" : person.messages[0].text);

  auto* slot1 = window.findChild<QPushButton*>("Slot_1");
  auto* slot3 = window.findChild<QPushButton*>("Slot_3");
  auto* mark1 = window.findChild<QLabel*>("MousePoint_1");
  auto* mark3 = window.findChild<QLabel*>("MousePoint_3");
  auto* moduleType = window.findChild<QLineEdit*>("ModuleTypeText");
  auto* channels = window.findChild<QLineEdit*>("ChannelNumberText");
  ASSERT_TRUE(slot1 && slot3 && mark1 && mark3 && moduleType && channels);
  ASSERT_TRUE(slot1->isVisible() && slot3->isVisible());

  PointAtCentre(slot1);
  EXPECT_TRUE(Within([&] { return mark1->isVisible() && LooksRed(slot1); }))
      << "slot 1 under the pointer is not highlighted";
  EXPECT_EQ(moduleType->text(), "AI");  // SX105
  EXPECT_EQ(channels->text(), " 8");
  EXPECT_EQ(mark1->text(), "SX105");
  // Resting and small moves over the slot keep the highlight.
  PointAt(slot1, slot1->rect().center() + QPoint(2, 3));
  QTest::qWait(50);
  EXPECT_TRUE(mark1->isVisible());
  EXPECT_TRUE(LooksRed(slot1));

  PointAtCentre(slot3);
  EXPECT_TRUE(Within([&] { return mark3->isVisible() && LooksRed(slot3) && LooksGrey(slot1); }))
      << "the highlight does not follow the pointer to slot 3";
  EXPECT_FALSE(mark1->isVisible());
  EXPECT_EQ(moduleType->text(), "AI");  // PX01
  EXPECT_EQ(mark3->text(), "PX01");

  // Over the "Hardware State" frame the highlight goes.
  PointAtBackground(window.findChild<QWidget*>("CANParameterRegion"));
  EXPECT_TRUE(Within([&] { return !mark3->isVisible() && LooksGrey(slot3) && moduleType->text().isEmpty(); }))
      << "the highlight stays after the pointer left the rack";
  EXPECT_TRUE(channels->text().isEmpty());
}

TEST_F(RealPointer, OfflineWindowSlotsHighlightUnderThePointer) {
  ProbeLink link;
  link.ports = {{1, PortOpenResult::Status::Opened}};
  SharedState state;
  ScriptedOperator person;
  person.defaultAnswer = true;
  {
    MainWindow main(state, link, person);
    main.show();
    main.findChild<QRadioButton*>("OnOffline_1")->click();
    OfflineWindow* w = OfflineWindow::Find(main.openWindows());
    ASSERT_NE(w, nullptr);
    w->move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--sync", "1000", "740"}), 0);
    w->findChild<QRadioButton*>("SlotNum_1")->click();  // four slots
    auto* slot2 = w->findChild<QPushButton*>("Slot_2");
    auto* label = w->findChild<QLabel*>("Label1");
    ASSERT_TRUE(slot2 && label && slot2->isVisible());

    PointAtCentre(slot2);
    EXPECT_TRUE(Within([&] { return label->text() == "None" && LooksRed(slot2); }))
        << "slot 2 under the pointer is not highlighted";
    PointAt(slot2, slot2->rect().center() + QPoint(1, 2));
    QTest::qWait(50);
    EXPECT_EQ(label->text(), "None");
    EXPECT_TRUE(LooksRed(slot2));

    // Over the rack's frame, off the picture, the highlight goes.
    PointAtBackground(w->findChild<QWidget*>("Frame2"));
    EXPECT_TRUE(Within([&] { return label->text().isEmpty() && LooksGrey(slot2); }))
        << "the highlight stays after the pointer left the rack";
    main.close();
  }
  testing::Settle();
}

// Reset EEPROM stops at "Changes to the controller"; the real pointer clicks
// "Cancel": nothing is written, and the status line still says so once the
// main window has its focus back (in a range box, whose focus handler must
// not take the line over).
TEST_F(RealPointer, CancelInTheChangesDialogWritesNothing) {
  namespace fs = std::filesystem;
  const fs::path folder = testing::TestFolder("fieldset-real-pointer");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path eeprom = folder / "eeprom.bin";
  sim::SimProcess sim;
  ASSERT_TRUE(sim.Start(TRELLIS_SIM_PATH, {"--slots", "4", "--rack", "PX05,SX105,PX02,-", "--node", "5",
                                           "--app", "canopen", "--eeprom", eeprom.string()}))
      << sim.Error();
  // A stored configuration, for Reset EEPROM to erase.
  const fs::path rack = folder / "rack.json";
  std::ofstream(rack) << R"({"application": "CANopen", "slotCount": 4, "nodeId": 5, "baudCode": 3,
      "slots": ["PX05", "SX105", "PX02", "None"], "ranges": {"2": [1, 1, 1, 1]},
      "canopen": {"errorControl": "heartbeat", "heartbeatTime": 1000}})";
  QProcess cli;
  cli.setStandardOutputFile(QProcess::nullDevice());
  cli.setStandardErrorFile(QProcess::nullDevice());
  cli.start(FIELDSET_CLI_PATH,
            {"write", QString::fromStdString(rack.string()), "--port",
             QString::fromStdString(sim.DevicePath()), "--out", QString::fromStdString(folder.string()),
             "--backup-dir", QString::fromStdString((folder / "backups").string())});
  ASSERT_TRUE(cli.waitForFinished(30000));
  ASSERT_EQ(cli.exitCode(), 0);
  const std::string stored = testing::FileText(eeprom);

  ComPortMap map;
  map.Assign(1, sim.DevicePath());
  QtSerialLink link(map);
  SharedState state;
  testing::DialogPerson person;
  {
    MainWindow window(state, link, person);
    window.BackupFolder = folder / "backups";
    person.parent = &window;
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.findChild<QRadioButton*>("ApplicationSelect_0")->click();
    QTest::mouseClick(window.findChild<QPushButton*>("Connect"), Qt::LeftButton);
    ASSERT_TRUE(state.Rack.RackKnown) << (person.messages.empty() ? "no message" : person.messages[0].text);
    QTest::mouseClick(window.findChild<QPushButton*>("Slot_2"), Qt::LeftButton);  // PX02: its range rows
    auto* row = window.findChild<QComboBox*>("ChannelValue_0");
    ASSERT_TRUE(row && row->isVisible());
    row->setFocus(Qt::MouseFocusReason);
    auto* status = window.findChild<QLineEdit*>("CommunicationState");

    bool missed = false;
    testing::ChangesDialogHand hand([&](QDialog* dialog) {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
      // Should the click miss, the dialog must not stay open for good.
      QTimer::singleShot(10000, dialog, [&missed, dialog] {
        missed = true;
        dialog->reject();
      });
      PointAtCentre(dialog->findChild<QPushButton*>("CancelButton"));
      ASSERT_EQ(QProcess::execute("xdotool", {"click", "1"}), 0) << "xdotool click";
    });
    person.answers = {true};  // "Are you sure …"
    window.findChild<QAction*>("ResetEEPROMButton")->trigger();
    EXPECT_FALSE(missed) << "the pointer did not reach Cancel";
    ASSERT_EQ(hand.shown.size(), 1u);
    EXPECT_EQ(hand.shown[0], "the whole configuration is erased");
    EXPECT_EQ(person.changeLists.size(), 1u);
    // The window is active again, as a window manager makes it when the
    // dialog goes, and its range box has the focus back.
    window.activateWindow();
    EXPECT_TRUE(Within([&] { return window.isActiveWindow() && row->hasFocus(); }));
    QTest::qWait(100);
    EXPECT_EQ(status->text().toStdString(), WriteCancelledStatus);
    EXPECT_EQ(window.consoleLog().Lines().back().Text, "Reset EEPROM: cancelled");
    EXPECT_EQ(testing::FileText(eeprom), stored);
    EXPECT_TRUE(window.findChild<QAction*>("ResetEEPROMButton")->isEnabled());
    window.close();
  }
  testing::Settle();
  sim.Stop();
  fs::remove_all(folder);
}

// The real keyboard: Tab from the button before the option groups lands on
// each group's checked option, Shift+Tab goes back the same way.
TEST_F(RealPointer, TabIntoAnOptionGroupLandsOnTheCheckedOption) {
  SharedState state;
  ProbeLink link;
  link.ports = {{1, PortOpenResult::Status::Opened}};
  ScriptedOperator person;
  {
    MainWindow window(state, link, person);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PointAtCentre(window.findChild<QWidget*>("Frame1"));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Online and DeviceNet are checked at start.
    window.findChild<QPushButton*>("EixtProgram")->setFocus(Qt::OtherFocusReason);
    const auto focusAfter = [&](const char* keys) {
      EXPECT_EQ(QProcess::execute("xdotool", {"key", "--clearmodifiers", keys}), 0);
      const QString before =
          QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
      Within(
          [&] { return QApplication::focusWidget() && QApplication::focusWidget()->objectName() != before; });
      return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                         : std::string();
    };
    EXPECT_EQ(focusAfter("Tab"), "OnOffline_0");
    EXPECT_EQ(focusAfter("Tab"), "ApplicationSelect_1") << "the checked option, not the first of its group";
    EXPECT_EQ(focusAfter("shift+Tab"), "OnOffline_0");
    EXPECT_EQ(focusAfter("shift+Tab"), "EixtProgram");
    window.close();
  }
  testing::Settle();
}

}  // namespace
}  // namespace fieldset
