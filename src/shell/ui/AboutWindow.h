#pragma once
// "Fieldset": the about window.

#include <QDialog>

namespace fieldset {

class AboutWindow : public QDialog {
 public:
  explicit AboutWindow(QWidget* parent = nullptr);
};

// Places a top-level window in the middle of the screen it is on.
void CentreOnScreen(QWidget* window);

}  // namespace fieldset
