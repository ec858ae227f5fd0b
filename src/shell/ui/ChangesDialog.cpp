#include "shell/ui/ChangesDialog.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "link/WriteSequence.h"
#include "widgets/ScreenFit.h"

namespace fieldset {

namespace {

// The dialog opens as wide as its longest line needs, between these many
// average characters, and as tall as its list, up to this many lines; a
// longer line wraps, a longer list scrolls, and a small screen makes the
// dialog smaller still.
constexpr int kNarrowest = 80;
constexpr int kWidest = 110;
constexpr int kTallestList = 18;
constexpr int kShortestList = 4;

QString HeadingText(std::size_t count, const QString& verb) {
  if (count == 0) return verb + " changes no setting in the controller:";
  return QString("%1 makes %2 %3 in the controller (what it holds → what it will hold):")
      .arg(verb)
      .arg(count)
      .arg(count == 1 ? "change" : "changes");
}

// One paragraph per change; a line too long for the width wraps with a
// hanging indent, so where a change starts stays plain to see.
void FillList(QTextEdit* list, const QStringList& texts) {
  const int indent = 2 * list->fontMetrics().averageCharWidth();
  QTextBlockFormat format;
  format.setLeftMargin(indent);
  format.setTextIndent(-indent);
  format.setBottomMargin(1);
  QTextCursor cursor(list->document());
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i == 0)
      cursor.setBlockFormat(format);
    else
      cursor.insertBlock(format);
    // The note that the controller changed since Connect heads the list in
    // bold: it is about the whole list, not one change.
    QTextCharFormat text;
    text.setFontWeight(texts[i].startsWith(QString::fromUtf8(ChangedSinceConnectStart)) ? QFont::Bold
                                                                                         : QFont::Normal);
    cursor.insertText(texts[i], text);
  }
  list->moveCursor(QTextCursor::Start);
}

}  // namespace

ChangesDialog::ChangesDialog(const std::vector<std::string>& lines, QWidget* parent, Action action)
    : QDialog(parent) {
  const QString verb = action == Action::Erase ? "Erase" : "Write";
  setObjectName("ChangesDialog");
  setWindowTitle("Changes to the controller");
  setModal(true);

  // A note that the controller changed since Connect heads the list; it is
  // no change of its own.
  const auto notes = static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind(ChangedSinceConnectStart, 0) == 0;
  }));
  heading_ = new QLabel(HeadingText(lines.size() - notes, verb), this);
  heading_->setObjectName("ChangesHeading");
  heading_->setWordWrap(true);

  QStringList texts;
  for (const std::string& line : lines) texts << QString::fromStdString(line);
  if (lines.size() == notes) texts << NoChangesLine;
  list_ = new QTextEdit(this);
  list_->setObjectName("ChangesList");
  list_->setAccessibleName("Changes to the controller");
  list_->setReadOnly(true);
  list_->setAcceptRichText(false);
  list_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  list_->setLineWrapMode(QTextEdit::WidgetWidth);
  FillList(list_, texts);
  heading_->setBuddy(list_);

  copyButton_ = new QPushButton("Copy All", this);
  copyButton_->setObjectName("CopyButton");
  writeButton_ = new QPushButton("&" + verb, this);
  writeButton_->setObjectName("WriteButton");
  cancelButton_ = new QPushButton("Cancel", this);
  cancelButton_->setObjectName("CancelButton");
  for (QPushButton* button : {copyButton_, writeButton_, cancelButton_}) button->setAutoDefault(false);
  // A reflex Enter must not write: Cancel is the default.
  cancelButton_->setDefault(true);
  connect(copyButton_, &QPushButton::clicked, this, &ChangesDialog::CopyAll);
  connect(writeButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(copyButton_);
  buttons->addStretch(1);
  buttons->addWidget(writeButton_);
  buttons->addWidget(cancelButton_);
  auto* whole = new QVBoxLayout(this);
  whole->addWidget(heading_);
  whole->addWidget(list_, 1);
  whole->addLayout(buttons);

  // Room for the lines as they are, within the bounds above.
  const QFontMetrics metrics(list_->font());
  const int character = metrics.averageCharWidth();
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
  const int chrome = 2 * list_->frameWidth() + 2 * static_cast<int>(list_->document()->documentMargin()) +
                     list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * character;
  const int listWidth = std::clamp(widest + chrome, kNarrowest * character, kWidest * character);
  const int rows = std::clamp(static_cast<int>(texts.size()), kShortestList, kTallestList);
  const int listHeight = rows * (metrics.lineSpacing() + 1) + chrome;
  list_->setMinimumSize(24 * character, kShortestList * metrics.lineSpacing());
  QSize wanted = sizeHint();
  wanted += QSize(std::max(listWidth - list_->sizeHint().width(), 0),
                  std::max(listHeight - list_->sizeHint().height(), 0));
  ResizeAndFitOnScreen(this, wanted);
  list_->setFocus();
}

QString ChangesDialog::ListText() const {
  return list_->toPlainText() + "\n";
}

void ChangesDialog::CopyAll() {
  QGuiApplication::clipboard()->setText(ListText());
}

}  // namespace fieldset
