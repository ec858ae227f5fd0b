// A message box belongs to the window the person works in: the window
// manager keeps it in front of that window, and that window in front of the
// main window (which is disabled behind the offline window, and hidden behind
// the configuration windows).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "canopen/ui/CanopenWindow.h"
#include "modules/ui/OfflineWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxOperator.h"
#include "support/EmulatorLink.h"
#include "support/WindowTesting.h"

namespace fieldset {
namespace {

using testing::Control;

// Answers every message box and dialog the moment it shows (Escape's
// button) and keeps the objectName of the window it belongs to.
class BoxHand : public QObject {
 public:
  BoxHand() { qApp->installEventFilter(this); }
  ~BoxHand() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QDialog*>(watched);
    if (event->type() != QEvent::Show || !box) return false;
    owners.push_back(box->parentWidget() ? box->parentWidget()->objectName().toStdString() : "(none)");
    const auto* message = qobject_cast<QMessageBox*>(box);
    texts.push_back(message ? message->text().toStdString() : box->objectName().toStdString());
    QMetaObject::invokeMethod(
        box, [box] { box->reject(); }, Qt::QueuedConnection);
    return false;
  }
  std::vector<std::string> owners;
  std::vector<std::string> texts;
};

struct MessageOwner : ::testing::Test {
  SharedState state;
  MessageBoxOperator person;
  testing::EmulatorLink link{testing::FastConfig(4, {"PX04", "PX02", "SX105", "PX05"})};
  std::unique_ptr<MainWindow> main;
  // Every box of the test is answered, those on the way included.
  BoxHand hand;

  void SetUp() override {
    main = std::make_unique<MainWindow>(state, link, person);
    person.setParent(main.get());
    main->show();
  }
  void TearDown() override {
    main->CloseOtherWindows();
    testing::Settle();
    main.reset();
    testing::Settle();
  }
  static void Activate(QWidget* window) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
};

TEST_F(MessageOwner, TheOfflineWindowsMessagesBelongToIt) {
  Control<QRadioButton>(*main, "OnOffline", 1)->click();
  OfflineWindow* offline = OfflineWindow::Find(main->openWindows());
  ASSERT_NE(offline, nullptr);
  Activate(offline);
  EXPECT_FALSE(main->isEnabled());
  hand.owners.clear();
  hand.texts.clear();
  // An empty node ID is refused by a message.
  Control<QLineEdit>(*offline, "CANNodeId")->clear();
  QTest::mouseClick(Control<QPushButton>(*offline, "SetExit"), Qt::LeftButton);
  // Not active (the person in another program): still the offline window,
  // not the disabled main window.
  main->activateWindow();
  // A disabled window may or may not take the focus, by platform: the owner is chosen either way.
  static_cast<void>(QTest::qWaitForWindowActive(main.get()));
  person.ShowMessage("a message while the disabled main window is in front", {}, Operator::Icon::None);
  ASSERT_EQ(hand.owners.size(), 2u);
  EXPECT_EQ(hand.owners[0], "OfflineWindow") << hand.texts[0];
  EXPECT_EQ(hand.owners[1], "OfflineWindow");
  hand.owners.clear();
}

TEST_F(MessageOwner, TheCanopenWindowsMessagesBelongToIt) {
  Control<QRadioButton>(*main, "ApplicationSelect", 0)->click();
  QTest::mouseClick(Control<QPushButton>(*main, "Connect"), Qt::LeftButton);
  ASSERT_TRUE(state.Rack.RackKnown);
  Control<QRadioButton>(*main, "ApplicationSelect", 0)->click();
  QTest::mouseClick(Control<QPushButton>(*main, "WriteEDS"), Qt::LeftButton);
  CanopenWindow* canopen = CanopenWindow::Find(main->openWindows());
  ASSERT_NE(canopen, nullptr);
  EXPECT_FALSE(main->isVisible());
  Activate(canopen);
  hand.owners.clear();
  hand.texts.clear();
  // A heartbeat time beyond 16 bits is refused by a message.
  Control<QRadioButton>(*canopen, "ErrControl", 1)->click();
  Control<QLineEdit>(*canopen, "Heartbeat_T")->setText("65536");
  QTest::mouseClick(Control<QPushButton>(*canopen, "FinishButton"), Qt::LeftButton);
  ASSERT_EQ(hand.owners.size(), 1u);
  EXPECT_EQ(hand.texts[0], "Consumer Heartbeat Time is overflow");
  EXPECT_EQ(hand.owners[0], "COPEDS_F");
  // "Changes to the controller" belongs to it as well.
  Control<QLineEdit>(*canopen, "Heartbeat_T")->setText("1000");
  QTest::mouseClick(Control<QPushButton>(*canopen, "FinishButton"), Qt::LeftButton);
  ASSERT_EQ(hand.owners.size(), 2u);
  EXPECT_EQ(hand.texts[1], "ChangesDialog");
  EXPECT_EQ(hand.owners[1], "COPEDS_F");
}

}  // namespace
}  // namespace fieldset
