// Where the files went, through the real windows: the EDS file a finish
// wrote shows beside the status line as a link that opens its folder; a
// folder no file manager can show is named in a message; another
// controller's EDS file of the same name is replaced only when the person
// says so; "Save Rack As…" starts in the documents folder; "Restore
// EEPROM…" lists the backups newest first with node, application and date.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "canopen/ui/CanopenWindow.h"
#include "files/BackupFolder.h"
#include "link/EepromBackup.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/RackFileDialog.h"
#include "support/EmulatorLink.h"
#include "support/ScriptedOperator.h"
#include "support/TestFolder.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

namespace fs = std::filesystem;

using testing::Control;
using testing::EmulatorLink;
using testing::FastConfig;
using testing::FileText;
using testing::ScriptedOperator;

// A fixed clock for main->Now gives files written during a test a known time.
const LocalDateTime kNow{2026, 12, 11, 14, 35, 7};

// Runs `answer` on the first top-level window of that objectName the moment
// it shows, inside its own event loop (a modal dialog's exec).
class DialogHand : public QObject {
 public:
  // The filter goes on the whole application, so it sees the Show of any top-level window, modal
  // dialogs included.
  DialogHand(QString name, std::function<void(QWidget*)> answer)
      : name_(std::move(name)), answer_(std::move(answer)) {
    qApp->installEventFilter(this);
  }
  // Removing the filter keeps a later test from being answered by this one.
  ~DialogHand() override { qApp->removeEventFilter(this); }
  // The answer is queued, not run inside the Show event, because the dialog's exec loop is not yet
  // running; the queued call runs within that loop. The QPointer drops a widget that was destroyed
  // first, and the visibility check skips one already closed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == name_ && watched->isWidgetType()) {
      ++shown;
      QMetaObject::invokeMethod(
          this,
          [this, w = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
            if (w && w->isVisible()) answer_(w.data());
          },
          Qt::QueuedConnection);
    }
    // Returning false lets the Show event still reach the widget.
    return false;
  }
  // shown counts every matching Show, whether or not the answer then ran.
  int shown = 0;

 private:
  QString name_;
  std::function<void(QWidget*)> answer_;
};

// OpenFolder is replaced so that it records each folder asked for and returns fileManager; setting
// fileManager to false drives the path where no file manager starts.
struct FilesThroughWindows : ::testing::Test {
  SharedState state;
  ScriptedOperator person;
  std::unique_ptr<EmulatorLink> link;
  std::unique_ptr<MainWindow> main;
  fs::path dir;
  std::vector<fs::path> foldersOpened;
  bool fileManager = true;

  void SetUp() override { dir = testing::FreshTestFolder("fieldset-files-windows"); }
  void TearDown() override {
    testing::CloseAtTestEnd(main, person);
    fs::remove_all(dir);
  }

  // The program on a CANopen controller of node 5 with four modules.
  void Start(const std::vector<std::string>& rack = {"PX05", "SX105", "PX02", "-"}) {
    auto config = FastConfig(4, rack);
    config.nodeId = 5;
    link = std::make_unique<EmulatorLink>(config);
    main = std::make_unique<MainWindow>(state, *link, person);
    // The EDS folder is made here because the finish writes its file into it.
    main->EdsFolder = dir / "eds";
    fs::create_directories(main->EdsFolder);
    main->BackupFolder = dir / "backups";
    main->Now = [] { return kNow; };
    main->OpenFolder = [this](const fs::path& folder) {
      foldersOpened.push_back(folder);
      return fileManager;
    };
    main->show();
  }
  void Connect() {
    Control<QRadioButton>(*main, "ApplicationSelect_0")->click();
    QTest::mouseClick(Control<QPushButton>(*main, "Connect"), Qt::LeftButton);
    ASSERT_TRUE(state.Rack.RackKnown) << person.LastStatus();
  }
  // Build EDS File and the CANopen window's Finish, answered Write.
  void Finish() {
    // Build EDS File opens the CANopen window; its Finish is answered Write through changeAnswers,
    // and Settle lets the finish complete before checks.
    QTest::mouseClick(Control<QPushButton>(*main, "WriteEDS"), Qt::LeftButton);
    CanopenWindow* canopen = CanopenWindow::Find(main->openWindows());
    ASSERT_NE(canopen, nullptr);
    person.changeAnswers = {testing::kWrite};
    QTest::mouseClick(Control<QPushButton>(*canopen, "FinishButton"), Qt::LeftButton);
    testing::Settle();
  }
  QString Status() { return Control<QLineEdit>(*main, "CommunicationState")->text(); }
  // Node 5 gives the file name COPn5.eds.
  fs::path EdsFile() const { return main->EdsFolder / "COPn5.eds"; }
};

TEST_F(FilesThroughWindows, TheEdsFileShowsBesideTheStatusAsALinkThatOpensItsFolder) {
  Start();
  Connect();
  auto* edsLink = Control<QLabel>(*main, "EdsFileLink");
  EXPECT_FALSE(edsLink->isVisible()) << "no file before a finish";
  Finish();
  ASSERT_TRUE(main->isVisible());
  // The status keeps its words; the link stands beside it.
  EXPECT_EQ(Status(), "Produce .EDS file is OK");
  ASSERT_TRUE(edsLink->isVisible());
  // The tooltip begins with the whole absolute path, while the link text ends with the file name.
  const QString whole = QString::fromStdWString(fs::absolute(EdsFile()).wstring());
  EXPECT_TRUE(edsLink->text().contains("/COPn5.eds</a>")) << edsLink->text().toStdString();
  EXPECT_TRUE(edsLink->toolTip().startsWith(whole)) << edsLink->toolTip().toStdString();
  EXPECT_TRUE(edsLink->textInteractionFlags() & Qt::LinksAccessibleByKeyboard)
      << "the keyboard reaches it too";
  if (const QString shots = qEnvironmentVariable("FIELDSET_WINDOW_SHOTS"); !shots.isEmpty())
    main->grab().save(shots + "/Main_F-eds-link.png");

  // Activated, the link opens the file's folder.
  const QRegularExpressionMatch href = QRegularExpression("href=\"([^\"]+)\"").match(edsLink->text());
  ASSERT_TRUE(href.hasMatch());
  Q_EMIT edsLink->linkActivated(href.captured(1));
  ASSERT_EQ(foldersOpened.size(), 1u);
  // Both sides are made absolute because the link may pass the folder in another form than
  // EdsFolder holds.
  EXPECT_EQ(fs::absolute(foldersOpened[0]), fs::absolute(main->EdsFolder));
  EXPECT_TRUE(person.messages.empty());

  // Without a file manager the person is told, with the folder named.
  fileManager = false;
  Q_EMIT edsLink->linkActivated(href.captured(1));
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].text, "No file manager could be started to show the folder.");
  EXPECT_EQ(person.messages[0].detail, "The folder is " + fs::absolute(main->EdsFolder).string());

  // The next operation's status takes the link away.
  QTest::mouseClick(Control<QPushButton>(*main, "Connect"), Qt::LeftButton);
  EXPECT_FALSE(edsLink->isVisible());
}

TEST_F(FilesThroughWindows, OpenEdsFolderThatCannotStartAFileManagerSaysSoAndNamesTheFolder) {
  Start();
  // Unlike the link, the menu action passes EdsFolder exactly as set, so it is compared without
  // making it absolute.
  auto* open = main->findChild<QAction*>("OpenEdsFolder");
  ASSERT_NE(open, nullptr);
  open->trigger();
  ASSERT_EQ(foldersOpened.size(), 1u);
  EXPECT_EQ(foldersOpened[0], main->EdsFolder);
  EXPECT_TRUE(person.messages.empty()) << "a file manager started: nothing to say";

  fileManager = false;
  open->trigger();
  ASSERT_EQ(person.messages.size(), 1u);
  EXPECT_EQ(person.messages[0].title, "Open EDS Folder");
  EXPECT_EQ(person.messages[0].text, "No file manager could be started to show the folder.");
  EXPECT_EQ(person.messages[0].detail, "The folder is " + main->EdsFolder.string());
}

TEST_F(FilesThroughWindows, AnotherControllersEdsFileOfTheSameNameIsReplacedOnlyWhenThePersonSaysSo) {
  Start();
  Connect();
  // Another rack set to node 5 wrote its file here before.
  const std::string other = "[FileInfo]\r\nFileName=COPN5.eds\r\nDescription=the rack in hall 2\r\n";
  {
    // The file is written in binary mode so its bytes, CRLF line ends included, are exactly these
    // on every platform.
    std::ofstream out(EdsFile(), std::ios::binary);
    out << other;
  }
  // The scripted person says No to the replace question.
  person.answers = {false};
  Finish();
  ASSERT_EQ(person.questions.size(), 1u);
  EXPECT_EQ(person.questions[0].title, "Replace EDS File");
  EXPECT_NE(person.questions[0].text.find("COPn5.eds"), std::string::npos) << person.questions[0].text;
  EXPECT_NE(person.questions[0].text.find(main->EdsFolder.string()), std::string::npos);
  EXPECT_NE(person.questions[0].text.find("the rack in hall 2"), std::string::npos)
      << "the line that differs";
  // The file stays byte for byte as it was, and the status says the EEPROM was written even though
  // the EDS file was not.
  EXPECT_EQ(FileText(EdsFile()), other) << "kept: the person said No";
  EXPECT_EQ(Status().toStdString(),
            "EEPROM is written; the .EDS file is not: " + EdsFile().string() + " is kept");
  EXPECT_FALSE(Control<QLabel>(*main, "EdsFileLink")->isVisible());

  // Yes replaces it.
  QTest::mouseClick(Control<QPushButton>(*main, "Connect"), Qt::LeftButton);
  // A fresh Connect comes first, then Yes for the second finish's question.
  person.answers = {true};
  Finish();
  ASSERT_EQ(person.questions.size(), 2u);
  EXPECT_EQ(Status(), "Produce .EDS file is OK");
  const std::string written = FileText(EdsFile());
  EXPECT_NE(written, other);

  // The same controller's file again, a minute later: dates aside it says
  // the same, and goes without a question.
  main->Now = [] { return LocalDateTime{2026, 12, 11, 14, 36, 9}; };
  QTest::mouseClick(Control<QPushButton>(*main, "Connect"), Qt::LeftButton);
  Finish();
  // Still two questions means the third finish asked nothing; on failure the message shows the
  // last question asked.
  EXPECT_EQ(person.questions.size(), 2u) << person.questions.back().text;
  EXPECT_EQ(Status(), "Produce .EDS file is OK");
}

TEST_F(FilesThroughWindows, SaveRackAsStartsInTheDocumentsFolderNotTheBackupFolder) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  ASSERT_FALSE(documents.isEmpty());
  // Starting with no documents folder lets the test see Save As make it.
  QDir(documents).removeRecursively();
  // The last rack file was opened where the backups are.
  fs::create_directories(DefaultBackupFolder());
  {
    // The remembered Open folder is the backup folder, which Save As must not take up.
    QSettings settings;
    RememberRackFolder(settings, RackFileQuestion::Open, DefaultBackupFolder() / "rack.json");
  }
  Start();
  Connect();
  QString savedIn, openedIn;
  // Each rack dialog is answered by recording the folder it starts in and rejecting it; acceptMode
  // tells Save As apart from Open.
  DialogHand hand("RackFileDialog", [&](QWidget* w) {
    auto* dialog = static_cast<QFileDialog*>(w);
    (dialog->acceptMode() == QFileDialog::AcceptSave ? savedIn : openedIn) =
        dialog->directory().absolutePath();
    dialog->reject();
  });
  main->findChild<QAction*>("SaveRackAs")->trigger();
  main->findChild<QAction*>("OpenRack")->trigger();
  // Two Shows mean one dialog for each action.
  EXPECT_EQ(hand.shown, 2);
  EXPECT_EQ(savedIn, QDir(documents).absolutePath()) << "made when missing, not the folder last looked in";
  EXPECT_TRUE(QFileInfo(documents).isDir());
  EXPECT_EQ(openedIn, QDir(QString::fromStdString(DefaultBackupFolder().string())).absolutePath())
      << "Open goes on where the last file was opened";
  QDir(documents).removeRecursively();
}

TEST_F(FilesThroughWindows, RestoreListsTheBackupsNewestFirstWithNodeApplicationAndDate) {
  Start();
  // The helper saves one backup with the given time, application, node and port name into
  // main->BackupFolder and returns where it went.
  const auto backup = [&](LocalDateTime when, Application app, int node, const std::string& port) {
    EepromBackup b;
    b.Created = when;
    b.App = app;
    b.NodeId = node;
    b.SlotCount = 4;
    b.Slots = {"PX05", "SX105", "PX02", ""};
    b.Blocks = {EepromRun{0, 40, {436u << 16, 0, 0}}};
    const BackupSaveResult saved = SaveEepromBackup(b, main->BackupFolder, port);
    EXPECT_TRUE(saved.Ok) << saved.Error;
    return saved.Path;
  };
  backup({2026, 12, 9, 8, 0, 0}, Application::CANopen, 5, "ttyUSB0");
  const fs::path middle = backup({2026, 12, 10, 16, 45, 30}, Application::DeviceNet, 23, "ttyUSB1");
  backup({2026, 12, 11, 9, 15, 0}, Application::CANopen, 12, "ttyS0");
  // The middle backup is set as the last one, so the dialog should come with row 1 chosen once
  // rows are sorted newest first.
  main->LastBackup = middle;
  const int opensBefore = link->opens;

  std::vector<std::vector<std::string>> rows;
  int selected = -1;
  DialogHand hand("RestoreDialog", [&](QWidget* dialog) {
    auto* table = dialog->findChild<QTableWidget*>("BackupList");
    // Without a table, rows stay empty and selected is -1, so the checks below fail instead of the
    // test crashing.
    for (int r = 0; table && r < table->rowCount(); ++r) {
      std::vector<std::string> row;
      row.reserve(4);
      for (int c = 0; c < 4; ++c) row.push_back(table->item(r, c)->text().toStdString());
      rows.push_back(row);
    }
    selected = table ? table->currentRow() : -1;
    dialog->findChild<QPushButton*>("CancelButton")->click();
  });
  main->findChild<QAction*>("RestoreEEPROMButton")->trigger();
  ASSERT_EQ(hand.shown, 1);
  // The rows come newest first, whatever order the backups were saved in.
  const std::vector<std::vector<std::string>> expected = {
      {"2026-12-11 09:15:00", "12", "CANopen", "ttyS0"},
      {"2026-12-10 16:45:30", "23", "DeviceNet", "ttyUSB1"},
      {"2026-12-09 08:00:00", "5", "CANopen", "ttyUSB0"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(selected, 1) << "the backup before the last write comes chosen";
  // Cancel sends nothing, so the port was never opened.
  EXPECT_EQ(link->opens, opensBefore) << "cancelled: nothing was sent";
}

}  // namespace
}  // namespace fieldset
