#include "widgets/WindowHelpers.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <memory>

namespace fieldset {

void OnOptionChosen(QAbstractButton* option, std::function<void()> choose, const bool* quiet) {
  // A click that checks the option toggles it first; that click is the same choice.
  auto toggledByThisClick = std::make_shared<bool>(false);
  QObject::connect(option, &QAbstractButton::toggled, option, [=](bool on) {
    if (!on || (quiet && *quiet)) return;
    *toggledByThisClick = true;
    choose();
  });
  QObject::connect(option, &QAbstractButton::clicked, option, [=] {
    const bool alreadyChosen = *toggledByThisClick;
    *toggledByThisClick = false;
    if (!alreadyChosen && option->isChecked()) choose();
  });
}

QPushButton* AddCloseButton(QWidget* window, QBoxLayout* layout) {
  auto* close = new QPushButton("Close", window);
  close->setObjectName("CloseButton");
  close->setAccessibleName("Close");
  close->setToolTip("Close this window (Esc)");
  QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  escape->setContext(Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(close);
  layout->addLayout(row);
  return close;
}

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return;
  window->setGeometry(
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), screen->availableGeometry()));
}

void PaintLogo(QPainter& p, const QRectF& area) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = area.adjusted(4, 4, -4, -4);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 70, 120));
  p.drawRoundedRect(r, 10, 10);
  p.setBrush(QColor(235, 180, 40));
  // A small rack of four modules.
  const double w = r.width() / 6;
  for (int i = 0; i < 4; ++i)
    p.drawRect(QRectF(r.left() + w * (1 + i) + 2, r.top() + r.height() * 0.3, w - 4, r.height() * 0.45));
  p.restore();
}

void LogoPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintLogo(p, rect());
}

}  // namespace fieldset
