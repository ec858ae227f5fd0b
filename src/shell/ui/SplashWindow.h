#pragma once
// The splash shown for one second at start.

#include <QWidget>

namespace fieldset {

// The maker's mark, drawn by the program.
class LogoPicture : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override;
};

class SplashWindow : public QWidget {
 public:
  SplashWindow();
};

// Shows the splash, lets one second pass on a monotonic clock while the
// events run, closes it. Midnight cannot stall it.
void ShowSplashForOneSecond();

}  // namespace fieldset
