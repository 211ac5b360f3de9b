/*
 * Drives the two admin lock dialogs, one that sets a password and one that asks for it, by typing
 * into their fields as a user would. Their static calls block in a modal loop, so a test first
 * queues the steps with whenOpen and then makes the call, checking the result and the caller's
 * variable afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "platform/GA4.h"
#include "settings/AdminLockDialogs.h"
#include "support/ScreenshotsFixture.h"

namespace {

// Replaces the field's text; without the clear, keyClicks would add to what an earlier step typed.
void type(OrvelTextField* field, const QString& text) {
  field->theText->clear();
  QTest::keyClicks(field->theText, text);
}

// Runs `drive` on the window once it is open, inside its modal loop.
template <class Window>
void whenOpen(const std::function<void(Window&)>& drive) {
  // The timer fires once an event loop runs, which is the dialog's own, so this must come before
  // the call that opens it. The steps are captured by value because whenOpen has returned by then.
  QTimer::singleShot(0, [drive] {
    auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    drive(*window);
  });
}

using AdminLockDialogsTest = ControlsTest;

TEST_F(AdminLockDialogsTest, SetPasswordRulesDecideOkAndTheMismatchLine) {
  WinSetPassword window;
  // Shown without a modal loop: isVisible on the mismatch line would be false in a hidden window.
  window.show();
  const struct {
    QString first, second;
    bool ok, mismatch;
  } cases[] = {
      {"", "", false, false},
      {"abcd", "abcd", false, false},        // four characters
      {"abcde", "abc", false, false},        // one short: never the mismatch line
      {"abcde", "abcdf", false, true},
      {"Abcde", "aBCDE", true, false},       // letter case aside
      {"  abcd ", "  abcd ", false, false},  // five only with its blanks
      {"ab cd", "AB CD", true, false},       // a blank inside counts
      {"ä😀bc", "Ä😀BC", false, false},      // four characters, five UTF-16 units
      {"ä😀bcd", "Ä😀BCD", true, false},
  };
  for (const auto& entry : cases) {
    window.TextPassword->setText(entry.first);  // QTest types ASCII only
    window.TextConfirmPassword->setText(entry.second);
    EXPECT_EQ(window.buttonOK->isEnabled(), entry.ok) << entry.first.toStdString() << "/" << entry.second.toStdString();
    EXPECT_EQ(window.textDontMatch->isVisible(), entry.mismatch) << entry.first.toStdString();
  }
}

// Return in either field confirms as OK does, once OK may; before that it does nothing.
TEST_F(AdminLockDialogsTest, SetPasswordReturnsTheFirstEntryTrimmedAndReturnConfirmsOnceOkMay) {
  QStringList screens;
  // The recorder refers to the local list, so it has to be removed before the test ends.
  GA4::setScreenRecorder([&](const QString& title, const QString& kind, QWidget*, const GA4::Parameters&) {
    screens << title + "/" + kind;
  });
  whenOpen<WinSetPassword>([](WinSetPassword& window) {
    EXPECT_EQ(window.size(), QSize(410, 388));
    EXPECT_FALSE(window.textDontMatch->isVisible());
    type(window.TextPassword, "  Admin Pass ");
    // One letter short of the first entry; the "s" typed later makes the two equal apart from case
    // and outer blanks.
    type(window.TextConfirmPassword, "admin pas");
    QTest::keyClick(window.TextConfirmPassword->theText, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible()) << "the entries differ: OK may not";
    QTest::keyClicks(window.TextConfirmPassword->theText, "s");
    // Uses the keypad's Enter, a different key code from Return, and the other field, so both keys
    // and both fields are covered.
    QTest::keyClick(window.TextPassword->theText, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(window.isVisible());
  });
  QString password = "before";
  ASSERT_TRUE(WinSetPassword::ChangePassword(password));
  EXPECT_EQ(password, "Admin Pass");
  // Opening the dialog is recorded once; this is read before the second opening below.
  EXPECT_EQ(screens, QStringList{"Admin lock/WinSetPassword"});

  whenOpen<WinSetPassword>([](WinSetPassword& window) { window.ButtonCancel->Press(); });
  EXPECT_FALSE(WinSetPassword::ChangePassword(password));
  EXPECT_EQ(password, "") << "a cancel empties the caller's variable";
  GA4::setScreenRecorder({});
}

TEST_F(AdminLockDialogsTest, PromptConfirmsOnReturnOrOkWithTheTextAsTypedAndCancelKeepsTheVariable) {
  whenOpen<WinAdminLockChallenge>([](WinAdminLockChallenge& window) {
    EXPECT_EQ(window.size(), QSize(410, 208));
    EXPECT_FALSE(window.buttonOK->isEnabled());
    // Blanks alone do not enable OK, although an accepted text keeps its blanks.
    type(window.TextPassCode, "   ");
    EXPECT_FALSE(window.buttonOK->isEnabled());
    QTest::keyClick(window.TextPassCode->theText, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible()) << "Return in a blank field does nothing";
    type(window.TextPassCode, " Secret ");
    EXPECT_TRUE(window.buttonOK->isEnabled());
    QTest::keyClick(window.TextPassCode->theText, Qt::Key_Return);
  });
  QString password = "kept";
  ASSERT_TRUE(WinAdminLockChallenge::Challenge(password));
  // The outer blanks stay, unlike in the dialog that sets the password, which trims them.
  EXPECT_EQ(password, " Secret ");

  whenOpen<WinAdminLockChallenge>([](WinAdminLockChallenge& window) {
    type(window.TextPassCode, "typed");
    window.close();  // the close box
  });
  // Set again because the accepted prompt has overwritten it; only then does an unchanged value
  // prove anything.
  password = "kept";
  EXPECT_FALSE(WinAdminLockChallenge::Challenge(password));
  EXPECT_EQ(password, "kept");
}

// A suite name of its own lets these picture tests be instantiated for both appearances.
class AdminLockScreenshotsTest : public ScreenshotsFixture {};

TEST_P(AdminLockScreenshotsTest, PasswordPrompt) {
  WinAdminLockChallenge window;
  type(window.TextPassCode, "secret");
  save(window, "admin-lock-prompt");
}

TEST_P(AdminLockScreenshotsTest, SetPasswordDialogWithTheMismatchLine) {
  WinSetPassword window;
  window.show();
  // Two different entries of six characters, long enough to bring up the mismatch line.
  type(window.TextPassword, "first1");
  type(window.TextConfirmPassword, "second");
  save(window, "admin-lock-set-password");
}

INSTANTIATE_TEST_SUITE_P(Appearances, AdminLockScreenshotsTest, ::testing::Values(false, true), appearanceName);

}  // namespace
