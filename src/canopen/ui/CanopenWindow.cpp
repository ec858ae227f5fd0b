/*
 * Runs the CANopen configuration window. It loads the node's parameters and EDS texts into its
 * boxes and options, and it writes the heartbeat and time-stamp choices into UserDefinedFlags as
 * soon as they change. On Finish it checks and applies the parameters, then runs the controller
 * finish with progress and status shown in the window. While a finish runs, finishing_ keeps the
 * window disabled and refuses every close. The PDO, device and module views are created on first
 * request with this window as parent. They close with the window, or after a finish that ends Done
 * or FileFailed.
 */
#include "canopen/ui/CanopenWindow.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

#include "canopen/CanopenEdsWriter.h"
#include "canopen/CanopenLoad.h"
#include "canopen/CanopenParameters.h"
#include "canopen/DefaultPdos.h"
#include "canopen/OutputErrors.h"
#include "canopen/ui/DeviceObjectView.h"
#include "canopen/ui/PdoResultView.h"
#include "link/OperationLog.h"
#include "link/OperationState.h"
#include "modules/ui/ModuleInfoWindow.h"
#include "widgets/LayoutControls.h"
#include "widgets/NumberBox.h"
#include "widgets/ProgressDisplay.h"
#include "widgets/ScreenFit.h"
#include "widgets/StatusLine.h"
#include "widgets/WindowFinishRequest.h"
#include "widgets/WindowHelpers.h"

namespace fieldset {

using namespace layout;

namespace {

void SetFlag(std::uint8_t& flags, std::uint8_t flag, bool on) {
  // Example: flags 0x05 with flag 0x04 turned off gives 0x01. The cast is needed because ~ and |
  // promote to int.
  flags = static_cast<std::uint8_t>(on ? flags | flag : flags & ~flag);
}

template <typename View>
void Bring(View* view) {
  view->show();
  view->raise();
  view->activateWindow();
}

}  // namespace

void OpenCanopenWindow(const ConfigurationContext& context) {
  // Only one window exists at a time. An open one is closed quietly, so its closeEvent neither
  // reports the configuration as left nor shows the main window.
  if (CanopenWindow* old = CanopenWindow::Find(context.windows)) old->CloseQuietly();
  auto* window = new CanopenWindow(context);
  ResizeAndFitOnScreen(window, window->sizeHint());
  window->show();
  window->raise();
  window->activateWindow();
}

void CloseCanopenWindows(OpenWindows& windows) {
  if (CanopenWindow* window = CanopenWindow::Find(windows)) window->CloseQuietly();
}

CanopenWindow* CanopenWindow::Find(const OpenWindows& windows) {
  return windows.Find<CanopenWindow>();
}

CanopenWindow::CanopenWindow(const ConfigurationContext& context)
    : QWidget(nullptr, Qt::Window), context_(context), state_(context.state) {
  setObjectName("COPEDS_F");
  setWindowTitle("EDS File Information");
  // With WA_DeleteOnClose the window is destroyed when it closes, and the views created with it as
  // parent go with it.
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  // The window holds the main window's state by reference: the open
  // windows the main window holds go with it.
  context_.windows.Hold(this);
  // Load must come after BuildControls, because it fills the boxes and options that BuildControls
  // creates and runs their handlers.
  Load();
}

void CanopenWindow::BuildControls() {
  edsTextFrame_ = Frame(this, "EDSRegion", "EDS File Information");
  for (int i = 0; i < 2; ++i) edsTextBoxes_[i] = Box(edsTextFrame_, QString("EDSInfo_%1").arg(i));
  auto* texts = new QFormLayout(edsTextFrame_);
  texts->addRow(LabelFor(edsTextFrame_, "Description:", edsTextBoxes_[0]), edsTextBoxes_[0]);
  texts->addRow(LabelFor(edsTextFrame_, "Created By:", edsTextBoxes_[1]), edsTextBoxes_[1]);

  syncFrame_ = Frame(this, "SyncFrame", "SYNC Protocol");
  syncWindowBox_ = Box(syncFrame_, "SYNC_t");
  auto* sync = new QVBoxLayout(syncFrame_);
  sync->addWidget(LabelFor(syncFrame_, "Synchronous Window Length (1us)", syncWindowBox_));
  sync->addWidget(syncWindowBox_);

  timeStampFrame_ = Frame(this, "TimeFrame", "Time Protocol");
  timeStampButtons_[1] = Option(timeStampFrame_, "TimeStamp_1", "Time Stamp Protocol");
  timeStampButtons_[0] = Option(timeStampFrame_, "TimeStamp_0", "None (default)");
  auto* time = new QVBoxLayout(timeStampFrame_);
  time->addWidget(timeStampButtons_[1]);
  time->addWidget(timeStampButtons_[0]);

  errorControlFrame_ = Frame(this, "ErrControlFrame", "Error Control Protocol");
  errorControlButtons_[1] = Option(errorControlFrame_, "ErrControl_1", "Heartbeat Protocol");
  errorControlButtons_[0] = Option(errorControlFrame_, "ErrControl_0", "Node Guarding Protocol");
  auto* errorControl = new QVBoxLayout(errorControlFrame_);
  errorControl->addWidget(errorControlButtons_[1]);
  errorControl->addWidget(errorControlButtons_[0]);

  // The two parameter frames share one place; the chosen protocol's is shown.
  for (int i = 1; i >= 0; --i) {
    // Both frames go into the same grid cell (1, 1) below, and ChooseErrorControl hides one of
    // them.
    parameterFrames_[i] = Frame(this, QString("ParameterSetting_frame_%1").arg(i), "Parameter Setting");
    KeepPlaceWhenHidden(parameterFrames_[i]);
  }
  heartbeatBox_ = Box(parameterFrames_[1], "Heartbeat_T");
  auto* heartbeat = new QFormLayout(parameterFrames_[1]);
  heartbeat->addRow(LabelFor(parameterFrames_[1], "Consumer Heartbeat Time (1ms)", heartbeatBox_),
                    heartbeatBox_);
  guardingBoxes_[0] = Box(parameterFrames_[0], "GuardTime_T_0");
  guardingBoxes_[1] = Box(parameterFrames_[0], "GuardTime_T_1");
  auto* guarding = new QFormLayout(parameterFrames_[0]);
  guarding->addRow(LabelFor(parameterFrames_[0], "Guard Time (1ms)", guardingBoxes_[0]), guardingBoxes_[0]);
  guarding->addRow(LabelFor(parameterFrames_[0], "Life factor", guardingBoxes_[1]), guardingBoxes_[1]);

  pdoViewButton_ = Button(this, "ShowSettingResult", "PDO Information");
  deviceViewButton_ = Button(this, "ShowObjDictionary", "Device Information");
  moduleViewButton_ = Button(this, "ShowBrix", "Slot module Information");
  backButton_ = Button(this, "BackButton", "Back");
  finishButton_ = Button(this, "FinishButton", "Finish");

  auto* views = new QVBoxLayout;
  for (QPushButton* button : {pdoViewButton_, deviceViewButton_, moduleViewButton_}) views->addWidget(button);
  auto* middle = new QGridLayout;
  middle->addWidget(syncFrame_, 0, 0);
  middle->addWidget(errorControlFrame_, 0, 1);
  middle->addWidget(timeStampFrame_, 1, 0);
  middle->addWidget(parameterFrames_[0], 1, 1);
  middle->addWidget(parameterFrames_[1], 1, 1);
  middle->addLayout(views, 2, 0);
  middle->setColumnStretch(0, 1);
  middle->setColumnStretch(1, 1);
  finishProgress_ = MakeProgressBar("FinishProgress", this);
  // What the last finish did, read here while the main window is hidden.
  finishStatus_ = Named(new StatusLine(this), "FinishStatus");
  auto* statusRow = new QHBoxLayout;
  statusRow->addWidget(LabelFor(this, "Status:", finishStatus_));
  statusRow->addWidget(finishStatus_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(backButton_);
  bottom->addWidget(finishProgress_, 1);
  bottom->addWidget(finishButton_);
  auto* window = new QVBoxLayout(this);
  window->addWidget(edsTextFrame_);
  window->addLayout(middle);
  window->addStretch();
  window->addSpacing(8);
  window->addLayout(statusRow);
  window->addLayout(bottom);
  for (QPushButton* button : {backButton_, finishButton_}) button->setMinimumWidth(110);

  // The parameters are decimal numbers; a fraction is rounded when stored.
  for (QLineEdit* box : {syncWindowBox_, heartbeatBox_, guardingBoxes_[0], guardingBoxes_[1]})
    TakeNumbers(box, NumberKind::Decimal);

  // The tab order follows the screen: the texts, SYNC, the options, the parameters, the view
  // buttons, then Back and Finish.
  TabOrder({edsTextBoxes_[0], edsTextBoxes_[1], syncWindowBox_, timeStampButtons_[1], timeStampButtons_[0],
            errorControlButtons_[1], errorControlButtons_[0], heartbeatBox_, guardingBoxes_[0],
            guardingBoxes_[1], pdoViewButton_, deviceViewButton_, moduleViewButton_, backButton_,
            finishButton_});

  for (int i = 0; i < 2; ++i) {
    // The option's state, however it changed (pointer, keyboard, accessibility).
    connect(errorControlButtons_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) ChooseErrorControl(i);
    });
    connect(timeStampButtons_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) ChooseTimeStamp(i);
    });
  }
  TabLandsOnCheckedOption({errorControlButtons_[0], errorControlButtons_[1]});
  TabLandsOnCheckedOption({timeStampButtons_[0], timeStampButtons_[1]});
  connect(pdoViewButton_, &QPushButton::clicked, this, &CanopenWindow::ShowPdoView);
  connect(deviceViewButton_, &QPushButton::clicked, this, &CanopenWindow::ShowDeviceView);
  connect(moduleViewButton_, &QPushButton::clicked, this, &CanopenWindow::ShowModuleView);
  connect(backButton_, &QPushButton::clicked, this, &CanopenWindow::Back);
  // "Finish" runs on the release of any mouse button (below); the keyboard
  // still presses it as any other button.
  finishButton_->installEventFilter(this);
  // Keyboard presses reach Finish through clicked. A mouse release inside the button is consumed
  // by eventFilter, so clicked does not fire a second time for it.
  connect(finishButton_, &QPushButton::clicked, this, &CanopenWindow::Finish);
}

void CanopenWindow::Load() {
  // Each load message is shown through the operator before any box is filled.
  const CanopenLoadResult loaded = LoadCanopenConfiguration(state_);
  for (const std::string& message : loaded.messages) context_.op.ShowMessage(message);
  // The texts chosen earlier (a rack file, a finish), or those the last
  // finish for this node gave its file.
  EdsTexts texts{state_.Settings.EdsDescription, state_.Settings.EdsCreatedBy};
  // The remembered texts are used only when both stored texts are empty and the context supplies
  // the lookup.
  if (texts.Description.empty() && texts.CreatedBy.empty() && context_.rememberedEdsTexts)
    texts = context_.rememberedEdsTexts(Application::CANopen, state_.Rack.NodeId);
  edsTextBoxes_[0]->setText(QString::fromStdString(texts.Description));
  edsTextBoxes_[1]->setText(QString::fromStdString(texts.CreatedBy));
  const CanopenParameterView& view = loaded.view;
  syncWindowBox_->setText(QString::fromStdString(view.SyncWindowText));
  heartbeatBox_->setText(QString::fromStdString(view.HeartbeatText));
  guardingBoxes_[0]->setText(QString::fromStdString(view.GuardTimeText));
  guardingBoxes_[1]->setText(QString::fromStdString(view.LifeFactorText));
  // Choosing an option runs its handler, as the person's choice would (also
  // when the option is chosen already).
  const int errorControl = view.Heartbeat ? 1 : 0;
  // setChecked emits toggled only when the state changes, so the explicit call below makes the
  // frames and flags match the loaded view even when the option was already checked.
  errorControlButtons_[errorControl]->setChecked(true);
  ChooseErrorControl(errorControl);
  const int timeStamp = view.TimeStamp ? 1 : 0;
  timeStampButtons_[timeStamp]->setChecked(true);
  ChooseTimeStamp(timeStamp);
}

void CanopenWindow::RxPDODef() {
  // A message appears only when something was left out; the table is rebuilt either way.
  const PdoGenerationResult result = GenerateDefaultPdos(state_, Direction::Receive);
  if (!result.Complete()) context_.op.ShowMessage(result.Message);
}

void CanopenWindow::TxPDODef() {
  const PdoGenerationResult result = GenerateDefaultPdos(state_, Direction::Transmit);
  if (!result.Complete()) context_.op.ShowMessage(result.Message);
}

void CanopenWindow::ChooseErrorControl(int option) {
  const bool heartbeat = option == 1;
  parameterFrames_[1]->setVisible(heartbeat);
  parameterFrames_[0]->setVisible(!heartbeat);
  // The flag is written on every choice, before any Finish.
  SetFlag(state_.Settings.UserDefinedFlags, HeartbeatFlag, heartbeat);
}

void CanopenWindow::ChooseTimeStamp(int option) {
  SetFlag(state_.Settings.UserDefinedFlags, TimeStampFlag, option == 1);
}

void CanopenWindow::Finish() {
  // A second Finish while one is running, for example from the keyboard, does nothing.
  if (finishing_) return;
  CanopenParameterInput input;
  input.HeartbeatText = heartbeatBox_->text().toStdString();
  input.GuardTimeText = guardingBoxes_[0]->text().toStdString();
  input.LifeFactorText = guardingBoxes_[1]->text().toStdString();
  input.SyncWindowText = syncWindowBox_->text().toStdString();
  input.Heartbeat = errorControlButtons_[1]->isChecked();
  input.TimeStamp = timeStampButtons_[1]->isChecked();
  // Nothing is written to state_ until the whole input passes the check. On failure only the
  // message is shown and the window stays open.
  const CanopenParameterCheck check = ValidateCanopenParameters(input);
  if (!check.Ok()) {
    context_.op.ShowMessage(check.Message);
    return;
  }
  // The parameters and the EDS texts go into state_ before FinishPDOLoad reads it.
  ApplyCanopenParameters(state_, check);
  state_.Settings.EdsDescription = edsTextBoxes_[0]->text().toStdString();
  state_.Settings.EdsCreatedBy = edsTextBoxes_[1]->text().toStdString();
  // Cancelled at the change list: the window stays as it was.
  if (FinishPDOLoad() == FinishResult::Cancelled) return;
  // finished_ is set before close(), so closeEvent does not report the configuration as left.
  finished_ = true;
  close();
}

FinishResult CanopenWindow::FinishPDOLoad() {
  OperationEnds(state_);
  return FinishPDO();
}

FinishResult CanopenWindow::FinishPDO() {
  // The request is taken first; its EdsFolder names the file path reported to the callbacks below.
  const FinishRequest request = WindowFinishRequest(context_, Application::CANopen);

  // The window stays live while the controller answers; nothing in it may
  // start a second finish or close it meanwhile.
  finishing_ = true;
  setEnabled(false);
  LoggedOperation logged(context_.link, "Finish (CANopen)");
  ProgressOperator op(context_.op, finishProgress_, finishStatus_);
  Console console(state_.Link, context_.link);
  // The fieldset:: prefix selects the free function, so the call does not resolve to this member
  // of the same name.
  const FinishResult result = fieldset::FinishPDO(state_, console, op, request);
  logged.Outcome(OutcomeText(result));
  // finishEnded hears every outcome, including failures, while edsFileWritten below hears only
  // Done.
  if (context_.finishEnded) context_.finishEnded(result, request.EdsFolder / CanopenEdsFileName(state_.Rack.NodeId));
  setEnabled(true);
  // finishing_ is cleared before the views are closed, so that later closes and a new Finish work
  // again.
  finishing_ = false;
  // Views close only for Done and FileFailed; for other outcomes they stay open.
  if (result == FinishResult::Done || result == FinishResult::FileFailed) CloseViews();
  if (result == FinishResult::Done && context_.edsFileWritten)
    context_.edsFileWritten(request.EdsFolder / CanopenEdsFileName(state_.Rack.NodeId));
  return result;
}

void CanopenWindow::ProcessError() {
  Console console(state_.Link, context_.link);
  ProcessCanopenError(state_, console);
}

void CanopenWindow::Back() {
  close();
}

void CanopenWindow::CloseQuietly() {
  quiet_ = true;
  close();
}

void CanopenWindow::ShowPdoView() {
  // Created on first use with this window as parent, then reused while it exists.
  if (!pdoView_) pdoView_ = new PdoResultView(state_, this);
  Bring(pdoView_.data());
}

void CanopenWindow::ShowDeviceView() {
  if (!deviceView_) deviceView_ = new DeviceObjectView(state_, this);
  Bring(deviceView_.data());
}

void CanopenWindow::ShowModuleView() {
  if (!moduleView_) moduleView_ = new ModuleInfoWindow(state_, this);
  Bring(moduleView_.data());
}

PdoResultView* CanopenWindow::PdoView() const {
  return pdoView_.data();
}

DeviceObjectView* CanopenWindow::DeviceView() const {
  return deviceView_.data();
}

ModuleInfoWindow* CanopenWindow::ModuleView() const {
  return moduleView_.data();
}

void CanopenWindow::CloseViews() {
  if (pdoView_) pdoView_->close();
  if (deviceView_) deviceView_->close();
  if (moduleView_) moduleView_->close();
}

void CanopenWindow::closeEvent(QCloseEvent* event) {
  if (finishing_) {
    event->ignore();  // the finish is talking to the controller
    return;
  }
  // Views close before the event is accepted, for a quiet close as well.
  CloseViews();
  event->accept();
  // A quiet close, from OpenCanopenWindow or CloseCanopenWindows, skips both callbacks.
  if (quiet_) return;
  // Left without a finish: what the window changed is not kept.
  if (!finished_ && context_.configurationLeft) context_.configurationLeft();
  // showMainWindow runs after Back and after a finished close alike.
  if (context_.showMainWindow) context_.showMainWindow();
}

bool CanopenWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only releases on an enabled button are handled; during a finish the window is disabled and the
  // event passes on.
  if (watched == finishButton_ && event->type() == QEvent::MouseButtonRelease && finishButton_->isEnabled()) {
    // Any mouse button finishes, not only the left one.
    if (finishButton_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      // A release outside the button passes on unhandled, as for a normal button. setDown(false)
      // lifts the pressed look that the consumed release would otherwise clear.
      finishButton_->setDown(false);
      Finish();
      // Returning true consumes the release, so Qt does not emit clicked and run Finish again.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace fieldset
