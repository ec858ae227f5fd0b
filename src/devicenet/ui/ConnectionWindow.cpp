/*
 * Implements the DeviceNet connection window: it builds the controls, copies the
 * ConnectionSettings model into them, passes the person's choices back to the model and runs the
 * finish. Each choice is a model call followed by Refresh, which refills every list and option
 * from settings_.Controls() with signals blocked, so the refill does not re-enter the handlers.
 * Finish disables the window and runs FinishDeviceNet, with progress and status shown in the
 * window. It reports the result through the context's callbacks, then closes, hands the error to
 * the editor, or stays. closeEvent decides where the person goes next: the main window after a
 * finish, the assembly editor otherwise, and nowhere on a quiet close.
 */
#include "devicenet/ui/ConnectionWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "devicenet/DeviceNetEds.h"
#include "devicenet/DeviceNetFinishOperation.h"
#include "devicenet/ui/ApplicationObjectView.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "devicenet/ui/AssemblyObjectView.h"
#include "link/OperationLog.h"
#include "widgets/LayoutControls.h"
#include "widgets/ProgressDisplay.h"
#include "widgets/ScreenFit.h"
#include "widgets/StatusLine.h"
#include "widgets/WindowFinishRequest.h"
#include "widgets/WindowHelpers.h"

namespace fieldset {

using namespace layout;

namespace {

// The blocker keeps the refill's index changes from emitting signals; the person's own picks
// arrive through activated.
void FillList(QComboBox* combo, const std::vector<std::string>& items, int shown, bool enabled) {
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
  combo->setCurrentIndex(shown);
  combo->setEnabled(enabled);
}

}  // namespace

ConnectionWindow* ConnectionWindow::Open(const ConfigurationContext& context) {
  // There is one connection window at a time: an old one is closed quietly, so its closeEvent
  // neither reopens the editor nor shows the main window.
  if (ConnectionWindow* old = Find(context.windows)) old->CloseQuietly();
  auto* window = new ConnectionWindow(context);
  // settings_.Open() reads the assemblies as they are now, and its messages appear before the
  // window is shown.
  window->ShowMessages(window->settings_.Open());
  window->Refresh();
  // The texts chosen earlier (a rack file, a finish), or those the last
  // finish for this node gave its file.
  EdsTexts texts{context.state.Settings.EdsDescription, context.state.Settings.EdsCreatedBy};
  // Remembered texts are used only when both stored texts are empty and the context provides the
  // lookup; if one stored text is non-empty, the stored pair is kept.
  if (texts.Description.empty() && texts.CreatedBy.empty() && context.rememberedEdsTexts)
    texts = context.rememberedEdsTexts(Application::DeviceNet, context.state.Rack.NodeId);
  window->edsTextBoxes_[0]->setText(QString::fromStdString(texts.Description));
  window->edsTextBoxes_[1]->setText(QString::fromStdString(texts.CreatedBy));
  // Sized from the layout's size hint after the texts are set, then kept on screen.
  ResizeAndFitOnScreen(window, window->sizeHint());
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

ConnectionWindow* ConnectionWindow::Find(const OpenWindows& windows) {
  return windows.Find<ConnectionWindow>();
}

ConnectionWindow::ConnectionWindow(const ConfigurationContext& context)
    : QWidget(nullptr, Qt::Window), context_(context), settings_(context.state) {
  setObjectName("DNSEdsSet");
  setWindowTitle("DNSEDS");
  // Qt deletes the window once it is closed, so a later Open always builds a new one.
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  // The window holds the main window's state by reference: the open
  // windows the main window holds go with it.
  context_.windows.Hold(this);
}

void ConnectionWindow::BuildControls() {
  const char* frames[] = {"Poll Info", "Strobe Info", "COS/Cyclic Info"};
  auto* connections = new QVBoxLayout;
  // j runs over the connection kinds in the order poll, strobe, COS/cyclic, matching the captions
  // and the model's arrays for each kind.
  for (int j = 0; j < 3; ++j) {
    connectionFrames_[j] = Frame(this, QString("InfoFrame_%1").arg(j), frames[j]);
    producedLists_[j] = Named(new QComboBox(connectionFrames_[j]), QString("InpPut_%1").arg(j));
    consumedLists_[j] = Named(new QComboBox(connectionFrames_[j]), QString("OutPut_%1").arg(j));
    auto* grid = new QGridLayout(connectionFrames_[j]);
    grid->addWidget(LabelFor(connectionFrames_[j], "Produced Connection", producedLists_[j]), 0, 0);
    grid->addWidget(producedLists_[j], 0, 1);
    auto* consumedLabel = LabelFor(connectionFrames_[j], "Consumed Connection", consumedLists_[j]);
    grid->addWidget(consumedLabel, 1, 0);
    grid->addWidget(consumedLists_[j], 1, 1);
    grid->setColumnStretch(1, 1);
    producedLists_[j]->setMinimumWidth(212);
    consumedLists_[j]->setMinimumWidth(212);
    // Only the poll connection consumes data the user chooses.
    consumedLabel->setVisible(j == ConnectionPoll);
    // activated fires only on the person's choice, never on the index changes Refresh makes.
    connect(producedLists_[j], qOverload<int>(&QComboBox::activated), this,
            [this, j](int position) { ChooseProduced(j, position); });
    connect(consumedLists_[j], qOverload<int>(&QComboBox::activated), this,
            [this, j](int position) { ChooseConsumed(j, position); });
    connections->addWidget(connectionFrames_[j]);
  }

  defaultFrame_ = Frame(this, "DefaultIOFrame", "Default IO Info");
  auto* defaults = new QVBoxLayout(defaultFrame_);
  const char* options[] = {"Poll ", "Strobe", "COS", "Cyclic"};
  for (int i = 0; i < 4; ++i) {
    defaultButtons_[i] = Option(defaultFrame_, QString("IO_Info_%1").arg(i), options[i]);
    defaults->addWidget(defaultButtons_[i]);
    // The option's state, however it changed (pointer, keyboard, accessibility).
    connect(defaultButtons_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      // A change fires toggled twice, off for the old option and on for the new one; only the on
      // signal reaches the model.
      if (!on) return;
      settings_.SelectDefault(i);
      Refresh();
    });
  }

  TabLandsOnCheckedOption({defaultButtons_.begin(), defaultButtons_.end()});

  edsTextFrame_ = Frame(this, "EdsInfoFrame", "EDS File Information");
  for (int i = 0; i < 2; ++i) edsTextBoxes_[i] = Box(edsTextFrame_, QString("EDSInfo_%1").arg(i));
  auto* texts = new QFormLayout(edsTextFrame_);
  texts->addRow(LabelFor(edsTextFrame_, "Description:", edsTextBoxes_[0]), edsTextBoxes_[0]);
  texts->addRow(LabelFor(edsTextFrame_, "Created By:", edsTextBoxes_[1]), edsTextBoxes_[1]);

  applicationViewButton_ = Button(this, "AppObj", "Application Object View");
  assemblyViewButton_ = Button(this, "ShowSettingResult", "Assembly Objcet View");
  connect(applicationViewButton_, &QPushButton::clicked, this,
          [this] { ApplicationObjectView::Open(context_.windows, context_.state); });
  connect(assemblyViewButton_, &QPushButton::clicked, this, [this] {
    const AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(context_.windows);
    // With no editor loaded, the view opens as if the editor showed Output.
    AssemblyObjectView::Open(context_.windows, context_.state, editor == nullptr || editor->ShowsOutput());
  });

  backButton_ = Button(this, "BackButton", "");
  backButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  backButton_->setIconSize({24, 24});
  backButton_->setToolTip("Back");
  backButton_->setAccessibleName("Back");
  finishButton_ = Button(this, "FinishDeviceSet", "Finish");
  for (QPushButton* button : {backButton_, finishButton_}) button->setMinimumSize(110, 36);
  // Back is a plain close: closeEvent then returns to the assembly editor, because finished_ is
  // still false.
  connect(backButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(finishButton_, &QPushButton::clicked, this, &ConnectionWindow::Finish);

  auto* side = new QVBoxLayout;
  side->addWidget(defaultFrame_);
  side->addWidget(applicationViewButton_);
  side->addWidget(assemblyViewButton_);
  side->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(connections, 2);
  top->addLayout(side, 1);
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
  window->addLayout(top);
  window->addWidget(edsTextFrame_);
  window->addStretch();
  window->addSpacing(6);
  window->addLayout(statusRow);
  window->addLayout(bottom);

  // The tab order follows the layout: the connections from top to bottom, then the default
  // options, the texts, the view buttons, Back and Finish.
  TabOrder({producedLists_[0], consumedLists_[0], producedLists_[1], consumedLists_[1], producedLists_[2],
            consumedLists_[2], defaultButtons_[0], defaultButtons_[1], defaultButtons_[2], defaultButtons_[3],
            edsTextBoxes_[0], edsTextBoxes_[1], applicationViewButton_, assemblyViewButton_, backButton_,
            finishButton_});
}

void ConnectionWindow::ShowMessages(const std::vector<UserMessage>& messages) {
  for (const UserMessage& message : messages) context_.op.ShowMessage(message.Text, message.Title);
}

void ConnectionWindow::Refresh() {
  // The model owns the content of every control; this copies it in, one produced and one consumed
  // list per connection kind.
  const ConnectionControls& c = settings_.Controls();
  for (std::size_t j = 0; j < ConnectionKinds; ++j) {
    FillList(producedLists_[j], c.ProducedList, c.ProducedShown[j], c.ProducedEnabled[j]);
    FillList(consumedLists_[j], c.ConsumedList, c.ConsumedShown[j], c.ConsumedEnabled[j]);
    consumedLists_[j]->setVisible(c.ConsumedVisible[j]);
  }
  // With no option chosen none may look chosen: exclusivity would keep one.
  // Showing the model's choice is not the person's choice.
  for (auto* option : defaultButtons_) {
    const QSignalBlocker quiet(option);
    option->setAutoExclusive(false);
  }
  // A DefaultOption outside 0 to 3, such as -1, leaves all four options unchecked, because
  // exclusivity is off while they are set.
  for (int i = 0; i < 4; ++i) {
    const QSignalBlocker quiet(defaultButtons_[i]);
    defaultButtons_[i]->setChecked(i == c.DefaultOption);
  }
  for (auto* option : defaultButtons_) option->setAutoExclusive(true);
}

void ConnectionWindow::ChooseProduced(int kind, int position) {
  // A refusal is shown as a message, and Refresh runs either way, so the list shows the model's
  // choice rather than the click.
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
  // A finish started while an operation is marked busy does nothing.
  if (state.Operation.Busy) return;
  // The request starts from the context's common fields; the two EDS header texts are taken from
  // the boxes as typed.
  FinishRequest request = WindowFinishRequest(context_, Application::DeviceNet);
  request.Description = edsTextBoxes_[0]->text().toStdString();
  request.Author = edsTextBoxes_[1]->text().toStdString();

  // The window stays live while the controller answers; nothing in it may
  // start a second finish or leave meanwhile.
  setEnabled(false);
  // The log entry, progress operator and console live only for this call; progress and status go
  // to this window's bar and status line.
  LoggedOperation logged(context_.link, "Finish (DeviceNet)");
  ProgressOperator op(context_.op, finishProgress_, finishStatus_);
  Console console(state.Link, context_.link);
  const FinishResult result = FinishDeviceNet(state, console, op, request);
  logged.Outcome(OutcomeText(result));
  // finishEnded hears every result, with the path the EDS file gets; edsFileWritten below is
  // called only on Done.
  if (context_.finishEnded) context_.finishEnded(result, request.EdsFolder / DeviceNetEdsFileName(state));
  // The window is enabled again before the switch, so a failed or cancelled finish leaves it
  // usable.
  setEnabled(true);

  switch (result) {
    case FinishResult::Done:
      if (context_.edsFileWritten) context_.edsFileWritten(request.EdsFolder / DeviceNetEdsFileName(state));
      // finished_ makes closeEvent unload both views, close the editor quietly and show the main
      // window.
      finished_ = true;
      close();
      return;
    case FinishResult::Failed:
      // On Failed, the editor, even while hidden, gets ProcessError, and this window stays open.
      if (AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(context_.windows)) editor->ProcessError();
      return;
    case FinishResult::NotStarted:
    case FinishResult::Cancelled:  // at the change list: the window stays as it was
    case FinishResult::FileFailed:
      return;
  }
}

void ConnectionWindow::CloseQuietly() {
  // quiet_ lets the close go through even while busy and skips opening any other window.
  quiet_ = true;
  close();
}

void ConnectionWindow::closeEvent(QCloseEvent* event) {
  // While busy, only a quiet close goes through; a person's close is refused.
  if (context_.state.Operation.Busy && !quiet_) {
    event->ignore();  // the finish is talking to the controller
    return;
  }
  event->accept();
  if (quiet_) return;
  AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(context_.windows);
  if (finished_) {
    AssemblyObjectView::Unload(context_.windows);
    ApplicationObjectView::Unload(context_.windows);
    if (editor) editor->CloseQuietly();
    if (context_.showMainWindow) context_.showMainWindow();
    return;
  }
  // Not finished: back to the editor, which is opened again if it was closed meanwhile.
  if (editor) {
    editor->ComeBack();
  } else {
    OpenAssemblyEditorWindow(context_);
  }
}

}  // namespace fieldset
