// The DeviceNet road through the windows, in process: the assembly editor,
// the connection window, the two views and the finish against the
// controller emulator.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "devicenet/ui/ApplicationObjectView.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "devicenet/ui/AssemblyObjectView.h"
#include "devicenet/ui/ConnectionWindow.h"
#include "shell/ui/MainWindow.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"
#include "widgets/TextGridView.h"

namespace fieldset {
namespace {

using testing::Control;

using testing::FileText;
using testing::Settle;

using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

// A fixed moment, given to the main window as its clock in SetUp, so the CreateDate line of the
// finished EDS file can be checked as a known text.
const LocalDateTime kNow{2026, 3, 14, 9, 26, 53};
// The only message expected when the connection window opens after an assembly was edited by hand.
const std::string kDefaultWarning = "The Connection Path setting is default value!";

// Outputs: 16 digital outputs (slot 0), 4 analog outputs (slot 2).
// Inputs: 32 digital inputs (slot 1), 8 analog inputs (slot 3).
sim::EmulatorConfig Controller() {
  // FastConfig gets four slots and four catalogue models in slot order. Node ID 23 also appears in
  // the EDS file name that EdsFile builds.
  auto config = FastConfig(4, {"PX12", "PX03", "PX02", "PX01"});
  config.application = sim::Application::DeviceNet;
  config.nodeId = 23;
  return config;
}

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick. Emitting
// it here makes the windows react as they would to the person choosing the item.
void Choose(QComboBox* combo, int item) {
  combo->setCurrentIndex(item);
  emit combo->activated(item);
}

// A radio button takes a click only on its indicator and text: click() is
// the person's click wherever the pointer lands.
void Click(QAbstractButton* button) {
  if (qobject_cast<QRadioButton*>(button)) {
    button->click();
  } else {
    QTest::mouseClick(button, Qt::LeftButton);
  }
}

// Each test gets a fresh SharedState and a ScriptedOperator that records messages and hands out
// queued answers. It also gets an emulator link built from Controller(), which a test may swap
// with Replace, and a scratch folder for the EDS file.
struct DeviceNetWindows : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  EmulatorLink link{Controller()};
  std::unique_ptr<MainWindow> window;
  std::filesystem::path folder;

  void SetUp() override {
    folder = testing::FreshTestFolder("fieldset-dn-windows");
    // The window holds the state, link and person it is given. EdsFolder and the clock are set
    // before show, so nothing the window does can use the defaults.
    window = std::make_unique<MainWindow>(state, link, person);
    window->EdsFolder = folder;
    window->Now = [] { return kNow; };
    window->show();
  }
  void TearDown() override {
    // The window is closed before the scratch folder and the EDS file in it are removed.
    testing::CloseAtTestEnd(window, person);
    std::filesystem::remove_all(folder);
  }

  void ConnectAndBuild() {
    // WriteEDS needs a rack that Connect has identified. The assert message shows the last status
    // text if identification failed.
    QTest::mouseClick(Control<QPushButton>(*window, "Connect"), Qt::LeftButton);
    ASSERT_TRUE(state.Rack.RackKnown) << person.LastStatus();
    QTest::mouseClick(Control<QPushButton>(*window, "WriteEDS"), Qt::LeftButton);
    ASSERT_NE(Editor(), nullptr);
  }
  // Find and Loaded search the main window's open windows and give nullptr when none matches. The
  // tests use that to check that windows have closed.
  AssemblyEditorWindow* Editor() { return AssemblyEditorWindow::Find(window->openWindows()); }
  ConnectionWindow* Connection() { return ConnectionWindow::Find(window->openWindows()); }
  std::filesystem::path EdsFile() const { return folder / "TAVODNS 23.eds"; }

  // One hand-made input assembly: the second byte of the digital inputs and
  // analog input channel 2.
  void OneHandMadeInputAssembly() {
    // Switching inputs to user-defined (InPara_1) empties the input assemblies. InsType_1 then
    // offers "New" for an assembly that is not yet stored. Each AddPDOMapping adds the current
    // module and unit, and AddPDOPara stores the assembly.
    AssemblyEditorWindow* editor = Editor();
    Click(Control<QRadioButton>(*editor, "InPara_1"));
    ASSERT_EQ(state.Settings.TxPdoCount, 0);
    ASSERT_EQ(Control<QComboBox>(*editor, "InsType_0")->currentText(), "Input");
    ASSERT_EQ(Control<QComboBox>(*editor, "InsType_1")->currentText(), "New");
    Choose(Control<QComboBox>(*editor, "InsMap_C_0"), 0);  // slot 1, digital
    Choose(Control<QComboBox>(*editor, "InsMap_C_1"), 1);  // 08~15
    Click(Control<QPushButton>(*editor, "AddPDOMapping"));
    Choose(Control<QComboBox>(*editor, "InsMap_C_0"), 1);  // slot 3, analog
    Choose(Control<QComboBox>(*editor, "InsMap_C_1"), 2);
    Click(Control<QPushButton>(*editor, "AddPDOMapping"));
    Click(Control<QPushButton>(*editor, "AddPDOPara"));
    ASSERT_EQ(state.Settings.TxPdoCount, 1);
  }
};

TEST_F(DeviceNetWindows, EditorShowsEveryDocumentedControl) {
  ConnectAndBuild();
  AssemblyEditorWindow* editor = Editor();
  // Every widget is looked up by object name, the frames by title, and three buttons by their
  // exact text.
  EXPECT_EQ(editor->objectName(), "IOAssemO");
  EXPECT_EQ(editor->windowTitle(), "Assembly Object Setting");
  QStringList names = {"OutPara_0",   "OutPara_1",     "InPara_0",   "InPara_1",          "InsType_0",
                       "InsType_1",   "InsMap_C_0",    "InsMap_C_1", "AddPDOMapping",     "ClearPDOMapping",
                       "AddPDOPara",  "UpdatePDOPara", "DeletePDO",  "ShowSettingResult", "AppObj",
                       "ShowBrixInf", "NextButton",    "Command2"};
  // The eight space indicators and their mapping labels are named with the suffixes _0 to _7.
  for (int i = 0; i < 8; ++i)
    names << QString("PDORemainSpace_%1").arg(i) << QString("PDOMapLabel_%1").arg(i);
  for (const QString& name : names)
    EXPECT_NE(editor->findChild<QWidget*>(name), nullptr) << name.toStdString();
  const QStringList frames = {"Output Instance Parameter", "Input Instance Parameter", "Assembly Object Set",
                              "IO Mapping", "Assembly Object Space Status"};
  QStringList titles;
  for (auto* frame : editor->findChildren<QGroupBox*>()) titles << frame->title();
  for (const QString& frame : frames) EXPECT_TRUE(titles.contains(frame)) << frame.toStdString();
  EXPECT_EQ(Control<QPushButton>(*editor, "ShowSettingResult")->text(), "Assembly Objcet View");
  EXPECT_EQ(Control<QPushButton>(*editor, "ShowBrixInf")->text(), "Module View ");
  EXPECT_EQ(Control<QPushButton>(*editor, "Command2")->text(), "Back");

  // The editor takes the place of the main window. Both sides open in generated mode with the
  // input side shown, and the mapping controls stay disabled while the side is not user-defined.
  EXPECT_TRUE(editor->isVisible());
  EXPECT_FALSE(window->isVisible());
  // Both sides generated; the input side is the one shown.
  EXPECT_TRUE(Control<QRadioButton>(*editor, "OutPara_0")->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(*editor, "InPara_0")->isChecked());
  EXPECT_EQ(Control<QComboBox>(*editor, "InsType_0")->currentText(), "Input");
  EXPECT_FALSE(Control<QPushButton>(*editor, "AddPDOMapping")->isEnabled());
  EXPECT_FALSE(Control<QComboBox>(*editor, "InsMap_C_0")->isEnabled());
  EXPECT_TRUE(person.messages.empty());
}

TEST_F(DeviceNetWindows, RoadThroughTheWindowsWritesTheEepromAndTheEdsFile) {
  ConnectAndBuild();
  AssemblyEditorWindow* editor = Editor();
  OneHandMadeInputAssembly();
  EXPECT_EQ(Control<QComboBox>(*editor, "InsType_1")->count(), 2);  // "1", "New"
  EXPECT_EQ(Control<QComboBox>(*editor, "InsType_1")->currentText(), "New");
  // The hand-made assembly from OneHandMadeInputAssembly is stored with three mapping entries.
  EXPECT_EQ(state.Settings.TxPdoTable[0].MapCount, 3);

  // The assembly view and the application object view, opened from the editor.
  Click(Control<QPushButton>(*editor, "ShowSettingResult"));
  AssemblyObjectView* view = AssemblyObjectView::Loaded(window->openWindows());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->windowTitle(), "Assembly Object Information");
  ASSERT_EQ(Control<QTabBar>(*view, "AssObjParaTableTag")->count(), 2);
  EXPECT_EQ(Control<QTabBar>(*view, "AssObjParaTableTag")->tabText(1), "Input Instance");
  EXPECT_EQ(Control<QTabBar>(*view, "AssObjParaTableTag")->tabData(1).toString(), "T");
  // The view opens on the tab of the side the editor shows.
  EXPECT_EQ(Control<QTabBar>(*view, "AssObjParaTableTag")->currentIndex(), 1);  // the editor shows "Input"
  EXPECT_EQ(Control<TextGridView>(*view, "AssObjParaRecord")->Cell(1, 1),
            "66");  // after two output assemblies
  EXPECT_EQ(Control<TextGridView>(*view, "AssObjParaRecord")->Cell(1, 5), "s01 c08~15");
  EXPECT_EQ(Control<TextGridView>(*view, "AssObjParaRecord")->Cell(1, 6), "s03 c02");
  EXPECT_EQ(Control<TextGridView>(*view, "RawMapGrid2")->Cell(1, 5), "00030101");
  // While the input tab is current, the output raw grid sits past the view's height.
  EXPECT_GE(Control<TextGridView>(*view, "RawMapGrid1")->y(), view->height());  // below what is shown
  Click(Control<QPushButton>(*editor, "ShowSettingResult"));
  // A second click returns the same view object instead of opening another.
  EXPECT_EQ(AssemblyObjectView::Loaded(window->openWindows()), view);  // only brought to the front
  Click(Control<QPushButton>(*editor, "AppObj"));
  ASSERT_NE(ApplicationObjectView::Loaded(window->openWindows()), nullptr);
  EXPECT_EQ(Control<TextGridView>(*ApplicationObjectView::Loaded(window->openWindows()), "AppObjRecord")
                ->Cell(2, 1),
            "PX03");

  // A second assembly: the view's row is rewritten as the editor holds it.
  Choose(Control<QComboBox>(*editor, "InsMap_C_0"), 0);
  Choose(Control<QComboBox>(*editor, "InsMap_C_1"), 3);
  Click(Control<QPushButton>(*editor, "AddPDOMapping"));
  Click(Control<QPushButton>(*editor, "AddPDOPara"));
  EXPECT_EQ(Control<TextGridView>(*view, "AssObjParaRecord")->Cell(2, 5), "s1c24~31");
  EXPECT_EQ(Control<TextGridView>(*view, "AssObjParaRecord")->Cell(2, 4), "");

  // Next hides the editor and opens the connection window without closing the two views.
  Click(Control<QPushButton>(*editor, "NextButton"));
  EXPECT_FALSE(editor->isVisible());
  ConnectionWindow* connection = Connection();
  ASSERT_NE(connection, nullptr);
  EXPECT_TRUE(connection->isVisible());
  EXPECT_EQ(connection->objectName(), "DNSEdsSet");
  EXPECT_EQ(connection->windowTitle(), "DNSEDS");
  EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{kDefaultWarning});  // assemblies were edited
  // Marks the sides edited by hand; the settings carry the same value after the finish.
  EXPECT_EQ(state.DeviceNet.NextUserDefinedFlags, 2);
  EXPECT_FALSE(Control<QComboBox>(*connection, "OutPut_1")->isVisibleTo(connection));
  EXPECT_FALSE(Control<QComboBox>(*connection, "OutPut_2")->isVisibleTo(connection));
  EXPECT_TRUE(Control<QComboBox>(*connection, "OutPut_0")->isVisibleTo(connection));
  EXPECT_TRUE(Control<QRadioButton>(*connection, "IO_Info_0")->isChecked());
  ASSERT_EQ(Control<QComboBox>(*connection, "InpPut_0")->itemText(2), "INPUT  02(Assembly)");

  // Picks the produced and consumed items for the connection lines and makes IO_Info_2 the default
  // connection, which the state records as 2.
  Choose(Control<QComboBox>(*connection, "InpPut_0"), 2);
  Choose(Control<QComboBox>(*connection, "OutPut_0"), 1);
  Choose(Control<QComboBox>(*connection, "InpPut_2"), 1);
  Click(Control<QRadioButton>(*connection, "IO_Info_2"));
  EXPECT_EQ(state.DeviceNet.DefaultConnection, 2);
  // Analog input data cannot go over the bit-strobe connection.
  const int analogItem = Control<QComboBox>(*connection, "InpPut_1")->findText("INPUT  04(AI,App.04)");
  ASSERT_GE(analogItem, 0);
  person.messages.clear();
  // An item whose data would exceed the limit is refused with an error, and the combo falls back
  // to item 0.
  Choose(Control<QComboBox>(*connection, "InpPut_1"), analogItem);
  EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{"Error! The selected data length > 8 bytes"});
  EXPECT_EQ(Control<QComboBox>(*connection, "InpPut_1")->currentIndex(), 0);
  // The two line edits are read at the finish and end up in the EDS header, as the searches below
  // show.
  Control<QLineEdit>(*connection, "EDSInfo_0")->setText("Line 4 dosing rack");
  Control<QLineEdit>(*connection, "EDSInfo_1")->setText("Commissioning");

  person.messages.clear();
  // One queued answer for the write confirmation that the finish asks for.
  person.changeAnswers = {testing::kWrite};
  Click(Control<QPushButton>(*connection, "FinishDeviceSet"));
  Settle();
  EXPECT_TRUE(person.messages.empty()) << person.messages[0].text;
  EXPECT_EQ(Control<QLineEdit>(*window, "CommunicationState")->text(), "Produce .EDS file is OK");
  // A successful finish closes every DeviceNet window, shows the main window again, clears Busy
  // and closes the link.
  EXPECT_EQ(Connection(), nullptr);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(AssemblyObjectView::Loaded(window->openWindows()), nullptr);
  EXPECT_EQ(ApplicationObjectView::Loaded(window->openWindows()), nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(state.Operation.Busy);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(state.Eeprom.Validity, ImageValidity::Usable);
  EXPECT_EQ(state.Settings.UserDefinedFlags, 2);
  EXPECT_EQ(link.emulator->ReadLong(1, 4), 0x02040403u);  // poll produces INPUT  02: sequence number 4

  // The EDS file uses CRLF line endings. ProdCode is 3 here, online, and 2 in the offline test.
  const std::string eds = FileText(EdsFile());
  EXPECT_NE(eds.find("$Line 4 dosing rack\r\n"), std::string::npos);
  EXPECT_NE(eds.find("$ Created by : Commissioning\r\n"), std::string::npos);
  EXPECT_NE(eds.find("CreateDate = 03-14-2026;"), std::string::npos);
  EXPECT_NE(eds.find("            Input2 = "), std::string::npos);
  EXPECT_NE(eds.find("ProdCode    = 3;"), std::string::npos);  // online
}

TEST_F(DeviceNetWindows, BackReturnsToTheEditorAsItWasLeft) {
  ConnectAndBuild();
  AssemblyEditorWindow* editor = Editor();
  OneHandMadeInputAssembly();
  // Back closes the connection window and shows the same editor object with its settings
  // unchanged. Command2 then closes the editor and empties both assembly tables.
  Click(Control<QPushButton>(*editor, "NextButton"));
  ASSERT_NE(Connection(), nullptr);
  Click(Control<QPushButton>(*Connection(), "BackButton"));
  Settle();
  EXPECT_EQ(Connection(), nullptr);
  ASSERT_EQ(Editor(), editor);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_FALSE(window->isVisible());
  // The hand-made assembly is still there.
  EXPECT_TRUE(Control<QRadioButton>(*editor, "InPara_1")->isChecked());
  EXPECT_EQ(state.Settings.TxPdoCount, 1);
  EXPECT_EQ(state.Settings.TxPdoTable[0].MapCount, 3);

  // Closing the editor now leaves the configuration.
  Click(Control<QPushButton>(*editor, "Command2"));
  Settle();
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(state.Settings.RxPdoCount, 0);
  EXPECT_EQ(state.Settings.TxPdoCount, 0);
}

TEST_F(DeviceNetWindows, ClosingTheEditorWithoutNextShowsTheMainWindow) {
  ConnectAndBuild();
  AssemblyEditorWindow* editor = Editor();
  ASSERT_GT(state.Settings.RxPdoCount, 0);
  Click(Control<QPushButton>(*editor, "AppObj"));
  // Closing the editor directly also closes the application object view it opened, and discards
  // the assemblies just as Back does.
  editor->close();
  Settle();
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(Connection(), nullptr);
  EXPECT_EQ(ApplicationObjectView::Loaded(window->openWindows()), nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(state.Settings.RxPdoCount, 0);
  EXPECT_EQ(state.Settings.TxPdoCount, 0);
}

TEST_F(DeviceNetWindows, FailedFinishGivesTheControlsBack) {
  ConnectAndBuild();
  Click(Control<QPushButton>(*Editor(), "NextButton"));
  ConnectionWindow* connection = Connection();
  ASSERT_NE(connection, nullptr);
  auto silent = Controller();
  // The replacement emulator stops answering after 10 exchanges, so the finish times out.
  silent.silentAfter = 10;
  link.Replace(silent);
  person.messages.clear();
  person.changeAnswers = {testing::kWrite, testing::kWrite};  // both tries
  Click(Control<QPushButton>(*connection, "FinishDeviceSet"));
  Settle();
  EXPECT_EQ(person.MessageTexts(), std::vector<std::string>{"Timeout"});
  EXPECT_EQ(Control<QLineEdit>(*window, "CommunicationState")->text(), "Timeout");
  // On failure the connection window stays open and usable. The main window stays hidden, so the
  // status is also shown in the connection window.
  ASSERT_EQ(Connection(), connection);  // the user may try again or go back
  // Read in the window that stays open, the main window being hidden; the
  // bar of the finish is gone.
  EXPECT_EQ(Control<QLineEdit>(*connection, "FinishStatus")->text(), "Timeout");
  EXPECT_FALSE(Control<QProgressBar>(*connection, "FinishProgress")->isVisible());
  EXPECT_TRUE(connection->isVisible());
  EXPECT_TRUE(Control<QPushButton>(*connection, "FinishDeviceSet")->isEnabled());
  EXPECT_FALSE(state.Operation.Busy);
  EXPECT_FALSE(link.IsOpen());
  // The EDS file is not written when the controller did not answer.
  EXPECT_FALSE(std::filesystem::exists(EdsFile()));
  EXPECT_FALSE(window->isVisible());

  // The controller answers again: the second try finishes.
  link.Replace(Controller());
  Click(Control<QPushButton>(*connection, "FinishDeviceSet"));
  Settle();
  EXPECT_EQ(Control<QLineEdit>(*window, "CommunicationState")->text(), "Produce .EDS file is OK");
  EXPECT_TRUE(std::filesystem::exists(EdsFile()));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(DeviceNetWindows, OfflineTheEditorOnlyShowsTheDefaultAssemblies) {
  QTest::mouseClick(Control<QPushButton>(*window, "Connect"), Qt::LeftButton);
  ASSERT_TRUE(state.Rack.RackKnown);
  // The rack as the offline window would hand it over.
  window->openOfflineWindow = [](MainWindow&) {};
  Click(Control<QRadioButton>(*window, "OnOffline_1"));
  state.Rack.RackKnown = true;
  // The open count is taken before WriteEDS, to prove the offline finish never opens the link.
  const int opens = link.opens;
  QTest::mouseClick(Control<QPushButton>(*window, "WriteEDS"), Qt::LeftButton);
  AssemblyEditorWindow* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(Control<QRadioButton>(*editor, "OutPara_0")->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(*editor, "InPara_0")->isChecked());
  // Offline, all four mode options and every mapping control are disabled.
  for (auto* option :
       {Control<QRadioButton>(*editor, "OutPara_0"), Control<QRadioButton>(*editor, "OutPara_1"),
        Control<QRadioButton>(*editor, "InPara_0"), Control<QRadioButton>(*editor, "InPara_1")})
    EXPECT_FALSE(option->isEnabled());
  for (QWidget* control : {static_cast<QWidget*>(Control<QComboBox>(*editor, "InsMap_C_0")),
                           static_cast<QWidget*>(Control<QComboBox>(*editor, "InsMap_C_1")),
                           static_cast<QWidget*>(Control<QPushButton>(*editor, "AddPDOMapping")),
                           static_cast<QWidget*>(Control<QPushButton>(*editor, "ClearPDOMapping")),
                           static_cast<QWidget*>(Control<QPushButton>(*editor, "AddPDOPara")),
                           static_cast<QWidget*>(Control<QPushButton>(*editor, "UpdatePDOPara")),
                           static_cast<QWidget*>(Control<QPushButton>(*editor, "DeletePDO"))})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  // The assembly selector stays enabled so the generated assemblies can still be looked at.
  EXPECT_TRUE(
      Control<QComboBox>(*editor, "InsType_1")->isEnabled());  // the assemblies can still be looked at
  // This rack's generated defaults: two output assemblies and three input assemblies.
  EXPECT_EQ(state.Settings.RxPdoCount, 2);
  EXPECT_EQ(state.Settings.TxPdoCount, 3);

  Click(Control<QPushButton>(*editor, "NextButton"));
  ASSERT_NE(Connection(), nullptr);
  Choose(Control<QComboBox>(*Connection(), "InpPut_0"), 1);
  Click(Control<QPushButton>(*Connection(), "FinishDeviceSet"));
  Settle();
  EXPECT_EQ(Control<QLineEdit>(*window, "CommunicationState")->text(), "Produce .EDS file is OK");
  EXPECT_EQ(link.opens, opens);  // nothing sent to the controller
  EXPECT_NE(FileText(EdsFile()).find("ProdCode    = 2;"), std::string::npos);
}

TEST_F(DeviceNetWindows, ModeChangesAndDeleteRebuildTheAssemblyView) {
  ConnectAndBuild();
  AssemblyEditorWindow* editor = Editor();
  OneHandMadeInputAssembly();
  Click(Control<QPushButton>(*editor, "ShowSettingResult"));
  AssemblyObjectView* view = AssemblyObjectView::Loaded(window->openWindows());
  ASSERT_NE(view, nullptr);
  // Choosing the mode a side already has changes nothing.
  Click(Control<QRadioButton>(*editor, "InPara_1"));
  EXPECT_EQ(state.Settings.TxPdoCount, 1);

  // Emptying the outputs switches the view to the output tab and blanks its first row. Going back
  // to generated mode refills it with IDs 64 and 65.
  Click(Control<QRadioButton>(*editor, "OutPara_1"));  // outputs emptied for definition by hand
  EXPECT_EQ(Control<QTabBar>(*view, "AssObjParaTableTag")->currentIndex(), 0);
  EXPECT_EQ(Control<TextGridView>(*view, "AssObjParaRecord")->Cell(1, 0), "");
  Click(Control<QRadioButton>(*editor, "OutPara_0"));  // and generated again
  EXPECT_EQ(Control<TextGridView>(*view, "AssObjParaRecord")->Cell(1, 1), "64");
  EXPECT_EQ(Control<TextGridView>(*view, "AssObjParaRecord")->Cell(2, 1), "65");

  // Item 1 of InsType_0 selects the inputs and item 0 of InsType_1 the first stored assembly.
  // Deleting it leaves the input tab current with only its header row.
  Choose(Control<QComboBox>(*editor, "InsType_0"), 1);  // inputs
  Choose(Control<QComboBox>(*editor, "InsType_1"), 0);
  ASSERT_TRUE(Control<QPushButton>(*editor, "DeletePDO")->isEnabled());
  Click(Control<QPushButton>(*editor, "DeletePDO"));
  EXPECT_EQ(state.Settings.TxPdoCount, 0);
  EXPECT_EQ(Control<QTabBar>(*view, "AssObjParaTableTag")->currentIndex(), 1);
  EXPECT_EQ(Control<TextGridView>(*view, "AssObjParaRecord")->Cell(1, 0), "");
  EXPECT_EQ(Control<TextGridView>(*view, "AssObjParaRecord")->Cell(0, 1), "Ins.ID (Hex)");
}

TEST_F(DeviceNetWindows, IndicatorsAndTheirLabelsFollowThePointer) {
  ConnectAndBuild();
  AssemblyEditorWindow* editor = Editor();
  Choose(Control<QComboBox>(*editor, "InsType_0"), 0);  // outputs: 2 DO bytes in assembly 1
  // In assembly 1 the indicator of the second byte is red and the third black.
  const QColor red(255, 0, 0);
  EXPECT_EQ(Control<QLabel>(*editor, "PDORemainSpace_1")->palette().color(QPalette::Window), red);
  EXPECT_EQ(Control<QLabel>(*editor, "PDORemainSpace_2")->palette().color(QPalette::Window),
            QColor(Qt::black));
  // Entering an indicator shows only its own mapping label, with the held text of that byte. A
  // mouse move over the editor itself hides all eight labels again.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(Control<QLabel>(*editor, "PDORemainSpace_1"), &enter);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Control<QLabel>(*editor, "PDOMapLabel", i)->isVisible(), i == 1) << i;
  EXPECT_EQ(Control<QLabel>(*editor, "PDOMapLabel_1")->text(), "s0c08~15");
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(editor, &move);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(Control<QLabel>(*editor, "PDOMapLabel", i)->isVisible()) << i;
}

}  // namespace
}  // namespace fieldset

namespace fieldset {
namespace {

// After a finish, the status line's tooltip holds the full path of the EDS file written.
TEST_F(DeviceNetWindows, AfterAFinishTheStatusLineTellsWhereTheFileWent) {
  ConnectAndBuild();
  Click(Control<QPushButton>(*Editor(), "NextButton"));
  ASSERT_NE(Connection(), nullptr);
  person.changeAnswers = {testing::kWrite};
  Click(Control<QPushButton>(*Connection(), "FinishDeviceSet"));
  Settle();
  EXPECT_EQ(Control<QLineEdit>(*window, "CommunicationState")->text(), "Produce .EDS file is OK");
  EXPECT_EQ(Control<QLineEdit>(*window, "CommunicationState")->toolTip().toStdString(), EdsFile().string());
}

}  // namespace
}  // namespace fieldset
