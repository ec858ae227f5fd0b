// The DeviceNet configuration through the real windows and the real serial
// port against trellis-sim on a pseudo-terminal, as a user's cable would be.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "SimProcess.h"
#include "app/QtSerialLink.h"
#include "devicenet/AssemblyEditorWindow.h"
#include "devicenet/ConnectionWindow.h"
#include "shell/MainWindow.h"
#include "support/ScriptedOperator.h"

namespace fieldset {
namespace {

using testing::ScriptedOperator;

// A fixed time for the window's clock, the same in every run.
const LocalDateTime kNow{2026, 3, 14, 9, 26, 53};

// setCurrentIndex alone never emits activated, which Qt emits only when a person picks an item, so
// it is emitted here for the window to react as it would to a real choice.
void Choose(QComboBox* combo, int item) {
  combo->setCurrentIndex(item);
  emit combo->activated(item);
}

class DeviceNetEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / "fieldset-dn-end-to-end";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // A four-slot rack at node 23 running DeviceNet; the EDS file name "TAVODNS 23.eds" carries
    // the node.
    ASSERT_TRUE(sim_.Start(TRELLIS_SIM_PATH, {"--slots", "4", "--rack", "PX12,PX03,PX02,PX01", "--node", "23",
                                              "--app", "devicenet"}))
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
      // Deferred deletes are flushed only when a window was open, and before the simulator stops.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    sim_.Stop();
    std::filesystem::remove_all(folder_);
  }

  // Connect, then "Build EDS File", keep the editor's assemblies and go on.
  ConnectionWindow* ConnectBuildAndNext() {
    // Returns null at the first step that fails: either Connect did not learn the rack, or the
    // assembly editor did not open. The test then reports the last status line.
    QTest::mouseClick(window_->ConnectBtn, Qt::LeftButton);
    if (!state_.RackKnown) return nullptr;
    QTest::mouseClick(window_->WriteEDS, Qt::LeftButton);
    AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(*window_);
    if (!editor) return nullptr;
    // Next keeps the editor's assemblies as they stand and leads on to the connection window.
    QTest::mouseClick(editor->NextButton, Qt::LeftButton);
    return ConnectionWindow::Find(*window_);
  }

  sim::SimProcess sim_;
  SharedState state_;
  ScriptedOperator person_;
  std::unique_ptr<QtSerialLink> link_;
  std::unique_ptr<MainWindow> window_;
  std::filesystem::path folder_;
};

TEST_F(DeviceNetEndToEnd, FinishStoresTheConnectionChoiceForTheNextConnect) {
  ConnectionWindow* connection = ConnectBuildAndNext();
  ASSERT_NE(connection, nullptr) << person_.LastStatus();
  // An erased EEPROM has no connection settings to show.
  EXPECT_EQ(person_.MessageTexts(),
            std::vector<std::string>{"The Connection Path setting is default value!"});
  // The comments name the entries chosen; index 0 of each list is left out.
  Choose(connection->InpPut[0], 1);  // INPUT  01(Assembly)
  Choose(connection->OutPut[0], 2);  // OUTPUT 02(Assembly)
  QTest::mouseClick(connection->FinishDeviceSet, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // On failure this shows the last message, which is the one most likely to explain it.
  ASSERT_EQ(window_->CommunicationState->text(), "Produce .EDS file is OK")
      << (person_.messages.empty() ? "no message" : person_.messages.back().text);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "TAVODNS 23.eds"));
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(link_->IsOpen());
  EXPECT_FALSE(state_.Busy);

  // Clearing the messages lets the second Connect show that it reports nothing, since the EEPROM
  // now holds settings.
  person_.messages.clear();
  connection = ConnectBuildAndNext();
  ASSERT_NE(connection, nullptr) << person_.LastStatus();
  EXPECT_TRUE(person_.messages.empty()) << person_.messages[0].text;
  // The indexes chosen before Finish come back from the EEPROM.
  EXPECT_EQ(connection->InpPut[0]->currentIndex(), 1);
  EXPECT_EQ(connection->OutPut[0]->currentIndex(), 2);
  // The text is checked too, so the index still points at the same entry.
  EXPECT_EQ(connection->InpPut[0]->currentText(), "INPUT  01(Assembly)");
}

}  // namespace
}  // namespace fieldset
