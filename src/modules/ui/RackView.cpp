#include "modules/ui/RackView.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>

#include "modules/ui/RackPictureView.h"

namespace fieldset {

namespace {
constexpr std::array<int, 4> kSlotCounts = {8, 4, 2, 1};
// The drawn geometry: the picture below a strip for the slot labels.
constexpr int kMarkStrip = 18;
const QRect kPicture(0, kMarkStrip, 334, 200);
constexpr int kMarkHeight = 16;
}  // namespace

RackView::RackView(QWidget* parent) : QWidget(parent) {
  setObjectName("RackView");
  setFixedSize(kPicture.right() + 1, kPicture.bottom() + 1);
  for (int i = 0; i < 4; ++i) {
    auto* picture = new RackPictureView(kSlotCounts[static_cast<std::size_t>(i)], this);
    picture->setObjectName(QString("Trellis_%1").arg(i));
    picture->setGeometry(kPicture);
    picture->setMouseTracking(true);
    picture->installEventFilter(this);
    picture->hide();
    pictures_[static_cast<std::size_t>(i)] = picture;
  }
  for (int s = 0; s < 8; ++s) {
    auto* button = new QPushButton(QString::number(s), this);
    button->setObjectName(QString("Slot_%1").arg(s));
    button->setAccessibleName(QString("Slot %1").arg(s));
    button->setCheckable(true);
    button->setMouseTracking(true);
    button->installEventFilter(this);
    // Every rack size keeps the bays where the 8-slot rack has them.
    const QRect bay = RackPictureView::BayRect(8, s, kPicture.size()).translated(kPicture.topLeft());
    button->setGeometry(bay.adjusted(2, 24, -2, -4));
    button->hide();
    slots_[static_cast<std::size_t>(s)] = button;
    SetSlotColour(s, false);
  }
}

void RackView::ShowPictureFor(int slotCount) {
  for (auto* picture : pictures_) picture->setVisible(picture->slotCount() == slotCount);
}

void RackView::SetSlotColour(int slot, bool red) {
  QPushButton* button = slotButton(slot);
  const QColor colour = red ? QColor(255, 0, 0) : QColor(192, 192, 192);
  button->setProperty("backColour", colour);
  // A border of its own makes the style paint the colour flat, as given.
  button->setStyleSheet(QString("QPushButton { background-color: %1; border: 1px solid #505050; }"
                                "QPushButton:focus { border: 2px solid #202020; }")
                            .arg(colour.name()));
}

QRect RackView::MarkRect(int slot, int width) const {
  const int centre = slotButton(slot)->geometry().center().x();
  const int left = std::clamp(centre - width / 2, 0, this->width() - width);
  return QRect(left, 0, width, kMarkHeight);
}

bool RackView::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  for (int s = 0; s < 8; ++s) {
    if (watched != slots_[static_cast<std::size_t>(s)]) continue;
    if (type == QEvent::Enter) emit slotHovered(s);
    // A button ignores a move with no button down, so the move would go on to
    // the rack and its frame, whose "pointer left the slot" handling would
    // undo the highlight at once. The slot keeps the moves it acts on.
    if (type == QEvent::MouseMove) {
      emit slotHovered(s);
      return true;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) return true;
    if (type == QEvent::MouseButtonRelease) {
      emit slotPressed(s, static_cast<QMouseEvent*>(event)->button());
      return true;
    }
    // Reached by the keyboard, the slot says what the pointer's tooltip says.
    if (type == QEvent::FocusIn) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      QPushButton* button = slots_[static_cast<std::size_t>(s)];
      if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !button->toolTip().isEmpty())
        QToolTip::showText(button->mapToGlobal(QPoint(0, button->height())), button->toolTip(), button);
      return false;
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Select) return false;
      if (type == QEvent::KeyRelease && !key->isAutoRepeat()) emit slotPressed(s, Qt::LeftButton);
      return true;
    }
    return false;
  }
  if (type == QEvent::MouseMove) {
    for (auto* picture : pictures_) {
      if (watched != picture) continue;
      emit pictureHovered();
      // The picture is the rack's own place: the move ends here.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace fieldset
