// Every window opens inside the free area of a 1024 x 768 screen, at 100 %
// and at 150 %, every control within reach (in view or in a scrolled area),
// grids scroll instead of growing their window, and windows with grids resize.
// The window tests run these on such a screen (see CMakeLists.txt); a window
// of another part of the program joins by adding a row to the table.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <functional>

#include "canopen/ui/CanopenWindow.h"
#include "canopen/ui/DeviceObjectView.h"
#include "canopen/ui/PdoResultView.h"
#include "devicenet/ui/ApplicationObjectView.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "devicenet/ui/AssemblyObjectView.h"
#include "devicenet/ui/ConnectionWindow.h"
#include "files/BackupFolder.h"
#include "modules/ui/ModuleInfoWindow.h"
#include "modules/ui/OfflineWindow.h"
#include "shell/ui/ChangesDialog.h"
#include "shell/ui/ConsoleLogWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/RestoreDialog.h"
#include "shell/ui/TimeOutDialog.h"
#include "support/ConfigurationWindows.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/WindowTesting.h"
#include "support/WindowsOnScreen.h"
#include "widgets/ScreenFit.h"

namespace fieldset {
namespace {

using testing::Control;

using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

// FittedFrame takes the client size, the smallest size, the frame margins and the free area, and
// returns the outer frame. In "fits", 600 x 400 plus 4 + 4 across and 30 + 4 down gives 608 x 434,
// centred at ((1024 - 608) / 2, (728 - 434) / 2) = (208, 147). A side that is too long is cut to
// the area's side and starts at its edge. When even the minimum is too large, 1100 x 800 becomes a
// 1108 x 834 frame at the area's top-left corner, so the top margin stays on screen.
TEST(FittedFrame, ShrinksToTheAreaAndKeepsTheTitleBarInside) {
  // Left, top, right and bottom margins of the frame; the 30 on top is the part this test keeps
  // inside the area.
  const QMargins frame(4, 30, 4, 4);
  const QRect area(0, 0, 1024, 728);  // a task bar of 40 below
  const struct {
    const char* name;
    QSize size;
    QSize minimum;
    QRect expected;
  } cases[] = {
      {"fits: centred", {600, 400}, {0, 0}, {208, 147, 608, 434}},
      {"too wide: as wide as the area", {1369, 400}, {0, 0}, {0, 147, 1024, 434}},
      {"too tall: as tall as the area", {600, 900}, {0, 0}, {208, 0, 608, 728}},
      {"larger than the area even at its smallest: top-left inside",
       {1300, 900},
       {1100, 800},
       {0, 0, 1108, 834}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FittedFrame(c.size, c.minimum, frame, area), c.expected) << c.name;
  }
  // Centring is relative to the area's own origin, so the same window on an area moved 1024 to the
  // right starts at 1024 + 208.
  EXPECT_EQ(FittedFrame({600, 400}, {0, 0}, frame, area.translated(1024, 0)).left(), 1024 + 208)
      << "second screen";
}

using testing::Road;

// Adds nothing to testing::ConfigurationWindows; it gives the TEST_F tests below their suite name
// and the type the open functions take.
struct WindowsOnScreen : testing::ConfigurationWindows {};

// One window under test. name must equal the objectName of what open returns, as
// EveryWindowOpensInsideTheFreeArea checks, and it also names the picture written by Screenshots.
struct WindowCase {
  const char* name;
  // Opens the window as a person would and returns it.
  std::function<QWidget*(WindowsOnScreen&)> open;
  // Controls the window keeps below its edge on purpose.
  QStringList keptOutOfView = {};
};

// Both tests call TearDown before every row, so each row opens its window from the fixture's
// torn-down state. A row first builds an EDS file on the CANopen or DeviceNet road and then
// returns a window reached from there.
const WindowCase kWindows[] = {
    {"Main_F",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::Canopen);
       // Back on the CANopen window, then Settle, come before any control of the main window is
       // used; the OfflineWindow, ConsoleLogWindow, AboutForm, RestoreDialog and TimeOut_F rows
       // take the same three steps.
       f.Canopen()->Back();
       testing::Settle();
       // The rack of eight with the ten range rows of the SX105.
       QTest::mouseClick(Control<QPushButton>(*f.main, "Slot", 2), Qt::LeftButton);
       return f.main.get();
     }},
    {"OfflineWindow",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::Canopen);
       f.Canopen()->Back();
       testing::Settle();
       Control<QRadioButton>(*f.main, "OnOffline", 1)->click();
       // The click opens the window, which is then looked up among the windows the main window
       // lists as open.
       return OfflineWindow::Find(f.main->openWindows());
     }},
    {"ConsoleLogWindow",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::Canopen);
       f.Canopen()->Back();
       testing::Settle();
       Control<QAction>(*f.main, "ConsoleLogButton")->trigger();
       return f.main->OpenConsoleLog();
     }},
    {"AboutForm",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::Canopen);
       f.Canopen()->Back();
       testing::Settle();
       Control<QAction>(*f.main, "About")->trigger();
       return f.main->findChild<QWidget*>("AboutForm");
     }},
    {"ModuleInfoWindow",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::Canopen);
       // No Back here: the CANopen window itself is used, and its buttons open the views that are
       // returned through its accessors.
       Control<QPushButton>(*f.Canopen(), "ShowBrix")->click();
       return f.Canopen()->ModuleView();
     }},
    {"COPEDS_F",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::Canopen);
       return f.Canopen();
     }},
    {"PdoResultView",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::Canopen);
       Control<QPushButton>(*f.Canopen(), "ShowSettingResult")->click();
       return f.Canopen()->PdoView();
     }},
    {"DeviceObjectView",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::Canopen);
       Control<QPushButton>(*f.Canopen(), "ShowObjDictionary")->click();
       return f.Canopen()->DeviceView();
     }},
    {"IOAssemO",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::DeviceNet);
       // On the DeviceNet road the window under test is Editor() itself, or a window opened by a
       // button on it.
       return f.Editor();
     }},
    {"DNSEdsSet",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::DeviceNet);
       Control<QPushButton>(*f.Editor(), "NextButton")->click();
       return ConnectionWindow::Find(f.main->openWindows());
     }},
    {"AppObjView",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::DeviceNet);
       Control<QPushButton>(*f.Editor(), "AppObj")->click();
       return ApplicationObjectView::Loaded(f.main->openWindows());
     }},
    {"AssObjView",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::DeviceNet);
       Control<QPushButton>(*f.Editor(), "ShowSettingResult")->click();
       return AssemblyObjectView::Loaded(f.main->openWindows());
     },
     // The raw mapping words, kept below the decoded grid.
     {"RawMapLabel1", "RawMapGrid1", "RawMapLabel2", "RawMapGrid2"}},
    {"ChangesDialog",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::DeviceNet);
       // A long list with lines longer than the screen is wide.
       std::vector<std::string> lines = {
           "The controller changed since Connect: node 5 \u2192 7, the stored configuration",
           "Default connection: Poll \u2192 COS", "Block 0, address 44: 0x0020000C \u2192 0x001C000C"};
       for (int a = 1; a <= 16; ++a)
         lines.push_back("Output assembly " + std::to_string(a) +
                         ": added (slot 0 DO 00~07, slot 0 DO 08~15, slot 2 AO 0, slot 2 AO 1, slot 2 AO 2, "
                         "slot 2 AO 3, slot 4 DO 00~07, slot 4 DO 08~15, slot 6 AO 0, slot 6 AO 1)");
       for (int ch = 0; ch < 8; ++ch)
         lines.push_back("Slot 1 (SX105) CH " + std::to_string(ch) +
                         ": Pt100 0~600\u2103 \u2192 Pt100 0~100\u2103");
       // Built directly rather than through a control: 3 fixed lines, 16 assembly lines and 8
       // channel lines, 27 in all, with the main window as parent. It is shown so that its
       // geometry is the one checked.
       auto* dialog = new ChangesDialog(lines, f.main.get());
       dialog->show();
       return dialog;
     }},
    {"RestoreDialog",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::Canopen);
       f.Canopen()->Back();
       testing::Settle();
       // Backups of three controllers over a week, through two ports.
       const std::filesystem::path folder =
           std::filesystem::temp_directory_path() /
           ("fieldset-restore-shots-" + std::to_string(QCoreApplication::applicationPid()));
       // The folder name carries the process id, so runs side by side do not share a folder.
       // Anything an earlier run left in it is removed before the nine backups are written.
       std::filesystem::remove_all(folder);
       // Days 3, 6 and 9 are DeviceNet at node 23. The other days are CANopen, at node 6 on odd
       // days and node 5 on even days, which makes three controllers. Odd days save through
       // ttyUSB0 and even days through ttyS1.
       for (int day = 1; day <= 9; ++day) {
         EepromBackup backup;
         backup.Created = {2026, 12, day, 8 + day, 15, 0};
         backup.App = day % 3 == 0 ? Application::DeviceNet : Application::CANopen;
         backup.NodeId = day % 3 == 0 ? 23 : 5 + day % 2;
         backup.SlotCount = 8;
         backup.Slots = {"PX04", "PX02", "SX105", "PX05", "PX12", "PX03", "PX01", "PX04"};
         // The single run holds 0 on days 4 and 8 and the same non-zero word on every other day.
         backup.Blocks = {EepromRun{0, 40, {day % 4 == 0 ? 0u : 436u << 16}}};
         SaveEepromBackup(backup, folder, day % 2 ? "ttyUSB0" : "ttyS1");
       }
       auto* dialog = new RestoreDialog(folder, std::nullopt, f.main.get());
       dialog->setAttribute(Qt::WA_DeleteOnClose);
       dialog->show();
       return dialog;
     }},
    {"TimeOut_F",
     [](WindowsOnScreen& f) -> QWidget* {
       f.BuildEdsFile(Road::Canopen);
       f.Canopen()->Back();
       testing::Settle();
       Control<QAction>(*f.main, "TimeOutSetting")->trigger();
       return f.main->findChild<TimeOutDialog*>("TimeOut_F");
     }},
};

// A screen of 1024 x 768 pixels, at 100 % or 150 % (683 x 512 at 1.5), or
// one of 1536 x 1152 pixels at 150 %, which leaves 1024 x 768 at 1.5.
bool SmallestScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize area = screen->geometry().size();
  const QSizeF pixels = QSizeF(area) * screen->devicePixelRatio();
  // The second test allows 2 pixels either way for rounding: 683 x 512 at 1.5 gives 1024.5 x 768,
  // which still counts as the smallest screen.
  return area == QSize(1024, 768) || (qAbs(pixels.width() - 1024) < 2 && qAbs(pixels.height() - 768) < 2);
}

TEST_F(WindowsOnScreen, EveryWindowOpensInsideTheFreeArea) {
  if (!SmallestScreen())
    GTEST_SKIP() << "needs a 1024 x 768 screen: QT_QPA_PLATFORM=offscreen:configfile=tests/fixtures/"
                    "screen-1024x768.json (and QT_SCALE_FACTOR=1.5 for 150 %)";
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    // Called before every row, the first one included, so a row does not start from what the row
    // before it left; gtest calls TearDown once more when the test ends.
    TearDown();
    QWidget* window = c.open(*this);
    // An ASSERT inside the loop ends the whole test at the first row that yields no window, so the
    // rows after it are not checked in that run.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), c.name);
    // keptOutOfView names the controls allowed to lie outside the view; only the AssObjView row
    // lists any.
    testing::ExpectFitsOnScreen(window, c.keptOutOfView);
  }
}

// Pictures of every window for a person to look at, on any screen and scale:
// FIELDSET_WINDOW_SHOTS=<folder> writes <folder>/<objectName>.png.
TEST_F(WindowsOnScreen, Screenshots) {
  const QString folder = qEnvironmentVariable("FIELDSET_WINDOW_SHOTS");
  // Without the variable the test is skipped, so an ordinary run writes no files.
  if (folder.isEmpty()) GTEST_SKIP() << "FIELDSET_WINDOW_SHOTS names the folder for the pictures";
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    TearDown();
    QWidget* window = c.open(*this);
    ASSERT_NE(window, nullptr);
    // Pending events are handled before grab, so the picture shows the window after its queued
    // work has run.
    QCoreApplication::processEvents();
    // QPixmap::save returns false when the file cannot be written, for example when the folder
    // does not exist, and that fails the row.
    EXPECT_TRUE(window->grab().save(folder + "/" + c.name + ".png"));
  }
}

}  // namespace
}  // namespace fieldset
