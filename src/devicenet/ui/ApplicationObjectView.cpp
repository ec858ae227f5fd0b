/*
 * Builds the application object window through the shared result window builder, fills its grid
 * once from the state and sizes it to show the whole table. The static members find, show or
 * delete the single instance among the open windows.
 */
#include "devicenet/ui/ApplicationObjectView.h"

#include "devicenet/ResultGrids.h"
#include "widgets/ResultWindow.h"
#include "widgets/ScreenFit.h"
#include "widgets/TextGridView.h"

namespace fieldset {

namespace {
// The width the equal columns share when their texts fit.
constexpr int kGridWidth = 1220;
}  // namespace

ApplicationObjectView::ApplicationObjectView(const SharedState& state) : state_(state) {
  const ResultWindowBody body = BuildResultWindow(this, {.WindowName = "AppObjView",
                                                         .Title = "Application Object Information",
                                                         .FrameName = "AppObjFrame",
                                                         .FrameTitle = "Application Object ",
                                                         .GridName = "AppObjRecord",
                                                         .ReadAs = "Application Object",
                                                         .Rows = static_cast<int>(ViewRows),
                                                         .Columns = static_cast<int>(AppObjColumns)});
  frame_ = body.Frame;
  grid_ = body.Grid;
  grid_->Fill(ApplicationObjectGrid(state_));
  // The columns share one width, so each column gets kGridWidth divided by their count unless a
  // text needs more.
  grid_->EqualColumnsFitting(kGridWidth);
  ResizeAndFitOnScreen(this, SizeShowingWholeTables(this, {grid_}));
}

// The predicate marks a loaded view that refers to a different SharedState object, so the window
// shows data for the state it was asked about.
ApplicationObjectView* ApplicationObjectView::Open(OpenWindows& windows, const SharedState& state) {
  // A view of another state (a window closed without unloading it) is stale.
  return windows.Show<ApplicationObjectView>([&](const ApplicationObjectView& old) { return &old.state_ != &state; },
                                             [&] { return new ApplicationObjectView(state); });
}

ApplicationObjectView* ApplicationObjectView::Loaded(const OpenWindows& windows) {
  return windows.Find<ApplicationObjectView>();
}

void ApplicationObjectView::Unload(OpenWindows& windows) {
  // Deleting nullptr does nothing, so Unload works when no view is loaded.
  delete Loaded(windows);
}

}  // namespace fieldset
