/*
 * A Qt window over the assembly editor model held in editor_. Each user action calls one editor_
 * method, whose EditorOutcome goes to Apply. Apply shows the messages, updates a loaded assembly
 * view and then calls Refresh, which copies editor_.Controls() into every widget with signals
 * blocked. Next hides the window and opens the connection window, and ComeBack resumes it from
 * there. closeEvent lets the editor decide whether the main window returns, unless CloseQuietly is
 * used. Hovering over the eight byte indicators sets which caption the editor shows.
 */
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
#include "widgets/LayoutControls.h"
#include "widgets/ScreenFit.h"
#include "widgets/WindowHelpers.h"

namespace fieldset {

using namespace layout;

namespace {

// The 16 colours of the classic palette the indicators are given by index.
QColor PaletteColour(std::uint8_t index) {
  static const QColor colours[16] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                     {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                     {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                     {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
  // The index is masked to its low four bits, so any byte selects one of the 16 entries: 20
  // selects entry 4, which is (128, 0, 0).
  return colours[index & 15];
}

void FillCombo(QComboBox* combo, const ComboControl& control) {
  // The whole list is rebuilt on every refresh; the blocker keeps clearing, filling and selecting
  // from emitting the box's signals.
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
  // Checking one option of the pair unchecks the other. Index 0 is Default mode and index 1 is
  // User define mode.
  pair[mode == AssemblyMode::Default ? 0 : 1]->setChecked(true);
  for (auto* option : pair) option->setEnabled(enabled);
}

}  // namespace

// At most one editor exists: an open one is brought forward, and otherwise a new one is created
// and loaded.
void OpenAssemblyEditorWindow(const ConfigurationContext& context) {
  if (AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(context.windows)) {
    editor->show();
    editor->raise();
    editor->activateWindow();
    return;
  }
  auto* editor = new AssemblyEditorWindow(context);
  editor->Load();
}

// The editor is closed quietly, so its closeEvent neither asks the model nor brings back the main
// window; both result views are unloaded after it.
void CloseDeviceNetWindows(OpenWindows& windows) {
  if (ConnectionWindow* connection = ConnectionWindow::Find(windows)) connection->CloseQuietly();
  if (AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(windows)) editor->CloseQuietly();
  AssemblyObjectView::Unload(windows);
  ApplicationObjectView::Unload(windows);
}

AssemblyEditorWindow* AssemblyEditorWindow::Find(const OpenWindows& windows) {
  return windows.Find<AssemblyEditorWindow>();
}

AssemblyEditorWindow::AssemblyEditorWindow(const ConfigurationContext& context)
    : QWidget(nullptr, Qt::Window), context_(context), editor_(context.state, !context.online()) {
  setObjectName("IOAssemO");
  setWindowTitle("Assembly Object Setting");
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  // It has no parent, so hiding the main window leaves it shown. It holds
  // the main window's state by reference: the open windows the main window
  // holds go with it.
  context_.windows.Hold(this);
}

// The module window is not created as a child of this one, so it is deleted explicitly here and on
// every close.
AssemblyEditorWindow::~AssemblyEditorWindow() {
  CloseModuleView();
}

void AssemblyEditorWindow::BuildControls() {
  setMouseTracking(true);

  outputModeFrame_ = Frame(this, "OutputInstanceFrame", "Output Instance Parameter");
  inputModeFrame_ = Frame(this, "InputInstanceFrame", "Input Instance Parameter");
  auto* outputModes = new QVBoxLayout(outputModeFrame_);
  auto* inputModes = new QVBoxLayout(inputModeFrame_);
  const char* modes[] = {"Default mode", "User define mode"};
  for (int i = 0; i < 2; ++i) {
    outputModeButtons_[i] = Option(outputModeFrame_, QString("OutPara_%1").arg(i), modes[i]);
    inputModeButtons_[i] = Option(inputModeFrame_, QString("InPara_%1").arg(i), modes[i]);
    outputModes->addWidget(outputModeButtons_[i]);
    inputModes->addWidget(inputModeButtons_[i]);
    const AssemblyMode mode = i == 0 ? AssemblyMode::Default : AssemblyMode::UserDefined;
    // The option's state, however it changed (pointer, keyboard, accessibility).
    connect(outputModeButtons_[i], &QRadioButton::toggled, this, [this, mode](bool on) {
      if (on) ClickMode(Side::Output, mode);
    });
    connect(inputModeButtons_[i], &QRadioButton::toggled, this, [this, mode](bool on) {
      if (on) ClickMode(Side::Input, mode);
    });
  }

  TabLandsOnCheckedOption({outputModeButtons_[0], outputModeButtons_[1]});
  TabLandsOnCheckedOption({inputModeButtons_[0], inputModeButtons_[1]});
  assemblyViewButton_ = Button(this, "ShowSettingResult", "Assembly Objcet View");
  applicationViewButton_ = Button(this, "AppObj", "Application Object View");
  moduleViewButton_ = Button(this, "ShowBrixInf", "Module View ");
  connect(assemblyViewButton_, &QPushButton::clicked, this,
          [this] { AssemblyObjectView::Open(context_.windows, context_.state, ShowsOutput()); });
  connect(applicationViewButton_, &QPushButton::clicked, this,
          [this] { ApplicationObjectView::Open(context_.windows, context_.state); });
  connect(moduleViewButton_, &QPushButton::clicked, this, &AssemblyEditorWindow::ShowModuleView);

  assemblyFrame_ = Frame(this, "AssemblySetFrame", "Assembly Object Set");
  for (int i = 0; i < 2; ++i)
    assemblyLists_[i] = Named(new QComboBox(assemblyFrame_), QString("InsType_%1").arg(i));
  // activated is emitted only for the person's choice, not for FillCombo's programmatic selection.
  connect(assemblyLists_[0], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectDirection(item)); });
  connect(assemblyLists_[1], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectInstance(item)); });
  addAssemblyButton_ = Button(assemblyFrame_, "AddPDOPara", "Add");
  updateAssemblyButton_ = Button(assemblyFrame_, "UpdatePDOPara", "Update");
  deleteAssemblyButton_ = Button(assemblyFrame_, "DeletePDO", "Delete");
  connect(addAssemblyButton_, &QPushButton::clicked, this, [this] { Apply(editor_.Add()); });
  connect(updateAssemblyButton_, &QPushButton::clicked, this, [this] { Apply(editor_.Update()); });
  connect(deleteAssemblyButton_, &QPushButton::clicked, this, [this] { Apply(editor_.Delete()); });
  {
    auto* lists = new QFormLayout;
    lists->addRow(LabelFor(assemblyFrame_, "Instance Type", assemblyLists_[0]), assemblyLists_[0]);
    lists->addRow(LabelFor(assemblyFrame_, "Instance Number", assemblyLists_[1]), assemblyLists_[1]);
    auto* row = new QHBoxLayout(assemblyFrame_);
    row->addLayout(lists);
    row->addSpacing(24);
    for (QPushButton* button : {addAssemblyButton_, updateAssemblyButton_, deleteAssemblyButton_})
      row->addWidget(button);
    row->addStretch();
  }

  mappingFrame_ = Frame(this, "IOMappingFrame", "IO Mapping");
  for (int i = 0; i < 2; ++i)
    mappingLists_[i] = Named(new QComboBox(mappingFrame_), QString("InsMap_C_%1").arg(i));
  connect(mappingLists_[0], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectModule(item)); });
  connect(mappingLists_[1], qOverload<int>(&QComboBox::activated), this,
          [this](int item) { Apply(editor_.SelectUnit(item)); });
  setMappingButton_ = Button(mappingFrame_, "AddPDOMapping", "Set");
  clearMappingButton_ = Button(mappingFrame_, "ClearPDOMapping", "Clear");
  connect(setMappingButton_, &QPushButton::clicked, this, [this] { Apply(editor_.Set()); });
  connect(clearMappingButton_, &QPushButton::clicked, this, [this] { Apply(editor_.Clear()); });
  {
    auto* lists = new QFormLayout;
    lists->addRow(LabelFor(mappingFrame_, "Slot NO.", mappingLists_[0]), mappingLists_[0]);
    lists->addRow(LabelFor(mappingFrame_, "Channel", mappingLists_[1]), mappingLists_[1]);
    auto* row = new QHBoxLayout(mappingFrame_);
    row->addLayout(lists);
    row->addSpacing(24);
    for (QPushButton* button : {setMappingButton_, clearMappingButton_}) row->addWidget(button);
    row->addStretch();
  }
  // Both lists of a frame as wide as the widest, like the rows of one table.
  for (QComboBox* list : {assemblyLists_[0], assemblyLists_[1], mappingLists_[0], mappingLists_[1]})
    list->setMinimumWidth(140);
  for (QPushButton* button : {addAssemblyButton_, updateAssemblyButton_, deleteAssemblyButton_,
                              setMappingButton_, clearMappingButton_})
    button->setMinimumWidth(96);

  spaceFrame_ = Frame(this, "SpaceStatusFrame", "Assembly Object Space Status");
  auto* space = new QGridLayout(spaceFrame_);
  // Hidden captions keep their place, so showing one never shifts the indicators. The event filter
  // routes hovering over each indicator to eventFilter.
  for (int i = 0; i < 8; ++i) {
    byteCaptions_[i] = Named(new QLabel(spaceFrame_), QString("PDOMapLabel_%1").arg(i));
    byteCaptions_[i]->setAlignment(Qt::AlignCenter);
    KeepPlaceWhenHidden(byteCaptions_[i]);
    byteCaptions_[i]->hide();
    byteIndicators_[i] = Named(new QLabel(spaceFrame_), QString("PDORemainSpace_%1").arg(i));
    byteIndicators_[i]->setMinimumSize(70, 40);
    byteIndicators_[i]->setFrameShape(QFrame::Panel);
    byteIndicators_[i]->setFrameShadow(QFrame::Sunken);
    byteIndicators_[i]->setAutoFillBackground(true);
    byteIndicators_[i]->setMouseTracking(true);
    byteIndicators_[i]->setAccessibleName(QString("Byte %1").arg(i));
    byteIndicators_[i]->installEventFilter(this);
    space->addWidget(byteCaptions_[i], 0, i);
    space->addWidget(byteIndicators_[i], 1, i);
    space->setColumnStretch(i, 1);
  }

  backButton_ = Button(this, "Command2", "Back");
  nextButton_ = Button(this, "NextButton", "");
  nextButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  nextButton_->setIconSize({24, 24});
  nextButton_->setToolTip("Next");
  nextButton_->setAccessibleName("Next");
  for (QPushButton* button : {backButton_, nextButton_}) button->setMinimumSize(110, 34);
  // Back closes the window, so it takes the closeEvent path like the title bar's close.
  connect(backButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(nextButton_, &QPushButton::clicked, this, &AssemblyEditorWindow::Next);

  auto* views = new QVBoxLayout;
  for (QPushButton* button : {assemblyViewButton_, applicationViewButton_, moduleViewButton_})
    views->addWidget(button);
  views->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(outputModeFrame_, 1);
  top->addWidget(inputModeFrame_, 1);
  top->addLayout(views);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(backButton_);
  bottom->addStretch();
  bottom->addWidget(nextButton_);
  auto* window = new QVBoxLayout(this);
  window->addLayout(top);
  window->addWidget(assemblyFrame_);
  window->addWidget(mappingFrame_);
  window->addWidget(spaceFrame_);
  window->addStretch();
  window->addLayout(bottom);

  // The options are reached row by row across the two mode frames: Default for output, then for
  // input, then User define for each.
  TabOrder({outputModeButtons_[0], inputModeButtons_[0], outputModeButtons_[1], inputModeButtons_[1],
            assemblyViewButton_, applicationViewButton_, moduleViewButton_, assemblyLists_[0],
            assemblyLists_[1], addAssemblyButton_, updateAssemblyButton_, deleteAssemblyButton_,
            mappingLists_[0], mappingLists_[1], setMappingButton_, clearMappingButton_, backButton_,
            nextButton_});
}

void AssemblyEditorWindow::Load() {
  // The open outcome is applied before sizing, so sizeHint accounts for the filled lists and
  // captions.
  Apply(editor_.Open());
  ResizeAndFitOnScreen(this, sizeHint());
  show();
  raise();
  activateWindow();
}

void AssemblyEditorWindow::ComeBack() {
  // Used when returning from the connection window: the model resumes, and the hidden window is
  // refreshed and shown again.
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

// quiet_ stays set for this close, so closeEvent skips editor_.Close() and the return to the main
// window.
void AssemblyEditorWindow::CloseQuietly() {
  quiet_ = true;
  close();
}

bool AssemblyEditorWindow::ShowsOutput() const {
  // The output side is judged by the direction list's visible text being exactly "Output".
  return assemblyLists_[0]->currentText() == "Output";
}

void AssemblyEditorWindow::Apply(const EditorOutcome& outcome) {
  // Messages come first, then changes to the assembly view (only if it is loaded), and the
  // controls are always refreshed last.
  for (const UserMessage& message : outcome.Messages) context_.op.ShowMessage(message.Text, message.Title);
  if (AssemblyObjectView* view = AssemblyObjectView::Loaded(context_.windows)) {
    if (outcome.ShowViewTab) view->ShowSide(*outcome.ShowViewTab);
    if (outcome.RewriteViewRow)
      view->RewriteRow(outcome.RewriteViewRow->side, outcome.RewriteViewRow->position);
  }
  Refresh();
}

void AssemblyEditorWindow::Refresh() {
  const AssemblyEditorControls c = editor_.Controls();
  SetPair(outputModeButtons_, c.OutputModeEnabled, c.OutputMode);
  SetPair(inputModeButtons_, c.InputModeEnabled, c.InputMode);
  for (std::size_t i = 0; i < 2; ++i) {
    FillCombo(assemblyLists_[i], c.InsType[i]);
    FillCombo(mappingLists_[i], c.InsMap[i]);
  }
  setMappingButton_->setEnabled(c.SetEnabled);
  clearMappingButton_->setEnabled(c.ClearEnabled);
  addAssemblyButton_->setEnabled(c.AddEnabled);
  updateAssemblyButton_->setEnabled(c.UpdateEnabled);
  deleteAssemblyButton_->setEnabled(c.DeleteEnabled);
  assemblyViewButton_->setEnabled(c.AssemblyViewEnabled);
  for (std::size_t i = 0; i < PdoPositions; ++i) {
    QPalette palette = byteIndicators_[i]->palette();
    palette.setColor(QPalette::Window, PaletteColour(c.IndicatorColour[i]));
    byteIndicators_[i]->setPalette(palette);
    byteCaptions_[i]->setText(QString::fromStdString(c.Caption[i]));
    // Only the caption at index VisibleCaption is shown; a value of -1 hides them all.
    byteCaptions_[i]->setVisible(static_cast<int>(i) == c.VisibleCaption);
  }
}

void AssemblyEditorWindow::ClickMode(Side side, AssemblyMode mode) {
  // Clicking the option that is already chosen changes nothing: it must not
  // regenerate or empty the side the user is working on.
  if (editor_.Mode(side) == mode) {
    // Refresh puts the controls back to the model's state without calling the model.
    Refresh();
    return;
  }
  Apply(editor_.ClickMode(side, mode));
}

void AssemblyEditorWindow::Next() {
  // The model is told first, then the module window is closed before the connection window opens.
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
  // The module window is created on first use and reused while it exists.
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
  // The model's Close decides where control goes. When it answers MainWindow, the views are
  // unloaded and the main window's callbacks run if they are set.
  if (!quiet_ && editor_.Close() == AfterEditorClose::MainWindow) {
    // The configuration was left: what the views show no longer stands.
    AssemblyObjectView::Unload(context_.windows);
    ApplicationObjectView::Unload(context_.windows);
    // Left without a finish: what the windows changed is not kept.
    if (context_.configurationLeft) context_.configurationLeft();
    if (context_.showMainWindow) context_.showMainWindow();
  }
  // The close is always accepted, and WA_DeleteOnClose then deletes the window.
  event->accept();
}

bool AssemblyEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    for (int i = 0; i < 8; ++i)
      if (watched == byteIndicators_[i] && editor_.Controls().VisibleCaption != i) HoverIndicator(i);
  }
  return QWidget::eventFilter(watched, event);
}

void AssemblyEditorWindow::mouseMoveEvent(QMouseEvent* event) {
  // A mouse move over the window itself, outside the indicators, hides a shown caption by passing
  // -1.
  if (editor_.Controls().VisibleCaption >= 0) HoverIndicator(-1);
  QWidget::mouseMoveEvent(event);
}

}  // namespace fieldset
