/*
 * A read-only line edit that paints a middle-elided copy of a text too wide for it and adds the
 * whole text to the tooltip. ShownText, paintEvent and ToolTipText all measure against the same
 * TextArea, so what is painted and what the tooltip adds always agree.
 */
#include "widgets/StatusLine.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace fieldset {

StatusLine::StatusLine(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  // Read, not filled in: the pointer may select it for copying, Tab passes by.
  setFocusPolicy(Qt::ClickFocus);
}

QRect StatusLine::TextArea() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  // A line edit keeps two pixels beside its text, and the margins set on it.
  return contents.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
}

QString StatusLine::ShownText() const {
  // ShownText equals text() exactly when the whole text fits; paintEvent and ToolTipText both rely
  // on that test.
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextArea().width());
}

QString StatusLine::ToolTipText() const {
  QStringList lines;
  if (ShownText() != text()) lines << text();
  // A tooltip equal to the text is left out, so the same line never appears twice.
  if (!toolTip().isEmpty() && toolTip() != text()) lines << toolTip();
  return lines.join('\n');
}

void StatusLine::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  // An uncut text is left to QLineEdit's own painting; only a cut text gets the panel and the
  // elided text drawn here.
  if (shown == text()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.drawText(TextArea(), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

bool StatusLine::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const QString tip = ToolTipText();
    // With nothing to show, any old tooltip is hidden, and returning true keeps QLineEdit's
    // default handling from showing toolTip() on its own.
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
    }
    return true;
  }
  return QLineEdit::event(event);
}

}  // namespace fieldset
