#include "shell/ui/ChangesDialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/ui/ScreenFit.h"

namespace fieldset {

namespace {

// The dialog opens as wide as its longest line needs, up to this many
// average characters, and as tall as its list, up to this many lines; a
// longer line wraps, a longer list scrolls.
constexpr int kWidestLine = 90;
constexpr int kTallestList = 18;
constexpr int kShortestList = 4;

QString HeadingText(std::size_t count) {
  if (count == 0) return "Write changes no setting in the controller:";
  return QString("Write makes %1 %2 in the controller (what it holds → what it will hold):")
      .arg(count)
      .arg(count == 1 ? "change" : "changes");
}

}  // namespace

ChangesDialog::ChangesDialog(const std::vector<std::string>& lines, QWidget* parent) : QDialog(parent) {
  setObjectName("ChangesDialog");
  setWindowTitle("Changes to the controller");
  setModal(true);

  heading_ = new QLabel(HeadingText(lines.size()), this);
  heading_->setObjectName("ChangesHeading");
  heading_->setWordWrap(true);

  QStringList texts;
  for (const std::string& line : lines) texts << QString::fromStdString(line);
  if (texts.isEmpty()) texts << NoChangesLine;
  list_ = new QPlainTextEdit(this);
  list_->setObjectName("ChangesList");
  list_->setAccessibleName("Changes to the controller");
  list_->setReadOnly(true);
  list_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  list_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  list_->setPlainText(texts.join('\n'));
  heading_->setBuddy(list_);

  copyButton_ = new QPushButton("Copy All", this);
  copyButton_->setObjectName("CopyButton");
  copyButton_->setAutoDefault(false);
  writeButton_ = new QPushButton("&Write", this);
  writeButton_->setObjectName("WriteButton");
  cancelButton_ = new QPushButton("Cancel", this);
  cancelButton_->setObjectName("CancelButton");
  // A reflex Enter must not write: Cancel is the default.
  cancelButton_->setDefault(true);
  auto* buttons = new QDialogButtonBox(this);
  buttons->setObjectName("ChangesButtons");
  buttons->addButton(copyButton_, QDialogButtonBox::ActionRole);
  buttons->addButton(writeButton_, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancelButton_, QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(copyButton_, &QPushButton::clicked, this, &ChangesDialog::CopyAll);

  auto* whole = new QVBoxLayout(this);
  whole->addWidget(heading_);
  whole->addWidget(list_, 1);
  whole->addWidget(buttons);

  // Room for the lines as they are, within the bounds above; the screen may
  // make it smaller still.
  const QFontMetrics metrics(list_->font());
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
  const int chrome = 2 * list_->frameWidth() + 2 * static_cast<int>(list_->document()->documentMargin()) +
                     list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
  const int listWidth =
      std::clamp(widest + chrome, 40 * metrics.averageCharWidth(), kWidestLine * metrics.averageCharWidth());
  const int rows = std::clamp(static_cast<int>(texts.size()), kShortestList, kTallestList);
  const int listHeight = rows * metrics.lineSpacing() + chrome;
  list_->setMinimumSize(20 * metrics.averageCharWidth(), kShortestList * metrics.lineSpacing());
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
