/*
 * A window on a ConsoleLog shared with the link. It shows the lines already logged, adds each new
 * line as the log's listener reports it, and unregisters that listener when destroyed. Save As
 * asks for a path and saves through the log itself, reporting a failure through the Operator;
 * Clear empties both the log and the view.
 */
#include "shell/ui/ConsoleLogWindow.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "widgets/ScreenFit.h"

namespace fieldset {

ConsoleLogWindow::ConsoleLogWindow(ConsoleLog& log, Operator& op, QWidget* parent)
    : QWidget(parent, Qt::Window), log_(log), op_(op) {
  setObjectName("ConsoleLogWindow");
  setWindowTitle("Console Log");
  setAttribute(Qt::WA_DeleteOnClose);
  logText_ = new QPlainTextEdit(this);
  logText_->setObjectName("LogText");
  logText_->setAccessibleName("Console Log");
  logText_->setReadOnly(true);
  logText_->setLineWrapMode(QPlainTextEdit::NoWrap);
  logText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The window never holds more than the log keeps.
  logText_->setMaximumBlockCount(static_cast<int>(ConsoleLog::MaxLines));
  saveAsButton_ = new QPushButton("Save As…", this);
  saveAsButton_->setObjectName("SaveLogAs");
  clearButton_ = new QPushButton("Clear", this);
  clearButton_->setObjectName("ClearLog");
  for (QPushButton* button : {saveAsButton_, clearButton_}) button->setAccessibleName(button->text());
  connect(saveAsButton_, &QPushButton::clicked, this, &ConsoleLogWindow::AskAndSave);
  connect(clearButton_, &QPushButton::clicked, this, &ConsoleLogWindow::ClearLog);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(saveAsButton_);
  buttons->addWidget(clearButton_);
  auto* whole = new QVBoxLayout(this);
  whole->addWidget(logText_, 1);
  whole->addLayout(buttons);
  resize(760, 420);
  FitOnScreen(this);

  QStringList lines;
  // Lines logged before the window opened are formatted with FormatLogLine, as new ones are, and
  // set in one call.
  for (std::size_t i = 0; i < log_.Size(); ++i) lines << QString::fromStdString(FormatLogLine(log_.Line(i)));
  logText_->setPlainText(lines.join('\n'));
  // The listener is registered only after the earlier lines are shown; its id is kept in listener_
  // for the destructor.
  listener_ = log_.AddListener([this](const ConsoleLogLine& line) {
    logText_->appendPlainText(QString::fromStdString(FormatLogLine(line)));
    // Follows the end, wherever the person had scrolled.
    logText_->verticalScrollBar()->setValue(logText_->verticalScrollBar()->maximum());
  });
  logText_->verticalScrollBar()->setValue(logText_->verticalScrollBar()->maximum());
}

ConsoleLogWindow::~ConsoleLogWindow() {
  // The log can outlive this window, so the listener, whose lambda holds this, must be removed
  // before the window goes.
  log_.RemoveListener(listener_);
}

bool ConsoleLogWindow::SaveTo(const QString& path) {
  const FileWriteResult result = log_.Save(std::filesystem::path(path.toStdString()));
  // The result's Error text is shown as it stands, under the window's title.
  if (!result.Ok) op_.ShowMessage(result.Error, "Console Log", Operator::Icon::Error);
  return result.Ok;
}

void ConsoleLogWindow::ClearLog() {
  log_.Clear();
  // Clearing the view as well keeps it matched to the emptied log; lines logged afterwards arrive
  // through the listener.
  logText_->clear();
}

void ConsoleLogWindow::AskAndSave() {
  const QString path = QFileDialog::getSaveFileName(this, "Save Console Log", "fieldset-console-log.txt",
                                                    "Text files (*.txt);;All files (*)");
  // An empty path means the file dialog was cancelled, and nothing is saved.
  if (!path.isEmpty()) SaveTo(path);
}

}  // namespace fieldset
