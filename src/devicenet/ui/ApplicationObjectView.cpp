#include "devicenet/ui/ApplicationObjectView.h"

#include <QGroupBox>
#include <QPointer>

#include "devicenet/ResultGrids.h"
#include "shell/ui/TextGridView.h"
#include "shell/ui/WindowHelpers.h"

namespace fieldset {

namespace {
QPointer<ApplicationObjectView> loaded;

constexpr int kWidth = 1260;
constexpr int kHeight = 440;
// 17 rows and room for a sideways scroll bar.
const QRect kGrid(10, 26, kWidth - 40, 398);
}  // namespace

ApplicationObjectView::ApplicationObjectView(const SharedState& state)
    : QWidget(nullptr, Qt::Window), state_(state) {
  setObjectName("AppObjView");
  setWindowTitle("Application Object Information");
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kWidth, kHeight);
  Frame = new QGroupBox("Application Object ", this);
  Frame->setObjectName("AppObjFrame");
  Frame->setGeometry(10, 6, kWidth - 20, kHeight - 16);
  AppObjRecord = new TextGridView(static_cast<int>(ViewRows), static_cast<int>(AppObjColumns), Frame);
  AppObjRecord->setObjectName("AppObjRecord");
  AppObjRecord->setGeometry(kGrid);
  AppObjRecord->Fill(ApplicationObjectGrid(state_));
  AppObjRecord->EqualColumnsFitting(kGrid.width());
  CentreOnScreen(this);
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
