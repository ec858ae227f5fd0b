// The commissioning record in the windows: the File menu's exports once a
// configuration is known, and Hardware > "History…" with its node filter,
// "Show EDS file" and "Restore this backup".

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "files/RackFileJson.h"
#include "rack/RackRacks.h"
#include "record/IoMap.h"
#include "record/WriteHistory.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/RecordActions.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;
using testing::EmulatorLink;
using testing::FastConfig;
using testing::FileText;
using testing::ScriptedOperator;

// Each test gets a fresh folder, a four-slot emulator link and a shown main window. The window's
// EDS, backup and history paths all point into that folder, so everything a test writes lands
// where TearDown removes it.
struct RecordWindows : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  std::unique_ptr<EmulatorLink> link;
  std::unique_ptr<MainWindow> main;
  fs::path dir;

  // The link is created before MainWindow because the window is built from a reference to *link.
  // The folder paths are assigned before show().
  void SetUp() override {
    dir = testing::FreshTestFolder("fieldset-record-windows");
    link = std::make_unique<EmulatorLink>(FastConfig(4, {"PX05", "SX105", "PX02", "-"}));
    main = std::make_unique<MainWindow>(state, *link, person);
    main->EdsFolder = dir;
    main->BackupFolder = dir / "backups";
    main->HistoryFile = dir / "history.jsonl";
    main->show();
  }
  // The window is closed through the scripted operator before remove_all, so it is gone before its
  // folders are deleted.
  void TearDown() override {
    testing::CloseAtTestEnd(main, person);
    fs::remove_all(dir);
  }
  // Looks the action up by object name. A missing action records a non-fatal failure naming it,
  // and the lookup result is returned as found.
  QAction* Action(const char* name) {
    auto* action = main->findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  // Triggers the history action, then finds the window as a child of the main window by object
  // name. The result is nullptr if no such child exists.
  HistoryWindow* OpenHistory() {
    Action("HistoryButton")->trigger();
    return main->findChild<HistoryWindow*>("HistoryWindow");
  }
};

TEST_F(RecordWindows, TheExportsWaitForAConfigurationAndGiveTheMapAndTheReport) {
  QMenu* file = main->findChild<QMenu*>("FileMenu");
  ASSERT_NE(file, nullptr);
  // aboutToShow is emitted by hand before each check, because the test expects the three actions'
  // enabled state to follow that signal.
  emit file->aboutToShow();
  for (const char* name : {"ExportIoMap", "ExportReport", "PrintReport"})
    EXPECT_FALSE(Action(name)->isEnabled()) << name << " before a configuration is known";

  const fs::path rackFile = dir / "rack.json";
  // The rack is saved to a file and opened from it, so the configuration comes from the file's
  // assemblies. On failure the operator's last status explains why.
  ASSERT_TRUE(SaveRackFile(rackFile, testing::DeviceNetRack()).Ok);
  ASSERT_TRUE(main->OpenRackFrom(rackFile)) << person.LastStatus();
  emit file->aboutToShow();
  for (const char* name : {"ExportIoMap", "ExportReport", "PrintReport"})
    EXPECT_TRUE(Action(name)->isEnabled());

  // The map of the opened rack is the map of its assemblies, not of defaults.
  ASSERT_TRUE(ExportIoMapTo(*main, dir / "map.csv").Ok);
  const std::string csv = FileText(dir / "map.csv");
  // rfind with position 0 is a starts-with test: the CSV must begin with this header.
  EXPECT_EQ(csv.rfind("tag,slot,model,kind,channel,direction,range,unit,assembly,", 0), 0u);
  // The row must end in CRLF, so each line of the map is checked with its Windows line ending.
  EXPECT_NE(csv.find("N12_S6_DI24,6,PX03,DI,24,input,,,0x66,COS/Cyclic,3,0,1\r\n"), std::string::npos) << csv;

  ASSERT_TRUE(ExportReportTo(*main, dir / "report.html", ReportPaper::A4).Ok);
  EXPECT_NE(FileText(dir / "report.html").find("Commissioning report: node 12"), std::string::npos);
  ASSERT_TRUE(ExportReportTo(*main, dir / "report.pdf", ReportPaper::Letter).Ok);
  // The PDF export, on Letter paper, must begin with the "%PDF" signature.
  EXPECT_EQ(FileText(dir / "report.pdf").rfind("%PDF", 0), 0u);
}

TEST_F(RecordWindows, TheHistoryIsATableFilteredByNodeWithItsFiles) {
  const fs::path eds = dir / "COPn5.eds";
  // A minimal EDS file is written in binary mode so its CRLF line endings stay as written.
  std::ofstream(eds, std::ios::binary) << "[FileInfo]\r\nFileName=COPN5.eds\r\n";
  HistoryEntry e;
  e.Time = "2026-12-12T10:00:00";
  e.Port = "COM 1";
  e.Application = "CANopen";
  e.Operation = HistoryFinish;
  e.NodeId = 5;
  e.EdsFile = eds.string();
  // RecordWrite returning an empty string is treated as success.
  ASSERT_EQ(RecordWrite(main->HistoryFile, e), "");
  // e is reused, so Time, Port and Application carry over. EdsFile is cleared, so this second
  // record names no file.
  e.NodeId = 6;
  e.EdsFile.clear();
  e.Operation = HistoryReset;
  e.Result = WriteOutcome::Failed;
  e.Message = "Timeout";
  ASSERT_EQ(RecordWrite(main->HistoryFile, e), "");

  HistoryWindow* history = OpenHistory();
  ASSERT_NE(history, nullptr);
  auto* table = history->findChild<QTableWidget*>("HistoryTable");
  auto* filter = history->findChild<QComboBox*>("HistoryNodeFilter");
  ASSERT_TRUE(table && filter);
  ASSERT_EQ(table->rowCount(), 2);
  // Column 1 is the node, column 3 the operation and column 4 the result. The failed write's
  // message is appended after "failed: ".
  EXPECT_EQ(table->item(0, 1)->text(), "6") << "the newest write first";
  EXPECT_EQ(table->item(0, 4)->text(), "failed: Timeout");

  // The filter entry is chosen by its item data, the node id 5, not by its position in the list.
  filter->setCurrentIndex(filter->findData(5));
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, 3)->text(), "finish");
  table->selectRow(0);
  history->findChild<QPushButton*>("ShowEdsFile")->click();
  QPlainTextEdit* text = nullptr;
  // The EDS text window is a top-level widget, so it is searched for among all top-levels by
  // object name rather than as a child of the history window.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "EdsFileText") text = qobject_cast<QPlainTextEdit*>(w);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->toPlainText().contains("FileName=COPN5.eds"));
  text->close();

  // A write that took no backup has none to restore: said, nothing sent.
  const std::size_t messages = person.messages.size();
  history->findChild<QPushButton*>("RestoreThisBackup")->click();
  ASSERT_EQ(person.messages.size(), messages + 1);
  EXPECT_EQ(person.messages.back().text, "This write took no backup.");
  history->close();
}

}  // namespace
}  // namespace fieldset
