// What each kind of number box lets through, and the boxes of the windows
// refusing letters typed or pasted into them.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "shell/ui/TimeOutDialog.h"
#include "support/ConfigurationWindows.h"
#include "widgets/NumberBox.h"

namespace fieldset {
namespace {

using testing::Control;

// Passing means validate returns anything but Invalid, so Intermediate counts as passing. That is
// why "", "+" and "1e" pass: more typing can still make a number of them. "e5", "1.2.3" or "40ms"
// fail because no further typing can.
TEST(NumberBox, EachKindLetsThroughOnlyWhatCanBecomeANumber) {
  const struct {
    NumberKind kind;
    const char* text;
    bool passes;
  } cases[] = {
      {NumberKind::Whole, "", true},         {NumberKind::Whole, "250", true},
      {NumberKind::Whole, "-5", true},       {NumberKind::Whole, "+", true},
      {NumberKind::Whole, " 40", true},      {NumberKind::Whole, "abc", false},
      {NumberKind::Whole, "2.5", false},     {NumberKind::Whole, "1e3", false},
      {NumberKind::Whole, "40ms", false},    {NumberKind::Decimal, "", true},
      {NumberKind::Decimal, "2.5", true},    {NumberKind::Decimal, ".5", true},
      {NumberKind::Decimal, "-0.4", true},   {NumberKind::Decimal, "1e3", true},
      {NumberKind::Decimal, "1.5E-2", true}, {NumberKind::Decimal, "4294967295", true},
      {NumberKind::Decimal, "1e", true},  // on the way to an exponent
      {NumberKind::Decimal, "abc", false},   {NumberKind::Decimal, "e5", false},
      {NumberKind::Decimal, "1.2.3", false}, {NumberKind::Decimal, "1,5", false},
      {NumberKind::Decimal, "0x10", false},  {NumberKind::Decimal, "12 34", false},
      {NumberKind::Hex, "", true},           {NumberKind::Hex, "C0000000", true},
      {NumberKind::Hex, "2030a", true},      {NumberKind::Hex, "G", false},
      {NumberKind::Hex, "-1", false},        {NumberKind::Hex, "0x10", false},
  };
  QObject owner;
  for (const auto& c : cases) {
    // Each case gets a validator of its own, parented to owner, so all of them go when owner
    // leaves scope at the end of the test.
    QValidator* validator = MakeNumberValidator(c.kind, &owner);
    QString text = c.text;
    // The cursor stands after the last character, as if the whole text had just been typed.
    int position = text.size();
    EXPECT_EQ(validator->validate(text, position) != QValidator::Invalid, c.passes)
        << "kind " << static_cast<int>(c.kind) << " \"" << c.text << "\"";
  }
}

struct NumberBoxes : testing::ConfigurationWindows {};

TEST_F(NumberBoxes, TheWindowsBoxesRefuseLettersTypedOrPasted) {
  // The CANopen road has to be built before Canopen() can hand back its window.
  BuildEdsFile(testing::Road::Canopen);
  CanopenWindow* w = Canopen();
  // The timeout dialog opens from the main window's action and is found by its objectName.
  Control<QAction>(*main, "TimeOutSetting")->trigger();
  auto* dialog = main->findChild<TimeOutDialog*>("TimeOut_F");
  ASSERT_NE(dialog, nullptr);
  for (QLineEdit* box : {Control<QLineEdit>(*w, "SYNC_t"), Control<QLineEdit>(*w, "Heartbeat_T"),
                         Control<QLineEdit>(*w, "GuardTime_T_0"), Control<QLineEdit>(*w, "GuardTime_T_1"),
                         Control<QLineEdit>(*dialog, "TimeOutValue")}) {
    SCOPED_TRACE(box->objectName().toStdString());
    box->clear();
    // Each key goes through the validator on its own. "1" passes, "1a" is Invalid and dropped,
    // then "12", "12.", "12.5" and "12.5e" pass, giving "12.5e". That result also shows every
    // listed box keeps "." and a trailing "e", which only the Decimal kind lets through.
    QTest::keyClicks(box, "1a2.5e");
    EXPECT_EQ(box->text(), "12.5e");
    box->clear();
    // The pasted "abc" is refused as a whole, so the emptied box stays empty.
    QGuiApplication::clipboard()->setText("abc");
    box->paste();
    EXPECT_EQ(box->text(), "");
  }
  // Text the program sets is shown as it is: the readers' rule decides.
  Control<QLineEdit>(*w, "SYNC_t")->setText("abc");
  EXPECT_EQ(Control<QLineEdit>(*w, "SYNC_t")->text(), "abc");
  // The texts of the EDS file take anything.
  QTest::keyClicks(Control<QLineEdit>(*w, "EDSInfo_0"), "Line 4");
  EXPECT_EQ(Control<QLineEdit>(*w, "EDSInfo_0")->text(), "Line 4");
}

}  // namespace
}  // namespace fieldset
