// The DeviceNet configuration through the real windows and the real serial
// port against trellis-sim on a pseudo-terminal, as a user's cable would be:
// the longest configuration is finished and read back by the next Connect.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "SimProcess.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "devicenet/ui/ConnectionWindow.h"
#include "link/qt/QtSerialLink.h"
#include "shell/ui/MainWindow.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::Control;

using testing::ScriptedOperator;

const LocalDateTime kNow{2026, 3, 14, 9, 26, 53};

void Choose(QComboBox* combo, int item) {
  combo->setCurrentIndex(item);
  emit combo->activated(item);
}

// Controllers differ in what the EEPROM editor does after the last long of a
// block; the sixteen assemblies each way cross several blocks under each.
class DeviceNetEndToEnd : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    folder_ = testing::TestFolder("fieldset-dn-end-to-end");
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(sim_.Start(TRELLIS_SIM_PATH,
                           {"--slots", "4", "--rack", "PX12,PX03,PX02,PX01", "--node", "23", "--app",
                            "devicenet", "--pace", "0", "--latency", "0", "--editor-end", GetParam()}))
        << sim_.Error();
    ComPortMap map;
    map.Assign(1, sim_.DevicePath());
    link_ = std::make_unique<QtSerialLink>(map);
    window_ = std::make_unique<MainWindow>(state_, *link_, person_);
    window_->EdsFolder = folder_;
    window_->Now = [] { return kNow; };
    window_->show();
  }
  void TearDown() override {
    if (window_) {
      person_.defaultAnswer = true;
      window_->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    sim_.Stop();
    std::filesystem::remove_all(folder_);
  }

  sim::SimProcess sim_;
  SharedState state_;
  ScriptedOperator person_;
  std::unique_ptr<QtSerialLink> link_;
  std::unique_ptr<MainWindow> window_;
  std::filesystem::path folder_;
};

// Sixteen hand-made assemblies each way, the most the tables hold, through
// the editor's controls: every assembly takes a byte of the side's digital
// module, every other one a channel of its analog module too.
void SixteenEach(AssemblyEditorWindow* editor) {
  Control<QRadioButton>(*editor, "OutPara_1")->click();  // "User define mode"
  Control<QRadioButton>(*editor, "InPara_1")->click();
  for (int direction = 0; direction < 2; ++direction) {
    Choose(Control<QComboBox>(*editor, "InsType_0"), direction);  // "Output", "Input"
    for (int k = 0; k < 16; ++k) {
      Choose(Control<QComboBox>(*editor, "InsMap_C_0"), 0);
      Choose(Control<QComboBox>(*editor, "InsMap_C_1"), k % 2);
      QTest::mouseClick(Control<QPushButton>(*editor, "AddPDOMapping"), Qt::LeftButton);  // "Set"
      if (k % 2 == direction) {
        Choose(Control<QComboBox>(*editor, "InsMap_C_0"), 1);
        Choose(Control<QComboBox>(*editor, "InsMap_C_1"), k % 4);
        QTest::mouseClick(Control<QPushButton>(*editor, "AddPDOMapping"), Qt::LeftButton);
      }
      QTest::mouseClick(Control<QPushButton>(*editor, "AddPDOPara"), Qt::LeftButton);  // "Add"
    }
  }
}

TEST_P(DeviceNetEndToEnd, SixteenAssembliesEachWayAndTheirConnectionsComeBack) {
  QTest::mouseClick(Control<QPushButton>(*window_, "Connect"), Qt::LeftButton);
  ASSERT_TRUE(state_.Rack.RackKnown) << person_.LastStatus();
  QTest::mouseClick(Control<QPushButton>(*window_, "WriteEDS"), Qt::LeftButton);
  AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(window_->openWindows());
  ASSERT_NE(editor, nullptr);
  SixteenEach(editor);
  EXPECT_TRUE(person_.messages.empty()) << person_.messages[0].text;
  ASSERT_EQ(state_.Settings.RxPdoCount, 16);
  ASSERT_EQ(state_.Settings.TxPdoCount, 16);
  const PdoTable outputs = state_.Settings.RxPdoTable;
  const PdoTable inputs = state_.Settings.TxPdoTable;
  QTest::mouseClick(Control<QPushButton>(*editor, "NextButton"), Qt::LeftButton);
  ConnectionWindow* connection = ConnectionWindow::Find(window_->openWindows());
  ASSERT_NE(connection, nullptr);
  // Edited assemblies make the stored connection settings useless.
  EXPECT_EQ(person_.MessageTexts(),
            std::vector<std::string>{"The Connection Path setting is default value!"});
  Choose(Control<QComboBox>(*connection, "InpPut_0"), 3);    // poll produces INPUT  03(Assembly)
  Choose(Control<QComboBox>(*connection, "InpPut_2"), 17);   // COS produces the digital inputs of slot 1
  Choose(Control<QComboBox>(*connection, "OutPut_0"), 5);    // poll consumes OUTPUT 05(Assembly)
  Control<QRadioButton>(*connection, "IO_Info_2")->click();  // COS is the default connection
  const std::string produced = Control<QComboBox>(*connection, "InpPut_2")->currentText().toStdString();
  ASSERT_EQ(produced, "INPUT  17(DI,App.02)");
  person_.messages.clear();
  person_.changeAnswers = {testing::kWrite};
  QTest::mouseClick(Control<QPushButton>(*connection, "FinishDeviceSet"), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text(), "Produce .EDS file is OK")
      << (person_.messages.empty() ? "no message" : person_.messages.back().text);
  EXPECT_TRUE(person_.messages.empty());
  EXPECT_TRUE(std::filesystem::exists(folder_ / "TAVODNS 23.eds"));
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(link_->IsOpen());
  EXPECT_FALSE(state_.Operation.Busy);

  // Connect again: the editor opens on the stored assemblies, the connection
  // window on the stored connections, without a word.
  QTest::mouseClick(Control<QPushButton>(*window_, "Connect"), Qt::LeftButton);
  ASSERT_TRUE(state_.Rack.RackKnown) << person_.LastStatus();
  EXPECT_EQ(state_.Eeprom.Validity, ImageValidity::Usable);
  EXPECT_TRUE(Control<QRadioButton>(*window_, "ApplicationSelect_1")->isChecked());
  QTest::mouseClick(Control<QPushButton>(*window_, "WriteEDS"), Qt::LeftButton);
  editor = AssemblyEditorWindow::Find(window_->openWindows());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(Control<QRadioButton>(*editor, "OutPara_1")->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(*editor, "InPara_1")->isChecked());
  ASSERT_EQ(state_.Settings.RxPdoCount, 16);
  ASSERT_EQ(state_.Settings.TxPdoCount, 16);
  for (std::size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(state_.Settings.RxPdoTable[k].MapCount, outputs[k].MapCount) << "output assembly " << k;
    EXPECT_EQ(state_.Settings.RxPdoTable[k].Mapping, outputs[k].Mapping) << "output assembly " << k;
    EXPECT_EQ(state_.Settings.TxPdoTable[k].MapCount, inputs[k].MapCount) << "input assembly " << k;
    EXPECT_EQ(state_.Settings.TxPdoTable[k].Mapping, inputs[k].Mapping) << "input assembly " << k;
  }
  QTest::mouseClick(Control<QPushButton>(*editor, "NextButton"), Qt::LeftButton);
  connection = ConnectionWindow::Find(window_->openWindows());
  ASSERT_NE(connection, nullptr);
  EXPECT_TRUE(person_.messages.empty()) << person_.messages[0].text;
  EXPECT_EQ(Control<QComboBox>(*connection, "InpPut_0")->currentIndex(), 3);
  EXPECT_EQ(Control<QComboBox>(*connection, "InpPut_1")->currentIndex(), 0);
  EXPECT_EQ(Control<QComboBox>(*connection, "InpPut_2")->currentIndex(), 17);
  EXPECT_EQ(Control<QComboBox>(*connection, "InpPut_2")->currentText().toStdString(), produced);
  EXPECT_EQ(Control<QComboBox>(*connection, "OutPut_0")->currentIndex(), 5);
  EXPECT_TRUE(Control<QRadioButton>(*connection, "IO_Info_2")->isChecked());
}

INSTANTIATE_TEST_SUITE_P(EditorEnds, DeviceNetEndToEnd, ::testing::Values("close", "next", "wrap"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace fieldset
