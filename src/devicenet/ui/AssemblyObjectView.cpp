#include "devicenet/ui/AssemblyObjectView.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabBar>

#include "devicenet/ResultGrids.h"
#include "shell/ui/TextGridView.h"
#include "shell/ui/WindowHelpers.h"

namespace fieldset {

namespace {

QPointer<AssemblyObjectView> loaded;

constexpr int kWidth = 1260;
constexpr int kHeight = 484;
constexpr int kRows = static_cast<int>(ViewRows);
constexpr int kColumns = static_cast<int>(AssemblyColumns);
// 17 rows and room for a sideways scroll bar.
const QRect kGridRect(10, 56, kWidth - 40, 398);

TextGridView* Grid(QWidget* parent, const char* name, QRect geometry) {
  auto* grid = new TextGridView(kRows, kColumns, parent);
  grid->setObjectName(name);
  grid->setGeometry(geometry);
  return grid;
}

}  // namespace

AssemblyObjectView::AssemblyObjectView(const SharedState& state, bool editorShowsOutput)
    : QWidget(nullptr, Qt::Window), state_(state) {
  setObjectName("AssObjView");
  setWindowTitle("Assembly Object Information");
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kWidth, kHeight);

  Frame = new QGroupBox("Assembly Object", this);
  Frame->setObjectName("AssObjFrame");
  Frame->setGeometry(10, 6, kWidth - 20, kHeight - 16);
  AssObjParaTableTag = new QTabBar(Frame);
  AssObjParaTableTag->setObjectName("AssObjParaTableTag");
  AssObjParaTableTag->setGeometry(10, 24, kWidth - 40, 30);
  AssObjParaTableTag->setExpanding(false);
  AssObjParaRecord = Grid(Frame, "AssObjParaRecord", kGridRect);

  // The raw mapping words are kept below the part of the window that is
  // shown: the person reads the decoded grid above.
  RawMapLabel1 = new QLabel("Output Mapping", this);
  RawMapLabel1->setObjectName("RawMapLabel1");
  RawMapLabel1->setGeometry(20, kHeight + 20, 200, 22);
  RawMapGrid1 = Grid(this, "RawMapGrid1", {20, kHeight + 44, kWidth - 40, 384});
  RawMapLabel2 = new QLabel("Input Mapping", this);
  RawMapLabel2->setObjectName("RawMapLabel2");
  RawMapLabel2->setGeometry(20, kHeight + 440, 200, 22);
  RawMapGrid2 = Grid(this, "RawMapGrid2", {20, kHeight + 464, kWidth - 40, 384});

  CentreOnScreen(this);
  {
    const QSignalBlocker quiet(AssObjParaTableTag);
    for (const AssemblyTab& tab : AssemblyViewTabs(state_)) {
      const int index = AssObjParaTableTag->addTab(QString::fromStdString(tab.Caption));
      AssObjParaTableTag->setTabData(index, QString::fromStdString(tab.Key));
    }
    if (AssObjParaTableTag->count() > 0)
      AssObjParaTableTag->setCurrentIndex(InitialAssemblyTab(state_, editorShowsOutput) - 1);
  }
  if (AssObjParaTableTag->count() > 0) Rebuild();
  connect(AssObjParaTableTag, &QTabBar::currentChanged, this, [this](int) { Rebuild(); });
}

AssemblyObjectView* AssemblyObjectView::Open(const SharedState& state, bool editorShowsOutput) {
  // A view of another state (a window closed without unloading it) is stale.
  if (loaded && &loaded->state_ != &state) Unload();
  if (!loaded) loaded = new AssemblyObjectView(state, editorShowsOutput);
  loaded->show();
  loaded->raise();
  loaded->activateWindow();
  return loaded.data();
}

AssemblyObjectView* AssemblyObjectView::Loaded() {
  return loaded.data();
}

void AssemblyObjectView::Unload() {
  delete loaded.data();
}

void AssemblyObjectView::ShowSide(Side side) {
  const int index = AssemblyTabOf(state_, side) - 1;
  if (index >= AssObjParaTableTag->count()) return;
  if (AssObjParaTableTag->currentIndex() == index) {
    Rebuild();  // selecting the selected tab rebuilds the grids as well
  } else {
    AssObjParaTableTag->setCurrentIndex(index);
  }
}

void AssemblyObjectView::Rebuild() {
  CentreOnScreen(this);
  const int tab = AssObjParaTableTag->currentIndex() + 1;
  if (tab < 1) return;
  const AssemblyGrids grids = AssemblyViewGrids(state_, AssemblySideOfTab(state_, tab));
  AssObjParaRecord->Fill(grids.Records);
  AssObjParaRecord->EqualColumnsFitting(kGridRect.width());
  RawMapGrid1->Fill(grids.OutputRaw);
  RawMapGrid2->Fill(grids.InputRaw);
  RawMapGrid1->EqualColumnsFitting(kGridRect.width());
  RawMapGrid2->EqualColumnsFitting(kGridRect.width());
}

void AssemblyObjectView::RewriteRow(Side side, int position) {
  const auto cells = AssemblyRowRewrite(state_, side, position);
  for (int column = 0; column < kColumns; ++column) {
    const auto& cell = cells[static_cast<std::size_t>(column)];
    if (cell) AssObjParaRecord->SetCell(position + 1, column, *cell);
  }
}

}  // namespace fieldset
