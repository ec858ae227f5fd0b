/*
 * Small Qt helpers the windows share. OnOptionChosen runs a callback once per choice of a
 * checkable button. OptionTabStop makes one option of a group the Tab stop and refreshes it on
 * toggles, enable and show changes, and keyboard focus. The rest add a Close button with Escape,
 * centre a window and paint the mark.
 */
#include "widgets/WindowHelpers.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <memory>

namespace fieldset {

void OnOptionChosen(QAbstractButton* option, const std::function<void()>& choose, const bool* quiet) {
  // A click that checks the option toggles it first; that click is the same choice.
  auto toggledByThisClick = std::make_shared<bool>(false);
  QObject::connect(option, &QAbstractButton::toggled, option, [=](bool on) {
    // Unchecking is never a choice, and while *quiet is set, checks made by the program are
    // ignored without setting the flag.
    if (!on || (quiet && *quiet)) return;
    *toggledByThisClick = true;
    choose();
  });
  QObject::connect(option, &QAbstractButton::clicked, option, [=] {
    const bool alreadyChosen = *toggledByThisClick;
    *toggledByThisClick = false;
    // Clicking an option that is already checked emits no toggled signal, so this branch is the
    // re-choice.
    if (!alreadyChosen && option->isChecked()) choose();
  });
}

OptionTabStop::OptionTabStop(std::vector<QAbstractButton*> options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  for (QAbstractButton* option : options_) {
    option->installEventFilter(this);
    connect(option, &QAbstractButton::toggled, this, &OptionTabStop::Update);
  }
  Update();
}

QAbstractButton* OptionTabStop::Stop() const {
  // Hidden or disabled options cannot take the focus; if none is usable, the first option is still
  // returned.
  const auto usable = [](const QAbstractButton* b) { return b->isEnabled() && !b->isHidden(); };
  for (QAbstractButton* option : options_)
    if (option->isChecked() && usable(option)) return option;
  for (QAbstractButton* option : options_)
    if (usable(option)) return option;
  return options_.empty() ? nullptr : options_.front();
}

void OptionTabStop::Update() {
  QAbstractButton* stop = Stop();
  for (QAbstractButton* option : options_)
    option->setFocusPolicy(option == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool OptionTabStop::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Enabling, showing or hiding an option can change which one is usable, so the stop is
  // recomputed.
  if (type == QEvent::EnabledChange || type == QEvent::ShowToParent || type == QEvent::HideToParent) Update();
  if (type != QEvent::FocusIn) return false;
  const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
  if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
  // Options checked with their signals blocked have not moved the stop yet.
  Update();
  QAbstractButton* stop = Stop();
  // Keyboard focus that lands on an option other than the stop is handed on with the same reason;
  // returning false still lets the watched button receive its FocusIn.
  if (stop && watched != stop) stop->setFocus(reason);
  return false;
}

OptionTabStop* TabLandsOnCheckedOption(std::vector<QAbstractButton*> options) {
  if (options.empty()) return nullptr;
  // Parented to the first option, so the object is deleted with that button.
  return new OptionTabStop(options, options.front());
}

QPushButton* AddCloseButton(QWidget* window, QBoxLayout* layout) {
  auto* close = new QPushButton("Close", window);
  close->setObjectName("CloseButton");
  close->setAccessibleName("Close");
  close->setToolTip("Close this window (Esc)");
  QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  // WindowShortcut: Escape closes this window from any of its controls, but not from other
  // windows.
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
  // For an r 60 pixels wide, w is 10: modules start 12, 22, 32 and 42 pixels from r's left, each 6
  // wide, from 30% to 75% of its height.
  for (int i = 0; i < 4; ++i)
    p.drawRect(QRectF(r.left() + w * (1 + i) + 2, r.top() + r.height() * 0.3, w - 4, r.height() * 0.45));
  p.restore();
}

void LogoPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintLogo(p, rect());
}

}  // namespace fieldset
