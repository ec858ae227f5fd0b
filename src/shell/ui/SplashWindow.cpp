#include "shell/ui/SplashWindow.h"

#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "shell/ui/AboutWindow.h"

namespace fieldset {

void LogoPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect().adjusted(4, 4, -4, -4);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 70, 120));
  p.drawRoundedRect(r, 10, 10);
  p.setBrush(QColor(235, 180, 40));
  // A small rack of four modules.
  const double w = r.width() / 6;
  for (int i = 0; i < 4; ++i)
    p.drawRect(QRectF(r.left() + w * (1 + i) + 2, r.top() + r.height() * 0.3, w - 4, r.height() * 0.45));
}

SplashWindow::SplashWindow() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("Logo");
  setFixedSize(420, 200);
  setStyleSheet("background: white;");
  auto* logo = new LogoPicture(this);
  logo->setGeometry(20, 40, 120, 120);
  auto* product = new QLabel("Fieldset", this);
  product->setGeometry(170, 50, 230, 44);
  QFont font = product->font();
  font.setPointSize(font.pointSize() + 12);
  font.setBold(true);
  product->setFont(font);
  auto* release = new QLabel("Release revision: ver 2.01", this);
  release->setGeometry(170, 110, 230, 24);
  CentreOnScreen(this);
}

void ShowSplashForOneSecond() {
  SplashWindow splash;
  splash.show();
  QEventLoop loop;
  QTimer::singleShot(1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);  // monotonic timer
  loop.exec();
  splash.close();
}

}  // namespace fieldset
