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
#include "modules/ui/ModuleInfoWindow.h"
#include "shell/ui/LayoutControls.h"
#include "shell/ui/NumberBox.h"
#include "shell/ui/ProgressDisplay.h"
#include "shell/ui/ScreenFit.h"
#include "shell/ui/WindowFinishRequest.h"

namespace fieldset {

using namespace layout;

namespace {

QPointer<CanopenWindow> openWindow;

void SetFlag(std::uint8_t& flags, std::uint8_t flag, bool on) {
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
  if (CanopenWindow* old = CanopenWindow::Find(context.owner)) old->CloseQuietly();
  auto* window = new CanopenWindow(context);
  ResizeAndFitOnScreen(window, window->sizeHint());
  window->show();
  window->raise();
  window->activateWindow();
}

void CloseCanopenWindows(const QObject& owner) {
  if (CanopenWindow* window = CanopenWindow::Find(owner)) window->CloseQuietly();
}

CanopenWindow* CanopenWindow::Find(const QObject& owner) {
  if (openWindow && &openWindow->context_.owner == &owner) return openWindow.data();
  return nullptr;
}

CanopenWindow::CanopenWindow(const ConfigurationContext& context)
    : QWidget(nullptr, Qt::Window), context_(context), state_(context.state) {
  setObjectName("COPEDS_F");
  setWindowTitle("EDS File Information");
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  openWindow = this;
  // The window holds the main window's state by reference: it must not outlive it.
  connect(&context_.owner, &QObject::destroyed,
          [window = QPointer<CanopenWindow>(this)] { delete window.data(); });
  Load();
}

void CanopenWindow::BuildControls() {
  EDSRegion = Frame(this, "EDSRegion", "EDS File Information");
  for (int i = 0; i < 2; ++i) EDSInfo[i] = Box(EDSRegion, QString("EDSInfo_%1").arg(i));
  auto* texts = new QFormLayout(EDSRegion);
  texts->addRow(LabelFor(EDSRegion, "Description:", EDSInfo[0]), EDSInfo[0]);
  texts->addRow(LabelFor(EDSRegion, "Created By:", EDSInfo[1]), EDSInfo[1]);

  SyncFrame = Frame(this, "SyncFrame", "SYNC Protocol");
  SYNC_t = Box(SyncFrame, "SYNC_t");
  auto* sync = new QVBoxLayout(SyncFrame);
  sync->addWidget(LabelFor(SyncFrame, "Synchronous Window Length (1us)", SYNC_t));
  sync->addWidget(SYNC_t);

  TimeFrame = Frame(this, "TimeFrame", "Time Protocol");
  TimeStamp[1] = Option(TimeFrame, "TimeStamp_1", "Time Stamp Protocol");
  TimeStamp[0] = Option(TimeFrame, "TimeStamp_0", "None (default)");
  auto* time = new QVBoxLayout(TimeFrame);
  time->addWidget(TimeStamp[1]);
  time->addWidget(TimeStamp[0]);

  ErrControlFrame = Frame(this, "ErrControlFrame", "Error Control Protocol");
  ErrControl[1] = Option(ErrControlFrame, "ErrControl_1", "Heartbeat Protocol");
  ErrControl[0] = Option(ErrControlFrame, "ErrControl_0", "Node Guarding Protocol");
  auto* errorControl = new QVBoxLayout(ErrControlFrame);
  errorControl->addWidget(ErrControl[1]);
  errorControl->addWidget(ErrControl[0]);

  // The two parameter frames share one place; the chosen protocol's is shown.
  for (int i = 1; i >= 0; --i) {
    ParameterSetting_frame[i] = Frame(this, QString("ParameterSetting_frame_%1").arg(i), "Parameter Setting");
    KeepPlaceWhenHidden(ParameterSetting_frame[i]);
  }
  Heartbeat_T = Box(ParameterSetting_frame[1], "Heartbeat_T");
  auto* heartbeat = new QFormLayout(ParameterSetting_frame[1]);
  heartbeat->addRow(LabelFor(ParameterSetting_frame[1], "Consumer Heartbeat Time (1ms)", Heartbeat_T),
                    Heartbeat_T);
  GuardTime_T[0] = Box(ParameterSetting_frame[0], "GuardTime_T_0");
  GuardTime_T[1] = Box(ParameterSetting_frame[0], "GuardTime_T_1");
  auto* guarding = new QFormLayout(ParameterSetting_frame[0]);
  guarding->addRow(LabelFor(ParameterSetting_frame[0], "Guard Time (1ms)", GuardTime_T[0]), GuardTime_T[0]);
  guarding->addRow(LabelFor(ParameterSetting_frame[0], "Life factor", GuardTime_T[1]), GuardTime_T[1]);

  ShowSettingResult = Button(this, "ShowSettingResult", "PDO Information");
  ShowObjDictionary = Button(this, "ShowObjDictionary", "Device Information");
  ShowBrix = Button(this, "ShowBrix", "Slot module Information");
  BackButton = Button(this, "BackButton", "Back");
  FinishButton = Button(this, "FinishButton", "Finish");

  auto* views = new QVBoxLayout;
  for (QPushButton* button : {ShowSettingResult, ShowObjDictionary, ShowBrix}) views->addWidget(button);
  auto* middle = new QGridLayout;
  middle->addWidget(SyncFrame, 0, 0);
  middle->addWidget(ErrControlFrame, 0, 1);
  middle->addWidget(TimeFrame, 1, 0);
  middle->addWidget(ParameterSetting_frame[0], 1, 1);
  middle->addWidget(ParameterSetting_frame[1], 1, 1);
  middle->addLayout(views, 2, 0);
  middle->setColumnStretch(0, 1);
  middle->setColumnStretch(1, 1);
  FinishProgress = MakeProgressBar("FinishProgress", this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(BackButton);
  bottom->addWidget(FinishProgress, 1);
  bottom->addWidget(FinishButton);
  auto* window = new QVBoxLayout(this);
  window->addWidget(EDSRegion);
  window->addLayout(middle);
  window->addStretch();
  window->addSpacing(8);
  window->addLayout(bottom);
  for (QPushButton* button : {BackButton, FinishButton}) button->setMinimumWidth(110);

  // The parameters are decimal numbers; a fraction is rounded when stored.
  for (QLineEdit* box : {SYNC_t, Heartbeat_T, GuardTime_T[0], GuardTime_T[1]})
    TakeNumbers(box, NumberKind::Decimal);

  TabOrder({EDSInfo[0], EDSInfo[1], SYNC_t, TimeStamp[1], TimeStamp[0], ErrControl[1], ErrControl[0],
            Heartbeat_T, GuardTime_T[0], GuardTime_T[1], ShowSettingResult, ShowObjDictionary, ShowBrix,
            BackButton, FinishButton});

  for (int i = 0; i < 2; ++i) {
    // The option's state, however it changed (pointer, keyboard, accessibility).
    connect(ErrControl[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) ChooseErrorControl(i);
    });
    connect(TimeStamp[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) ChooseTimeStamp(i);
    });
  }
  connect(ShowSettingResult, &QPushButton::clicked, this, &CanopenWindow::ShowPdoView);
  connect(ShowObjDictionary, &QPushButton::clicked, this, &CanopenWindow::ShowDeviceView);
  connect(ShowBrix, &QPushButton::clicked, this, &CanopenWindow::ShowModuleView);
  connect(BackButton, &QPushButton::clicked, this, &CanopenWindow::Back);
  // "Finish" runs on the release of any mouse button (below); the keyboard
  // still presses it as any other button.
  FinishButton->installEventFilter(this);
  connect(FinishButton, &QPushButton::clicked, this, &CanopenWindow::Finish);
}

void CanopenWindow::Load() {
  for (QLineEdit* box : EDSInfo) box->clear();
  const CanopenLoadResult loaded = LoadCanopenConfiguration(state_);
  for (const std::string& message : loaded.messages) context_.op.ShowMessage(message);
  const CanopenParameterView& view = loaded.view;
  SYNC_t->setText(QString::fromStdString(view.SyncWindowText));
  Heartbeat_T->setText(QString::fromStdString(view.HeartbeatText));
  GuardTime_T[0]->setText(QString::fromStdString(view.GuardTimeText));
  GuardTime_T[1]->setText(QString::fromStdString(view.LifeFactorText));
  // Choosing an option runs its handler, as the person's choice would (also
  // when the option is chosen already).
  const int errorControl = view.Heartbeat ? 1 : 0;
  ErrControl[errorControl]->setChecked(true);
  ChooseErrorControl(errorControl);
  const int timeStamp = view.TimeStamp ? 1 : 0;
  TimeStamp[timeStamp]->setChecked(true);
  ChooseTimeStamp(timeStamp);
}

void CanopenWindow::RxPDODef() {
  const PdoGenerationResult result = GenerateDefaultPdos(state_, "Rx");
  if (!result.Complete()) context_.op.ShowMessage(result.Message);
}

void CanopenWindow::TxPDODef() {
  const PdoGenerationResult result = GenerateDefaultPdos(state_, "Tx");
  if (!result.Complete()) context_.op.ShowMessage(result.Message);
}

void CanopenWindow::ChooseErrorControl(int option) {
  const bool heartbeat = option == 1;
  ParameterSetting_frame[1]->setVisible(heartbeat);
  ParameterSetting_frame[0]->setVisible(!heartbeat);
  SetFlag(state_.UserDefinedFlags, HeartbeatFlag, heartbeat);
}

void CanopenWindow::ChooseTimeStamp(int option) {
  SetFlag(state_.UserDefinedFlags, TimeStampFlag, option == 1);
}

void CanopenWindow::Finish() {
  if (finishing_) return;
  CanopenParameterInput input;
  input.HeartbeatText = Heartbeat_T->text().toStdString();
  input.GuardTimeText = GuardTime_T[0]->text().toStdString();
  input.LifeFactorText = GuardTime_T[1]->text().toStdString();
  input.SyncWindowText = SYNC_t->text().toStdString();
  input.Heartbeat = ErrControl[1]->isChecked();
  input.TimeStamp = TimeStamp[1]->isChecked();
  const CanopenParameterCheck check = ValidateCanopenParameters(input);
  if (!check.Ok()) {
    context_.op.ShowMessage(check.Message);
    return;
  }
  ApplyCanopenParameters(state_, check);
  state_.EdsDescription = EDSInfo[0]->text().toStdString();
  state_.EdsCreatedBy = EDSInfo[1]->text().toStdString();
  // Cancelled at the change list: the window stays as it was.
  if (FinishPDOLoad() == FinishResult::Cancelled) return;
  close();
}

FinishResult CanopenWindow::FinishPDOLoad() {
  state_.Busy = false;
  return FinishPDO();
}

FinishResult CanopenWindow::FinishPDO() {
  const FinishRequest request = WindowFinishRequest(context_, Application::CANopen);

  // The window stays live while the controller answers; nothing in it may
  // start a second finish or close it meanwhile.
  finishing_ = true;
  setEnabled(false);
  LoggedOperation logged(context_.link, "Finish (CANopen)");
  ProgressOperator op(context_.op, FinishProgress);
  Console console(state_, context_.link);
  const FinishResult result = fieldset::FinishPDO(console, op, request);
  logged.Outcome(OutcomeText(result));
  setEnabled(true);
  finishing_ = false;
  if (result == FinishResult::Done || result == FinishResult::FileFailed) CloseViews();
  if (result == FinishResult::Done && context_.edsFileWritten)
    context_.edsFileWritten(request.EdsFolder / CanopenEdsFileName(state_.NodeId));
  return result;
}

void CanopenWindow::ProcessError() {
  Console console(state_, context_.link);
  ProcessCanopenError(console);
}

void CanopenWindow::Back() {
  close();
}

void CanopenWindow::CloseQuietly() {
  quiet_ = true;
  close();
}

void CanopenWindow::ShowPdoView() {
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
  CloseViews();
  event->accept();
  if (!quiet_ && context_.showMainWindow) context_.showMainWindow();
}

bool CanopenWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FinishButton && event->type() == QEvent::MouseButtonRelease && FinishButton->isEnabled()) {
    // Any mouse button finishes, not only the left one.
    if (FinishButton->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      FinishButton->setDown(false);
      Finish();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace fieldset
