/*
 * Makes the program's icon and desktop identity: the logo is painted into transparent pixmaps at
 * seven sizes, and the theme's installed icon is used instead whenever it loads with any size.
 */
#include "shell/ui/ProgramIdentity.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include "widgets/WindowHelpers.h"

namespace fieldset {

QIcon ProgramIcon() {
  QIcon drawn;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    PaintLogo(painter, QRectF(0, 0, size, size));
    painter.end();
    drawn.addPixmap(picture);
  }
  const QIcon themed = QIcon::fromTheme(ProgramId);
  return themed.isNull() || themed.availableSizes().isEmpty() ? drawn : themed;
}

void SetProgramIdentity() {
  QGuiApplication::setDesktopFileName(ProgramId);
  QApplication::setWindowIcon(ProgramIcon());
}

}  // namespace fieldset
