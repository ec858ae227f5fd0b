#include "shell/ui/AboutWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "shell/ui/WindowHelpers.h"

namespace fieldset {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent, Qt::Window) {
  setObjectName("AboutForm");
  setWindowTitle("Fieldset");
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setFixedSize(360, 250);
  auto* picture = new LogoPicture(this);
  picture->setGeometry(16, 16, 96, 96);
  auto* name = new QLabel("Fieldset", this);
  name->setGeometry(130, 30, 200, 30);
  QFont font = name->font();
  font.setPointSize(font.pointSize() + 6);
  font.setBold(true);
  name->setFont(font);
  auto* support = new QGroupBox("Support", this);
  support->setGeometry(130, 70, 210, 90);
  (new QLabel("KCO-A,KCO-B,KCO-C", support))->setGeometry(12, 24, 190, 22);
  (new QLabel("KDN-A,KDN-B,KDN-C", support))->setGeometry(12, 54, 190, 22);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("Command1");
  ok->setGeometry(250, 200, 90, 30);
  connect(ok, &QPushButton::clicked, this, &QWidget::close);
  CentreOnScreen(this);
}

}  // namespace fieldset
