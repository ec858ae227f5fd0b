#pragma once
// Helpers every window shares: where a window opens and the maker's mark.

#include <QRectF>
#include <QWidget>

class QPainter;

namespace fieldset {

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
