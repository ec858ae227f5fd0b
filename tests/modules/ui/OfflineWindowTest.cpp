// "Off-line Setting" driven from the main window's Offline option: slot
// counts, module choices, the save that hands the rack to the main window,
// and the ways of closing.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "modules/OfflineSetting.h"
#include "modules/ui/OfflineWindow.h"
#include "modules/ui/RackPictureView.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MainWindowContext.h"
#include "support/ProbeLink.h"
#include "support/ScriptedOperator.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::Control;

using testing::ProbeLink;
using testing::ScriptedOperator;

// Indices of the main window's ApplicationSelect radio buttons.
constexpr int kCanopen = 0;
constexpr int kDeviceNet = 1;

// Builds a shown MainWindow over one opened port, with ScriptedOperator answering its questions
// and collecting its messages; w is set by OpenOffline.
struct OfflineWindowFixture : ::testing::Test {
  SharedState state;
  ProbeLink link;
  ScriptedOperator person;
  std::unique_ptr<MainWindow> main;
  OfflineWindow* w = nullptr;

  void SetUp() override {
    link.ports = {{1, PortOpenResult::Status::Opened}};
    main = std::make_unique<MainWindow>(state, link, person);
    main->show();
  }
  void TearDown() override {
    // A yes default lets the exit question close the main window.
    person.defaultAnswer = true;
    main->close();
    main.reset();
    // Deletes widgets posted for deferred deletion, so no window outlives the fixture's state and
    // link.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Picks the application first, since the offline window takes its baud list from it, then clicks
  // OnOffline_1 and finds the window among the main window's open windows.
  void OpenOffline(int application) {
    Control<QRadioButton>(*main, "ApplicationSelect", application)->click();
    Control<QRadioButton>(*main, "OnOffline_1")->click();
    w = OfflineWindow::Find(main->openWindows());
    ASSERT_NE(w, nullptr);
  }
  // option is the SlotNum radio index: 0 gives eight slots, 1 four, 3 one.
  void ChooseSlots(int option) { Control<QRadioButton>(*w, "SlotNum", option)->click(); }
  void ClickSlot(int s, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(Control<QPushButton>(*w, "Slot", s), button);
  }
  // Opens the slot's list, picks model by its text and presses Apply Module; the asserts stop the
  // helper if the list stays hidden or lacks the model.
  void Apply(int s, const char* model) {
    ClickSlot(s);
    ASSERT_TRUE(Control<QComboBox>(*w, "ModuleSelect")->isVisible()) << "slot " << s;
    const int index = Control<QComboBox>(*w, "ModuleSelect")->findText(model);
    ASSERT_GE(index, 0) << model;
    Control<QComboBox>(*w, "ModuleSelect")->setCurrentIndex(index);
    QTest::mouseClick(Control<QPushButton>(*w, "SettingParameter"), Qt::LeftButton);
  }
  // Sends a pointer move at (2, 2) inside widget, as when the pointer passes over it.
  void MoveOver(QWidget* widget) {
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
  }
  // Sends Enter directly, as when the pointer reaches a slot button.
  void Enter(QWidget* widget) {
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(widget, &enter);
  }
  bool Red(int s) const {
    // A slot counts as red only when its backColour property is pure red, (255, 0, 0).
    return Control<QPushButton>(*w, "Slot", s)->property("backColour").value<QColor>() == QColor(255, 0, 0);
  }
  std::vector<std::string> SlotChoices() const { return {w->SlotChoice.begin(), w->SlotChoice.end()}; }
  static bool Separator(const QComboBox* list, int i) {
    // QComboBox marks separator rows with the text separator in AccessibleDescriptionRole.
    return list->itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator";
  }
  // The models the list offers, separators left out.
  std::vector<std::string> Models() const {
    auto* list = Control<QComboBox>(*w, "ModuleSelect");
    std::vector<std::string> models;
    for (int i = 0; i < list->count(); ++i)
      if (!Separator(list, i)) models.push_back(list->itemText(i).toStdString());
    return models;
  }
};

TEST_F(OfflineWindowFixture, TheModuleListFindsATypedModelAndPartsTheFamilies) {
  OpenOffline(kCanopen);
  auto* list = Control<QComboBox>(*w, "ModuleSelect");
  // "None", a separator, PX01..PX23, a separator, the serial-bus models.
  ASSERT_EQ(list->count(), static_cast<int>(OfflineModuleList().size()) + 2);
  EXPECT_TRUE(Separator(list, 1));
  EXPECT_EQ(list->itemText(2), "PX01");
  EXPECT_TRUE(Separator(list, 25));
  EXPECT_EQ(list->itemText(26), "SX101");
  EXPECT_EQ(Models().size(), 53u);

  ClickSlot(0);
  ASSERT_TRUE(list->isVisible());
  ASSERT_TRUE(list->isEditable());
  ASSERT_NE(list->completer(), nullptr);
  // Typing part of a name offers the models that hold it, in the list's order.
  list->setFocus();
  // Typing 12 offers every model that holds it anywhere in the name, in list order, not only names
  // that start with it.
  QTest::keyClicks(list->lineEdit(), "12");
  QAbstractItemModel* offered = list->completer()->completionModel();
  std::vector<std::string> found;
  for (int r = 0; r < offered->rowCount(); ++r)
    found.push_back(offered->index(r, 0).data().toString().toStdString());
  EXPECT_EQ(found, (std::vector<std::string>{"PX12", "SX112", "SX120", "SX121", "SX122", "SX123", "SX124",
                                             "SX125", "SX126", "SX127", "SX128", "SX129"}));
  // A whole name in any case, and Enter applies it.
  list->lineEdit()->selectAll();
  // Lowercase sx105 still applies SX105, so the name matches regardless of case.
  QTest::keyClicks(list->lineEdit(), "sx105");
  QTest::keyClick(list->lineEdit(), Qt::Key_Enter);
  // If Enter has not already applied the name and closed the list, Apply Module does it.
  if (list->isVisible()) QTest::mouseClick(Control<QPushButton>(*w, "SettingParameter"), Qt::LeftButton);
  EXPECT_EQ(w->SlotChoice[0], "SX105");
  EXPECT_FALSE(list->isVisible());

  // A name that is not in the list is said, and the list stays open.
  ClickSlot(0);
  list->lineEdit()->selectAll();
  QTest::keyClicks(list->lineEdit(), "SX999");
  // An unknown name brings one message, keeps the list open and leaves the slot's choice as it
  // was.
  QTest::mouseClick(Control<QPushButton>(*w, "SettingParameter"), Qt::LeftButton);
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text, "No module is named \"SX999\".");
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(w->SlotChoice[0], "SX105");
}

TEST_F(OfflineWindowFixture, OpensOnOneSlotWithEveryControlAndDisablesTheMainWindow) {
  // Opening for DeviceNet checks the one-slot option, shows only Trellis_3 and Slot_0, hides the
  // module list, and disables the main window while the offline window is open.
  OpenOffline(kDeviceNet);
  EXPECT_EQ(w->objectName(), "OfflineWindow");
  EXPECT_EQ(w->windowTitle(), "Off-line Setting");
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(main->isEnabled());
  for (const char* name : {"SlotSelect", "SlotNum_0", "SlotNum_3", "CANParameterRegion", "CANNodeId",
                           "CANBaudrate", "FirmwareVer", "Frame2", "Trellis_0", "Trellis_3", "Slot_0",
                           "Slot_7", "Label1", "ModuleSelect", "SettingParameter", "SetExit"})
    EXPECT_NE(w->findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(Control<QGroupBox>(*w, "SlotSelect")->title(), "Slot Number");
  EXPECT_EQ(Control<QRadioButton>(*w, "SlotNum_0")->text(), "8  Slot ");
  EXPECT_EQ(Control<QRadioButton>(*w, "SlotNum_3")->text(), "1  Slot ");
  EXPECT_EQ(Control<QGroupBox>(*w, "Frame2")->title(), "CAN Slave Device Situation");
  EXPECT_EQ(Control<QGroupBox>(*w, "CANParameterRegion")->title(), "Hardware State");
  EXPECT_EQ(Control<QPushButton>(*w, "SettingParameter")->text(), "Apply Module");
  EXPECT_EQ(Control<QPushButton>(*w, "SetExit")->text(), "Save Setting");
  EXPECT_EQ(Control<QLineEdit>(*w, "FirmwareVer")->text(), "Unknow");

  EXPECT_TRUE(Control<QRadioButton>(*w, "SlotNum_3")->isChecked());
  EXPECT_EQ(state.Rack.SlotCount, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Control<RackPictureView>(*w, "Trellis", i)->isVisible(), i == 3) << i;
  for (int s = 0; s < 8; ++s) EXPECT_EQ(Control<QPushButton>(*w, "Slot", s)->isVisible(), s == 0) << s;
  EXPECT_FALSE(Control<QComboBox>(*w, "ModuleSelect")->isVisible());
  EXPECT_TRUE(Control<QLabel>(*w, "Label1")->text().isEmpty());
  EXPECT_EQ(SlotChoices(), std::vector<std::string>(8, "None"));

  // The description's list, in its order; separators part the families.
  EXPECT_EQ(Models(), OfflineModuleList());

  // The main window has no second window to offer.
  OpenOfflineWindow(OfflineContextOf(*main));
  EXPECT_EQ(OfflineWindow::Find(main->openWindows()), w);
  int windows = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<OfflineWindow*>(top) && top->isVisible()) ++windows;
  EXPECT_EQ(windows, 1);
}

// The baud list follows the application chosen in the main window and starts with no current
// entry, so a save without picking one is refused.
TEST_F(OfflineWindowFixture, BaudListFollowsTheMainWindowsApplicationAndStartsEmpty) {
  struct Case {
    int application;
    std::vector<QString> texts;
  };
  const Case cases[] = {
      {kDeviceNet, {"  125   Kbps", "  250   Kbps", "  500   Kbps"}},
      {kCanopen,
       {"    10   Kbps", "    20   Kbps", "    50   Kbps", "  125   Kbps", "  250   Kbps", "  500   Kbps",
        "  800   Kbps", "1000   Kbps"}},
  };
  for (const Case& c : cases) {
    OpenOffline(c.application);
    std::vector<QString> texts;
    for (int i = 0; i < Control<QComboBox>(*w, "CANBaudrate")->count(); ++i)
      texts.push_back(Control<QComboBox>(*w, "CANBaudrate")->itemText(i));
    EXPECT_EQ(texts, c.texts) << "application " << c.application;
    EXPECT_EQ(Control<QComboBox>(*w, "CANBaudrate")->currentIndex(), -1) << "application " << c.application;
    // Closes without asking and goes back online, so the next case opens the window again.
    CloseOfflineWindow(OfflineContextOf(*main));
    Control<QRadioButton>(*main, "OnOffline_0")->click();
  }
}

// A four-slot DeviceNet rack saved with node 12 and baud index 1: the window closes without
// messages or questions, and the main window shows the saved rack offline.
TEST_F(OfflineWindowFixture, FourSlotsSavedAndHandedToTheMainWindow) {
  OpenOffline(kDeviceNet);
  ChooseSlots(1);
  Apply(0, "PX05");
  EXPECT_EQ(Control<QLabel>(*w, "Label1")->text(), "PX05");
  Apply(1, "SX101");
  Apply(2, "None");  // slot 3 is never chosen
  EXPECT_EQ(SlotChoices(),
            (std::vector<std::string>{"PX05", "SX101", "None", "None", "None", "None", "None", "None"}));
  Control<QLineEdit>(*w, "CANNodeId")->setText("12");
  Control<QComboBox>(*w, "CANBaudrate")->setCurrentIndex(1);
  Control<QPushButton>(*w, "SetExit")->click();

  EXPECT_TRUE(person.messages.empty()) << person.messages[0].text;
  EXPECT_TRUE(person.questions.empty());
  EXPECT_EQ(OfflineWindow::Find(main->openWindows()), nullptr);
  w = nullptr;
  ASSERT_TRUE(state.Rack.RackKnown);
  EXPECT_EQ(state.Rack.SlotTable[0].ModelName, "PX05");
  EXPECT_EQ(state.Rack.SlotTable[1].ModelName, "SX101");
  // Slots 2 and 3 become UnknownModule, one set to None and one never chosen.
  EXPECT_EQ(state.Rack.SlotTable[2].ModuleCode, UnknownModule);
  EXPECT_EQ(state.Rack.SlotTable[3].ModuleCode, UnknownModule);
  ASSERT_EQ(state.Rack.InputBlockCount, 2);
  EXPECT_EQ(state.Rack.InputBlocks[1].Slot, 1);
  EXPECT_EQ(state.Rack.InputBlocks[1].Size, 4);
  ASSERT_EQ(state.Rack.OutputBlockCount, 1);
  EXPECT_EQ(state.Rack.SlotTable[1].RangeCode[0], 0x20);
  EXPECT_EQ(state.Rack.NodeId, 12);
  EXPECT_EQ(state.Rack.BaudCode, 1);
  EXPECT_EQ(state.Rack.FirmwareYear, 2004);
  EXPECT_EQ(state.Rack.FirmwareMonth, 10);
  EXPECT_EQ(state.Rack.FirmwareDay, 7);

  EXPECT_TRUE(main->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>(*main, "OnOffline_1")->isChecked());
  // Only the four-slot picture and the buttons of the two slots with modules are shown; none is
  // checked and the pointer labels are hidden, though MousePoint_1 already holds SX101.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Control<RackPictureView>(*main, "Trellis", i)->isVisible(), i == 1) << i;
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(Control<QPushButton>(*main, "Slot", s)->isVisible(), s < 2) << s;
    EXPECT_FALSE(Control<QPushButton>(*main, "Slot", s)->isChecked()) << s;
    EXPECT_FALSE(Control<QLabel>(*main, "MousePoint", s)->isVisible()) << s;
  }
  EXPECT_EQ(Control<QLabel>(*main, "MousePoint_1")->text(), "SX101");
  EXPECT_TRUE(Control<QGroupBox>(*main, "ModuleInfo")->isVisible());
  EXPECT_TRUE(Control<QLineEdit>(*main, "ModuleTypeText")->text().isEmpty());
  EXPECT_EQ(Control<QLineEdit>(*main, "FirmwareVer")->text(), "Unknow");
  EXPECT_EQ(Control<QLineEdit>(*main, "CANNodeId")->text(), "12");
  // Baud index 1 of the DeviceNet list is shown as its text.
  EXPECT_EQ(Control<QLineEdit>(*main, "CANBaud")->text(), "  250   Kbps");
  EXPECT_FALSE(Control<QPushButton>(*main, "SettingParameter")->isVisible());
  // The port, application and Connect controls stay disabled while offline.
  EXPECT_FALSE(Control<QComboBox>(*main, "ComPort")->isEnabled());
  EXPECT_FALSE(Control<QRadioButton>(*main, "ApplicationSelect_0")->isEnabled());
  EXPECT_FALSE(Control<QRadioButton>(*main, "ApplicationSelect_1")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(*main, "Connect")->isEnabled());

  // Offline the ranges are only looked at: the rows stay disabled and Set too.
  QTest::mouseClick(Control<QPushButton>(*main, "Slot_1"), Qt::LeftButton);
  EXPECT_TRUE(Control<QComboBox>(*main, "ChannelValue_0")->isVisible());
  EXPECT_FALSE(Control<QComboBox>(*main, "ChannelValue_0")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(*main, "SettingParameter")->isEnabled());
}

// SX110 cannot be identified, so its slot is saved as UnknownModule, yet its button still shows,
// unlike slot 1, which never had a module. Pressing it shows type text DI and reports the module
// as not supported.
TEST_F(OfflineWindowFixture, AModuleTheCatalogueCannotIdentifyIsShownAndReported) {
  OpenOffline(kCanopen);
  ChooseSlots(2);
  Apply(0, "SX110");
  Control<QLineEdit>(*w, "CANNodeId")->setText("3");
  Control<QComboBox>(*w, "CANBaudrate")->setCurrentIndex(7);
  Control<QPushButton>(*w, "SetExit")->click();
  ASSERT_TRUE(state.Rack.RackKnown);
  EXPECT_EQ(state.Rack.SlotTable[0].ModuleCode, UnknownModule);
  EXPECT_TRUE(Control<QPushButton>(*main, "Slot_0")->isVisible());   // given a module, saved empty
  EXPECT_FALSE(Control<QPushButton>(*main, "Slot_1")->isVisible());  // never given one
  // Baud index 7 is the last CANopen text.
  EXPECT_EQ(Control<QLineEdit>(*main, "CANBaud")->text(), "1000   Kbps");
  QTest::mouseClick(Control<QPushButton>(*main, "Slot_0"), Qt::LeftButton);
  EXPECT_EQ(Control<QLineEdit>(*main, "ModuleTypeText")->text(), "DI");
  EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{"This module is not supported!"});
}

// Each refused case keeps the window open with Saved 0, leaves the rack unknown with the pending
// PX01, keeps the main window disabled and its slot buttons hidden.
TEST_F(OfflineWindowFixture, ARefusedSaveReachesTheOperatorAndSavesNothing) {
  struct Case {
    int application;
    const char* nodeId;
    int baud;
    const char* message;
  };
  const Case cases[] = {
      {kCanopen, "128", 0, "CANopen Node ID can't more then 127 !"},
      {kDeviceNet, "64", 0, "DeviceNet Node ID can't more then 63 !"},
      {kDeviceNet, "", -1, "CAN Node ID does not set!"},
      {kCanopen, "1.5", 0, "CAN Node ID must be a whole number from 0 to 127 !"},
      {kCanopen, "5", -1, "CAN Baudrate does not set!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "application " << c.application << " node '" << c.nodeId << "' baud " << c.baud);
    OpenOffline(c.application);
    Apply(0, "PX01");
    // Cleared so the count covers only the save's message.
    person.messages.clear();
    Control<QLineEdit>(*w, "CANNodeId")->setText(c.nodeId);
    Control<QComboBox>(*w, "CANBaudrate")->setCurrentIndex(c.baud);
    Control<QPushButton>(*w, "SetExit")->click();
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text, c.message);
    EXPECT_EQ(person.messages[0].title, "Warning");
    EXPECT_EQ(OfflineWindow::Find(main->openWindows()), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Saved, 0);
    EXPECT_FALSE(state.Rack.RackKnown);
    EXPECT_EQ(state.Rack.InputBlockCount, 0);
    EXPECT_EQ(state.Rack.SlotTable[0].ModelName, "03");  // still the pending choice
    EXPECT_FALSE(main->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(*main, "Slot_0")->isVisible());
    // Closes and returns online so the next case starts over.
    CloseOfflineWindow(OfflineContextOf(*main));
    Control<QRadioButton>(*main, "OnOffline_0")->click();
  }
}

TEST_F(OfflineWindowFixture, ASlotCountChangeDiscardsTheChoicesPressingItAgainDoesNot) {
  OpenOffline(kCanopen);
  ChooseSlots(0);
  // The eight-slot option shows all eight slot buttons.
  for (int s = 0; s < 8; ++s) EXPECT_TRUE(Control<QPushButton>(*w, "Slot", s)->isVisible()) << s;
  Apply(0, "PX01");
  Apply(5, "SX101");
  ChooseSlots(0);  // the count already chosen
  // Pressing the count already chosen keeps every choice and pending name.
  EXPECT_EQ(w->SlotChoice[5], "SX101");
  EXPECT_EQ(state.Rack.SlotTable[0].ModelName, "03");

  ClickSlot(2);  // a list left open is closed by the change
  // Changing to four slots empties all eight choices and the pending names, closes the list, and
  // unchecks and unlights every slot.
  ChooseSlots(1);
  EXPECT_EQ(state.Rack.SlotCount, 4);
  EXPECT_EQ(SlotChoices(), std::vector<std::string>(8, "None"));
  EXPECT_EQ(state.Rack.SlotTable[0].ModelName, "");
  EXPECT_EQ(state.Rack.SlotTable[5].KindText, "");
  EXPECT_FALSE(Control<QComboBox>(*w, "ModuleSelect")->isVisible());
  EXPECT_EQ(w->ChoiceOpen, 0);
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(Control<QPushButton>(*w, "Slot", s)->isVisible(), s < 4) << s;
    EXPECT_FALSE(Control<QPushButton>(*w, "Slot", s)->isChecked()) << s;
    EXPECT_FALSE(Red(s)) << s;
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Control<RackPictureView>(*w, "Trellis", i)->isVisible(), i == 1) << i;
}

TEST_F(OfflineWindowFixture, SlotListsOpenCloseAndApplyOnlyToAnOpenSlot) {
  OpenOffline(kCanopen);
  ChooseSlots(1);
  QTest::mouseClick(Control<QPushButton>(*w, "SettingParameter"),
                    Qt::LeftButton);  // nothing open: nothing applied
  EXPECT_EQ(state.Rack.SlotTable[0].KindText, "");

  // A left click checks the slot, lights it red, and opens the list on that slot's current choice,
  // also shown in Label1.
  ClickSlot(1);
  EXPECT_TRUE(Control<QPushButton>(*w, "Slot_1")->isChecked());
  EXPECT_TRUE(Red(1));
  EXPECT_EQ(w->EditSlot, 1);
  EXPECT_EQ(w->ChoiceOpen, 1);
  EXPECT_TRUE(Control<QComboBox>(*w, "ModuleSelect")->isVisible());
  EXPECT_EQ(Control<QComboBox>(*w, "ModuleSelect")->currentText(), "None");
  EXPECT_EQ(Control<QLabel>(*w, "Label1")->text(), "None");
  ClickSlot(2);  // another slot takes over the list
  EXPECT_FALSE(Control<QPushButton>(*w, "Slot_1")->isChecked());
  EXPECT_FALSE(Red(1));
  EXPECT_EQ(w->EditSlot, 2);
  ClickSlot(2);  // and closes it again
  EXPECT_FALSE(Control<QComboBox>(*w, "ModuleSelect")->isVisible());
  EXPECT_EQ(w->EditSlot, NoSlot);
  EXPECT_EQ(w->ChoiceOpen, 0);
  // With the list closed, the button applies nothing to slot 2.
  QTest::mouseClick(Control<QPushButton>(*w, "SettingParameter"), Qt::LeftButton);
  EXPECT_EQ(state.Rack.SlotTable[2].KindText, "");

  ClickSlot(3);
  ClickSlot(3, Qt::RightButton);  // any other button closes the list
  EXPECT_FALSE(Control<QComboBox>(*w, "ModuleSelect")->isVisible());
  EXPECT_FALSE(Control<QPushButton>(*w, "Slot_3")->isChecked());
  EXPECT_FALSE(Red(3));

  // Applying stores PX23 as pending ModelName 61, closes the list and unchecks the slot; pressing
  // the button again leaves the choice as PX23.
  Apply(3, "PX23");
  EXPECT_EQ(state.Rack.SlotTable[3].ModelName, "61");
  EXPECT_EQ(state.Rack.SlotTable[3].KindText, "PX");
  EXPECT_FALSE(Control<QPushButton>(*w, "Slot_3")->isChecked());
  EXPECT_FALSE(Control<QComboBox>(*w, "ModuleSelect")->isVisible());
  QTest::mouseClick(Control<QPushButton>(*w, "SettingParameter"),
                    Qt::LeftButton);  // the slot is no longer open
  EXPECT_EQ(w->SlotChoice[3], "PX23");
}

TEST_F(OfflineWindowFixture, PointingHighlightsASlotUnlessAListIsOpen) {
  OpenOffline(kCanopen);
  ChooseSlots(1);
  Apply(2, "SX113");
  // Entering a slot lights it and shows its choice in Label1; entering another moves the light,
  // slot 6 lies past the four-slot rack and is ignored, and moving over Frame2 clears the pointed
  // slot and Label1.
  Enter(Control<QPushButton>(*w, "Slot_0"));
  EXPECT_EQ(w->PointedSlot, 0);
  EXPECT_TRUE(Red(0));
  EXPECT_FALSE(Red(2));
  EXPECT_EQ(Control<QLabel>(*w, "Label1")->text(), "None");
  Enter(Control<QPushButton>(*w, "Slot_2"));
  EXPECT_EQ(Control<QLabel>(*w, "Label1")->text(), "SX113");
  EXPECT_FALSE(Red(0));
  EXPECT_TRUE(Red(2));
  Enter(Control<QPushButton>(*w, "Slot_6"));  // beyond the rack: ignored
  EXPECT_EQ(w->PointedSlot, 2);
  MoveOver(Control<QGroupBox>(*w, "Frame2"));
  EXPECT_EQ(w->PointedSlot, NoSlot);
  EXPECT_TRUE(Control<QLabel>(*w, "Label1")->text().isEmpty());
  EXPECT_FALSE(Red(2));

  // With slot 1's list open, pointing elsewhere neither moves nor clears the light: PointedSlot
  // stays 1 and Label1 keeps that slot's choice.
  ClickSlot(1);
  Enter(Control<QPushButton>(*w, "Slot_3"));
  MoveOver(Control<QGroupBox>(*w, "Frame2"));
  MoveOver(Control<RackPictureView>(*w, "Trellis_1"));
  EXPECT_EQ(w->PointedSlot, 1);
  EXPECT_EQ(Control<QLabel>(*w, "Label1")->text(), "None");
  EXPECT_TRUE(Control<QComboBox>(*w, "ModuleSelect")->isVisible());
  EXPECT_FALSE(Red(3));
}

TEST_F(OfflineWindowFixture, ClosingUnsavedAsksCancelKeepsEverythingOkGoesBackOnline) {
  OpenOffline(kCanopen);
  ChooseSlots(2);
  Apply(1, "SX132");
  Control<QLineEdit>(*w, "CANNodeId")->setText("7");

  // Closing before a save asks each time; a no answer keeps the window, its choices, the typed
  // node id and the pending name, and the main window stays disabled.
  person.answers = {false};
  w->close();
  ASSERT_EQ(person.questions.size(), 1u);
  EXPECT_EQ(person.questions[0].text, "Off-line parameters do not save, are you sure to exit?");
  EXPECT_EQ(person.questions[0].title, "Warn");
  EXPECT_EQ(OfflineWindow::Find(main->openWindows()), w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->SlotChoice[1], "SX132");
  EXPECT_EQ(Control<QLineEdit>(*w, "CANNodeId")->text(), "7");
  EXPECT_EQ(state.Rack.SlotTable[1].ModelName, "SX132");
  EXPECT_FALSE(main->isEnabled());

  // A yes answer closes the window and returns the main window online, with the rack unknown and
  // the port list enabled.
  person.answers = {true};
  w->close();
  EXPECT_EQ(person.questions.size(), 2u);
  EXPECT_EQ(OfflineWindow::Find(main->openWindows()), nullptr);
  EXPECT_TRUE(main->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>(*main, "OnOffline_0")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(*main, "OnOffline_1")->isChecked());
  EXPECT_FALSE(state.Session.OfflineMode);
  EXPECT_FALSE(state.Rack.RackKnown);
  EXPECT_TRUE(Control<QComboBox>(*main, "ComPort")->isEnabled());
}

TEST_F(OfflineWindowFixture, TheMainWindowClosesItWithoutAsking) {
  OpenOffline(kDeviceNet);
  // Closing from the main window asks nothing; a later open gives a window with every choice None,
  // and exiting the main window asks only the exit question.
  CloseOfflineWindow(OfflineContextOf(*main));
  EXPECT_TRUE(person.questions.empty());
  EXPECT_EQ(OfflineWindow::Find(main->openWindows()), nullptr);
  EXPECT_TRUE(main->isEnabled());

  OpenOffline(kDeviceNet);  // a fresh window after the last one was closed
  EXPECT_EQ(w->SlotChoice[0], "None");
  main->close();  // exit: only the exit question
  ASSERT_EQ(person.questions.size(), 1u);
  EXPECT_EQ(person.questions[0].text, "Are you sure to exit this program?");
  EXPECT_EQ(OfflineWindow::Find(main->openWindows()), nullptr);
}

}  // namespace
}  // namespace fieldset
