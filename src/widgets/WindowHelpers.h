#pragma once
// Helpers every window shares: where a window opens and the maker's mark.

#include <QRectF>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QPushButton;

class QPainter;

namespace fieldset {

// Runs `choose` when `option` becomes checked, whatever checked it (the
// mouse, Space, the arrow keys, the accessibility action), and again when it
// is clicked while already checked, as a person re-choosing it expects.
// While `*quiet` is true (the program setting the option itself) nothing runs.
void OnOptionChosen(QAbstractButton* option, const std::function<void()>& choose, const bool* quiet = nullptr);

// Tab and Shift+Tab into a group of options land on its checked option (on
// the first that can take the focus when none is checked), and leave the
// group with the next Tab; the arrow keys move between the options. The
// program may check options with their signals blocked: the group looks
// again each time the keyboard enters it. `Update` of the returned object
// sets the tab stop at once.
class OptionTabStop;
OptionTabStop* TabLandsOnCheckedOption(std::vector<QAbstractButton*> options);

// The keyboard's way out of a view: a "Close" button (`CloseButton`) at the
// right end of a new row of `layout`, and Escape, both closing `window`.
QPushButton* AddCloseButton(QWidget* window, QBoxLayout* layout);

class OptionTabStop : public QObject {
 public:
  OptionTabStop(std::vector<QAbstractButton*> options, QObject* parent);
  // The checked option takes the Tab key's focus, the others only the pointer's.
  void Update();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractButton* Stop() const;
  std::vector<QAbstractButton*> options_;
};

// Centres a top-level window on the free area of its screen (without the task bar).
void CentreOnScreen(QWidget* window);

// The maker's mark, drawn by the program.
class LogoPicture : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override;
};

// Paints the mark into `area` of any paint device.
void PaintLogo(QPainter& painter, const QRectF& area);

}  // namespace fieldset
