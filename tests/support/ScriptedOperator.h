#pragma once
// The person, played from a script: every message is recorded, questions are
// answered from a queue (then from a default answer).

#include <deque>
#include <functional>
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
    std::string detail = {};
  };

  void ShowMessage(const std::string& text, const std::string& title, Icon) override {
    messages.push_back({text, title, LastStatus()});
  }
  void ShowMessageWithDetail(const std::string& text, const std::string& detail, const std::string& title,
                             Icon) override {
    messages.push_back({text, title, LastStatus(), detail});
  }
  bool AskYesNo(const std::string& text, const std::string& title) override { return Answer(text, title); }
  bool AskOkCancel(const std::string& text, const std::string& title) override { return Answer(text, title); }
  bool ConfirmChanges(const std::vector<std::string>& lines) override {
    changeLists.push_back(lines);
    if (atChangeList) atChangeList(lines);
    ChangeAnswer answer = unscriptedChangeAnswer;
    if (!changeAnswers.empty()) {
      answer = changeAnswers.front();
      changeAnswers.pop_front();
    }
    return answer == ChangeAnswer::Write;
  }
  // Asked like ConfirmChanges; the list is marked as an erase.
  bool ConfirmErase(const std::vector<std::string>& lines) override {
    erasedLists.push_back(changeLists.size());
    return ConfirmChanges(lines);
  }
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  void OperationStarted() override { ++operationsStarted; }
  void ReportProgress(const std::string& phase, std::size_t done, std::size_t total) override {
    progress.push_back({phase, done, total});
    if (atProgress) atProgress(progress.back());
  }

  // The buttons of "Changes to the controller".
  enum class ChangeAnswer { Write, Cancel };

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    texts.reserve(messages.size());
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
  // Every change list shown, and the answers to them, in order. A list the
  // test did not script an answer for is cancelled, so a write that meets
  // the question unawares writes nothing and the test sees it.
  std::vector<std::vector<std::string>> changeLists;
  std::deque<ChangeAnswer> changeAnswers;
  // The indexes into changeLists of the lists asked with "Erase".
  std::vector<std::size_t> erasedLists;
  ChangeAnswer unscriptedChangeAnswer = ChangeAnswer::Cancel;
  // Runs while the list is shown (what has been sent so far, say).
  std::function<void(const std::vector<std::string>&)> atChangeList;
  std::vector<Progress> progress;
  // Runs at each report, while the operation runs (to read the windows then).
  std::function<void(const Progress&)> atProgress;

 private:
  bool Answer(const std::string& text, const std::string& title) {
    questions.push_back({text, title});
    if (answers.empty()) return defaultAnswer;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
};

// The answers to a change list, as a test scripts them.
inline constexpr ScriptedOperator::ChangeAnswer kWrite = ScriptedOperator::ChangeAnswer::Write;
inline constexpr ScriptedOperator::ChangeAnswer kCancel = ScriptedOperator::ChangeAnswer::Cancel;

}  // namespace fieldset::testing
