#include "devicenet/ui/AssemblyEditorWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>

#include "devicenet/ui/ApplicationObjectView.h"
#include "devicenet/ui/AssemblyObjectView.h"
#include "devicenet/ui/ConnectionWindow.h"
#include "shell/ui/ControlMaking.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/WindowHelpers.h"

namespace fieldset {

using namespace controls;

namespace {

// The one editor window; it has no parent, so hiding the main window leaves it shown.
QPointer<AssemblyEditorWindow> openEditor;

// The 16 colours of the classic palette the indicators are given by index.
QColor PaletteColour(std::uint8_t index) {
  static const QColor colours[16] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                     {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                     {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                     {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
  return colours[index & 15];
}

void FillCombo(QComboBox* combo, const ComboControl& control) {
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const std::string& item : control.Items) combo->addItem(QString::fromStdString(item));
  combo->setCurrentIndex(control.Selected);
  combo->setEnabled(control.Enabled);
}

void SetPair(const std::array<QRadioButton*, 2>& pair, bool enabled, AssemblyMode mode) {
  pair[mode == AssemblyMode::Default ? 0 : 1]->setChecked(true);
  for (auto* option : pair) option->setEnabled(enabled);
}

}  // namespace

void OpenAssemblyEditorWindow(MainWindow& main) {
  if (AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(main)) {
    editor->show();
    editor->raise();
    editor->activateWindow();
    return;
  }
  auto* editor = new AssemblyEditorWindow(main);
  editor->Load();
}

void CloseDeviceNetWindows(MainWindow& main) {
  if (ConnectionWindow* connection = ConnectionWindow::Find(main)) connection->CloseQuietly();
  if (AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(main)) editor->CloseQuietly();
  AssemblyObjectView::Unload();
  ApplicationObjectView::Unload();
}

AssemblyEditorWindow* AssemblyEditorWindow::Find(const MainWindow& main) {
  if (openEditor && &openEditor->main_ == &main) return openEditor.data();
  return nullptr;
}

AssemblyEditorWindow::AssemblyEditorWindow(MainWindow& main)
    : QWidget(nullptr, Qt::Window), main_(main), editor_(main.state(), !main.OnlineSelected()) {
  setObjectName("IOAssemO");
  setWindowTitle("Assembly Object Setting");
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  openEditor = this;
  // The window holds the main window by reference: it must not outlive it.
  connect(&main, &QObject::destroyed,
          [window = QPointer<AssemblyEditorWindow>(this)] { delete window.data(); });
}

AssemblyEditorWindow::~AssemblyEditorWindow() {
  CloseModuleView();
}

void AssemblyEditorWindow::BuildControls() {
  setFixedSize(640, 486);
  setMouseTracking(true);

  OutputFrame = Frame(this, "OutputInstanceFrame", "Output Instance Parameter", {10, 8, 200, 84});
  InputFrame = Frame(this, "InputInstanceFrame", "Input Instance Parameter", {220, 8, 200, 84});
  const char* modes[] = {"Default mode", "User define mode"};
  for (int i = 0; i < 2; ++i) {
    OutPara[i] = Named(new QRadioButton(modes[i], OutputFrame), QString("OutPara_%1").arg(i));
    OutPara[i]->setGeometry(12, 26 + 26 * i, 180, 22);
    InPara[i] = Named(new QRadioButton(modes[i], InputFrame), QString("InPara_%1").arg(i));
    InPara[i]->setGeometry(12, 26 + 26 * i, 180, 22);
    const AssemblyMode mode = i == 0 ? AssemblyMode::Default : AssemblyMode::UserDefined;
    connect(OutPara[i], &QRadioButton::clicked, this, [this, mode] { ClickMode(Side::Output, mode); });
    connect(InPara[i], &QRadioButton::clicked, this, [this, mode] { ClickMode(Side::Input, mode); });
  }

  ShowSettingResult = Button(this, "ShowSettingResult", "Assembly Objcet View", {434, 12, 196, 26});
  AppObj = Button(this, "AppObj", "Application Object View", {434, 40, 196, 26});
  ShowBrixInf = Button(this, "ShowBrixInf", "Module View ", {434, 68, 196, 26});
  connect(ShowSettingResult, &QPushButton::clicked, this,
          [this] { AssemblyObjectView::Open(main_.state(), ShowsOutput()); });
  connect(AppObj, &QPushButton::clicked, this, [this] { ApplicationObjectView::Open(main_.state()); });
  connect(ShowBrixInf, &QPushButton::clicked, this, &AssemblyEditorWindow::ShowModuleView);

  AssemblySetFrame = Frame(this, "AssemblySetFrame", "Assembly Object Set", {10, 100, 620, 100});
  Caption(AssemblySetFrame, "Instance Type", {12, 26, 110, 22});
  Caption(AssemblySetFrame, "Instance Number", {12, 62, 110, 22});
  for (int i = 0; i < 2; ++i) {
    InsType[i] = Named(new QComboBox(AssemblySetFrame), QString("InsType_%1").arg(i));
    InsType[i]->setGeometry(126, 24 + 36 * i, 140, 26);
  }
  connect(InsType[0], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectDirection(item)); });
  connect(InsType[1], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectInstance(item)); });
  AddPDOPara = Button(AssemblySetFrame, "AddPDOPara", "Add", {300, 40, 96, 30});
  UpdatePDOPara = Button(AssemblySetFrame, "UpdatePDOPara", "Update", {406, 40, 96, 30});
  DeletePDO = Button(AssemblySetFrame, "DeletePDO", "Delete", {512, 40, 96, 30});
  connect(AddPDOPara, &QPushButton::clicked, this, [this] { Apply(editor_.Add()); });
  connect(UpdatePDOPara, &QPushButton::clicked, this, [this] { Apply(editor_.Update()); });
  connect(DeletePDO, &QPushButton::clicked, this, [this] { Apply(editor_.Delete()); });

  MappingFrame = Frame(this, "IOMappingFrame", "IO Mapping", {10, 208, 620, 100});
  Caption(MappingFrame, "Slot NO.", {12, 26, 110, 22});
  Caption(MappingFrame, "Channel", {12, 62, 110, 22});
  for (int i = 0; i < 2; ++i) {
    InsMap_C[i] = Named(new QComboBox(MappingFrame), QString("InsMap_C_%1").arg(i));
    InsMap_C[i]->setGeometry(126, 24 + 36 * i, 140, 26);
  }
  connect(InsMap_C[0], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectModule(item)); });
  connect(InsMap_C[1], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectUnit(item)); });
  AddPDOMapping = Button(MappingFrame, "AddPDOMapping", "Set", {300, 40, 96, 30});
  ClearPDOMapping = Button(MappingFrame, "ClearPDOMapping", "Clear", {406, 40, 96, 30});
  connect(AddPDOMapping, &QPushButton::clicked, this, [this] { Apply(editor_.Set()); });
  connect(ClearPDOMapping, &QPushButton::clicked, this, [this] { Apply(editor_.Clear()); });

  SpaceFrame = Frame(this, "SpaceStatusFrame", "Assembly Object Space Status", {10, 316, 620, 110});
  for (int i = 0; i < 8; ++i) {
    PDOMapLabel[i] = Named(new QLabel(SpaceFrame), QString("PDOMapLabel_%1").arg(i));
    PDOMapLabel[i]->setGeometry(12 + 75 * i, 26, 70, 22);
    PDOMapLabel[i]->setAlignment(Qt::AlignCenter);
    PDOMapLabel[i]->hide();
    PDORemainSpace[i] = Named(new QLabel(SpaceFrame), QString("PDORemainSpace_%1").arg(i));
    PDORemainSpace[i]->setGeometry(12 + 75 * i, 54, 70, 40);
    PDORemainSpace[i]->setFrameShape(QFrame::Panel);
    PDORemainSpace[i]->setFrameShadow(QFrame::Sunken);
    PDORemainSpace[i]->setAutoFillBackground(true);
    PDORemainSpace[i]->setMouseTracking(true);
    PDORemainSpace[i]->installEventFilter(this);
  }

  Command2 = Button(this, "Command2", "Back", {10, 440, 110, 34});
  NextButton = Button(this, "NextButton", "", {520, 440, 110, 34});
  NextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  NextButton->setIconSize({24, 24});
  NextButton->setToolTip("Next");
  NextButton->setAccessibleName("Next");
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);
  connect(NextButton, &QPushButton::clicked, this, &AssemblyEditorWindow::Next);
}

void AssemblyEditorWindow::Load() {
  Apply(editor_.Open());
  CentreOnScreen(this);
  show();
  raise();
  activateWindow();
}

void AssemblyEditorWindow::ComeBack() {
  editor_.Resume();
  Refresh();
  show();
  raise();
  activateWindow();
}

void AssemblyEditorWindow::ProcessError() {
  editor_.ProcessError();
  Refresh();
}

void AssemblyEditorWindow::CloseQuietly() {
  quiet_ = true;
  close();
}

bool AssemblyEditorWindow::ShowsOutput() const {
  return InsType[0]->currentText() == "Output";
}

void AssemblyEditorWindow::Apply(const EditorOutcome& outcome) {
  for (const UserMessage& message : outcome.Messages) main_.op().ShowMessage(message.Text, message.Title);
  if (AssemblyObjectView* view = AssemblyObjectView::Loaded()) {
    if (outcome.ShowViewTab) view->ShowSide(*outcome.ShowViewTab);
    if (outcome.RewriteViewRow)
      view->RewriteRow(outcome.RewriteViewRow->side, outcome.RewriteViewRow->position);
  }
  Refresh();
}

void AssemblyEditorWindow::Refresh() {
  const AssemblyEditorControls c = editor_.Controls();
  SetPair(OutPara, c.OutputModeEnabled, c.OutputMode);
  SetPair(InPara, c.InputModeEnabled, c.InputMode);
  for (std::size_t i = 0; i < 2; ++i) {
    FillCombo(InsType[i], c.InsType[i]);
    FillCombo(InsMap_C[i], c.InsMap[i]);
  }
  AddPDOMapping->setEnabled(c.SetEnabled);
  ClearPDOMapping->setEnabled(c.ClearEnabled);
  AddPDOPara->setEnabled(c.AddEnabled);
  UpdatePDOPara->setEnabled(c.UpdateEnabled);
  DeletePDO->setEnabled(c.DeleteEnabled);
  ShowSettingResult->setEnabled(c.AssemblyViewEnabled);
  for (std::size_t i = 0; i < PdoPositions; ++i) {
    QPalette palette = PDORemainSpace[i]->palette();
    palette.setColor(QPalette::Window, PaletteColour(c.IndicatorColour[i]));
    PDORemainSpace[i]->setPalette(palette);
    PDOMapLabel[i]->setText(QString::fromStdString(c.Caption[i]));
    PDOMapLabel[i]->setVisible(static_cast<int>(i) == c.VisibleCaption);
  }
}

void AssemblyEditorWindow::ClickMode(Side side, AssemblyMode mode) {
  // Clicking the option that is already chosen changes nothing: it must not
  // regenerate or empty the side the user is working on.
  if (editor_.Mode(side) == mode) {
    Refresh();
    return;
  }
  Apply(editor_.ClickMode(side, mode));
}

void AssemblyEditorWindow::Next() {
  editor_.Next();
  CloseModuleView();
  // The editor stays loaded behind the connection window, so Back finds the
  // assemblies as they were left.
  hide();
  ConnectionWindow::Open(main_);
}

void AssemblyEditorWindow::HoverIndicator(int indicator) {
  editor_.HoverIndicator(indicator);
  Refresh();
}

void AssemblyEditorWindow::ShowModuleView() {
  if (!moduleView_) moduleView_ = new ModuleInfoWindow(main_.state());
  moduleView_->show();
  moduleView_->raise();
  moduleView_->activateWindow();
}

void AssemblyEditorWindow::CloseModuleView() {
  if (moduleView_) delete moduleView_.data();
}

void AssemblyEditorWindow::closeEvent(QCloseEvent* event) {
  CloseModuleView();
  if (!quiet_ && editor_.Close() == AfterEditorClose::MainWindow) {
    // The configuration was left: what the views show no longer stands.
    AssemblyObjectView::Unload();
    ApplicationObjectView::Unload();
    main_.show();
  }
  event->accept();
}

bool AssemblyEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    for (int i = 0; i < 8; ++i)
      if (watched == PDORemainSpace[i] && editor_.Controls().VisibleCaption != i) HoverIndicator(i);
  }
  return QWidget::eventFilter(watched, event);
}

void AssemblyEditorWindow::mouseMoveEvent(QMouseEvent* event) {
  if (editor_.Controls().VisibleCaption >= 0) HoverIndicator(-1);
  QWidget::mouseMoveEvent(event);
}

}  // namespace fieldset
