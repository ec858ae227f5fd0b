/*
 * Builds the shared body of a result window and fills its tab bar. BuildResultWindow creates the
 * frame, the optional tab bar, the grid and the Close row, and returns the pointers the caller
 * keeps for filling. SetResultTabs later replaces the tabs and connects the caller's reaction to
 * tab changes.
 */
#include "widgets/ResultWindow.h"

#include <QGroupBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "widgets/TextGridView.h"
#include "widgets/WindowHelpers.h"

namespace fieldset {

ResultWindowBody BuildResultWindow(QWidget* window, const ResultWindowParts& parts) {
  window->setWindowFlag(Qt::Window);
  window->setObjectName(parts.WindowName);
  window->setWindowTitle(parts.Title);
  window->setAttribute(Qt::WA_DeleteOnClose);
  ResultWindowBody body;
  body.Frame = new QGroupBox(parts.FrameTitle, window);
  body.Frame->setObjectName(parts.FrameName);
  auto* inFrame = new QVBoxLayout(body.Frame);
  // A null TabsName leaves body.Tabs null, so a caller must check it before passing it to
  // SetResultTabs.
  if (parts.TabsName) {
    body.Tabs = new QTabBar(body.Frame);
    body.Tabs->setObjectName(parts.TabsName);
    body.Tabs->setExpanding(false);
    body.Tabs->setAccessibleName(parts.ReadAs);
    inFrame->setSpacing(2);
    inFrame->addWidget(body.Tabs);
  }
  body.Grid = new TextGridView(parts.Rows, parts.Columns, body.Frame);
  body.Grid->setObjectName(parts.GridName);
  body.Grid->setAccessibleName(parts.ReadAs);
  // Stretch factor 1 gives the grid all of the frame's spare height below the tabs.
  inFrame->addWidget(body.Grid, 1);
  auto* outer = new QVBoxLayout(window);
  outer->addWidget(body.Frame);
  AddCloseButton(window, outer);
  return body;
}

void SetResultTabs(QTabBar* tabs, const std::vector<ResultTab>& entries, int current,
                   const std::function<void()>& chosen) {
  {
    // Removing and adding tabs emits currentChanged; the blocker keeps the clearing and the
    // selection of `current` from reaching connections already made.
    const QSignalBlocker quiet(tabs);
    while (tabs->count() > 0) tabs->removeTab(0);
    for (const ResultTab& entry : entries) {
      const int index = tabs->addTab(entry.Caption);
      if (!entry.Key.isEmpty()) tabs->setTabData(index, entry.Key);
    }
    if (tabs->count() > 0) tabs->setCurrentIndex(current);
  }
  // Connected only after the blocker has gone, so only later changes run `chosen`; the new index
  // is not passed on.
  QObject::connect(tabs, &QTabBar::currentChanged, tabs, [chosen](int) { chosen(); });
}

}  // namespace fieldset
