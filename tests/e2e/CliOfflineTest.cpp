// fieldset-cli eds and the offline road through the windows give the same file.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "canopen/ui/CanopenWindow.h"
#include "cli/CliCommands.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "devicenet/ui/ConnectionWindow.h"
#include "modules/ui/OfflineWindow.h"
#include "shell/ui/MainWindow.h"
#include "support/ProbeLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::Control;

namespace fs = std::filesystem;
// A fixed clock given to both routes, the command's context and the main window's Now, so any time
// either writes into its EDS file is the same and the two files can be compared whole.
const LocalDateTime kNow{2026, 12, 12, 9, 5, 30};

struct CliOffline : ::testing::Test {
  fs::path dir = testing::TestFolder("fieldset-clioffline");
  SharedState state;
  testing::ProbeLink link;
  testing::ScriptedOperator person;
  std::unique_ptr<MainWindow> main;

  // The folder is emptied first, then split into cli and windows so that each route writes a file
  // of the same name without replacing the other's.
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "cli");
    fs::create_directories(dir / "windows");
    main = std::make_unique<MainWindow>(state, link, person);
    main->EdsFolder = dir / "windows";
    main->Now = [] { return kNow; };
    main->show();
  }
  // Questions asked while the window closes are answered yes so closing never waits on the
  // scripted operator, and posted deferred deletes are run so the closed windows are destroyed
  // before the folder is removed.
  void TearDown() override {
    person.defaultAnswer = true;
    main->close();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::remove_all(dir);
  }

  // Runs the eds command in process on the given rack JSON and returns the text of the file it
  // wrote; the name must be the one the command gives the file, or the text read back will not be
  // the command's output.
  std::string Cli(const std::string& json, const std::string& name) {
    const fs::path rack = dir / "rack.json";
    std::ofstream(rack) << json;
    std::ostringstream out, err;
    CliContext context{out, err, kNow, nullptr};
    EXPECT_EQ(RunCli({"eds", rack.string(), "--out", (dir / "cli").string()}, context), 0) << err.str();
    return testing::FileText(dir / "cli" / name);
  }

  // Offline window: slot count option, modules, node ID, baud position, Save Setting.
  void BuildOffline(int application, int slotOption, const std::vector<const char*>& modules,
                    const char* node, int baud) {
    // Application 0 is CANopen and 1 is DeviceNet, as the tests below use them; choosing offline
    // then opens the offline window.
    Control<QRadioButton>(*main, "ApplicationSelect", application)->click();
    Control<QRadioButton>(*main, "OnOffline_1")->click();
    OfflineWindow* w = OfflineWindow::Find(main->openWindows());
    ASSERT_NE(w, nullptr);
    Control<QRadioButton>(*w, "SlotNum", slotOption)->click();
    // Each slot is chosen by its button, given a module by the combo entry whose text matches, and
    // confirmed with SettingParameter; "None" is picked the same way as a module name.
    for (std::size_t s = 0; s < modules.size(); ++s) {
      QTest::mouseClick(Control<QPushButton>(*w, "Slot", s), Qt::LeftButton);
      Control<QComboBox>(*w, "ModuleSelect")
          ->setCurrentIndex(Control<QComboBox>(*w, "ModuleSelect")->findText(modules[s]));
      QTest::mouseClick(Control<QPushButton>(*w, "SettingParameter"), Qt::LeftButton);
    }
    Control<QLineEdit>(*w, "CANNodeId")->setText(node);
    Control<QComboBox>(*w, "CANBaudrate")->setCurrentIndex(baud);
    Control<QPushButton>(*w, "SetExit")->click();
    // Save Setting must leave the rack known, or the later Build EDS File steps have no rack to
    // work from.
    ASSERT_TRUE(state.Rack.RackKnown);
  }
};

TEST_F(CliOffline, CanopenFileIsTheSame) {
  const std::string cli = Cli(R"({"application": "CANopen", "slotCount": 4, "nodeId": 9, "baudCode": 5,
      "slots": ["PX05", "SX113", "PX01", "None"],
      "canopen": {"errorControl": "heartbeat", "heartbeatTime": 250, "timeStamp": true,
                  "syncWindowLength": 1500, "description": "Press line", "createdBy": "Commissioning"}})",
                              "COPn9.eds");
  // The same four modules, node 9 and baud position 5 as the JSON's slots, nodeId and baudCode.
  BuildOffline(0, 1, {"PX05", "SX113", "PX01", "None"}, "9", 5);
  QTest::mouseClick(Control<QPushButton>(*main, "WriteEDS"), Qt::LeftButton);
  CanopenWindow* w = CanopenWindow::Find(main->openWindows());
  ASSERT_NE(w, nullptr);
  // Each control mirrors one JSON field: ErrControl_1 with Heartbeat_T for heartbeat 250,
  // TimeStamp_1 for timeStamp, SYNC_t for syncWindowLength, and EDSInfo_0 and EDSInfo_1 for
  // description and createdBy.
  Control<QRadioButton>(*w, "ErrControl_1")->click();
  Control<QLineEdit>(*w, "Heartbeat_T")->setText("250");
  Control<QRadioButton>(*w, "TimeStamp_1")->click();
  Control<QLineEdit>(*w, "SYNC_t")->setText("1500");
  Control<QLineEdit>(*w, "EDSInfo_0")->setText("Press line");
  Control<QLineEdit>(*w, "EDSInfo_1")->setText("Commissioning");
  QTest::mouseClick(Control<QPushButton>(*w, "FinishButton"), Qt::LeftButton);
  EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->text(), "Produce EDS file is OK");
  EXPECT_EQ(testing::FileText(dir / "windows" / "COPn9.eds"), cli);
  EXPECT_EQ(link.opens, 10);  // the start-up probe only
}

TEST_F(CliOffline, DeviceNetFileIsTheSame) {
  const std::string cli = Cli(R"({"application": "DeviceNet", "slotCount": 2, "nodeId": 33, "baudCode": 2,
      "slots": ["PX05", "PX01"],
      "devicenet": {"produced": [1, 0, 3], "consumed": 1, "defaultConnection": 2,
                    "description": "Cell 3", "createdBy": "me"}})",
                              "TAVODNS 33.eds");
  BuildOffline(1, 2, {"PX05", "PX01"}, "33", 2);
  QTest::mouseClick(Control<QPushButton>(*main, "WriteEDS"), Qt::LeftButton);
  AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(main->openWindows());
  ASSERT_NE(editor, nullptr);
  Control<QPushButton>(*editor, "NextButton")->click();
  ConnectionWindow* connections = ConnectionWindow::Find(main->openWindows());
  ASSERT_NE(connections, nullptr);
  // setCurrentIndex alone does not emit activated, so the signal is sent by hand for the window to
  // take each choice: input positions 1 and 3 and output position 1, matching produced [1, 0, 3]
  // and consumed 1.
  for (auto [box, position] : {std::pair{Control<QComboBox>(*connections, "InpPut_0"), 1},
                               std::pair{Control<QComboBox>(*connections, "InpPut_2"), 3},
                               std::pair{Control<QComboBox>(*connections, "OutPut_0"), 1}}) {
    box->setCurrentIndex(position);
    emit box->activated(position);
  }
  // IO_Info_2 stands for defaultConnection 2 in the JSON.
  Control<QRadioButton>(*connections, "IO_Info_2")->click();
  Control<QLineEdit>(*connections, "EDSInfo_0")->setText("Cell 3");
  Control<QLineEdit>(*connections, "EDSInfo_1")->setText("me");
  Control<QPushButton>(*connections, "FinishDeviceSet")->click();
  EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->text(), "Produce .EDS file is OK");
  EXPECT_EQ(testing::FileText(dir / "windows" / "TAVODNS 33.eds"), cli);
}

}  // namespace
}  // namespace fieldset
