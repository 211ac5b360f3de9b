/*
 * Saves pictures of the sign-in form, the workspace choice and a long message, each once per value
 * of the Boolean test parameter.
 */
#include "support/ScreenshotsFixture.h"
#include "SignInWindowFixture.h"

using SignInScreenshots = ScreenshotsOf<SignInWindowTest>;

TEST_P(SignInScreenshots, TheFormAndTheWorkspaceChoice) {
  // With a single workspace a sign-in ends without a choice, so a second one is added.
  mPortal->addWorkspace(QStringLiteral("Second"), mDemo.accountID);
  SignInWindow window(portalClient());
  window.beginRun(QString());
  save(window, QStringLiteral("sign-in"));
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  window.ShowWorkspaceChoice();
  save(window, QStringLiteral("sign-in-workspace-choice"));
}

// The longest message the window gives itself, over the form.
TEST_P(SignInScreenshots, TheFormUnderALongMessage) {
  // Registered first, because the call below blocks until this lambda has closed the window;
  // Cancel makes it answer false.
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    saveShown(window, QStringLiteral("sign-in-long-message"));
    window.SimpleButton1->Press();
  });
  EXPECT_FALSE(WinPortalLogin::AuthenticatePortal(portalClient(), 
      QStringLiteral("The portal did not answer when your saved sign-in was last renewed, and it no longer accepts "
                     "it. Please enter your password again."),
      nullptr));
}

INSTANTIATE_TEST_SUITE_P(Appearances, SignInScreenshots, ::testing::Bool(), appearanceName);
