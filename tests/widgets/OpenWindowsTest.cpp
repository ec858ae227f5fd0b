// The windows a configuration opens belong to the main window it started
// from: they are found there, and whatever is still open when the main
// window goes goes with it, so no window outlives the state it shows.

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <functional>
#include <vector>

#include "canopen/ui/PdoResultView.h"
#include "devicenet/ui/ApplicationObjectView.h"
#include "devicenet/ui/AssemblyObjectView.h"
#include "devicenet/ui/ConnectionWindow.h"
#include "support/ConfigurationWindows.h"

namespace fieldset {
namespace {

using testing::Control;
using testing::Road;

struct OpenWindowsOfTheMainWindow : testing::ConfigurationWindows {};

TEST_F(OpenWindowsOfTheMainWindow, WindowsStillOpenGoWithTheMainWindow) {
  struct Case {
    const char* name;
    Road road;
    // Opens the windows of the road as a person would and returns them.
    std::function<std::vector<QWidget*>(OpenWindowsOfTheMainWindow&)> open;
  };
  const Case cases[] = {
      {"CANopen window and its PDO view", Road::Canopen,
       [](OpenWindowsOfTheMainWindow& f) -> std::vector<QWidget*> {
         Control<QPushButton>(*f.Canopen(), "ShowSettingResult")->click();
         return {f.Canopen(), f.Canopen()->PdoView()};
       }},
      {"assembly editor, connection window and both views", Road::DeviceNet,
       [](OpenWindowsOfTheMainWindow& f) -> std::vector<QWidget*> {
         AssemblyEditorWindow* editor = f.Editor();
         Control<QPushButton>(*editor, "ShowSettingResult")->click();
         Control<QPushButton>(*editor, "AppObj")->click();
         Control<QPushButton>(*editor, "NextButton")->click();
         OpenWindows& windows = f.main->openWindows();
         return {editor, ConnectionWindow::Find(windows), AssemblyObjectView::Loaded(windows),
                 ApplicationObjectView::Loaded(windows)};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildEdsFile(c.road);
    std::vector<QPointer<QWidget>> open;
    for (QWidget* window : c.open(*this)) {
      ASSERT_NE(window, nullptr);
      open.emplace_back(window);
    }
    main.reset();  // no close: the main window simply goes
    for (const QPointer<QWidget>& window : open) EXPECT_TRUE(window.isNull());
    state = SharedState{};
  }
}

}  // namespace
}  // namespace fieldset
