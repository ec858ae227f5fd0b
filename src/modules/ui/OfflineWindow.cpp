#include "modules/ui/OfflineWindow.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "modules/OfflineSetting.h"
#include "modules/ui/RackPictureView.h"
#include "modules/ui/RackView.h"
#include "widgets/LayoutControls.h"
#include "widgets/ScreenFit.h"
#include "widgets/WindowHelpers.h"

namespace fieldset {

using layout::Named;

namespace {

constexpr std::array<int, 4> kSlotCounts = {8, 4, 2, 1};
constexpr int kLabelWidth = 60;
constexpr int kListWidth = 92;

}  // namespace

void OpenOfflineWindow(const OfflineContext& context) {
  if (OfflineWindow* window = OfflineWindow::Find(context.windows)) {
    context.enableMainWindow(false);
    window->show();
    window->raise();
    window->activateWindow();
    return;
  }
  auto* window = new OfflineWindow(context);
  window->show();
  window->activateWindow();
}

void CloseOfflineWindow(const OfflineContext& context) {
  if (OfflineWindow* window = OfflineWindow::Find(context.windows)) window->CloseWithoutAsking();
  context.enableMainWindow(true);
}

OfflineWindow* OfflineWindow::Find(const OpenWindows& windows) {
  return windows.Find<OfflineWindow>();
}

OfflineWindow::OfflineWindow(const OfflineContext& context)
    : QWidget(nullptr, Qt::Window), context_(context), state_(context.state) {
  setObjectName("OfflineWindow");
  setWindowTitle("Off-line Setting");
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  // It has no parent: disabling the main window would otherwise disable it
  // too. It holds the main window's state by reference: the open windows
  // the main window holds go with it.
  context_.windows.Hold(this);

  // Opening: the baud list of the main window's application (nothing chosen
  // yet), the rack summary reset, and a one-slot rack.
  baudList_->clear();
  ResetForOfflineSetting(state_);
  for (const std::string& text : OfflineBaudChoices(state_)) baudList_->addItem(QString::fromStdString(text));
  baudList_->setCurrentIndex(-1);
  context_.enableMainWindow(false);
  FillModuleList();
  FillSerialModuleList();
  slotCountButtons_[3]->setChecked(true);
  SlotChoice.fill("None");
  ShowSlotCount();
  ChoiceOpen = 0;
  Saved = 0;
  firmwareBox_->setText(OfflineFirmwareText);
  adjustSize();
  FitOnScreen(this);
}

OfflineWindow::~OfflineWindow() = default;

void OfflineWindow::BuildControls() {
  rackFrame_ = Named(new QGroupBox("CAN Slave Device Situation"), "Frame2");
  rackFrame_->setMouseTracking(true);
  rackFrame_->installEventFilter(this);
  rack_ = new RackView(rackFrame_);
  (new QVBoxLayout(rackFrame_))->addWidget(rack_, 0, Qt::AlignCenter);
  rackPictures_ = rack_->pictures();
  slotButtons_ = rack_->slotButtons();
  connect(rack_, &RackView::slotHovered, this, &OfflineWindow::OnSlotHovered);
  connect(rack_, &RackView::slotPressed, this, &OfflineWindow::OnSlotPressed);
  connect(rack_, &RackView::pictureHovered, this, &OfflineWindow::OnRackHovered);
  slotNameLabel_ = Named(new QLabel(rack_), "Label1");
  slotNameLabel_->setAlignment(Qt::AlignCenter);
  slotNameLabel_->setStyleSheet("QLabel { color: #b00000; font-weight: bold; }");
  slotNameLabel_->setGeometry(rack_->MarkRect(0, kLabelWidth));
  moduleList_ = Named(new QComboBox(rack_), "ModuleSelect");
  moduleList_->setAccessibleName("Module");
  moduleList_->setMaxVisibleItems(16);
  // 53 models do not fit a screen: a typed part of a name ("105", "sx1")
  // offers the models that hold it, in the list's order.
  moduleList_->setEditable(true);
  moduleList_->setInsertPolicy(QComboBox::NoInsert);
  auto* completer = new QCompleter(moduleList_->model(), moduleList_);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setFilterMode(Qt::MatchContains);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setMaxVisibleItems(12);
  moduleList_->setCompleter(completer);
  moduleList_->lineEdit()->setPlaceholderText("Type to search");
  moduleList_->setToolTip("Type part of a model name (\"105\", \"sx1\") to find it; Enter applies it");
  connect(moduleList_->lineEdit(), &QLineEdit::returnPressed, this, &OfflineWindow::ApplyModule);
  moduleList_->resize(kListWidth, moduleList_->sizeHint().height());
  moduleList_->hide();

  applyModuleButton_ = Named(new QPushButton("Apply Module"), "SettingParameter");
  applyModuleButton_->setAccessibleName(applyModuleButton_->text());
  applyModuleButton_->installEventFilter(this);
  connect(applyModuleButton_, &QPushButton::clicked, this, &OfflineWindow::ApplyModule);
  saveButton_ = Named(new QPushButton("Save Setting"), "SetExit");
  saveButton_->setAccessibleName(saveButton_->text());
  connect(saveButton_, &QPushButton::clicked, this, &OfflineWindow::SaveSetting);

  slotCountFrame_ = Named(new QGroupBox("Slot Number"), "SlotSelect");
  auto* counts = new QVBoxLayout(slotCountFrame_);
  auto* countGroup = new QButtonGroup(slotCountFrame_);
  const char* captions[] = {"8  Slot ", "4  Slot ", "2  Slot ", "1  Slot "};
  for (int i = 0; i < 4; ++i) {
    slotCountButtons_[i] = Named(new QRadioButton(captions[i]), QString("SlotNum_%1").arg(i));
    slotCountButtons_[i]->setAccessibleName(slotCountButtons_[i]->text().trimmed());
    countGroup->addButton(slotCountButtons_[i]);
    counts->addWidget(slotCountButtons_[i]);
    // The count follows the checked option: mouse, arrow keys and the
    // accessibility action alike.
    OnOptionChosen(slotCountButtons_[i], [this, i] { ChooseSlotCount(i); });
  }

  TabLandsOnCheckedOption({slotCountButtons_.begin(), slotCountButtons_.end()});

  hardwareStateFrame_ = Named(new QGroupBox("Hardware State"), "CANParameterRegion");
  auto* hardware = new QFormLayout(hardwareStateFrame_);
  nodeIdBox_ = Named(new QLineEdit, "CANNodeId");
  nodeIdBox_->setAccessibleName("NODE ID");
  baudList_ = Named(new QComboBox, "CANBaudrate");
  baudList_->setAccessibleName("CAN Baud rate");
  baudList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  firmwareBox_ = Named(new QLineEdit, "FirmwareVer");
  firmwareBox_->setAccessibleName("Firmware Version");
  firmwareBox_->setReadOnly(true);
  hardware->addRow("NODE ID ", nodeIdBox_);
  hardware->addRow("CAN Baud rate", baudList_);
  hardware->addRow("Firmware Version ", firmwareBox_);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(applyModuleButton_);
  buttons->addWidget(saveButton_);
  auto* left = new QVBoxLayout;
  left->addWidget(rackFrame_);
  left->addLayout(buttons);
  auto* right = new QVBoxLayout;
  right->addWidget(slotCountFrame_);
  right->addWidget(hardwareStateFrame_);
  right->addStretch();
  auto* whole = new QHBoxLayout(this);
  whole->addLayout(left);
  whole->addLayout(right);
}

void OfflineWindow::FillModuleList() {
  // "None", then the parallel-bus family: a separator between them.
  const std::vector<std::string> names = ParallelModuleChoices();
  for (std::size_t i = 0; i < names.size(); ++i) {
    moduleList_->addItem(QString::fromStdString(names[i]));
    if (i == 0) moduleList_->insertSeparator(moduleList_->count());
  }
}

void OfflineWindow::FillSerialModuleList() {
  // The serial-bus family after its own separator.
  moduleList_->insertSeparator(moduleList_->count());
  for (const std::string& name : SerialModuleChoices()) moduleList_->addItem(QString::fromStdString(name));
}

void OfflineWindow::SetSlotColour(int slot, bool red) {
  rack_->SetSlotColour(slot, red);
}

void OfflineWindow::GreyAllSlots() {
  for (int s = 0; s < 8; ++s) SetSlotColour(s, false);
}

void OfflineWindow::PlaceLabelBy(int slot) {
  slotNameLabel_->setGeometry(rack_->MarkRect(slot, kLabelWidth));
  slotNameLabel_->raise();
}

void OfflineWindow::PlaceModuleSelectBy(int slot) {
  // To the right of the slot where the frame has room, else to its left.
  const QRect button = slotButtons_[slot]->geometry();
  int x = button.right() + 4;
  if (x + kListWidth > rack_->width()) x = button.left() - 4 - kListWidth;
  moduleList_->move(x, button.center().y() - moduleList_->height() / 2);
  moduleList_->raise();
}

// The rack as the shared state's slot count has it: its picture, its slot
// buttons raised and grey, every slot back to "None".
void OfflineWindow::ShowSlotCount() {
  moduleList_->hide();
  SlotChoice.fill("None");
  for (auto* button : slotButtons_) button->setChecked(false);
  rack_->ShowPictureFor(state_.Rack.SlotCount);
  for (int s = 0; s < 8; ++s) slotButtons_[s]->setVisible(s < state_.Rack.SlotCount);
  // No slot's list is open any more: the pointer may highlight again.
  GreyAllSlots();
  slotNameLabel_->clear();
  ChoiceOpen = 0;
  EditSlot = NoSlot;
  PointedSlot = NoSlot;
}

void OfflineWindow::ChooseSlotCount(int option) {
  if (option < 0 || option >= 4) return;
  slotCountButtons_[option]->setChecked(true);
  const auto count = static_cast<std::uint8_t>(kSlotCounts[option]);
  // Pressing the count already chosen keeps the modules applied so far.
  if (count == state_.Rack.SlotCount) return;
  ChooseOfflineSlotCount(state_, count);
  ShowSlotCount();
}

void OfflineWindow::OnSlotPressed(int s, Qt::MouseButton button) {
  if (s < 0 || s >= 8) return;
  if (button != Qt::LeftButton) {
    if (EditSlot < NoSlot) {
      slotButtons_[EditSlot]->setChecked(false);
      SetSlotColour(EditSlot, false);
    }
    moduleList_->hide();
    ChoiceOpen = 0;
    EditSlot = NoSlot;
    return;
  }
  moduleList_->setCurrentIndex(0);
  // Typing replaces "None" at once.
  moduleList_->lineEdit()->selectAll();
  const bool down = !slotButtons_[s]->isChecked();
  slotButtons_[s]->setChecked(down);
  if (!down) {
    // Closed again; the pointer is still on it, so it stays the highlighted slot.
    ChoiceOpen = 0;
    moduleList_->hide();
    EditSlot = NoSlot;
    PointedSlot = s;
    return;
  }
  ChoiceOpen = 1;
  for (int e = 0; e < 8; ++e) {
    if (e == s) continue;
    slotButtons_[e]->setChecked(false);
    SetSlotColour(e, false);
  }
  SetSlotColour(s, true);
  PlaceLabelBy(s);
  slotNameLabel_->setText(QString::fromStdString(SlotChoice[s]));
  EditSlot = static_cast<std::uint8_t>(s);
  PointedSlot = s;
  PlaceModuleSelectBy(s);
  moduleList_->show();
  moduleList_->setFocus();
}

void OfflineWindow::ApplyModule() {
  if (EditSlot >= NoSlot || !slotButtons_[EditSlot]->isChecked()) return;
  // What was typed names a model of the list, in any case; anything else is
  // said and the list stays open.
  const QString typed = moduleList_->currentText().trimmed();
  const int found = moduleList_->findText(typed, Qt::MatchFixedString);
  if (found < 0 || typed.isEmpty()) {
    context_.op.ShowMessageWithDetail("No module is named \"" + typed.toStdString() + "\".",
                                      "Type part of a model name (\"105\", \"PX0\") and choose it from the "
                                      "list, or open the list with the arrow.",
                                      "Apply Module", Operator::Icon::Warning);
    moduleList_->setFocus();
    return;
  }
  moduleList_->setCurrentIndex(found);
  for (auto* button : slotButtons_) button->setChecked(false);
  SlotChoice[EditSlot] = moduleList_->itemText(found).toStdString();
  moduleList_->hide();
  ApplyOfflineChoice(state_, EditSlot, SlotChoice[EditSlot]);
  slotNameLabel_->setText(QString::fromStdString(SlotChoice[EditSlot]));
  ChoiceOpen = 0;
}

void OfflineWindow::OnSlotHovered(int p) {
  if (ChoiceOpen == 1 || p < 0 || p >= state_.Rack.SlotCount) return;
  slotButtons_[p]->setFocus();
  if (p == PointedSlot) return;
  PlaceLabelBy(p);
  slotNameLabel_->setText(QString::fromStdString(SlotChoice[p]));
  if (PointedSlot < NoSlot) SetSlotColour(PointedSlot, false);
  SetSlotColour(p, true);
  PointedSlot = p;
}

void OfflineWindow::OnFrameHovered() {
  if (ChoiceOpen == 1 || slotNameLabel_->text().isEmpty()) return;
  slotNameLabel_->clear();
  GreyAllSlots();
  PointedSlot = NoSlot;
}

void OfflineWindow::OnRackHovered() {
  if (ChoiceOpen == 1 || PointedSlot < NoSlot) return;
  moduleList_->hide();
  slotNameLabel_->clear();
  GreyAllSlots();
  PointedSlot = NoSlot;
}

void OfflineWindow::SaveSetting() {
  // The family decides which slots the main window shows; the save replaces
  // it by the identified record, so it is read first.
  std::array<bool, 8> givenModule{};
  for (int s = 0; s < state_.Rack.SlotCount && s < 8; ++s) givenModule[s] = !state_.Rack.SlotTable[s].KindText.empty();
  const OfflineSaveResult result =
      SaveOfflineSetting(state_, nodeIdBox_->text().toStdString(), baudList_->currentIndex());
  if (!result.Saved) {
    context_.op.ShowMessage(result.Message, result.Title, Operator::Icon::Warning);
    return;
  }
  context_.showSavedRack(givenModule, firmwareBox_->text());
  Saved = 1;
  close();
}

void OfflineWindow::CloseWithoutAsking() {
  askBeforeClosing_ = false;
  close();
}

void OfflineWindow::closeEvent(QCloseEvent* event) {
  const bool backOnline = askBeforeClosing_ && Saved == 0;
  if (backOnline &&
      !context_.op.AskOkCancel("Off-line parameters do not save, are you sure to exit?", "Warn")) {
    event->ignore();
    return;
  }
  event->accept();
  context_.windows.Release(this);
  context_.enableMainWindow(true);
  // Without a saved rack the program goes back to online work.
  if (backOnline) context_.selectOnline();
}

bool OfflineWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  // "Apply Module" takes any mouse button; the left one (and the keyboard)
  // arrive as a click.
  if (watched == applyModuleButton_ && type == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton && applyModuleButton_->isEnabled()) {
    ApplyModule();
    return true;
  }
  if (type == QEvent::MouseMove && watched == rackFrame_) OnFrameHovered();
  return QWidget::eventFilter(watched, event);
}

}  // namespace fieldset
