#pragma once
// The progress of a long transfer as a bar: "Write: 120 / 406 words". A bar
// starts hidden, shows with the first report of an operation and keeps the
// last one afterwards, so the person sees how far the last operation got.

#include <QProgressBar>
#include <string>

#include "link/Operator.h"

namespace fieldset {

// A hidden bar named `name` that keeps its place in the layout.
QProgressBar* MakeProgressBar(const QString& name, QWidget* parent = nullptr);
// "Phase: done / total words"
QString ProgressText(const std::string& phase, std::size_t done, std::size_t total);
void ShowProgress(QProgressBar* bar, const std::string& phase, std::size_t done, std::size_t total);

// An Operator that shows progress on a window's own bar and passes
// everything, progress included, on to the operator it wraps.
class ProgressOperator : public Operator {
 public:
  ProgressOperator(Operator& inner, QProgressBar* bar) : inner_(inner), bar_(bar) {}
  void ShowMessage(const std::string& text, const std::string& title, Icon icon) override {
    inner_.ShowMessage(text, title, icon);
  }
  void ShowMessageWithDetail(const std::string& text, const std::string& detail, const std::string& title,
                             Icon icon) override {
    inner_.ShowMessageWithDetail(text, detail, title, icon);
  }
  bool AskYesNo(const std::string& text, const std::string& title) override {
    return inner_.AskYesNo(text, title);
  }
  bool AskOkCancel(const std::string& text, const std::string& title) override {
    return inner_.AskOkCancel(text, title);
  }
  bool ConfirmChanges(const std::vector<std::string>& lines) override { return inner_.ConfirmChanges(lines); }
  void SetStatus(const std::string& text) override { inner_.SetStatus(text); }
  void OperationStarted() override { inner_.OperationStarted(); }
  void ReportProgress(const std::string& phase, std::size_t done, std::size_t total) override {
    ShowProgress(bar_, phase, done, total);
    inner_.ReportProgress(phase, done, total);
  }

 private:
  Operator& inner_;
  QProgressBar* bar_;
};

}  // namespace fieldset
