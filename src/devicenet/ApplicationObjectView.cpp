/*
 * Shows the application objects of a shared state in one top-level grid window, with at most one
 * such window at a time, held in a file-scope QPointer. Open reuses that window or builds a new
 * one, Unload deletes it, and closing it deletes it too. In every case the pointer turns null and
 * Loaded returns null. The grid is filled once when the window is built, so later changes to the
 * state only show after it is rebuilt.
 */
#include "devicenet/ApplicationObjectView.h"

#include <QGroupBox>
#include <QPointer>
#include <QVBoxLayout>

#include "devicenet/ResultGrids.h"
#include "shell/AboutWindow.h"
#include "shell/TextGridView.h"

namespace fieldset {

namespace {
// QPointer turns null by itself when the window is deleted, whether by closing or by Unload.
QPointer<ApplicationObjectView> loaded;
}  // namespace

ApplicationObjectView::ApplicationObjectView(const SharedState& state)
    : QWidget(nullptr, Qt::Window), state_(state) {
  setObjectName("AppObjView");
  setWindowTitle("Application Object Information");
  // Closing deletes the window, which is what clears the loaded pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1180, 470);
  Frame = new QGroupBox("Application Object ", this);
  Frame->setObjectName("AppObjFrame");
  AppObjRecord = new TextGridView(static_cast<int>(ViewRows), static_cast<int>(AppObjColumns), Frame);
  AppObjRecord->setObjectName("AppObjRecord");
  AppObjRecord->EqualColumns();
  // Filled only here; nothing refreshes the grid afterwards.
  AppObjRecord->Fill(ApplicationObjectGrid(state_));
  auto* inner = new QVBoxLayout(Frame);
  inner->addWidget(AppObjRecord);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(Frame);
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
  // Deleting clears the QPointer, so the next Open builds a fresh window.
  delete loaded.data();
}

}  // namespace fieldset
