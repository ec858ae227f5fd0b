#pragma once
// Where a window opens: inside the free area of its screen (without the task
// bar), centred, never larger than that area. A window too large for a small
// screen is made smaller; its grids scroll instead.

#include <QMargins>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <initializer_list>

class QMainWindow;
class QTableView;
class QWidget;

namespace fieldset {

// The frame rectangle (title bar and borders included) a window of client
// size `size` with frame `frame` gets in `area`: its size shrunk to the area,
// but not below `minimum`, then centred; a window that still does not fit
// keeps its top-left corner (and so its title bar) inside the area.
QRect FittedFrame(QSize size, QSize minimum, QMargins frame, QRect area);

// The window's frame margins; before the window system has drawn a frame,
// an allowance for a title bar and borders.
QMargins FrameMarginsOf(const QWidget* window);

// A scroll area without a frame that asks for the whole size of what it
// holds: a window shows all of it where the screen has room, and scrolls
// only where the screen is too small (a laptop at 150 %).
class ContentScrollArea : public QScrollArea {
 public:
  explicit ContentScrollArea(QWidget* content, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

// Puts the main window's central widget into a ContentScrollArea.
void ScrollCentralWidget(QMainWindow* window);

// Resizes and moves a top-level window so that its frame lies inside the free
// area of its screen. A window whose controls need more room than the area
// has, even at their smallest, gets its content put into a ContentScrollArea
// first, so every control stays within reach.
void FitOnScreen(QWidget* window);

// The size a window wants for its content, `wanted`, shrunk to what the free
// area of its screen leaves for it; the window is then fitted.
void ResizeAndFitOnScreen(QWidget* window, QSize wanted);

// The size of a table with every row and column in view, without scroll bars.
QSize WholeTableSize(const QTableView* table);

// The size `window` wants with each of `tables` wholly in view; the window may
// then be made smaller, and the tables scroll.
QSize SizeShowingWholeTables(QWidget* window, std::initializer_list<QTableView*> tables);

}  // namespace fieldset
