#pragma once
// Checks that a window opens where a person can see all of it: its frame
// (title bar and borders) inside the free area of its screen, at no less than
// the size its layout needs, and resizable when it holds a grid.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QTableView>
#include <QWidget>

namespace fieldset::testing {

// `keptOutOfView`: controls the window keeps beyond its edge on purpose.
inline void ExpectFitsOnScreen(QWidget* window, const QStringList& keptOutOfView = {}) {
  ASSERT_NE(window, nullptr);
  const std::string name = window->objectName().toStdString();
  EXPECT_TRUE(window->isVisible()) << name;
  const QRect area = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  EXPECT_TRUE(area.contains(frame)) << name << ": frame " << frame.x() << "," << frame.y() << " "
                                    << frame.width() << "x" << frame.height() << " outside " << area.width()
                                    << "x" << area.height();
  const QSize needed = window->minimumSizeHint();
  EXPECT_GE(window->width(), needed.width()) << name << ": squeezed below what its controls need";
  EXPECT_GE(window->height(), needed.height()) << name << ": squeezed below what its controls need";
  // Every caption is as wide as its text needs: nothing is cut off.
  for (const QWidget* control : window->findChildren<QWidget*>()) {
    const auto* label = qobject_cast<const QLabel*>(control);
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if ((!label && !button) || !control->isVisibleTo(window)) continue;
    if (label && (label->text().isEmpty() || label->wordWrap())) continue;
    const QString text = label ? label->text() : button->text();
    EXPECT_GE(control->width(), control->minimumSizeHint().width())
        << name << ": \"" << text.toStdString() << "\" is cut off";
  }
  // Every control lies inside the window, or inside an area that scrolls to it.
  for (const QWidget* control : window->findChildren<QWidget*>()) {
    if (!control->isVisibleTo(window) || control->isWindow()) continue;
    bool scrolled = keptOutOfView.contains(control->objectName());
    for (const QWidget* up = control->parentWidget(); up && up != window; up = up->parentWidget())
      scrolled = scrolled || qobject_cast<const QScrollArea*>(up) != nullptr ||
                 keptOutOfView.contains(up->objectName());
    if (scrolled) continue;
    const QRect where(control->mapTo(window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(window->rect().contains(where)) << name << ": " << control->metaObject()->className() << " \""
                                                << control->objectName().toStdString() << "\" out of reach";
  }
  bool holdsGrid = false;
  for (const QTableView* grid : window->findChildren<QTableView*>())
    holdsGrid = holdsGrid || grid->isVisibleTo(window);
  if (holdsGrid) {
    EXPECT_NE(window->minimumSize(), window->maximumSize()) << name << ": a window with a grid resizes";
  }
}

}  // namespace fieldset::testing
