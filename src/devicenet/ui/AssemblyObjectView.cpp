#include "devicenet/ui/AssemblyObjectView.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "devicenet/ResultGrids.h"
#include "shell/ui/ScreenFit.h"
#include "shell/ui/TextGridView.h"

namespace fieldset {

namespace {

QPointer<AssemblyObjectView> loaded;

constexpr int kRows = static_cast<int>(ViewRows);
constexpr int kColumns = static_cast<int>(AssemblyColumns);
// The width the equal columns share when their texts fit.
constexpr int kGridWidth = 1220;

TextGridView* Grid(QWidget* parent, const char* name) {
  auto* grid = new TextGridView(kRows, kColumns, parent);
  grid->setObjectName(name);
  return grid;
}

}  // namespace

AssemblyObjectView::AssemblyObjectView(const SharedState& state, bool editorShowsOutput)
    : QWidget(nullptr, Qt::Window), state_(state) {
  setObjectName("AssObjView");
  setWindowTitle("Assembly Object Information");
  setAttribute(Qt::WA_DeleteOnClose);
  Frame = new QGroupBox("Assembly Object", this);
  Frame->setObjectName("AssObjFrame");
  AssObjParaTableTag = new QTabBar(Frame);
  AssObjParaTableTag->setObjectName("AssObjParaTableTag");
  AssObjParaTableTag->setExpanding(false);
  AssObjParaRecord = Grid(Frame, "AssObjParaRecord");
  AssObjParaRecord->setAccessibleName(Frame->title());
  AssObjParaTableTag->setAccessibleName(Frame->title());
  auto* inFrame = new QVBoxLayout(Frame);
  inFrame->setSpacing(2);
  inFrame->addWidget(AssObjParaTableTag);
  inFrame->addWidget(AssObjParaRecord, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(Frame);

  // The raw mapping words are kept below the part of the window that is
  // shown (outside the layout, placed on every resize): the person reads
  // the decoded grid above.
  RawMapLabel1 = new QLabel("Output Mapping", this);
  RawMapLabel1->setObjectName("RawMapLabel1");
  RawMapGrid1 = Grid(this, "RawMapGrid1");
  RawMapGrid1->setAccessibleName(RawMapLabel1->text());
  RawMapLabel2 = new QLabel("Input Mapping", this);
  RawMapLabel2->setObjectName("RawMapLabel2");
  RawMapGrid2 = Grid(this, "RawMapGrid2");
  RawMapGrid2->setAccessibleName(RawMapLabel2->text());
  PlaceRawGrids();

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
  ResizeAndFitOnScreen(this, SizeShowingWholeTables(this, {AssObjParaRecord}));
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
  FitOnScreen(this);
  const int tab = AssObjParaTableTag->currentIndex() + 1;
  if (tab < 1) return;
  const AssemblyGrids grids = AssemblyViewGrids(state_, AssemblySideOfTab(state_, tab));
  AssObjParaRecord->Fill(grids.Records);
  AssObjParaRecord->EqualColumnsFitting(kGridWidth);
  RawMapGrid1->Fill(grids.OutputRaw);
  RawMapGrid2->Fill(grids.InputRaw);
  RawMapGrid1->EqualColumnsFitting(kGridWidth);
  RawMapGrid2->EqualColumnsFitting(kGridWidth);
}

void AssemblyObjectView::PlaceRawGrids() {
  const int top = height() + 20;
  const int width = std::max(AssObjParaRecord->width(), 400);
  RawMapLabel1->setGeometry(20, top, 200, 22);
  RawMapGrid1->setGeometry(20, top + 24, width, 384);
  RawMapLabel2->setGeometry(20, top + 420, 200, 22);
  RawMapGrid2->setGeometry(20, top + 444, width, 384);
}

void AssemblyObjectView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceRawGrids();
}

void AssemblyObjectView::RewriteRow(Side side, int position) {
  const auto cells = AssemblyRowRewrite(state_, side, position);
  for (int column = 0; column < kColumns; ++column) {
    const auto& cell = cells[static_cast<std::size_t>(column)];
    if (cell) AssObjParaRecord->SetCell(position + 1, column, *cell);
  }
}

}  // namespace fieldset
