#include "devicenet/ui/ApplicationObjectView.h"

#include <QGroupBox>
#include <QPointer>
#include <QVBoxLayout>

#include "devicenet/ResultGrids.h"
#include "shell/ui/ScreenFit.h"
#include "shell/ui/TextGridView.h"

namespace fieldset {

namespace {
QPointer<ApplicationObjectView> loaded;

// The width the equal columns share when their texts fit.
constexpr int kGridWidth = 1220;
}  // namespace

ApplicationObjectView::ApplicationObjectView(const SharedState& state)
    : QWidget(nullptr, Qt::Window), state_(state) {
  setObjectName("AppObjView");
  setWindowTitle("Application Object Information");
  setAttribute(Qt::WA_DeleteOnClose);
  Frame = new QGroupBox("Application Object ", this);
  Frame->setObjectName("AppObjFrame");
  AppObjRecord = new TextGridView(static_cast<int>(ViewRows), static_cast<int>(AppObjColumns), Frame);
  AppObjRecord->setObjectName("AppObjRecord");
  AppObjRecord->setAccessibleName(Frame->title().trimmed());
  auto* inFrame = new QVBoxLayout(Frame);
  inFrame->addWidget(AppObjRecord);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(Frame);
  AppObjRecord->Fill(ApplicationObjectGrid(state_));
  AppObjRecord->EqualColumnsFitting(kGridWidth);
  ResizeAndFitOnScreen(this, SizeShowingWholeTables(this, {AppObjRecord}));
}

ApplicationObjectView* ApplicationObjectView::Open(const SharedState& state) {
  // A view of another state (a window closed without unloading it) is stale.
  if (loaded && &loaded->state_ != &state) Unload();
  if (!loaded) loaded = new ApplicationObjectView(state);
  loaded->show();
  loaded->raise();
  loaded->activateWindow();
  return loaded.data();
}

ApplicationObjectView* ApplicationObjectView::Loaded() {
  return loaded.data();
}

void ApplicationObjectView::Unload() {
  if (!loaded) return;
  delete loaded.data();
}

}  // namespace fieldset
