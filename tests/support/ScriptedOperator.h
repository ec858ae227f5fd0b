#pragma once
// The person, played from a script: every message is recorded, questions are
// answered from a queue (then from a default answer).

#include <deque>
#include <string>
#include <vector>

#include "link/Operator.h"

namespace fieldset::testing {

class ScriptedOperator : public Operator {
 public:
  struct Message {
    std::string text;
    std::string title;
    // The status line as the person saw it while the message was open.
    std::string statusShown = {};
  };

  void ShowMessage(const std::string& text, const std::string& title, Icon) override {
    messages.push_back({text, title, LastStatus()});
  }
  bool AskYesNo(const std::string& text, const std::string& title) override { return Answer(text, title); }
  bool AskOkCancel(const std::string& text, const std::string& title) override { return Answer(text, title); }
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  void OperationStarted() override { ++operationsStarted; }
  void ReportProgress(const std::string& phase, std::size_t done, std::size_t total) override {
    progress.push_back({phase, done, total});
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (auto& m : messages) texts.push_back(m.text);
    return texts;
  }
  std::string LastStatus() const { return statuses.empty() ? std::string{} : statuses.back(); }

  struct Progress {
    std::string phase;
    std::size_t done;
    std::size_t total;
  };

  std::vector<Message> messages;
  std::vector<Message> questions;
  std::vector<std::string> statuses;
  std::deque<bool> answers;
  bool defaultAnswer = true;
  int operationsStarted = 0;
  std::vector<Progress> progress;

 private:
  bool Answer(const std::string& text, const std::string& title) {
    questions.push_back({text, title});
    if (answers.empty()) return defaultAnswer;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace fieldset::testing
