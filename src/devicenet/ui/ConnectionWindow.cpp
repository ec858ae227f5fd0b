#include "devicenet/ui/ConnectionWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetFinishOperation.h"
#include "devicenet/ui/ApplicationObjectView.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "devicenet/ui/AssemblyObjectView.h"
#include "link/OperationLog.h"
#include "shell/ui/LayoutControls.h"
#include "shell/ui/ProgressDisplay.h"
#include "shell/ui/ScreenFit.h"
#include "shell/ui/WindowFinishRequest.h"

namespace fieldset {

using namespace layout;

namespace {

QPointer<ConnectionWindow> openWindow;

void FillList(QComboBox* combo, const std::vector<std::string>& items, int shown, bool enabled) {
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
  combo->setCurrentIndex(shown);
  combo->setEnabled(enabled);
}

}  // namespace

ConnectionWindow* ConnectionWindow::Open(const ConfigurationContext& context) {
  if (ConnectionWindow* old = Find(context.owner)) old->CloseQuietly();
  auto* window = new ConnectionWindow(context);
  window->ShowMessages(window->settings_.Open());
  window->Refresh();
  ResizeAndFitOnScreen(window, window->sizeHint());
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

ConnectionWindow* ConnectionWindow::Find(const QObject& owner) {
  if (openWindow && &openWindow->context_.owner == &owner) return openWindow.data();
  return nullptr;
}

ConnectionWindow::ConnectionWindow(const ConfigurationContext& context)
    : QWidget(nullptr, Qt::Window), context_(context), settings_(context.state) {
  setObjectName("DNSEdsSet");
  setWindowTitle("DNSEDS");
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  openWindow = this;
  // The window holds the main window's state by reference: it must not outlive it.
  connect(&context_.owner, &QObject::destroyed,
          [window = QPointer<ConnectionWindow>(this)] { delete window.data(); });
}

void ConnectionWindow::BuildControls() {
  const char* frames[] = {"Poll Info", "Strobe Info", "COS/Cyclic Info"};
  auto* connections = new QVBoxLayout;
  for (int j = 0; j < 3; ++j) {
    InfoFrame[j] = Frame(this, QString("InfoFrame_%1").arg(j), frames[j]);
    InpPut[j] = Named(new QComboBox(InfoFrame[j]), QString("InpPut_%1").arg(j));
    OutPut[j] = Named(new QComboBox(InfoFrame[j]), QString("OutPut_%1").arg(j));
    auto* grid = new QGridLayout(InfoFrame[j]);
    grid->addWidget(LabelFor(InfoFrame[j], "Produced Connection", InpPut[j]), 0, 0);
    grid->addWidget(InpPut[j], 0, 1);
    auto* consumedLabel = LabelFor(InfoFrame[j], "Consumed Connection", OutPut[j]);
    grid->addWidget(consumedLabel, 1, 0);
    grid->addWidget(OutPut[j], 1, 1);
    grid->setColumnStretch(1, 1);
    InpPut[j]->setMinimumWidth(212);
    OutPut[j]->setMinimumWidth(212);
    // Only the poll connection consumes data the user chooses.
    consumedLabel->setVisible(j == ConnectionPoll);
    connect(InpPut[j], qOverload<int>(&QComboBox::activated), this,
            [this, j](int position) { ChooseProduced(j, position); });
    connect(OutPut[j], qOverload<int>(&QComboBox::activated), this,
            [this, j](int position) { ChooseConsumed(j, position); });
    connections->addWidget(InfoFrame[j]);
  }

  DefaultFrame = Frame(this, "DefaultIOFrame", "Default IO Info");
  auto* defaults = new QVBoxLayout(DefaultFrame);
  const char* options[] = {"Poll ", "Strobe", "COS", "Cyclic"};
  for (int i = 0; i < 4; ++i) {
    IO_Info[i] = Option(DefaultFrame, QString("IO_Info_%1").arg(i), options[i]);
    defaults->addWidget(IO_Info[i]);
    // The option's state, however it changed (pointer, keyboard, accessibility).
    connect(IO_Info[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (!on) return;
      settings_.SelectDefault(i);
      Refresh();
    });
  }

  EdsFrame = Frame(this, "EdsInfoFrame", "EDS File Information");
  for (int i = 0; i < 2; ++i) EDSInfo[i] = Box(EdsFrame, QString("EDSInfo_%1").arg(i));
  auto* texts = new QFormLayout(EdsFrame);
  texts->addRow(LabelFor(EdsFrame, "Description:", EDSInfo[0]), EDSInfo[0]);
  texts->addRow(LabelFor(EdsFrame, "Created By:", EDSInfo[1]), EDSInfo[1]);

  AppObj = Button(this, "AppObj", "Application Object View");
  ShowSettingResult = Button(this, "ShowSettingResult", "Assembly Objcet View");
  connect(AppObj, &QPushButton::clicked, this, [this] { ApplicationObjectView::Open(context_.state); });
  connect(ShowSettingResult, &QPushButton::clicked, this, [this] {
    const AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(context_.owner);
    AssemblyObjectView::Open(context_.state, editor == nullptr || editor->ShowsOutput());
  });

  BackButton = Button(this, "BackButton", "");
  BackButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  BackButton->setIconSize({24, 24});
  BackButton->setToolTip("Back");
  BackButton->setAccessibleName("Back");
  FinishDeviceSet = Button(this, "FinishDeviceSet", "Finish");
  for (QPushButton* button : {BackButton, FinishDeviceSet}) button->setMinimumSize(110, 36);
  connect(BackButton, &QPushButton::clicked, this, &QWidget::close);
  connect(FinishDeviceSet, &QPushButton::clicked, this, &ConnectionWindow::Finish);

  auto* side = new QVBoxLayout;
  side->addWidget(DefaultFrame);
  side->addWidget(AppObj);
  side->addWidget(ShowSettingResult);
  side->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(connections, 2);
  top->addLayout(side, 1);
  FinishProgress = MakeProgressBar("FinishProgress", this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(BackButton);
  bottom->addWidget(FinishProgress, 1);
  bottom->addWidget(FinishDeviceSet);
  auto* window = new QVBoxLayout(this);
  window->addLayout(top);
  window->addWidget(EdsFrame);
  window->addStretch();
  window->addSpacing(6);
  window->addLayout(bottom);

  TabOrder({InpPut[0], OutPut[0], InpPut[1], OutPut[1], InpPut[2], OutPut[2], IO_Info[0], IO_Info[1],
            IO_Info[2], IO_Info[3], EDSInfo[0], EDSInfo[1], AppObj, ShowSettingResult, BackButton,
            FinishDeviceSet});
}

void ConnectionWindow::ShowMessages(const std::vector<UserMessage>& messages) {
  for (const UserMessage& message : messages) context_.op.ShowMessage(message.Text, message.Title);
}

void ConnectionWindow::Refresh() {
  const ConnectionControls& c = settings_.Controls();
  for (std::size_t j = 0; j < ConnectionKinds; ++j) {
    FillList(InpPut[j], c.ProducedList, c.ProducedShown[j], c.ProducedEnabled[j]);
    FillList(OutPut[j], c.ConsumedList, c.ConsumedShown[j], c.ConsumedEnabled[j]);
    OutPut[j]->setVisible(c.ConsumedVisible[j]);
  }
  // With no option chosen none may look chosen: exclusivity would keep one.
  // Showing the model's choice is not the person's choice.
  for (auto* option : IO_Info) {
    const QSignalBlocker quiet(option);
    option->setAutoExclusive(false);
  }
  for (int i = 0; i < 4; ++i) {
    const QSignalBlocker quiet(IO_Info[i]);
    IO_Info[i]->setChecked(i == c.DefaultOption);
  }
  for (auto* option : IO_Info) option->setAutoExclusive(true);
}

void ConnectionWindow::ChooseProduced(int kind, int position) {
  if (auto refusal = settings_.SelectProduced(static_cast<std::size_t>(kind), position))
    context_.op.ShowMessage(refusal->Text, refusal->Title);
  Refresh();
}

void ConnectionWindow::ChooseConsumed(int kind, int position) {
  settings_.SelectConsumed(static_cast<std::size_t>(kind), position);
  Refresh();
}

void ConnectionWindow::Finish() {
  SharedState& state = context_.state;
  if (state.Busy) return;
  FinishRequest request = WindowFinishRequest(context_, Application::DeviceNet);
  request.Description = EDSInfo[0]->text().toStdString();
  request.Author = EDSInfo[1]->text().toStdString();

  // The window stays live while the controller answers; nothing in it may
  // start a second finish or leave meanwhile.
  setEnabled(false);
  LoggedOperation logged(context_.link, "Finish (DeviceNet)");
  ProgressOperator op(context_.op, FinishProgress);
  Console console(state, context_.link);
  const FinishResult result = FinishDeviceNet(console, op, request);
  logged.Outcome(OutcomeText(result));
  setEnabled(true);

  switch (result) {
    case FinishResult::Done:
      if (context_.edsFileWritten) context_.edsFileWritten(request.EdsFolder / DeviceNetEdsFileName(state));
      finished_ = true;
      close();
      return;
    case FinishResult::Failed:
      if (AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(context_.owner)) editor->ProcessError();
      return;
    case FinishResult::NotStarted:
    case FinishResult::Cancelled:  // at the change list: the window stays as it was
    case FinishResult::FileFailed:
      return;
  }
}

void ConnectionWindow::CloseQuietly() {
  quiet_ = true;
  close();
}

void ConnectionWindow::closeEvent(QCloseEvent* event) {
  if (context_.state.Busy && !quiet_) {
    event->ignore();  // the finish is talking to the controller
    return;
  }
  event->accept();
  if (quiet_) return;
  AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(context_.owner);
  if (finished_) {
    AssemblyObjectView::Unload();
    ApplicationObjectView::Unload();
    if (editor) editor->CloseQuietly();
    if (context_.showMainWindow) context_.showMainWindow();
    return;
  }
  if (editor) {
    editor->ComeBack();
  } else {
    OpenAssemblyEditorWindow(context_);
  }
}

}  // namespace fieldset
