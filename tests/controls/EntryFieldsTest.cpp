/*
 * Types into a CMYKField and a LabField with simulated keys and checks the value kept, the text
 * shown and the signals sent. Both share a fixture that puts the field beside a plain line edit in
 * one window. Tests that type call open() first, because keys and focus need an active window,
 * then confirm with Return or leave with Tab. Loops reuse one field, so each case first sets a
 * starting value, which a stale result would show.
 */
#include <QLocale>
#include <QSignalSpy>

#include "controls/CMYKField.h"
#include "controls/LabField.h"
#include "support/ControlsTestSupport.h"

namespace {

// A window with the field under test and a second field that takes the focus away.
template <typename Field>
class EntryFieldTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    window.resize(300, 80);
    field = new Field(&window);
    field->setGeometry(10, 10, 100, 30);
    // Made after the field, so Tab goes from the field to this one.
    other = new QLineEdit(&window);
    other->setGeometry(150, 10, 100, 30);
  }
  void TearDown() override {
    // The default locale belongs to the whole process; left changed, it would reach the tests that
    // run later.
    QLocale::setDefault(mPreviousLocale);
    ControlsTest::TearDown();
  }
  void open() {
    showActive(window);
    field->setFocus();
  }
  // Replaces the text as a user would and confirms it with Return.
  void typeAndReturn(const QString& text) {
    field->selectAll();
    // Needed for the empty cases: keyClicks sends nothing for "", so without Backspace the old
    // text would stay and be confirmed.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }

  QWidget window;
  Field* field = nullptr;
  QLineEdit* other = nullptr;

private:
  // Built with the fixture, before any test body runs, so it holds the default locale from before
  // the test.
  QLocale mPreviousLocale;
};

using CMYKFieldTest = EntryFieldTest<CMYKField>;
using LabFieldTest = EntryFieldTest<LabField>;

// What reads as a percentage from 0 to 100 is taken, rounded; anything else is named once and
// the field shows its value again.
TEST_F(CMYKFieldTest, TypedTextIsRoundedAndWhatIsNoPercentageIsRefused) {
  // 100.4 and -0.4 lie just outside the range but round into it, so they are taken as 100 and 0. A
  // refused entry leaves the 20 set before it.
  const struct {
    QString typed;
    int value;
    bool refused;
  } cases[] = {{"45.6", 46, false}, {"45.4", 45, false}, {"100.4", 100, false}, {" 12 ", 12, false},
               {"", 0, false},      {"50%", 50, false},  {"7 %", 7, false},     {"-0.4", 0, false},
               {"150", 20, true},   {"-3", 20, true},    {"abc", 20, true},     {"%", 20, true},
               {"inf", 20, true}};
  open();
  for (const auto& c : cases) {
    field->setValue(20);
    // Made afresh for each case, so the count covers one entry only.
    QSignalSpy refused(field, &CMYKField::Refused);
    typeAndReturn(c.typed);
    EXPECT_EQ(field->value(), c.value) << c.typed.toStdString();
    EXPECT_EQ(field->text(), QString::number(c.value)) << c.typed.toStdString();
    // An ASSERT, since refused[0] below needs an entry to read.
    ASSERT_EQ(refused.count(), c.refused ? 1 : 0) << c.typed.toStdString();
    if (c.refused) {
      EXPECT_EQ(refused[0][0].toString(), c.typed.trimmed());
    }
  }
}

// Validating signals once by itself, and the setter signals only when the value changes. Here 100
// stays 100, so one signal comes and the text is not rewritten to "100".
TEST_F(CMYKFieldTest, AnUnchangedValueLeavesTheTypedTextAndSignalsOnce) {
  open();
  field->setValue(100);
  QSignalSpy changed(field, &CMYKField::ValueChanged);
  typeAndReturn("100.0");
  EXPECT_EQ(field->value(), 100);
  EXPECT_EQ(field->text(), "100.0");
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(CMYKFieldTest, LeavingTheFieldValidatesAndAChangeSignalsTwice) {
  open();
  field->setValue(20);
  QSignalSpy changed(field, &CMYKField::ValueChanged);
  field->selectAll();
  QTest::keyClicks(field, "30");
  EXPECT_EQ(changed.count(), 0);  // typing alone validates nothing
  QTest::keyClick(field, Qt::Key_Tab);
  EXPECT_TRUE(other->hasFocus());
  EXPECT_EQ(field->value(), 30);
  EXPECT_EQ(field->text(), "30");
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(CMYKFieldTest, AContextMenuOnTheFieldIsNotLeavingIt) {
  open();
  field->setValue(40);
  QSignalSpy changed(field, &CMYKField::ValueChanged);
  field->selectAll();
  QTest::keyClicks(field, "abc");
  // Sent by hand with the popup reason. Had the field validated, "abc" would have been replaced by
  // 40.
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(field, &popup);
  EXPECT_EQ(field->text(), "abc");
  EXPECT_EQ(field->value(), 40);
  EXPECT_EQ(changed.count(), 0);
}

// The range applies to typing alone: 150 typed is refused, yet 250 set in code is stored. The
// first call sends nothing because a new field already holds 0.
TEST_F(CMYKFieldTest, SetterStoresUnclampedAndOnlyOnChange) {
  QSignalSpy changed(field, &CMYKField::ValueChanged);
  field->setValue(0);
  EXPECT_EQ(changed.count(), 0);
  field->setValue(250);
  EXPECT_EQ(field->value(), 250);
  EXPECT_EQ(field->text(), "250");
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(CMYKFieldTest, ReturnInsertsNothing) {
  open();
  QTest::keyClicks(field, "7");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(field->text(), "7");
}

TEST_F(LabFieldTest, LuminanceFieldValidation) {
  int asked = 0;
  field->Luminance = [&] {
    ++asked;
    return true;
  };
  // Out of range entries are drawn to the nearest limit, not refused as in a CMYKField: 105 gives
  // 100 and -5 gives 0. Empty text means 100 here, unreadable text 0.
  const std::pair<QString, double> cases[] = {
      {"", 100}, {"abc", 0}, {"105", 100}, {"-5", 0}, {"52.25", 52.25}};
  open();
  for (const auto& [typed, expected] : cases) {
    field->setValue(33);
    typeAndReturn(typed);
    EXPECT_EQ(field->value(), expected) << typed.toStdString();
  }
  EXPECT_EQ(field->text(), "52.25");
  window.hide();
  showAndWait(window);
  // Five entries and a second showing still make one call, so the answer is kept.
  EXPECT_EQ(asked, 1);
}

TEST_F(LabFieldTest, ChromaticFieldValidation) {
  // With no Luminance callback set, the limits are -128 and 128 and empty text gives 0.
  const std::pair<QString, double> cases[] = {{"", 0}, {"-200", -128}, {"128.5", 128}, {"-12.75", -12.75}, {"x1", 0}};
  open();
  for (const auto& [typed, expected] : cases) {
    field->setValue(33);
    typeAndReturn(typed);
    EXPECT_EQ(field->value(), expected) << typed.toStdString();
  }
}

TEST_F(LabFieldTest, ValidationSignalsAfterTheSetter) {
  open();
  QSignalSpy changed(field, &LabField::ValueChanged);
  typeAndReturn("12");
  EXPECT_EQ(changed.count(), 2);
  // The same value again: the setter is silent and only validation signals, taking the count from
  // 2 to 3. Leaving by Tab validates once more.
  typeAndReturn("12");
  EXPECT_EQ(changed.count(), 3);
  QTest::keyClick(field, Qt::Key_Tab);
  EXPECT_EQ(changed.count(), 4);
}

TEST_F(LabFieldTest, ReadsAndWritesTheUsersLocale) {
  // The field was made in SetUp under the earlier default, so it has to look the locale up when it
  // reads and writes.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  open();
  typeAndReturn("12,5");
  EXPECT_EQ(field->value(), 12.5);
  field->setValue(-3.25);
  EXPECT_EQ(field->text(), "-3,25");
  typeAndReturn("-7.5");  // a keypad's point reads too
  EXPECT_EQ(field->value(), -7.5);
  EXPECT_EQ(field->text(), "-7,5");
  QLocale::setDefault(QLocale::c());
  // A comma is read as the decimal sign even where the locale uses a point.
  typeAndReturn("-7,25");
  EXPECT_EQ(field->value(), -7.25);
  typeAndReturn("7,2,5");
  EXPECT_EQ(field->value(), 0) << "unreadable";
}

}  // namespace
