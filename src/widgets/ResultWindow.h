#pragma once
// The body the result windows share: a titled frame holding a bar of tabs
// (for the windows that have them) above a read-only grid, with the Close
// button below the frame. What a grid shows stays each window's own.

#include <QString>
#include <functional>
#include <vector>

class QGroupBox;
class QTabBar;
class QWidget;

namespace fieldset {

class TextGridView;

// The documented names and texts of a result window's parts.
struct ResultWindowParts {
  const char* WindowName = "";
  QString Title;
  const char* FrameName = "";
  QString FrameTitle;
  const char* TabsName = nullptr;  // nullptr: a window without tabs
  const char* GridName = "";
  QString ReadAs;  // what a screen reader calls the grid and the tabs
  int Rows = 0;
  int Columns = 0;
};

struct ResultWindowBody {
  QGroupBox* Frame = nullptr;
  QTabBar* Tabs = nullptr;  // nullptr for a window without tabs
  TextGridView* Grid = nullptr;
};

// Makes `window` a window of its own that is deleted when closed, named and
// titled from `parts`, and lays out its body.
ResultWindowBody BuildResultWindow(QWidget* window, const ResultWindowParts& parts);

struct ResultTab {
  QString Caption;
  QString Key;  // the tab's data; empty for none
};

// Puts `entries` in the bar in order and selects `current` without
// announcing it; from then on `chosen` runs whenever the person chooses a tab.
void SetResultTabs(QTabBar* tabs, const std::vector<ResultTab>& entries, int current,
                   const std::function<void()>& chosen);

}  // namespace fieldset
