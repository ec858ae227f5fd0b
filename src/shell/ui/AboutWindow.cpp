/*
 * The modeless about window: a 96-pixel picture spanning two grid rows, beside the program name, a
 * Support box listing controller names, and an OK button that closes it. The grid's fixed-size
 * constraint sizes the window to its contents, and FitOnScreen then keeps it on the visible
 * screen. The window deletes itself when closed.
 */
#include "shell/ui/AboutWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/ScreenFit.h"
#include "widgets/WindowHelpers.h"

namespace fieldset {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent, Qt::Window) {
  setObjectName("AboutForm");
  setWindowTitle("Fieldset");
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* picture = new LogoPicture(this);
  picture->setFixedSize(96, 96);
  auto* name = new QLabel("Fieldset", this);
  QFont font = name->font();
  // The name is shown bold, six points larger than the label's default font.
  font.setPointSize(font.pointSize() + 6);
  font.setBold(true);
  name->setFont(font);
  auto* support = new QGroupBox("Support", this);
  auto* controllers = new QVBoxLayout(support);
  controllers->addWidget(new QLabel("KCO-A,KCO-B,KCO-C"));
  controllers->addWidget(new QLabel("KDN-A,KDN-B,KDN-C"));
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("Command1");
  ok->setAccessibleName("OK");
  connect(ok, &QPushButton::clicked, this, &QWidget::close);
  auto* grid = new QGridLayout(this);
  grid->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(name, 0, 1);
  grid->addWidget(support, 1, 1);
  grid->addWidget(ok, 2, 1, Qt::AlignRight);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  FitOnScreen(this);
}

}  // namespace fieldset
