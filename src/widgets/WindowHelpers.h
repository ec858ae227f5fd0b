#pragma once
// Helpers every window shares: where a window opens and the maker's mark.

#include <QRectF>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QBoxLayout;
class QPushButton;

class QPainter;

namespace fieldset {

// Runs `choose` when `option` becomes checked, whatever checked it (the
// mouse, Space, the arrow keys, the accessibility action), and again when it
// is clicked while already checked, as a person re-choosing it expects.
// While `*quiet` is true (the program setting the option itself) nothing runs.
void OnOptionChosen(QAbstractButton* option, std::function<void()> choose, const bool* quiet = nullptr);

// The keyboard's way out of a view: a "Close" button (`CloseButton`) at the
// right end of a new row of `layout`, and Escape, both closing `window`.
QPushButton* AddCloseButton(QWidget* window, QBoxLayout* layout);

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
