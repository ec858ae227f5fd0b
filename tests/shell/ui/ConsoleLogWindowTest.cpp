// The console log through the windows: what a Connect leaves in it, the
// Console Log window, the progress bar, and Restore EEPROM's refusals.

#include <gtest/gtest.h>

#include <QAction>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <filesystem>
#include <fstream>

#include "files/EepromBackupFile.h"
#include "shell/ui/ConsoleLogWindow.h"
#include "shell/ui/MainWindow.h"
#include "support/EmulatorLink.h"
#include "support/PressConnect.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"
#include "widgets/ProgressDisplay.h"

namespace fieldset {
namespace {

using testing::Control;

namespace fs = std::filesystem;
using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

struct ConsoleLogWindows : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  std::unique_ptr<EmulatorLink> link;
  std::unique_ptr<MainWindow> main;
  fs::path dir;

  void SetUp() override { dir = testing::FreshTestFolder("fieldset-console-log"); }
  void TearDown() override {
    testing::CloseAtTestEnd(main, person);
    fs::remove_all(dir);
  }
  void Start(const std::vector<std::string>& rack) {
    const int slotCount = static_cast<int>(rack.size());
    auto config = FastConfig(slotCount, rack);
    config.nodeId = 5;
    config.application = sim::Application::Canopen;
    link = std::make_unique<EmulatorLink>(config);
    main = std::make_unique<MainWindow>(state, *link, person);
    main->BackupFolder = dir / "backups";
    main->show();
    Control<QRadioButton>(*main, "ApplicationSelect_0")->click();
  }
  void PressConnect() {
    testing::PressConnect(*main);
    ASSERT_TRUE(state.Rack.RackKnown) << person.LastStatus();
  }
};

// The first line is the Connect's Begin and the last its End, so every line of the operation lies
// between them.
TEST_F(ConsoleLogWindows, AConnectLeavesEveryCommandInOrderAndItsOutcome) {
  Start({"PX05", "SX101", "-", "-"});
  PressConnect();
  // The lines are copied into a local vector once Connect has ended, so what is checked is the log
  // as Connect left it.
  const std::vector<ConsoleLogLine> lines = main->consoleLog().Lines();
  // At least three lines are needed for the Begin, the port probe at index 1 and the End.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front().Direction, LogDirection::Begin);
  EXPECT_EQ(lines.front().Text, "Connect");
  EXPECT_EQ(lines.back().Direction, LogDirection::End);
  EXPECT_EQ(lines.back().Text, "Connect: done");
  // Each Sent line must equal, in the same order, the bytes the emulator received, each made
  // visible by AppendVisible; a command logged but never written, or written but never logged,
  // makes the lists differ.
  std::vector<std::string> sent, expected;
  for (const auto& line : lines)
    if (line.Direction == LogDirection::Sent) sent.push_back(line.Text);
  for (const auto& bytes : link->writes) {
    std::string visible;
    AppendVisible(visible, bytes);
    expected.push_back(visible);
  }
  EXPECT_EQ(sent, expected);
  // More than ten commands keeps the comparison from passing on two lists that are both nearly
  // empty.
  EXPECT_GT(sent.size(), 10u);
  // The port probe at start-up is no conversation.
  EXPECT_EQ(lines[1].Text, "COM1 opened");

  // The window shows the same lines; Save As writes them whole.
  QAction* action = Control<QAction>(*main, "ConsoleLogButton");
  EXPECT_EQ(testing::ShownText(action->text()), "Console Log…");
  action->trigger();
  // After the trigger, OpenConsoleLog must hand back a window to read.
  ConsoleLogWindow* window = main->OpenConsoleLog();
  ASSERT_NE(window, nullptr);
  // There is one text block per log line, so the window shows neither more nor fewer lines than
  // the log holds.
  EXPECT_EQ(Control<QPlainTextEdit>(*window, "LogText")->document()->blockCount(),
            static_cast<int>(lines.size()));
  // The fixed-width system font keeps the columns of each line under one another.
  EXPECT_EQ(Control<QPlainTextEdit>(*window, "LogText")->font(),
            QFontDatabase::systemFont(QFontDatabase::FixedFont));
  const fs::path saved = dir / "log.txt";
  ASSERT_TRUE(window->SaveTo(QString::fromStdString(saved.string())));
  // The saved file is the log's own Text, and it ends in a newline so the last line is complete.
  EXPECT_EQ(testing::FileText(saved), main->consoleLog().Text());
  EXPECT_EQ(testing::FileText(saved).back(), '\n');

  // A path that cannot be written is named with the reason.
  const fs::path nowhere = dir / "missing" / "log.txt";
  EXPECT_FALSE(window->SaveTo(QString::fromStdString(nowhere.string())));
  ASSERT_FALSE(person.messages.empty());
  EXPECT_NE(person.messages.back().text.find(nowhere.string()), std::string::npos)
      << person.messages.back().text;
}

// The log and window are built by hand, with no link or main window, so only the window's own
// following and clearing are tested.
TEST_F(ConsoleLogWindows, TheWindowFollowsNewLinesAndClearEmptiesTheLog) {
  ConsoleLog log;
  ScriptedOperator op;
  // A line noted before the window exists must show as soon as the window opens.
  log.Note("before the window", 0);
  ConsoleLogWindow window(log, op);
  window.resize(400, 200);
  window.show();
  EXPECT_EQ(Control<QPlainTextEdit>(window, "LogText")->toPlainText().toStdString(),
            FormatLogLine(log.Line(0)));
  QScrollBar* bar = Control<QPlainTextEdit>(window, "LogText")->verticalScrollBar();
  // Two hundred lines overflow a 400 by 200 window, so the scroll bar has a range whose end can be
  // checked.
  for (int i = 0; i < 200; ++i) log.Note("line " + std::to_string(i), static_cast<std::uint64_t>(i));
  // processEvents lets pending updates reach the window before the bar is read.
  QCoreApplication::processEvents();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  // Scrolled back by the person, the window still goes to a new line.
  bar->setValue(0);
  // The newest line is also the last block, formatted just as FormatLogLine formats it.
  log.Note("the newest", 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(Control<QPlainTextEdit>(window, "LogText")->document()->lastBlock().text().toStdString(),
            FormatLogLine(log.Line(log.Size() - 1)));

  // Clear empties the log itself, not only the view: Size drops to 0 and the text goes.
  QTest::mouseClick(Control<QPushButton>(window, "ClearLog"), Qt::LeftButton);
  EXPECT_EQ(Control<QPushButton>(window, "ClearLog")->objectName(), "ClearLog");
  EXPECT_EQ(log.Size(), 0u);
  EXPECT_TRUE(Control<QPlainTextEdit>(window, "LogText")->toPlainText().isEmpty());
  // After Clear the window still follows the log: the next line is index 0 and the only text
  // shown.
  log.Note("after Clear", 400);
  EXPECT_EQ(Control<QPlainTextEdit>(window, "LogText")->toPlainText().toStdString(),
            FormatLogLine(log.Line(0)));
}

TEST_F(ConsoleLogWindows, ProgressShowsThePhaseAndTheWordsDone) {
  Start({"PX05", "SX101", "-", "-"});
  // The main window's bar stays hidden until an operation reports progress.
  auto* mainBar = Control<QProgressBar>(*main, "OperationProgress");
  EXPECT_FALSE(mainBar->isVisible());
  // Read while Connect runs: each report on the bar as it comes.
  std::vector<std::string> shown;
  bool fullAtTheEnd = false;
  // The hook runs at each report during Connect, so the bar is read as the report arrives. A
  // report is counted only while the bar is visible, so a count equal to person.progress proves
  // the bar was up for every report. fullAtTheEnd keeps only the last report's result.
  person.atProgress = [&](const ScriptedOperator::Progress& p) {
    if (mainBar->isVisible()) shown.push_back(mainBar->format().toStdString());
    fullAtTheEnd = p.done == p.total && mainBar->value() == mainBar->maximum();
  };
  PressConnect();
  // The hook is cleared so that no later report, as at TearDown, calls a lambda whose captured
  // locals are gone.
  person.atProgress = nullptr;
  ASSERT_FALSE(person.progress.empty());
  ASSERT_EQ(shown.size(), person.progress.size());
  const auto& last = person.progress.back();
  EXPECT_EQ(shown.back(), ProgressText(last.phase, last.done, last.total).toStdString());
  EXPECT_TRUE(fullAtTheEnd);
  // The operation over, the bar goes: the status line says how it ended.
  EXPECT_FALSE(mainBar->isVisible());
  // Its longest text fits it whole.
  EXPECT_GE(mainBar->minimumWidth(),
            mainBar->fontMetrics().horizontalAdvance(ProgressText("Read-back", 999, 999)));

  // A configuration window's own bar passes every report on.
  QProgressBar bar;
  ScriptedOperator inner;
  // ProgressOperator sets the bar from each report and still passes the report to inner, which
  // ends holding all three.
  ProgressOperator op(inner, &bar);
  const struct {
    const char* phase;
    std::size_t done, total;
    const char* text;
  } reports[] = {{"Backup", 0, 40, "Backup: 0 / 40 words"},
                 {"Backup", 40, 40, "Backup: 40 / 40 words"},
                 {"Write", 12, 300, "Write: 12 / 300 words"}};
  for (const auto& r : reports) {
    op.ReportProgress(r.phase, r.done, r.total);
    EXPECT_EQ(bar.format().toStdString(), r.text);
    // The value and maximum are the word counts themselves: Write 12 of 300 gives value 12 and
    // maximum 300.
    EXPECT_EQ(bar.value(), static_cast<int>(r.done));
    EXPECT_EQ(bar.maximum(), static_cast<int>(r.total));
  }
  EXPECT_EQ(inner.progress.size(), 3u);
}

TEST_F(ConsoleLogWindows, RestoreRefusesABadFileBeforeSendingAnything) {
  Start({"PX05", "SX101", "-", "-"});
  // This is valid JSON, but its format field is not a backup's.
  std::ofstream(dir / "foreign.json") << R"({"format": "something else"})";
  // An unchanged open count shows the port was never opened, and empty writes show that nothing
  // reached the emulator.
  const int opensBefore = link->opens;
  main->RestoreEepromFrom(dir / "foreign.json");
  EXPECT_EQ(link->opens, opensBefore);
  EXPECT_TRUE(link->writes.empty());
  ASSERT_EQ(person.messages.size(), 1u);
  // The refusal names the file and, after it, the JSON path of the field that failed, $.format.
  EXPECT_NE(person.messages[0].text.find("The backup file is refused: " + (dir / "foreign.json").string() +
                                         ": $.format"),
            std::string::npos)
      << person.messages[0].text;
  EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->text(), "EEPROM is not restored");
  EXPECT_EQ(testing::ShownText(Control<QAction>(*main, "RestoreEEPROMButton")->text()), "Restore EEPROM…");
}

TEST_F(ConsoleLogWindows, RestoreOntoAnotherRackAsksFirst) {
  Start({"PX05", "SX101", "-", "-"});
  PressConnect();
  // A backup of this rack, taken as fieldset-cli backup takes it.
  EepromBackup backup = BackupHeader(state, {2026, 12, 12, 10, 0, 0});
  // A "-" slot of the rack config is an empty string in the backup.
  ASSERT_EQ(backup.Slots, (std::vector<std::string>{"PX05", "SX101", "", ""}));
  // There are eight blocks, each read from 256 bytes in steps of 4, giving 64 words; word 5 of
  // block 1 sits at address 20 (5 × 4), which is what the check after the restore reads.
  for (int block = 0; block < 8; ++block) {
    EepromRun run{block, 0, {}};
    for (int address = 0; address < 256; address += 4)
      run.Words.push_back(link->emulator->ReadLong(block, address));
    backup.Blocks.push_back(run);
  }
  backup.Blocks[1].Words[5] = 0xABCD;  // a word that shows the restore
  const fs::path file = dir / "backup.json";
  ASSERT_TRUE(WriteEepromBackupFile(file, backup).Ok);

  // The replacement rack is the same node and the same size, but slot 1 holds SX105 instead of
  // SX101, so the backup's rack differs in one slot.
  auto other = FastConfig(4, {"PX05", "SX105", "-", "-"});
  other.nodeId = 5;
  link->Replace(other);
  // The restore runs twice, answered No and then Yes. Each pass asks one question, and only Yes
  // writes the changed word.
  for (const bool goOn : {false, true}) {
    SCOPED_TRACE(goOn ? "yes" : "no");
    // Clearing the questions lets each pass count only its own question.
    person.questions.clear();
    person.answers = {goOn};
    person.changeAnswers = {testing::kWrite};  // asked once the rack is accepted
    main->RestoreEepromFrom(file);
    ASSERT_EQ(person.questions.size(), 1u);
    EXPECT_NE(person.questions[0].text.find("slot 1: the backup has SX101, the controller has SX105"),
              std::string::npos)
        << person.questions[0].text;
    // The word at address 20 of block 1 is 0xABCD only when the restore went ahead; after No the
    // emulator keeps its own word.
    EXPECT_EQ(link->emulator->ReadLong(1, 20) == 0xABCD, goOn);
    if (goOn) {
      EXPECT_EQ(Control<QLineEdit>(*main, "CommunicationState")->text().toStdString(),
                "EEPROM is restored from " + file.string());
    }
    // Either way the window ends ready for more: the rack is still known, Connect is enabled and
    // no operation is busy.
    EXPECT_TRUE(state.Rack.RackKnown);
    EXPECT_TRUE(Control<QPushButton>(*main, "Connect")->isEnabled());
    EXPECT_FALSE(state.Operation.Busy);
  }
  // The restore's End line is the last in the log, after both passes.
  const auto lines = main->consoleLog().Lines();
  EXPECT_EQ(lines.back().Text, "Restore EEPROM: done");
}

}  // namespace
}  // namespace fieldset
