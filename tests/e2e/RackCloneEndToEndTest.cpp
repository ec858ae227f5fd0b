// Cloning a controller through the windows, over the real serial port and
// two trellis-sim on pseudo-terminals: Connect to the first and "Save Rack
// As…", Connect to the second (erased, or holding another configuration) and
// "Write Rack to Controller"; the second then holds the same rack file, and
// an erased one the same EEPROM, word for word.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <optional>

#include "SimProcess.h"
#include "files/RackFileJson.h"
#include "link/qt/QtSerialLink.h"
#include "rack/RackRacks.h"
#include "shell/ui/MainWindow.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

using testing::CanopenRack;
using testing::Control;
using testing::DeviceNetRack;
using testing::FileText;
using testing::ScriptedOperator;
using testing::Settle;

const LocalDateTime kNow{2026, 12, 11, 14, 35, 7};

// trellis-sim's options for the controller a rack file was made for.
std::vector<std::string> SimArgs(const RackFile& rack, const fs::path& eeprom) {
  std::string modules;
  for (const std::string& name : rack.modules)
    modules += (modules.empty() ? "" : ",") + (name == "None" ? "-" : name);
  return {"--slots",   std::to_string(rack.slotCount),
          "--rack",    modules,
          "--node",    std::to_string(rack.nodeId),
          "--baud",    std::to_string(rack.baudCode),
          "--app",     rack.application == Application::CANopen ? "canopen" : "devicenet",
          "--eeprom",  eeprom.string(),
          "--pace",    "0",
          "--latency", "0"};
}

struct Clone {
  const char* name;
  RackFile (*rack)();
  // What the second controller holds before (none: erased).
  std::optional<RackFile> (*before)();
};

RackFile HeartbeatRack() {
  return CanopenRack(true);
}
std::optional<RackFile> Erased() {
  return std::nullopt;
}
// The same modules with default assemblies, other ranges and connections.
std::optional<RackFile> OtherDeviceNetConfiguration() {
  RackFile other = DeviceNetRack();
  other.devicenet.outputs.reset();
  other.devicenet.inputs.reset();
  other.ranges = {{1, {1, 1, 1, 1, 1, 1, 1, 1}}};
  other.devicenet.produced = {1, 0, 0};
  other.devicenet.consumed = 1;
  other.devicenet.defaultConnection = 0;
  return other;
}

class RackCloneEndToEnd : public ::testing::TestWithParam<Clone> {
 protected:
  void SetUp() override {
    folder_ = testing::TestFolder("fieldset-rack-clone");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    if (window_) {
      person_.defaultAnswer = true;
      window_->close();
      window_.reset();
      Settle();
    }
    first_.Stop();
    second_.Stop();
    fs::remove_all(folder_);
  }

  void Use(const char* action, const fs::path& file) {
    chosen_ = file;
    QAction* item = Control<QAction>(*window_, action);
    ASSERT_TRUE(item->isEnabled()) << action;
    // A write goes on at "Changes to the controller".
    if (std::string_view(action) == "WriteRackToController") person_.changeAnswers = {testing::kWrite};
    item->trigger();
    Settle();
  }
  void ConnectTo(int entry) {
    Control<QComboBox>(*window_, "ComPort")->setCurrentIndex(entry);
    QTest::mouseClick(Control<QPushButton>(*window_, "Connect"), Qt::LeftButton);
    ASSERT_TRUE(state_.Rack.RackKnown) << (person_.messages.empty() ? person_.LastStatus() : person_.messages[0].text);
  }
  void Write(const fs::path& file) {
    Use("WriteRackToController", file);
    ASSERT_EQ(Control<QLineEdit>(*window_, "CommunicationState")->text(), "Produce .EDS file is OK")
        << (person_.messages.empty() ? person_.LastStatus() : person_.messages[0].text);
  }
  fs::path Saved(const RackFile& rack, const std::string& name) {
    fs::path file = folder_ / name;
    EXPECT_TRUE(SaveRackFile(file, rack).Ok);
    return file;
  }

  fs::path folder_;
  sim::SimProcess first_;
  sim::SimProcess second_;
  SharedState state_;
  ScriptedOperator person_;
  std::unique_ptr<QtSerialLink> link_;
  std::unique_ptr<MainWindow> window_;
  fs::path chosen_;
};

TEST_P(RackCloneEndToEnd, SaveFromOneControllerAndWriteToAnother) {
  const Clone& clone = GetParam();
  const RackFile rack = clone.rack();
  ASSERT_TRUE(first_.Start(TRELLIS_SIM_PATH, SimArgs(rack, folder_ / "first.bin"))) << first_.Error();
  ASSERT_TRUE(second_.Start(TRELLIS_SIM_PATH, SimArgs(rack, folder_ / "second.bin"))) << second_.Error();
  ComPortMap map;
  map.Assign(1, first_.DevicePath());
  map.Assign(2, second_.DevicePath());
  link_ = std::make_unique<QtSerialLink>(map);
  window_ = std::make_unique<MainWindow>(state_, *link_, person_);
  window_->EdsFolder = folder_;
  window_->BackupFolder = folder_ / "backups";
  window_->Now = [] { return kNow; };
  window_->askRackFile = [this](RackFileQuestion) { return chosen_; };
  window_->show();
  ASSERT_EQ(Control<QComboBox>(*window_, "ComPort")->count(), 2);

  // The first controller is configured, the second holds its own configuration or nothing.
  ConnectTo(0);
  Write(Saved(rack, "given.json"));
  if (const std::optional<RackFile> before = clone.before()) {
    ConnectTo(1);
    Write(Saved(*before, "before.json"));
  }

  // The clone: what the first controller holds, saved and written to the second.
  ConnectTo(0);
  const fs::path first = folder_ / "first.json";
  Use("SaveRackAs", first);
  ConnectTo(1);
  Write(first);

  ConnectTo(1);
  const fs::path second = folder_ / "second.json";
  Use("SaveRackAs", second);
  EXPECT_EQ(FileText(second), FileText(first));
  const RackFileResult read = LoadRackFile(second);
  ASSERT_TRUE(read.rack) << read.error;
  EXPECT_EQ(read.rack->modules, rack.modules);
  EXPECT_EQ(read.rack->ranges, rack.ranges);
  if (!clone.before()) {
    EXPECT_EQ(FileText(folder_ / "second.bin"), FileText(folder_ / "first.bin"));
  }
}

INSTANTIATE_TEST_SUITE_P(Controllers, RackCloneEndToEnd,
                         ::testing::Values(Clone{"CanopenOntoAnErasedController", HeartbeatRack, Erased},
                                           Clone{"DeviceNetOverAnotherConfiguration", DeviceNetRack,
                                                 OtherDeviceNetConfiguration}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fieldset
