#pragma once
// A main window on the in-process controller emulator with a rack of eight
// modules, from which a test opens the CANopen or the DeviceNet windows as a
// person would.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>

#include "canopen/ui/CanopenWindow.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "shell/ui/MainWindow.h"
#include "support/EmulatorLink.h"
#include "support/PressConnect.h"
#include "support/ScriptedOperator.h"
#include "support/WindowTesting.h"

namespace fieldset::testing {

enum class Road { Canopen, DeviceNet };

struct ConfigurationWindows : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  std::unique_ptr<EmulatorLink> link;
  std::unique_ptr<MainWindow> main;
  // The EDS files of this test alone: side by side, tests would replace each other's.
  QTemporaryDir edsFolder;

  void TearDown() override {
    if (!main) return;
    person.defaultAnswer = true;
    main->close();
    main.reset();
    Settle();
    state = SharedState{};
  }

  // Connects a rack of eight modules and opens the configuration of `road`.
  void BuildEdsFile(Road road) {
    auto config = FastConfig(8, {"PX04", "PX02", "SX105", "PX05", "PX12", "PX03", "PX01", "PX04"});
    config.nodeId = 5;
    if (road == Road::DeviceNet) config.application = sim::Application::DeviceNet;
    link = std::make_unique<EmulatorLink>(config);
    main = std::make_unique<MainWindow>(state, *link, person);
    main->EdsFolder = edsFolder.path().toStdString();
    main->show();
    PressConnect(*main, road == Road::Canopen ? Application::CANopen : Application::DeviceNet);
    ASSERT_TRUE(state.Rack.RackKnown) << person.LastStatus();
    QTest::mouseClick(Control<QPushButton>(*main, "WriteEDS"), Qt::LeftButton);
  }
  CanopenWindow* Canopen() { return CanopenWindow::Find(main->openWindows()); }
  AssemblyEditorWindow* Editor() { return AssemblyEditorWindow::Find(main->openWindows()); }
};

}  // namespace fieldset::testing
