#pragma once
// A status line: one read-only line of what just happened. A text longer
// than the line shows its start and its end with "…" between them (a file
// name keeps its folder and its node), and the whole text is in the tooltip,
// above any detail the window puts there. text() is always the whole text.

#include <QLineEdit>

namespace fieldset {

class StatusLine : public QLineEdit {
 public:
  explicit StatusLine(QWidget* parent = nullptr);

  // What the line shows now: the whole text, or its start and end.
  QString ShownText() const;
  // What the tooltip shows now: the whole text when it is cut, then the detail.
  QString ToolTipText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRect TextArea() const;
};

}  // namespace fieldset
