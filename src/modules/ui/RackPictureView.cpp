/*
 * Draws a rack: a rounded body, a CPU module with a port and three switch windows, a title naming
 * the slot count, and one grey bay per slot. BayRect gives each bay the width it has in an 8-slot
 * rack, so paintEvent ends the body after the last bay and smaller racks draw shorter.
 */
#include "modules/ui/RackPictureView.h"

#include <QPainter>

namespace fieldset {

namespace {
constexpr int kCpuWidth = 64;
constexpr int kMargin = 8;
}  // namespace

RackPictureView::RackPictureView(int slotCount, QWidget* parent) : QWidget(parent), slotCount_(slotCount) {
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QRect RackPictureView::BayRect(int slotCount, int slot, QSize size) {
  (void)slotCount;
  const int left = kMargin + kCpuWidth + 6;
  // Bays keep the width they have in an 8-slot rack; smaller racks are shorter.
  const int bayWidth = (size.width() - left - kMargin) / 8;
  return QRect(left + slot * bayWidth + 2, kMargin + 22, bayWidth - 4, size.height() - 2 * kMargin - 30);
}

void RackPictureView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QSize s = size();
  // The body stops half a margin past the last bay's right edge, so its length follows the slot
  // count.
  const QRect lastBay = BayRect(slotCount_, slotCount_ - 1, s);
  const QRect body(kMargin / 2, kMargin / 2, lastBay.right() + kMargin - kMargin / 2, s.height() - kMargin);
  p.setPen(QPen(QColor(60, 60, 60), 2));
  p.setBrush(QColor(225, 228, 232));
  p.drawRoundedRect(body, 6, 6);
  // CPU module with its console port and the switch windows.
  const QRect cpu(kMargin, kMargin + 22, kCpuWidth, s.height() - 2 * kMargin - 30);
  p.setBrush(QColor(70, 90, 120));
  p.drawRect(cpu);
  p.setPen(Qt::white);
  p.drawText(cpu.adjusted(0, 6, 0, 0), Qt::AlignHCenter | Qt::AlignTop, "CPU");
  p.setBrush(QColor(30, 30, 30));
  p.drawRect(cpu.center().x() - 10, cpu.bottom() - 34, 20, 12);
  p.setBrush(QColor(200, 200, 200));
  for (int i = 0; i < 3; ++i) p.drawRect(cpu.left() + 10, cpu.top() + 34 + i * 18, cpu.width() - 20, 10);
  p.setPen(QColor(60, 60, 60));
  p.drawText(QRect(body.left(), body.top() + 2, body.width(), 18), Qt::AlignCenter,
             QString("Trellis %1-slot rack").arg(slotCount_));
  p.setBrush(QColor(170, 175, 182));
  p.setPen(QPen(QColor(90, 90, 90), 1));
  for (int slot = 0; slot < slotCount_; ++slot) p.drawRect(BayRect(slotCount_, slot, s));
}

}  // namespace fieldset
