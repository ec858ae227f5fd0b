#include "devicenet/ui/AssemblyEditorWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "devicenet/ui/ApplicationObjectView.h"
#include "devicenet/ui/AssemblyObjectView.h"
#include "devicenet/ui/ConnectionWindow.h"
#include "shell/ui/LayoutControls.h"
#include "shell/ui/ScreenFit.h"

namespace fieldset {

using namespace layout;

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
  // Showing the model's mode is not the person's choice.
  const QSignalBlocker quiet0(pair[0]);
  const QSignalBlocker quiet1(pair[1]);
  pair[mode == AssemblyMode::Default ? 0 : 1]->setChecked(true);
  for (auto* option : pair) option->setEnabled(enabled);
}

}  // namespace

void OpenAssemblyEditorWindow(const ConfigurationContext& context) {
  if (AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(context.owner)) {
    editor->show();
    editor->raise();
    editor->activateWindow();
    return;
  }
  auto* editor = new AssemblyEditorWindow(context);
  editor->Load();
}

void CloseDeviceNetWindows(const QObject& owner) {
  if (ConnectionWindow* connection = ConnectionWindow::Find(owner)) connection->CloseQuietly();
  if (AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(owner)) editor->CloseQuietly();
  AssemblyObjectView::Unload();
  ApplicationObjectView::Unload();
}

AssemblyEditorWindow* AssemblyEditorWindow::Find(const QObject& owner) {
  if (openEditor && &openEditor->context_.owner == &owner) return openEditor.data();
  return nullptr;
}

AssemblyEditorWindow::AssemblyEditorWindow(const ConfigurationContext& context)
    : QWidget(nullptr, Qt::Window), context_(context), editor_(context.state, !context.online()) {
  setObjectName("IOAssemO");
  setWindowTitle("Assembly Object Setting");
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  openEditor = this;
  // The window holds the main window's state by reference: it must not outlive it.
  connect(&context_.owner, &QObject::destroyed,
          [window = QPointer<AssemblyEditorWindow>(this)] { delete window.data(); });
}

AssemblyEditorWindow::~AssemblyEditorWindow() {
  CloseModuleView();
}

void AssemblyEditorWindow::BuildControls() {
  setMouseTracking(true);

  OutputFrame = Frame(this, "OutputInstanceFrame", "Output Instance Parameter");
  InputFrame = Frame(this, "InputInstanceFrame", "Input Instance Parameter");
  auto* outputModes = new QVBoxLayout(OutputFrame);
  auto* inputModes = new QVBoxLayout(InputFrame);
  const char* modes[] = {"Default mode", "User define mode"};
  for (int i = 0; i < 2; ++i) {
    OutPara[i] = Option(OutputFrame, QString("OutPara_%1").arg(i), modes[i]);
    InPara[i] = Option(InputFrame, QString("InPara_%1").arg(i), modes[i]);
    outputModes->addWidget(OutPara[i]);
    inputModes->addWidget(InPara[i]);
    const AssemblyMode mode = i == 0 ? AssemblyMode::Default : AssemblyMode::UserDefined;
    // The option's state, however it changed (pointer, keyboard, accessibility).
    connect(OutPara[i], &QRadioButton::toggled, this, [this, mode](bool on) {
      if (on) ClickMode(Side::Output, mode);
    });
    connect(InPara[i], &QRadioButton::toggled, this, [this, mode](bool on) {
      if (on) ClickMode(Side::Input, mode);
    });
  }

  ShowSettingResult = Button(this, "ShowSettingResult", "Assembly Objcet View");
  AppObj = Button(this, "AppObj", "Application Object View");
  ShowBrixInf = Button(this, "ShowBrixInf", "Module View ");
  connect(ShowSettingResult, &QPushButton::clicked, this,
          [this] { AssemblyObjectView::Open(context_.state, ShowsOutput()); });
  connect(AppObj, &QPushButton::clicked, this, [this] { ApplicationObjectView::Open(context_.state); });
  connect(ShowBrixInf, &QPushButton::clicked, this, &AssemblyEditorWindow::ShowModuleView);

  AssemblySetFrame = Frame(this, "AssemblySetFrame", "Assembly Object Set");
  for (int i = 0; i < 2; ++i)
    InsType[i] = Named(new QComboBox(AssemblySetFrame), QString("InsType_%1").arg(i));
  connect(InsType[0], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectDirection(item)); });
  connect(InsType[1], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectInstance(item)); });
  AddPDOPara = Button(AssemblySetFrame, "AddPDOPara", "Add");
  UpdatePDOPara = Button(AssemblySetFrame, "UpdatePDOPara", "Update");
  DeletePDO = Button(AssemblySetFrame, "DeletePDO", "Delete");
  connect(AddPDOPara, &QPushButton::clicked, this, [this] { Apply(editor_.Add()); });
  connect(UpdatePDOPara, &QPushButton::clicked, this, [this] { Apply(editor_.Update()); });
  connect(DeletePDO, &QPushButton::clicked, this, [this] { Apply(editor_.Delete()); });
  {
    auto* lists = new QFormLayout;
    lists->addRow(LabelFor(AssemblySetFrame, "Instance Type", InsType[0]), InsType[0]);
    lists->addRow(LabelFor(AssemblySetFrame, "Instance Number", InsType[1]), InsType[1]);
    auto* row = new QHBoxLayout(AssemblySetFrame);
    row->addLayout(lists);
    row->addSpacing(24);
    for (QPushButton* button : {AddPDOPara, UpdatePDOPara, DeletePDO}) row->addWidget(button);
    row->addStretch();
  }

  MappingFrame = Frame(this, "IOMappingFrame", "IO Mapping");
  for (int i = 0; i < 2; ++i) InsMap_C[i] = Named(new QComboBox(MappingFrame), QString("InsMap_C_%1").arg(i));
  connect(InsMap_C[0], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectModule(item)); });
  connect(InsMap_C[1], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectUnit(item)); });
  AddPDOMapping = Button(MappingFrame, "AddPDOMapping", "Set");
  ClearPDOMapping = Button(MappingFrame, "ClearPDOMapping", "Clear");
  connect(AddPDOMapping, &QPushButton::clicked, this, [this] { Apply(editor_.Set()); });
  connect(ClearPDOMapping, &QPushButton::clicked, this, [this] { Apply(editor_.Clear()); });
  {
    auto* lists = new QFormLayout;
    lists->addRow(LabelFor(MappingFrame, "Slot NO.", InsMap_C[0]), InsMap_C[0]);
    lists->addRow(LabelFor(MappingFrame, "Channel", InsMap_C[1]), InsMap_C[1]);
    auto* row = new QHBoxLayout(MappingFrame);
    row->addLayout(lists);
    row->addSpacing(24);
    for (QPushButton* button : {AddPDOMapping, ClearPDOMapping}) row->addWidget(button);
    row->addStretch();
  }
  // Both lists of a frame as wide as the widest, like the rows of one table.
  for (QComboBox* list : {InsType[0], InsType[1], InsMap_C[0], InsMap_C[1]}) list->setMinimumWidth(140);
  for (QPushButton* button : {AddPDOPara, UpdatePDOPara, DeletePDO, AddPDOMapping, ClearPDOMapping})
    button->setMinimumWidth(96);

  SpaceFrame = Frame(this, "SpaceStatusFrame", "Assembly Object Space Status");
  auto* space = new QGridLayout(SpaceFrame);
  for (int i = 0; i < 8; ++i) {
    PDOMapLabel[i] = Named(new QLabel(SpaceFrame), QString("PDOMapLabel_%1").arg(i));
    PDOMapLabel[i]->setAlignment(Qt::AlignCenter);
    KeepPlaceWhenHidden(PDOMapLabel[i]);
    PDOMapLabel[i]->hide();
    PDORemainSpace[i] = Named(new QLabel(SpaceFrame), QString("PDORemainSpace_%1").arg(i));
    PDORemainSpace[i]->setMinimumSize(70, 40);
    PDORemainSpace[i]->setFrameShape(QFrame::Panel);
    PDORemainSpace[i]->setFrameShadow(QFrame::Sunken);
    PDORemainSpace[i]->setAutoFillBackground(true);
    PDORemainSpace[i]->setMouseTracking(true);
    PDORemainSpace[i]->setAccessibleName(QString("Byte %1").arg(i));
    PDORemainSpace[i]->installEventFilter(this);
    space->addWidget(PDOMapLabel[i], 0, i);
    space->addWidget(PDORemainSpace[i], 1, i);
    space->setColumnStretch(i, 1);
  }

  Command2 = Button(this, "Command2", "Back");
  NextButton = Button(this, "NextButton", "");
  NextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  NextButton->setIconSize({24, 24});
  NextButton->setToolTip("Next");
  NextButton->setAccessibleName("Next");
  for (QPushButton* button : {Command2, NextButton}) button->setMinimumSize(110, 34);
  connect(Command2, &QPushButton::clicked, this, &QWidget::close);
  connect(NextButton, &QPushButton::clicked, this, &AssemblyEditorWindow::Next);

  auto* views = new QVBoxLayout;
  for (QPushButton* button : {ShowSettingResult, AppObj, ShowBrixInf}) views->addWidget(button);
  views->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(OutputFrame, 1);
  top->addWidget(InputFrame, 1);
  top->addLayout(views);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Command2);
  bottom->addStretch();
  bottom->addWidget(NextButton);
  auto* window = new QVBoxLayout(this);
  window->addLayout(top);
  window->addWidget(AssemblySetFrame);
  window->addWidget(MappingFrame);
  window->addWidget(SpaceFrame);
  window->addStretch();
  window->addLayout(bottom);

  TabOrder({OutPara[0], InPara[0], OutPara[1], InPara[1], ShowSettingResult, AppObj, ShowBrixInf, InsType[0],
            InsType[1], AddPDOPara, UpdatePDOPara, DeletePDO, InsMap_C[0], InsMap_C[1], AddPDOMapping,
            ClearPDOMapping, Command2, NextButton});
}

void AssemblyEditorWindow::Load() {
  Apply(editor_.Open());
  ResizeAndFitOnScreen(this, sizeHint());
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
  for (const UserMessage& message : outcome.Messages) context_.op.ShowMessage(message.Text, message.Title);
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
  ConnectionWindow::Open(context_);
}

void AssemblyEditorWindow::HoverIndicator(int indicator) {
  editor_.HoverIndicator(indicator);
  Refresh();
}

void AssemblyEditorWindow::ShowModuleView() {
  if (!moduleView_) moduleView_ = new ModuleInfoWindow(context_.state);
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
    if (context_.showMainWindow) context_.showMainWindow();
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
