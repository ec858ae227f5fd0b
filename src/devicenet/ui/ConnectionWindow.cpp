#include "devicenet/ui/ConnectionWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>

#include "devicenet/DeviceNetFinishOperation.h"
#include "devicenet/ui/ApplicationObjectView.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "devicenet/ui/AssemblyObjectView.h"
#include "shell/ui/ControlMaking.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/WindowHelpers.h"

namespace fieldset {

using namespace controls;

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

ConnectionWindow* ConnectionWindow::Open(MainWindow& main) {
  if (ConnectionWindow* old = Find(main)) old->CloseQuietly();
  auto* window = new ConnectionWindow(main);
  window->ShowMessages(window->settings_.Open());
  window->Refresh();
  CentreOnScreen(window);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

ConnectionWindow* ConnectionWindow::Find(const MainWindow& main) {
  if (openWindow && &openWindow->main_ == &main) return openWindow.data();
  return nullptr;
}

ConnectionWindow::ConnectionWindow(MainWindow& main)
    : QWidget(nullptr, Qt::Window), main_(main), settings_(main.state()) {
  setObjectName("DNSEdsSet");
  setWindowTitle("DNSEDS");
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  openWindow = this;
  // The window holds the main window by reference: it must not outlive it.
  connect(&main, &QObject::destroyed, [window = QPointer<ConnectionWindow>(this)] { delete window.data(); });
}

void ConnectionWindow::BuildControls() {
  const char* frames[] = {"Poll Info", "Strobe Info", "COS/Cyclic Info"};
  const int heights[] = {96, 62, 62};
  int top = 8;
  for (int j = 0; j < 3; ++j) {
    InfoFrame[j] = Frame(this, QString("InfoFrame_%1").arg(j), frames[j], {10, top, 380, heights[j]});
    Caption(InfoFrame[j], "Produced Connection", {12, 26, 140, 22});
    InpPut[j] = Named(new QComboBox(InfoFrame[j]), QString("InpPut_%1").arg(j));
    InpPut[j]->setGeometry(156, 24, 212, 26);
    auto* consumedLabel = Caption(InfoFrame[j], "Consumed Connection", {12, 60, 140, 22});
    OutPut[j] = Named(new QComboBox(InfoFrame[j]), QString("OutPut_%1").arg(j));
    OutPut[j]->setGeometry(156, 58, 212, 26);
    // Only the poll connection consumes data the user chooses.
    consumedLabel->setVisible(j == ConnectionPoll);
    connect(InpPut[j], qOverload<int>(&QComboBox::activated), this,
            [this, j](int position) { ChooseProduced(j, position); });
    connect(OutPut[j], qOverload<int>(&QComboBox::activated), this,
            [this, j](int position) { ChooseConsumed(j, position); });
    top += heights[j] + 8;
  }

  DefaultFrame = Frame(this, "DefaultIOFrame", "Default IO Info", {400, 8, 190, 140});
  const char* options[] = {"Poll ", "Strobe", "COS", "Cyclic"};
  for (int i = 0; i < 4; ++i) {
    IO_Info[i] = Named(new QRadioButton(options[i], DefaultFrame), QString("IO_Info_%1").arg(i));
    IO_Info[i]->setGeometry(16, 26 + 27 * i, 160, 22);
    connect(IO_Info[i], &QRadioButton::clicked, this, [this, i] {
      settings_.SelectDefault(i);
      Refresh();
    });
  }

  EdsFrame = Frame(this, "EdsInfoFrame", "EDS File Information", {10, top, 580, 96});
  Caption(EdsFrame, "Description:", {12, 26, 100, 22});
  Caption(EdsFrame, "Created By:", {12, 60, 100, 22});
  for (int i = 0; i < 2; ++i) {
    EDSInfo[i] = Named(new QLineEdit(EdsFrame), QString("EDSInfo_%1").arg(i));
    EDSInfo[i]->setGeometry(116, 24 + 34 * i, 452, 26);
  }

  AppObj = Button(this, "AppObj", "Application Object View", {400, 160, 190, 30});
  ShowSettingResult = Button(this, "ShowSettingResult", "Assembly Objcet View", {400, 196, 190, 30});
  connect(AppObj, &QPushButton::clicked, this, [this] { ApplicationObjectView::Open(main_.state()); });
  connect(ShowSettingResult, &QPushButton::clicked, this, [this] {
    const AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(main_);
    AssemblyObjectView::Open(main_.state(), editor == nullptr || editor->ShowsOutput());
  });

  const int bottom = top + 96 + 14;
  setFixedSize(600, bottom + 36 + 12);
  BackButton = Button(this, "BackButton", "", {10, bottom, 110, 36});
  BackButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  BackButton->setIconSize({24, 24});
  BackButton->setToolTip("Back");
  BackButton->setAccessibleName("Back");
  FinishDeviceSet = Button(this, "FinishDeviceSet", "Finish", {480, bottom, 110, 36});
  connect(BackButton, &QPushButton::clicked, this, &QWidget::close);
  connect(FinishDeviceSet, &QPushButton::clicked, this, &ConnectionWindow::Finish);
}

void ConnectionWindow::ShowMessages(const std::vector<UserMessage>& messages) {
  for (const UserMessage& message : messages) main_.op().ShowMessage(message.Text, message.Title);
}

void ConnectionWindow::Refresh() {
  const ConnectionControls& c = settings_.Controls();
  for (std::size_t j = 0; j < ConnectionKinds; ++j) {
    FillList(InpPut[j], c.ProducedList, c.ProducedShown[j], c.ProducedEnabled[j]);
    FillList(OutPut[j], c.ConsumedList, c.ConsumedShown[j], c.ConsumedEnabled[j]);
    OutPut[j]->setVisible(c.ConsumedVisible[j]);
  }
  // With no option chosen none may look chosen: exclusivity would keep one.
  for (auto* option : IO_Info) option->setAutoExclusive(false);
  for (int i = 0; i < 4; ++i) IO_Info[i]->setChecked(i == c.DefaultOption);
  for (auto* option : IO_Info) option->setAutoExclusive(true);
}

void ConnectionWindow::ChooseProduced(int kind, int position) {
  if (auto refusal = settings_.SelectProduced(static_cast<std::size_t>(kind), position))
    main_.op().ShowMessage(refusal->Text, refusal->Title);
  Refresh();
}

void ConnectionWindow::ChooseConsumed(int kind, int position) {
  settings_.SelectConsumed(static_cast<std::size_t>(kind), position);
  Refresh();
}

void ConnectionWindow::Finish() {
  SharedState& state = main_.state();
  if (state.Busy) return;
  FinishRequest request;
  request.Online = main_.OnlineSelected();
  request.PortNumber = main_.SelectedPortNumber();
  request.EdsFolder = main_.EdsFolder;
  request.Description = EDSInfo[0]->text().toStdString();
  request.Author = EDSInfo[1]->text().toStdString();
  request.Now = main_.Now();

  // The window stays live while the controller answers; nothing in it may
  // start a second finish or leave meanwhile.
  setEnabled(false);
  Console console(state, main_.link());
  const FinishResult result = FinishDeviceNet(console, main_.op(), request);
  setEnabled(true);

  switch (result) {
    case FinishResult::Done:
      finished_ = true;
      close();
      return;
    case FinishResult::Failed:
      if (AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(main_)) editor->ProcessError();
      return;
    case FinishResult::NotStarted:
    case FinishResult::FileFailed:
      return;
  }
}

void ConnectionWindow::CloseQuietly() {
  quiet_ = true;
  close();
}

void ConnectionWindow::closeEvent(QCloseEvent* event) {
  if (main_.state().Busy && !quiet_) {
    event->ignore();  // the finish is talking to the controller
    return;
  }
  event->accept();
  if (quiet_) return;
  AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(main_);
  if (finished_) {
    AssemblyObjectView::Unload();
    ApplicationObjectView::Unload();
    if (editor) editor->CloseQuietly();
    main_.show();
    return;
  }
  if (editor) {
    editor->ComeBack();
  } else {
    OpenAssemblyEditorWindow(main_);
  }
}

}  // namespace fieldset
