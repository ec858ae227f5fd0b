#pragma once
// The real "Changes to the controller" dialog in a test: a person who sees
// it (MessageBoxOperator's own dialog, everything else scripted), and a hand
// that answers it the moment it shows, inside the dialog's own event loop.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "shell/ui/MessageBoxOperator.h"
#include "support/ScriptedOperator.h"

namespace fieldset::testing {

// Messages and questions from the script; the change list in the real dialog.
class DialogPerson : public ScriptedOperator {
 public:
  bool ConfirmChanges(const std::vector<std::string>& lines) override {
    changeLists.push_back(lines);
    return MessageBoxOperator(parent).ConfirmChanges(lines);
  }
  bool ConfirmErase(const std::vector<std::string>& lines) override {
    erasedLists.push_back(changeLists.size());
    changeLists.push_back(lines);
    return MessageBoxOperator(parent).ConfirmErase(lines);
  }
  QWidget* parent = nullptr;
};

// Answers every "Changes to the controller" that shows while it lives: keeps
// the list it showed, then runs `answer` on the dialog once the dialog's
// event loop runs (a posted call, no timer).
class ChangesDialogHand : public QObject {
 public:
  using Answer = std::function<void(QDialog*)>;
  explicit ChangesDialogHand(Answer answer) : answer_(std::move(answer)) { qApp->installEventFilter(this); }
  ~ChangesDialogHand() override { qApp->removeEventFilter(this); }

  // Clicks the button of that objectName ("WriteButton", "CancelButton").
  static Answer Click(const char* button) {
    return [button](QDialog* dialog) {
      auto* b = dialog->findChild<QPushButton*>(button);
      if (b) b->click();
    };
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == "ChangesDialog") {
      auto* dialog = qobject_cast<QDialog*>(watched);
      if (!dialog) return false;
      auto* list = dialog->findChild<QTextEdit*>("ChangesList");
      shown.push_back(list ? list->toPlainText().toStdString() : std::string());
      auto* goOn = dialog->findChild<QPushButton*>("WriteButton");
      buttons.push_back(goOn ? goOn->text().toStdString() : std::string());
      QMetaObject::invokeMethod(
          this,
          [this, open = QPointer<QDialog>(dialog)] {
            if (open && open->isVisible()) answer_(open.data());
          },
          Qt::QueuedConnection);
    }
    return false;
  }

  // The text of each list shown, in order.
  std::vector<std::string> shown;
  // The caption of the button that goes on ("&Write", "&Erase"), per list shown.
  std::vector<std::string> buttons;

 private:
  Answer answer_;
};

}  // namespace fieldset::testing
