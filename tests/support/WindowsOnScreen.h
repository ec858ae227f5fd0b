#pragma once
// Checks that a window opens where a person can see all of it: its frame
// (title bar and borders) inside the free area of its screen, at no less than
// the size its layout needs, and resizable when it holds a grid.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QWidget>

namespace fieldset::testing {

inline void ExpectFitsOnScreen(QWidget* window) {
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
  bool holdsGrid = false;
  for (const QTableView* grid : window->findChildren<QTableView*>())
    holdsGrid = holdsGrid || grid->isVisibleTo(window);
  if (holdsGrid) {
    EXPECT_NE(window->minimumSize(), window->maximumSize()) << name << ": a window with a grid resizes";
  }
}

}  // namespace fieldset::testing
