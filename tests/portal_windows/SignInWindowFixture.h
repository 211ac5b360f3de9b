#pragma once

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "colour/T7NGUI.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "platform/Appearance.h"
#include "platform/ModalQuestions.h"
#include "portal/QVDPortalClient.h"
#include "portal/QVDPortalWorker.h"
#include "portal_windows/WinPortalLogin.h"
#include "support/ModalDialogs.h"
#include "support/PortalFixture.h"
#include "texts/Translations.h"

using SignInWindow = WinPortalLogin::Window;

// The stand-in portal with the demo account, the sign-in window installed behind the portal's
// gate and the theme's colours loaded.
class SignInWindowTest : public PortalTest {
protected:
  void SetUp() override {
    PortalTest::SetUp();
    T7NGUI::loadColors();
    Appearance::setDarkModeOverride(false);
    SignInWindow::install();
  }

  // Types the account into the form, presses Login and waits until the sign-in has ended.
  static void signInThroughForm(SignInWindow& window, const QString& email, const QString& password) {
    window.email->setText(email);
    window.pword->setText(password);
    ASSERT_TRUE(window.loadButton->isEnabled());
    window.loadButton->Press();
    EXPECT_FALSE(window.loadButton->isEnabled());
    EXPECT_EQ(window.PortalStatus->text(), QStringLiteral("Signing in..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.mPortalSignInWorker.isNull(); }));
  }
};
