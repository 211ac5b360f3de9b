#include "support/ScreenshotsFixture.h"
#include "SignInWindowFixture.h"

using SignInScreenshots = ScreenshotsOf<SignInWindowTest>;

TEST_P(SignInScreenshots, TheFormAndTheWorkspaceChoice) {
  mPortal->addWorkspace(QStringLiteral("Second"), mDemo.accountID);
  SignInWindow::portalMode = true;
  SignInWindow window(portalState());
  save(window, QStringLiteral("sign-in"));
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  window.ShowWorkspaceChoice();
  save(window, QStringLiteral("sign-in-workspace-choice"));
  SignInWindow::portalMode = false;
}

INSTANTIATE_TEST_SUITE_P(Appearances, SignInScreenshots, ::testing::Bool(), appearanceName);
