#include "widgets/ScreenFit.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace fieldset {

QRect FittedFrame(QSize size, QSize minimum, QMargins frame, QRect area) {
  const QSize room = area.size().shrunkBy(frame);
  const QSize client = size.boundedTo(room).expandedTo(minimum);
  QRect outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, client.grownBy(frame), area);
  // Larger than the area even at its smallest: the title bar stays reachable.
  outer.moveLeft(std::max(outer.left(), area.left()));
  outer.moveTop(std::max(outer.top(), area.top()));
  return outer;
}

QMargins FrameMarginsOf(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect client = window->geometry();
  if (frame != client) {
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
  }
  // Not framed yet: a title bar and thin borders, as window managers draw them.
  const int title = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 24) + 8;
  return {6, title, 6, 6};
}

ContentScrollArea::ContentScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setObjectName("ContentScroll");
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setWidget(content);
}

QSize ContentScrollArea::sizeHint() const {
  const QSize content = widget() ? widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) : QSize();
  return content.grownBy(contentsMargins());
}

QSize ContentScrollArea::minimumSizeHint() const {
  // Room for both scroll bars and a little of the content between them.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return {4 * bar, 4 * bar};
}

void ScrollCentralWidget(QMainWindow* window) {
  QWidget* content = window->takeCentralWidget();
  window->setCentralWidget(new ContentScrollArea(content, window));
}

namespace {

bool ScrollsItsContent(const QWidget* window) {
  if (const auto* main = qobject_cast<const QMainWindow*>(window))
    return dynamic_cast<const ContentScrollArea*>(main->centralWidget()) != nullptr;
  return window->layout() && window->layout()->count() == 1 &&
         dynamic_cast<ContentScrollArea*>(window->layout()->itemAt(0)->widget()) != nullptr;
}

// Moves the window's layout, with the controls it holds, into a scroll area
// that becomes the window's only content.
void PutContentInScrollArea(QWidget* window) {
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    if (main->centralWidget()) ScrollCentralWidget(main);
    return;
  }
  QLayout* layout = window->layout();
  if (!layout) return;
  auto* content = new QWidget;
  content->setObjectName("ScrolledContent");
  // A widget takes the layout off the window, and the layout's controls with it.
  content->setLayout(layout);
  auto* outer = new QVBoxLayout(window);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ContentScrollArea(content, window));
}

}  // namespace

void FitOnScreen(QWidget* window) {
  if (window->layout()) window->layout()->activate();
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QMargins frame = FrameMarginsOf(window);
  const QSize room = screen->availableGeometry().size().shrunkBy(frame);
  const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
  if ((smallest.width() > room.width() || smallest.height() > room.height()) && !ScrollsItsContent(window)) {
    PutContentInScrollArea(window);
    window->layout()->activate();
  }
  const QRect outer = FittedFrame(window->size(), window->minimumSize(), frame, screen->availableGeometry());
  const QSize client = outer.size().shrunkBy(frame);
  if (client != window->size()) window->resize(client);
  // A top-level window's position is that of its frame.
  window->move(outer.topLeft());
}

void ResizeAndFitOnScreen(QWidget* window, QSize wanted) {
  window->resize(wanted.expandedTo(window->minimumSizeHint()));
  FitOnScreen(window);
}

QSize WholeTableSize(const QTableView* table) {
  int width = 2 * table->frameWidth();
  int height = 2 * table->frameWidth();
  const QHeaderView* columns = table->horizontalHeader();
  const QHeaderView* rows = table->verticalHeader();
  for (int c = 0; c < columns->count(); ++c) width += columns->sectionSize(c);
  for (int r = 0; r < rows->count(); ++r) height += rows->sectionSize(r);
  if (rows->isVisible()) width += rows->width();
  if (columns->isVisible()) height += columns->height();
  return {width, height};
}

QSize SizeShowingWholeTables(QWidget* window, std::initializer_list<QTableView*> tables) {
  // Each table in the layout stands for its size hint; the window grows by
  // what the whole table needs beyond that.
  QSize wanted = window->sizeHint();
  for (QTableView* table : tables) {
    // Room for a sideways scroll bar, which a narrow screen brings.
    const int scrollBar = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    const QSize more = WholeTableSize(table) + QSize(0, scrollBar) - table->sizeHint();
    wanted += QSize(std::max(more.width(), 0), std::max(more.height(), 0));
  }
  return wanted;
}

}  // namespace fieldset
