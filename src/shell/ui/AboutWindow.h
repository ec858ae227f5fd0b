#pragma once
// "Fieldset": the about window.

#include <QDialog>

namespace fieldset {

class AboutWindow : public QDialog {
 public:
  explicit AboutWindow(QWidget* parent = nullptr);
};

}  // namespace fieldset
