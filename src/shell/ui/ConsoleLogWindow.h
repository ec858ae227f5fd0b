#pragma once
// "Console Log": what was said to the controller in this session, in a
// fixed-width font, following the end as lines arrive. "Save As…" writes it
// as plain text, whole; "Clear" empties the log.

#include <QWidget>
#include <cstddef>

#include "link/ConsoleLog.h"
#include "link/Operator.h"

class QPlainTextEdit;
class QPushButton;

namespace fieldset {

class ConsoleLogWindow : public QWidget {
  Q_OBJECT
 public:
  ConsoleLogWindow(ConsoleLog& log, Operator& op, QWidget* parent = nullptr);
  ~ConsoleLogWindow() override;

  // Writes the log to `path` whole; a failure is reported with path and reason.
  bool SaveTo(const QString& path);
  void ClearLog();

 private:
  // Controls, each with the documented name it carries as objectName.
  QPlainTextEdit* logText_ = nullptr;    // LogText
  QPushButton* saveAsButton_ = nullptr;  // SaveLogAs
  QPushButton* clearButton_ = nullptr;   // ClearLog

  void AskAndSave();

  ConsoleLog& log_;
  Operator& op_;
  std::size_t listener_ = 0;
};

}  // namespace fieldset
