#include "modules/ui/ModuleInfoWindow.h"

#include <QVBoxLayout>

#include "modules/ModuleInfo.h"
#include "shell/ui/TextGridView.h"
#include "shell/ui/WindowHelpers.h"

namespace fieldset {

ModuleInfoWindow::ModuleInfoWindow(const SharedState& state, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("ModuleInfoWindow");
  setWindowTitle("Module Information");
  setAttribute(Qt::WA_DeleteOnClose);
  resize(560, 250);
  ModuleInfoRecord = new TextGridView(9, 6, this);
  ModuleInfoRecord->setObjectName("ModuleInfoRecord");
  ModuleInfoRecord->EqualColumns();
  ModuleInfoRecord->Fill(ModuleInfoGrid(state));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ModuleInfoRecord);
  CentreOnScreen(this);
}

}  // namespace fieldset
