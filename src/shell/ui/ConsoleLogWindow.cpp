#include "shell/ui/ConsoleLogWindow.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace fieldset {

ConsoleLogWindow::ConsoleLogWindow(ConsoleLog& log, Operator& op, QWidget* parent)
    : QWidget(parent, Qt::Window), log_(log), op_(op) {
  setObjectName("ConsoleLogWindow");
  setWindowTitle("Console Log");
  setAttribute(Qt::WA_DeleteOnClose);
  LogText = new QPlainTextEdit(this);
  LogText->setObjectName("LogText");
  LogText->setAccessibleName("Console Log");
  LogText->setReadOnly(true);
  LogText->setLineWrapMode(QPlainTextEdit::NoWrap);
  LogText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The window never holds more than the log keeps.
  LogText->setMaximumBlockCount(static_cast<int>(ConsoleLog::MaxLines));
  SaveLogAs = new QPushButton("Save As…", this);
  SaveLogAs->setObjectName("SaveLogAs");
  ClearLogButton = new QPushButton("Clear", this);
  ClearLogButton->setObjectName("ClearLog");
  for (QPushButton* button : {SaveLogAs, ClearLogButton}) button->setAccessibleName(button->text());
  connect(SaveLogAs, &QPushButton::clicked, this, &ConsoleLogWindow::AskAndSave);
  connect(ClearLogButton, &QPushButton::clicked, this, &ConsoleLogWindow::ClearLog);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SaveLogAs);
  buttons->addWidget(ClearLogButton);
  auto* whole = new QVBoxLayout(this);
  whole->addWidget(LogText, 1);
  whole->addLayout(buttons);
  resize(760, 420);

  QStringList lines;
  for (std::size_t i = 0; i < log_.Size(); ++i) lines << QString::fromStdString(FormatLogLine(log_.Line(i)));
  LogText->setPlainText(lines.join('\n'));
  listener_ = log_.AddListener([this](const ConsoleLogLine& line) {
    LogText->appendPlainText(QString::fromStdString(FormatLogLine(line)));
    // Follows the end, wherever the person had scrolled.
    LogText->verticalScrollBar()->setValue(LogText->verticalScrollBar()->maximum());
  });
  LogText->verticalScrollBar()->setValue(LogText->verticalScrollBar()->maximum());
}

ConsoleLogWindow::~ConsoleLogWindow() {
  log_.RemoveListener(listener_);
}

bool ConsoleLogWindow::SaveTo(const QString& path) {
  const FileWriteResult result = log_.Save(std::filesystem::path(path.toStdString()));
  if (!result.Ok) op_.ShowMessage(result.Error, "Console Log", Operator::Icon::Error);
  return result.Ok;
}

void ConsoleLogWindow::ClearLog() {
  log_.Clear();
  LogText->clear();
}

void ConsoleLogWindow::AskAndSave() {
  const QString path = QFileDialog::getSaveFileName(this, "Save Console Log", "fieldset-console-log.txt",
                                                    "Text files (*.txt);;All files (*)");
  if (!path.isEmpty()) SaveTo(path);
}

}  // namespace fieldset
