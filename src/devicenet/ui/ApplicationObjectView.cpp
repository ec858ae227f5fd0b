#include "devicenet/ui/ApplicationObjectView.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "devicenet/ResultGrids.h"
#include "widgets/ScreenFit.h"
#include "widgets/TextGridView.h"
#include "widgets/WindowHelpers.h"

namespace fieldset {

namespace {
// The width the equal columns share when their texts fit.
constexpr int kGridWidth = 1220;
}  // namespace

ApplicationObjectView::ApplicationObjectView(const SharedState& state)
    : QWidget(nullptr, Qt::Window), state_(state) {
  setObjectName("AppObjView");
  setWindowTitle("Application Object Information");
  setAttribute(Qt::WA_DeleteOnClose);
  frame_ = new QGroupBox("Application Object ", this);
  frame_->setObjectName("AppObjFrame");
  grid_ = new TextGridView(static_cast<int>(ViewRows), static_cast<int>(AppObjColumns), frame_);
  grid_->setObjectName("AppObjRecord");
  grid_->setAccessibleName(frame_->title().trimmed());
  auto* inFrame = new QVBoxLayout(frame_);
  inFrame->addWidget(grid_);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(frame_);
  AddCloseButton(this, outer);
  grid_->Fill(ApplicationObjectGrid(state_));
  grid_->EqualColumnsFitting(kGridWidth);
  ResizeAndFitOnScreen(this, SizeShowingWholeTables(this, {grid_}));
}

ApplicationObjectView* ApplicationObjectView::Open(OpenWindows& windows, const SharedState& state) {
  // A view of another state (a window closed without unloading it) is stale.
  if (const ApplicationObjectView* old = Loaded(windows); old && &old->state_ != &state) Unload(windows);
  ApplicationObjectView* view = Loaded(windows);
  if (!view) {
    view = new ApplicationObjectView(state);
    windows.Hold(view);
  }
  view->show();
  view->raise();
  view->activateWindow();
  return view;
}

ApplicationObjectView* ApplicationObjectView::Loaded(const OpenWindows& windows) {
  return windows.Find<ApplicationObjectView>();
}

void ApplicationObjectView::Unload(OpenWindows& windows) {
  delete Loaded(windows);
}

}  // namespace fieldset
