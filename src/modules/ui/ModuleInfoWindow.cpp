/*
 * Builds a top-level window that deletes itself on close. It holds a TextGridView made with 9 and
 * 6, equal columns, filled from ModuleInfoGrid(state), plus a close button. The window is sized
 * 560 by 250, then passed to FitOnScreen.
 */
#include "modules/ui/ModuleInfoWindow.h"

#include <QVBoxLayout>

#include "modules/ModuleInfo.h"
#include "widgets/ScreenFit.h"
#include "widgets/TextGridView.h"
#include "widgets/WindowHelpers.h"

namespace fieldset {

ModuleInfoWindow::ModuleInfoWindow(const SharedState& state, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("ModuleInfoWindow");
  setWindowTitle("Module Information");
  setAttribute(Qt::WA_DeleteOnClose);
  resize(560, 250);
  grid_ = new TextGridView(9, 6, this);
  grid_->setObjectName("ModuleInfoRecord");
  grid_->EqualColumns();
  grid_->Fill(ModuleInfoGrid(state));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  AddCloseButton(this, layout);
  FitOnScreen(this);
}

}  // namespace fieldset
