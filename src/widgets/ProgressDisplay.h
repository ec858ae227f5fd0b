#pragma once
// The progress of a long transfer as a bar: "Write: 120 / 406 words". A bar
// starts hidden, shows with the first report of an operation and goes when
// the operation ends, however it ended: what happened is then the status
// line's, and a full bar beside a failure would say the opposite.

#include <QProgressBar>
#include <string>

#include "link/Operator.h"
#include "widgets/StatusLine.h"

namespace fieldset {

// A hidden bar named `name` that keeps its place in the layout, wide enough
// for its longest text.
QProgressBar* MakeProgressBar(const QString& name, QWidget* parent = nullptr);

// Hides a bar when the operation it shows ends (the scope of the operation).
class ProgressEnds {
 public:
  explicit ProgressEnds(QProgressBar* bar) : bar_(bar) {}
  ~ProgressEnds() {
    if (bar_) bar_->hide();
  }
  ProgressEnds(const ProgressEnds&) = delete;
  ProgressEnds& operator=(const ProgressEnds&) = delete;

 private:
  QProgressBar* bar_;
};
// "Phase: done / total words"
QString ProgressText(const std::string& phase, std::size_t done, std::size_t total);
void ShowProgress(QProgressBar* bar, const std::string& phase, std::size_t done, std::size_t total);

// An Operator for one operation of a window: it shows the progress on the
// window's own bar and the status texts on the window's own status line, so
// the person reads them where they look, and passes everything on to the
// operator it wraps. The bar goes when the operation (this operator) ends.
class ProgressOperator : public Operator {
 public:
  ProgressOperator(Operator& inner, QProgressBar* bar, StatusLine* status = nullptr)
      : inner_(inner), bar_(bar), status_(status), ends_(bar) {}
  void ShowMessage(const std::string& text, const std::string& title, Icon icon) override {
    inner_.ShowMessage(text, title, icon);
  }
  void ShowMessageWithDetail(const std::string& text, const std::string& detail, const std::string& title,
                             Icon icon) override {
    if (status_) status_->setToolTip(QString::fromStdString(detail));
    inner_.ShowMessageWithDetail(text, detail, title, icon);
  }
  bool AskYesNo(const std::string& text, const std::string& title) override {
    return inner_.AskYesNo(text, title);
  }
  bool AskOkCancel(const std::string& text, const std::string& title) override {
    return inner_.AskOkCancel(text, title);
  }
  bool ConfirmChanges(const std::vector<std::string>& lines) override { return inner_.ConfirmChanges(lines); }
  bool ConfirmErase(const std::vector<std::string>& lines) override { return inner_.ConfirmErase(lines); }
  void SetStatus(const std::string& text) override {
    if (status_) {
      status_->setText(QString::fromStdString(text));
      status_->setToolTip({});
    }
    inner_.SetStatus(text);
  }
  void OperationStarted() override { inner_.OperationStarted(); }
  void ReportProgress(const std::string& phase, std::size_t done, std::size_t total) override {
    ShowProgress(bar_, phase, done, total);
    inner_.ReportProgress(phase, done, total);
  }

 private:
  Operator& inner_;
  QProgressBar* bar_;
  StatusLine* status_;
  ProgressEnds ends_;
};

}  // namespace fieldset
