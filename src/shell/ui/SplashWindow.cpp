/*
 * Draws a 420 by 200 white splash with the logo on the left and the program name and release line
 * beside it, then shows it centred for one second while a local event loop keeps events running.
 */
#include "shell/ui/SplashWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QSplashScreen>
#include <QTimer>

#include "widgets/WindowHelpers.h"

namespace fieldset {

namespace {

QPixmap SplashPicture() {
  QPixmap picture(420, 200);
  picture.fill(Qt::white);
  QPainter p(&picture);
  PaintLogo(p, QRectF(20, 40, 120, 120));
  p.setPen(Qt::black);
  QFont font = QApplication::font();
  // Title is bold and 12 points larger than the application font; the release line returns to the
  // plain font.
  font.setPointSize(font.pointSize() + 12);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(170, 50, 230, 44), Qt::AlignLeft | Qt::AlignVCenter, "Fieldset");
  p.setFont(QApplication::font());
  p.drawText(QRect(170, 110, 230, 24), Qt::AlignLeft | Qt::AlignVCenter, "Release revision: ver 2.01");
  return picture;
}

}  // namespace

void ShowSplashForOneSecond() {
  QSplashScreen splash(SplashPicture());
  splash.setObjectName("Logo");
  CentreOnScreen(&splash);
  splash.show();
  QEventLoop loop;
  QTimer::singleShot(1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);  // monotonic timer
  // Blocks here until the single-shot timer quits the loop after 1000 ms.
  loop.exec();
  splash.close();
}

}  // namespace fieldset
