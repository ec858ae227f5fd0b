// "Changes to the controller": the dialog itself (its list, its buttons, its
// copies), and every write of the windows stopping at it: Cancel sends
// nothing after the reads and leaves the EEPROM, the windows and the state
// as they were, and the status line says so; Write goes on.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <filesystem>
#include <functional>
#include <map>

#include "canopen/ui/CanopenWindow.h"
#include "devicenet/ui/AssemblyEditorWindow.h"
#include "devicenet/ui/ConnectionWindow.h"
#include "files/EepromBackupFile.h"
#include "files/RackFileJson.h"
#include "link/ChangeQuestion.h"
#include "rack/RackCapture.h"
#include "record/WriteHistory.h"
#include "shell/ui/ChangesDialog.h"
#include "shell/ui/MainWindow.h"
#include "support/ChangesDialogAnswer.h"
#include "support/EmulatorLink.h"
#include "support/PressConnect.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;
using testing::ChangesDialogHand;
using testing::EmulatorLink;
using testing::FastConfig;
using testing::ScriptedOperator;

// Three change lines shared by the dialog tests, one each for a range, the heartbeat and an output
// error mode.
const std::vector<std::string> kLines = {
    "Slot 2 (PX02) CH 0: 0~20 mA \u2192 4~20 mA",
    "Heartbeat: 0 \u2192 1000 ms",
    "Output error mode, slot 0 byte 0: hold \u2192 0xFF",
};

// Finds a child by objectName. A missing one is recorded as a failure but still returns null, so
// callers check before use.
template <typename T>
T* Named(QWidget* window, const char* name) {
  T* control = window->findChild<T*>(name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}

TEST(ChangesDialog, ShowsTheListWithWriteAndCancel) {
  ChangesDialog dialog(kLines);
  dialog.show();
  EXPECT_EQ(dialog.objectName(), "ChangesDialog");
  EXPECT_EQ(dialog.windowTitle(), "Changes to the controller");
  auto* list = Named<QTextEdit>(&dialog, "ChangesList");
  auto* heading = Named<QLabel>(&dialog, "ChangesHeading");
  auto* write = Named<QPushButton>(&dialog, "WriteButton");
  auto* cancel = Named<QPushButton>(&dialog, "CancelButton");
  ASSERT_TRUE(list && heading && write && cancel);
  // The list shows the lines joined by single line breaks, with none after the last.
  EXPECT_EQ(list->toPlainText().toStdString(), kLines[0] + "\n" + kLines[1] + "\n" + kLines[2]);
  EXPECT_TRUE(list->isReadOnly());
  // The heading counts the lines: three here.
  EXPECT_TRUE(heading->text().startsWith("Write makes 3 changes")) << heading->text().toStdString();
  EXPECT_EQ(write->text(), "&Write");
  EXPECT_EQ(cancel->text(), "Cancel");
  // A reflex Enter does not write.
  EXPECT_TRUE(cancel->isDefault());
  EXPECT_FALSE(write->isDefault());
}

// Every way out but "Write" cancels.
TEST(ChangesDialog, OnlyWriteGoesOn) {
  // Each case is a way to leave the dialog and the result that way must give.
  const struct {
    const char* how;
    std::function<void(ChangesDialog&)> answer;
    int result;
  } cases[] = {
      {"Write", [](ChangesDialog& d) { d.findChild<QPushButton*>("WriteButton")->click(); },
       QDialog::Accepted},
      {"Cancel", [](ChangesDialog& d) { d.findChild<QPushButton*>("CancelButton")->click(); },
       QDialog::Rejected},
      {"Escape", [](ChangesDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); },
       QDialog::Rejected},
      {"Enter in the list",
       [](ChangesDialog& d) { QTest::keyClick(d.findChild<QTextEdit*>("ChangesList"), Qt::Key_Return); },
       QDialog::Rejected},
      {"closing the window", [](ChangesDialog& d) { d.close(); }, QDialog::Rejected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ChangesDialog dialog(kLines);
    dialog.show();
    // The dialog has to be exposed and active before keys are sent, or Escape and Return would go
    // nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));  // shortcuts reach the active window
    c.answer(dialog);
    // Every way out, Write included, hides the dialog.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), c.result);
  }
}

TEST(ChangesDialog, AnEmptyListSaysThatNothingChanges) {
  // An empty list shows NoChangesLine in place of an empty box.
  ChangesDialog dialog({});
  auto* list = Named<QTextEdit>(&dialog, "ChangesList");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->toPlainText(), NoChangesLine);
  EXPECT_EQ(Named<QLabel>(&dialog, "ChangesHeading")->text(), "Write changes no setting in the controller:");
  EXPECT_NE(Named<QPushButton>(&dialog, "WriteButton"), nullptr);  // the question is still asked
}

TEST(ChangesDialog, TheListIsCopiedWholeOrAsSelected) {
  ChangesDialog dialog(kLines);
  dialog.show();
  // The clipboard is cleared first so that text left from elsewhere cannot pass the check.
  QGuiApplication::clipboard()->clear();
  Named<QPushButton>(&dialog, "CopyButton")->click();
  // The Copy button copies every line, each with its line break, the last one included, unlike the
  // list's own text.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            kLines[0] + "\n" + kLines[1] + "\n" + kLines[2] + "\n");
  // A result of 0 means neither accepted nor rejected, and the dialog stays open.
  EXPECT_EQ(dialog.result(), 0);  // copying answers nothing
  EXPECT_TRUE(dialog.isVisible());

  // One line, selected with the keyboard and copied with Ctrl+C.
  QGuiApplication::clipboard()->clear();
  auto* list = Named<QTextEdit>(&dialog, "ChangesList");
  list->setFocus();
  // Ctrl+Home goes to the start, Down moves to the second line, and Shift+End selects it, so
  // Ctrl+C copies that line with no line break.
  QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), kLines[1]);
}

// A long list scrolls inside a dialog that stays on the screen.
TEST(ChangesDialog, ALongListScrolls) {
  // 8 slots times 8 channels make 64 lines, plus one line of over 300 characters, enough for the
  // list to need scrolling and wrapping.
  std::vector<std::string> many;
  for (int s = 0; s < 8; ++s)
    for (int ch = 0; ch < 8; ++ch)
      many.push_back("Slot " + std::to_string(s) + " (SX105) CH " + std::to_string(ch) +
                     ": Pt100 0~600\u2103 \u2192 Pt100 0~100\u2103");
  many.push_back(std::string("Output assembly 3: added (") + std::string(300, 'x') + ")");
  ChangesDialog dialog(many);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* list = Named<QTextEdit>(&dialog, "ChangesList");
  ASSERT_NE(list, nullptr);
  // A vertical range above 0 means the list scrolls; a horizontal one of 0 means long lines wrap
  // instead of widening the box.
  EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "long lines wrap";
  // The whole frame, title bar included, must fit in the screen's available area.
  EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
}

// The windows' person: MessageBoxOperator opens the dialog and answers with its button.
TEST(ChangesDialog, TheMessageBoxPersonAnswersWithTheDialogsButton) {
  // For each button, the hand clicks it when the dialog shows and records the list's text.
  for (const char* button : {"WriteButton", "CancelButton"}) {
    SCOPED_TRACE(button);
    ChangesDialogHand hand(ChangesDialogHand::Click(button));
    MessageBoxOperator person;
    // ConfirmChanges is true only when the dialog was answered with Write.
    const bool written = person.ConfirmChanges(kLines);
    EXPECT_EQ(written, std::string(button) == "WriteButton");
    ASSERT_EQ(hand.shown.size(), 1u);
    EXPECT_EQ(hand.shown[0], kLines[0] + "\n" + kLines[1] + "\n" + kLines[2]);
  }
}

using Eeprom = std::map<std::pair<int, int>, std::uint32_t>;

// Reads 16 blocks of 64 words each (addresses 0 to 252 in steps of 4), keyed by block and address.
// Comparing two snapshots shows whether any of these words changed.
Eeprom Snapshot(const sim::ControllerEmulator& emulator) {
  Eeprom all;
  for (int block = 0; block < 16; ++block)
    for (int address = 0; address < 256; address += 4)
      all[{block, address}] = emulator.ReadLong(block, address);
  return all;
}

// A main window on the in-process controller, driven by objectName as a
// person would.
struct ChangesThroughWindows : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  std::unique_ptr<EmulatorLink> link;
  std::unique_ptr<MainWindow> main;
  fs::path dir;

  // Each run gets a fresh folder; the loop tests below call TearDown and SetUp themselves to start
  // every case anew.
  void SetUp() override { dir = testing::FreshTestFolder("fieldset-changes-dialog"); }
  // The main window is closed through the helper before the folder it writes into is removed.
  void TearDown() override {
    testing::CloseAtTestEnd(main, person);
    fs::remove_all(dir);
  }

  // A four-slot emulated controller at node 5 running the given application. layer_ records the
  // application so that PressConnect picks the matching one.
  void Start(sim::Application app) {
    auto config = FastConfig(4, {"PX05", "SX105", "PX02", "-"});
    config.nodeId = 5;
    config.application = app;
    link = std::make_unique<EmulatorLink>(config);
    main = std::make_unique<MainWindow>(state, *link, person);
    // EDS files and backups go into the test folder, so the backups can be counted there.
    main->EdsFolder = dir;
    main->BackupFolder = dir / "backups";
    main->show();
    layer_ = app == sim::Application::Canopen ? 0 : 1;
  }
  void PressConnect() {
    testing::PressConnect(*main, layer_ ? Application::DeviceNet : Application::CANopen);
    // Connect must have read the rack; the last status line is shown when it did not.
    ASSERT_TRUE(state.Rack.RackKnown) << person.LastStatus();
  }
  CanopenWindow* OpenCanopen() {
    // WriteEDS opens the configuration window: the CANopen one here, the assembly editor for
    // DeviceNet.
    QTest::mouseClick(Control<QPushButton>("WriteEDS"), Qt::LeftButton);
    return CanopenWindow::Find(main->openWindows());
  }
  ConnectionWindow* OpenConnections() {
    QTest::mouseClick(Control<QPushButton>("WriteEDS"), Qt::LeftButton);
    AssemblyEditorWindow* editor = AssemblyEditorWindow::Find(main->openWindows());
    if (!editor) return nullptr;
    // Next on the assembly editor leads on to the connection window; null is returned when the
    // editor did not open.
    editor->findChild<QPushButton*>("NextButton")->click();
    return ConnectionWindow::Find(main->openWindows());
  }
  // A CANopen configuration stored by the window's Finish, answered Write.
  void StoreHeartbeat(const char* ms) {
    // Turns on the heartbeat with the given time, answers the change list with Write once, and
    // requires the status line to report success.
    CanopenWindow* w = OpenCanopen();
    ASSERT_NE(w, nullptr);
    w->findChild<QRadioButton*>("ErrControl_1")->click();
    w->findChild<QLineEdit*>("Heartbeat_T")->setText(ms);
    person.changeAnswers = {testing::kWrite};
    QTest::mouseClick(w->findChild<QPushButton*>("FinishButton"), Qt::LeftButton);
    testing::Settle();
    ASSERT_EQ(Status(), "Produce .EDS file is OK");
  }
  // The whole EEPROM as fieldset-cli backup saves it.
  fs::path SaveBackup() {
    EepromBackup backup = BackupHeader(state, {2026, 12, 12, 10, 0, 0});
    // Only blocks 0 to 7 are saved, each as one run of 64 words from address 0, while Snapshot
    // compares 16 blocks.
    for (int block = 0; block < 8; ++block) {
      EepromRun run{block, 0, {}};
      for (int address = 0; address < 256; address += 4)
        run.Words.push_back(link->emulator->ReadLong(block, address));
      backup.Blocks.push_back(run);
    }
    fs::path file = dir / "backup.json";
    // A failed save is only an EXPECT failure; the path is still returned.
    EXPECT_TRUE(WriteEepromBackupFile(file, backup).Ok);
    return file;
  }
  template <typename T>
  T* Control(const char* name) {
    T* control = main->findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // The status line is the main window's CommunicationState box.
  std::string Status() { return Control<QLineEdit>("CommunicationState")->text().toStdString(); }

  fs::path backupFile;
  fs::path rackFile;

 private:
  int layer_ = 0;
};

// One write a person can start from the windows, split into the steps both loop tests take in the
// same order: ready, write, then checks.
struct WindowWrite {
  const char* name;
  sim::Application app;
  // Up to the moment before the write: what the controller holds is read.
  std::function<void(ChangesThroughWindows&)> ready;
  // The person's click that writes.
  std::function<void(ChangesThroughWindows&)> write;
  // The log's name of the operation.
  const char* operation;
  // The windows are as they were before the write.
  std::function<void(ChangesThroughWindows&)> expectAsItWas;
  // The status line once Write has gone on.
  std::string written;
};

// After a cancelled Finish the configuration window is still open and usable, and the main window
// stays hidden behind it.
void ExpectWindowStaysOpen(QWidget* window, MainWindow& main) {
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(main.isVisible());
}

// After a cancelled write from the main window, nothing is left busy: the rack is known and
// Connect, WriteEDS, Reset and Restore can all be used again.
void ExpectMainWindowIdle(ChangesThroughWindows& f) {
  EXPECT_TRUE(f.main->isVisible());
  EXPECT_TRUE(f.state.Rack.RackKnown);
  for (const char* name : {"Connect", "WriteEDS"})
    EXPECT_TRUE(f.Control<QPushButton>(name)->isEnabled()) << name;
  for (const char* name : {"ResetEEPROMButton", "RestoreEEPROMButton"})
    EXPECT_TRUE(f.Control<QAction>(name)->isEnabled()) << name;
}

// The five writes both loop tests go through, each with its log name and the status it gives once
// written.
const WindowWrite kWindowWrites[] = {
    {"CANopen Finish", sim::Application::Canopen,
     [](ChangesThroughWindows& f) {
       f.PressConnect();
       CanopenWindow* w = f.OpenCanopen();
       ASSERT_NE(w, nullptr);
       // Turning on the heartbeat with a time of 1000 gives the change list at least one line.
       w->findChild<QRadioButton*>("ErrControl_1")->click();
       w->findChild<QLineEdit*>("Heartbeat_T")->setText("1000");
     },
     [](ChangesThroughWindows& f) {
       QTest::mouseClick(CanopenWindow::Find(f.main->openWindows())->findChild<QPushButton*>("FinishButton"),
                         Qt::LeftButton);
       testing::Settle();
     },
     "Finish (CANopen)",
     [](ChangesThroughWindows& f) {
       CanopenWindow* w = CanopenWindow::Find(f.main->openWindows());
       ExpectWindowStaysOpen(w, *f.main);
       if (w) {
         EXPECT_EQ(w->findChild<QLineEdit*>("Heartbeat_T")->text(), "1000");
       }
     },
     "Produce .EDS file is OK"},
    {"DeviceNet Finish", sim::Application::DeviceNet,
     [](ChangesThroughWindows& f) {
       f.PressConnect();
       ConnectionWindow* w = f.OpenConnections();
       ASSERT_NE(w, nullptr);
       w->findChild<QRadioButton*>("IO_Info_2")->click();  // COS
     },
     [](ChangesThroughWindows& f) {
       QTest::mouseClick(
           ConnectionWindow::Find(f.main->openWindows())->findChild<QPushButton*>("FinishDeviceSet"),
           Qt::LeftButton);
       testing::Settle();
     },
     "Finish (DeviceNet)",
     [](ChangesThroughWindows& f) {
       // The connection window keeps the COS choice the person made before cancelling.
       ConnectionWindow* w = ConnectionWindow::Find(f.main->openWindows());
       ExpectWindowStaysOpen(w, *f.main);
       if (w) {
         EXPECT_TRUE(w->findChild<QRadioButton*>("IO_Info_2")->isChecked());
       }
       // The assembly editor that led to the connection window is still open too.
       EXPECT_NE(AssemblyEditorWindow::Find(f.main->openWindows()), nullptr);
     },
     "Produce .EDS file is OK"},
    {"Restore EEPROM", sim::Application::Canopen,
     [](ChangesThroughWindows& f) {
       f.PressConnect();
       // The backup is taken right after Connect, before the heartbeat is stored, so the later
       // restore changes the EEPROM.
       f.backupFile = f.SaveBackup();  // of the erased EEPROM
       f.StoreHeartbeat("1000");
       // Connect again so the main window reads what the controller holds after the stored
       // heartbeat.
       f.PressConnect();
     },
     [](ChangesThroughWindows& f) { f.main->RestoreEepromFrom(f.backupFile); }, "Restore EEPROM",
     ExpectMainWindowIdle, "EEPROM is restored from "},
    {"Reset EEPROM", sim::Application::Canopen,
     [](ChangesThroughWindows& f) {
       f.PressConnect();
       f.StoreHeartbeat("1000");
       f.PressConnect();
     },
     [](ChangesThroughWindows& f) {
       // Answers the "Are you sure" question that comes before the change list; the list is
       // answered separately, through changeAnswers.
       f.person.answers = {true};  // "Are you sure …"
       f.Control<QAction>("ResetEEPROMButton")->trigger();
     },
     "Reset EEPROM", ExpectMainWindowIdle, "Waiting for configuration"},
    {"Write Rack to Controller", sim::Application::Canopen,
     [](ChangesThroughWindows& f) {
       f.PressConnect();
       // The rack is captured as Connect read it, then the heartbeat is turned on in the file, so
       // writing it changes the controller.
       RackFile rack = CaptureRackFile(f.state);
       rack.canopen.heartbeat = true;
       rack.canopen.heartbeatTime = 1000;
       f.rackFile = f.dir / "rack.json";
       ASSERT_TRUE(SaveRackFile(f.rackFile, rack).Ok);
     },
     [](ChangesThroughWindows& f) {
       f.main->WriteRackFrom(f.rackFile);
       testing::Settle();
     },
     "Write Rack to Controller (CANopen)",
     [](ChangesThroughWindows& f) {
       ExpectMainWindowIdle(f);
       // The main window shows the controller as Connect read it, not the file.
       EXPECT_FALSE(CaptureRackFile(f.state).canopen.heartbeat);
     },
     "Produce .EDS file is OK"},
};

TEST_F(ChangesThroughWindows, CancelSendsNothingAfterTheReadsAndLeavesEverythingAsItWasWriteGoesOn) {
  for (const WindowWrite& c : kWindowWrites) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new folder, controller and main window, whatever the case before it
    // left behind.
    TearDown();
    SetUp();
    Start(c.app);
    c.ready(*this);
    // An ASSERT inside ready only leaves its lambda, so the case is stopped here.
    ASSERT_FALSE(HasFatalFailure());
    const Eeprom before = Snapshot(*link->emulator);
    // Counts the backup files before the write; the folder may not exist yet.
    const std::size_t backups =
        fs::exists(dir / "backups") ? std::distance(fs::directory_iterator(dir / "backups"), {}) : 0;

    person.changeLists.clear();
    person.changeAnswers = {testing::kCancel};
    std::size_t logAtQuestion = 0;
    // Records how long the console log is at the moment the change list is shown; every line after
    // that point must not be a sent one.
    person.atChangeList = [&](const std::vector<std::string>&) { logAtQuestion = main->consoleLog().Size(); };
    c.write(*this);
    ASSERT_EQ(person.changeLists.size(), 1u);
    EXPECT_FALSE(person.changeLists[0].empty());
    const std::vector<ConsoleLogLine> log = main->consoleLog().Lines();
    // A length above 0 shows that the reads happened before the question.
    ASSERT_GT(logAtQuestion, 0u);
    for (std::size_t i = logAtQuestion; i < log.size(); ++i)
      EXPECT_NE(log[i].Direction, LogDirection::Sent) << "sent after the question: " << log[i].Text;
    EXPECT_EQ(log.back().Direction, LogDirection::End);
    EXPECT_EQ(log.back().Text, std::string(c.operation) + ": cancelled");
    EXPECT_EQ(Snapshot(*link->emulator), before);
    EXPECT_EQ(fs::exists(dir / "backups") ? std::distance(fs::directory_iterator(dir / "backups"), {}) : 0,
              static_cast<std::ptrdiff_t>(backups))
        << "no backup is taken";
    EXPECT_EQ(Status(), WriteCancelledStatus);
    EXPECT_FALSE(state.Operation.Busy);
    // A cancelled write leaves the link closed.
    EXPECT_FALSE(link->IsOpen());
    c.expectAsItWas(*this);
    // The callback refers to locals of this iteration, so it is cleared before the second write
    // and before they go.
    person.atChangeList = nullptr;

    // The same write again, answered Write, goes on.
    person.changeAnswers = {testing::kWrite};
    c.write(*this);
    EXPECT_EQ(person.changeLists.size(), 2u);
    // Only the start is compared, because the Restore status goes on with the backup's path.
    EXPECT_EQ(Status().substr(0, c.written.size()), c.written);
    EXPECT_NE(Snapshot(*link->emulator), before);
    // The log's end line puts "end" in a padded column, then the operation and ": done".
    EXPECT_NE(main->consoleLog().Text().find("end      " + std::string(c.operation) + ": done\n"),
              std::string::npos);
  }
}

// Every write of the windows goes into the history of writes, cancelled at
// the change list and done, in order, with the list shown, the backup saved
// before the write and the EDS file written (with its checksum).
TEST_F(ChangesThroughWindows, EveryWriteGoesIntoTheHistoryCancelledThenDone) {
  // For each write: the operation name its history entries carry, and whether it writes an EDS
  // file.
  const std::map<std::string, std::pair<const char*, bool>> kinds = {
      {"CANopen Finish", {HistoryFinish, true}},
      {"DeviceNet Finish", {HistoryFinish, true}},
      {"Restore EEPROM", {HistoryRestore, false}},
      {"Reset EEPROM", {HistoryReset, false}},
      {"Write Rack to Controller", {HistoryWriteRack, true}},
  };
  for (const WindowWrite& c : kWindowWrites) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Start(c.app);
    c.ready(*this);
    ASSERT_FALSE(HasFatalFailure());
    // The history file is set only after ready, so the Finish that StoreHeartbeat performs there
    // is not recorded and only this case's two writes are.
    main->HistoryFile = dir / "history.jsonl";
    person.changeAnswers = {testing::kCancel};
    c.write(*this);
    person.changeAnswers = {testing::kWrite};
    c.write(*this);

    const HistoryRead read = ReadHistory(main->HistoryFile);
    EXPECT_TRUE(read.Warnings.empty());
    ASSERT_EQ(read.Entries.size(), 2u);
    const auto [operation, writesEds] = kinds.at(c.name);
    for (const HistoryEntry& e : read.Entries) {
      EXPECT_EQ(e.Operation, operation);
      EXPECT_EQ(e.NodeId, 5);
      EXPECT_EQ(e.Application, c.app == sim::Application::Canopen ? "CANopen" : "DeviceNet");
      EXPECT_EQ(e.Port, "COM 1");
      EXPECT_EQ(e.ProgramVersion, FIELDSET_VERSION);
      EXPECT_FALSE(e.Changes.empty());
    }
    const HistoryEntry& cancelled = read.Entries[0];
    EXPECT_EQ(cancelled.Result, WriteOutcome::Cancelled);
    EXPECT_EQ(cancelled.Message, WriteCancelledStatus);
    EXPECT_EQ(cancelled.BackupFile, "");
    EXPECT_EQ(cancelled.EdsFile, "");
    // The cancelled entry holds the list shown at the first question, the second to last one
    // recorded.
    EXPECT_EQ(cancelled.Changes, person.changeLists.at(person.changeLists.size() - 2));

    const HistoryEntry& done = read.Entries[1];
    EXPECT_EQ(done.Result, WriteOutcome::Done);
    EXPECT_EQ(done.Message, "");
    EXPECT_EQ(done.Changes, person.changeLists.back());
    ASSERT_TRUE(main->LastBackup.has_value());
    // The history stores the backup path in absolute form.
    EXPECT_EQ(done.BackupFile, fs::absolute(*main->LastBackup).string());
    if (writesEds) {
      ASSERT_FALSE(done.EdsFile.empty());
      // The stored checksum must match the EDS file as it is now, written out as 64 hex digits.
      EXPECT_EQ(done.EdsSha256, FileSha256(done.EdsFile));
      EXPECT_EQ(done.EdsSha256.size(), 64u);
    } else {
      EXPECT_EQ(done.EdsFile, "");
    }
  }
}

// The status line keeps why nothing was written when the main window gets
// its focus back from the question (a range box that had the focus would
// otherwise say "Waiting for configuration"); a person moving into a range
// box still sees that line.
TEST_F(ChangesThroughWindows, TheStatusLineKeepsWhyNothingWasWrittenWhenTheFocusComesBack) {
  Start(sim::Application::Canopen);
  PressConnect();
  QTest::mouseClick(Control<QPushButton>("Slot_2"), Qt::LeftButton);  // PX02: range rows
  auto* row = Control<QComboBox>("ChannelValue_0");
  ASSERT_TRUE(row && row->isVisible());
  // Sends a FocusIn event with the given reason straight to the range box, without moving the real
  // focus.
  const auto focusIn = [&](Qt::FocusReason reason) {
    QFocusEvent event(QEvent::FocusIn, reason);
    QApplication::sendEvent(row, &event);
  };
  const struct {
    const char* name;
    std::function<void()> decline;
    std::string status;
  } cases[] = {
      {"Reset EEPROM cancelled at the list",
       [&] {
         person.answers = {true};
         person.changeAnswers = {testing::kCancel};
         Control<QAction>("ResetEEPROMButton")->trigger();
       },
       WriteCancelledStatus},
      {"Restore EEPROM onto another rack declined",
       [&] {
         // The backup is of this rack; the link is then replaced by one with SX101 in slot 1
         // instead of SX105, so the restore meets a different rack and the person declines it.
         const fs::path file = SaveBackup();
         auto other = FastConfig(4, {"PX05", "SX101", "PX02", "-"});
         other.nodeId = 5;
         link->Replace(other);
         person.answers = {false};
         main->RestoreEepromFrom(file);
       },
       "EEPROM is not restored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.decline();
    ASSERT_EQ(Status(), c.status);
    focusIn(Qt::ActiveWindowFocusReason);  // the window is active again
    // Focus that comes back from a popup or for any other reason keeps the line as well.
    focusIn(Qt::PopupFocusReason);
    focusIn(Qt::OtherFocusReason);
    EXPECT_EQ(Status(), c.status);
  }
  // Only a person tabbing into the range box brings back the box's own status line.
  focusIn(Qt::TabFocusReason);
  EXPECT_EQ(Status(), "Waiting for configuration");
}

}  // namespace
}  // namespace fieldset
