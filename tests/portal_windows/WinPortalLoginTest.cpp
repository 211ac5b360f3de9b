#include "SignInWindowFixture.h"
#include "controls/MainGUIHook.h"

TEST_F(SignInWindowTest, TheDemoAccountWithOneWorkspaceSignsInWithoutAChoice) {
  // Starts as true, so that the check after the call also fails when the lambda never ran.
  bool choiceShown = true;
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vexo Orvel Sign In"));
    EXPECT_TRUE(window.CreateAccountButton->isVisible());
    EXPECT_TRUE(window.pword->getText().isEmpty());
    // The address is typed with blanks around it, and the sign-in still has to succeed. With only
    // one workspace that workspace is selected at once and the run ends by itself, which is why no
    // button is pressed after this.
    signInThroughForm(window, QStringLiteral("  demo@orvel.test "), PortalStandIn::kDemoPassword);
    choiceShown = window.choosingWorkspace;
  });
  EXPECT_TRUE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
  EXPECT_FALSE(choiceShown);
  ASSERT_TRUE(portalState().SelectedWorkspace());
  EXPECT_EQ(portalState().SelectedWorkspace()->ID, mDemo.workspaceID);
}

TEST_F(SignInWindowTest, SeveralWorkspacesAreChosenFromTheMenu) {
  const QString second = mPortal->addWorkspace(QStringLiteral("Second"), mDemo.accountID);
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    signInThroughForm(window, PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword);
    // With two workspaces the same window stays open and changes its role: the address is locked,
    // the password field is hidden, and the two buttons become Continue and Use Other Account. No
    // workspace counts as selected until Continue has succeeded.
    ASSERT_TRUE(window.choosingWorkspace);
    EXPECT_EQ(window.mWorkspaceIDs.size(), 2);
    EXPECT_EQ(window.WorkspaceMenu->count(), 2);
    EXPECT_TRUE(window.WorkspaceMenu->isVisible());
    EXPECT_FALSE(window.pword->isVisible());
    EXPECT_TRUE(window.email->Readonly());
    EXPECT_EQ(window.SimpleButton1->caption(), QStringLiteral("Use Other Account"));
    EXPECT_EQ(window.loadButton->caption(), QStringLiteral("Continue"));
    // The menu's rows and mWorkspaceIDs run in the same order, so the position of an ID is also
    // its row. Everything that fills or clears one of them has to do the same to the other.
    window.WorkspaceMenu->setCurrentIndex(int(window.mWorkspaceIDs.indexOf(second)));
    ASSERT_TRUE(window.loadButton->isEnabled());
    window.loadButton->Press();
  });
  EXPECT_TRUE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
  ASSERT_TRUE(portalState().SelectedWorkspace());
  EXPECT_EQ(portalState().SelectedWorkspace()->ID, second);
}

// The window signs in, lists and chooses in the portal state it was given, not in one made later.
TEST_F(SignInWindowTest, TheWindowWorksOnThePortalStateItWasGiven) {
  const QString second = mPortal->addWorkspace(QStringLiteral("Second"), mDemo.accountID);
  // Created after the state behind portalClient(), so it is the newest one around. A window that
  // looked for the latest state instead of using its client's would put the account and the
  // workspaces in here, and the last two checks would fail.
  QVDPortal::PortalState later;
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    signInThroughForm(window, PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword);
    ASSERT_TRUE(window.choosingWorkspace);
    EXPECT_EQ(window.WorkspaceMenu->count(), 2);
    window.WorkspaceMenu->setCurrentIndex(int(window.mWorkspaceIDs.indexOf(second)));
    window.loadButton->Press();
  });
  EXPECT_TRUE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
  ASSERT_TRUE(portalState().SelectedWorkspace());
  EXPECT_EQ(portalState().SelectedWorkspace()->ID, second);
  EXPECT_TRUE(later.AuthenticatedUserID().isEmpty());
  EXPECT_TRUE(later.Workspaces().isEmpty());
}

TEST_F(SignInWindowTest, AWrongPasswordIsShownInTheStatusLineAndCancelAnswersFalse) {
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    signInThroughForm(window, PortalStandIn::kDemoEmail, QStringLiteral("not-the-password"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.PortalStatus->isVisible());
    EXPECT_FALSE(window.PortalStatus->text().isEmpty());
    // signInThroughForm returns as soon as the worker pointer is null. By then the progress text
    // must have given way to the error, so a status line that is merely not empty would not be
    // enough.
    EXPECT_NE(window.PortalStatus->text(), QStringLiteral("Signing in..."));
    // A refused password stays in the field and Login is enabled again, so the user can correct
    // the entry and retry without leaving the window.
    EXPECT_EQ(window.pword->getText(), QStringLiteral("not-the-password"));
    EXPECT_TRUE(window.loadButton->isEnabled());
    window.SimpleButton1->Press();
  });
  EXPECT_FALSE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
  EXPECT_TRUE(portalState().AuthenticatedUserID().isEmpty());
}

TEST_F(SignInWindowTest, UseOtherAccountSignsOutAndShowsTheFormAgain) {
  mPortal->addWorkspace(QStringLiteral("Second"), mDemo.accountID);
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    signInThroughForm(window, PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword);
    ASSERT_TRUE(window.choosingWorkspace);
    // During the choice this button signs out and brings the form back without ending the run. The
    // second press, at the end of the lambda, finds it as Cancel again and closes the window,
    // which gives the false answer below.
    window.SimpleButton1->Press();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.choosingWorkspace);
    EXPECT_TRUE(portalState().AuthenticatedUserID().isEmpty());
    // The address survives the way back and can be edited again, while the password is cleared.
    // That is also why Login is disabled further down: an address alone does not enable it.
    EXPECT_EQ(window.email->getText(), QString::fromLatin1(PortalStandIn::kDemoEmail));
    EXPECT_FALSE(window.email->Readonly());
    EXPECT_TRUE(window.pword->getText().isEmpty());
    EXPECT_TRUE(window.pword->isVisible());
    // Rows and IDs are emptied together; if only one were cleared, the next account's rows would
    // no longer match their IDs.
    EXPECT_EQ(window.WorkspaceMenu->count(), 0);
    EXPECT_TRUE(window.mWorkspaceIDs.isEmpty());
    EXPECT_EQ(window.SimpleButton1->caption(), Translations::kCancel());
    EXPECT_FALSE(window.loadButton->isEnabled());
    window.SimpleButton1->Press();
  });
  EXPECT_FALSE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
}

TEST_F(SignInWindowTest, AFailedContinueStaysInTheChoiceUntilAnotherRowIsChosen) {
  mPortal->addWorkspace(QStringLiteral("Second"), mDemo.accountID);
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    signInThroughForm(window, PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword);
    ASSERT_TRUE(window.choosingWorkspace);
    // Set only after the sign-in has ended, so that the fault meets the request made by Continue.
    // The failure must leave the user signed in and in the choice, with the reason shown.
    mPortal->setFault(PortalStandIn::kSettings, PortalStandIn::Fault());
    window.loadButton->Press();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.choosingWorkspace);
    EXPECT_TRUE(window.PortalStatus->isVisible());
    EXPECT_FALSE(window.PortalStatus->text().isEmpty());
    // One minus the current row gives the other of the two rows: 0 becomes 1 and 1 becomes 0. It
    // has to be a real change, because a combo box does not signal a change when it is set to the
    // row it already has, and the message is taken down by the change.
    window.WorkspaceMenu->setCurrentIndex(1 - window.WorkspaceMenu->currentIndex());
    EXPECT_FALSE(window.PortalStatus->isVisible());
    // Whatever room the message took, the choice is back at its places.
    EXPECT_EQ(window.WorkspaceMenu->y(), 73);
    EXPECT_EQ(window.loadButton->y(), 111);
    // SimpleButton1 would only lead back to the form here, so the run is ended through reject.
    window.reject();
  });
  EXPECT_FALSE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
}

// The window's own messages take one to three lines at its width, by the font: each is drawn whole
// above the fields, which move down for it, and the buttons stay inside the window.
TEST_F(SignInWindowTest, AMessageOfSeveralLinesIsShownWholeAboveTheFields) {
  const QString messages[] = {
      QStringLiteral("Your saved sign-in has expired. Please enter your password again."),
      QStringLiteral("The portal did not answer when your saved sign-in was last renewed, and it no longer accepts "
                     "it. Please enter your password again.")};
  for (const QString& message : messages) {
    duringNextModal<SignInWindow>([&](SignInWindow& window) {
      SCOPED_TRACE(message.toStdString());
      const QLabel* status = window.PortalStatus;
      ASSERT_TRUE(status->isVisible());
      // The box has the label's real width and far more height than any of the messages needs, so
      // word wrapping alone decides the height. Measuring with the label's own font keeps the
      // check valid whatever font the machine provides.
      const QRect needed =
          status->fontMetrics().boundingRect(QRect(0, 0, status->width(), 1000), Qt::TextWordWrap, message);
      // Only the second message is longer than 100 characters. This makes sure that it really
      // wraps beyond two lines, since otherwise the fit checked next would say nothing about long
      // messages.
      if (message.size() > 100)
        EXPECT_GT(needed.height(), 2 * status->fontMetrics().height()) << "three lines, more than the room there is";
      EXPECT_LE(needed.height(), status->height());
      // The field and its label need not start at the same height, so the message has to end above
      // the higher of the two.
      EXPECT_LE(status->geometry().bottom(), std::min(window.email->y(), window.Label1->y()));
      EXPECT_LE(window.CreateAccountButton->geometry().bottom(), window.height());
      window.SimpleButton1->Press();
    });
    EXPECT_FALSE(WinPortalLogin::AuthenticatePortal(portalClient(), message, nullptr));
  }
}

// A message made only of spaces and tabs counts as no message, and the status line stays hidden;
// one with text is shown unchanged.
TEST_F(SignInWindowTest, TheOpeningMessageShowsUnlessItIsBlank) {
  const struct {
    QString message;
    bool shown;
  } cases[] = {{QStringLiteral("Your saved sign-in has expired."), true}, {QStringLiteral(" \t "), false}};
  for (const auto& c : cases) {
    duringNextModal<SignInWindow>([&](SignInWindow& window) {
      EXPECT_EQ(window.PortalStatus->isVisible(), c.shown) << c.message.toStdString();
      if (c.shown) {
        EXPECT_EQ(window.PortalStatus->text(), c.message);
      }
      window.SimpleButton1->Press();
    });
    EXPECT_FALSE(WinPortalLogin::AuthenticatePortal(portalClient(), c.message, nullptr));
  }
}

// The whole text has to match, apart from upper or lower case and blanks at the ends. So "
// SIGN-IN IS REQUIRED.  " asks for the account, while the same words without the full stop, or
// with another sentence after them, do not. Rewording one of these messages where it is produced
// would therefore change what the window does with it.
TEST(SignInWindow, ErrorsThatAskForTheAccountAgain) {
  const struct {
    const char* message;
    bool requiresSignIn;
  } cases[] = {
      {"  SIGN-IN IS REQUIRED.  ", true},
      {"Sign-in is required", false},
      {"Sign-in is required. Try later.", false},
      {"Your saved sign-in has expired. Please enter your password again.", true},
      {"The saved sign-in is no longer valid.", true},
      {"That workspace is no longer available.", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SignInWindow::PortalErrorRequiresSignIn(QString::fromLatin1(c.message)), c.requiresSignIn) << c.message;
}

TEST_F(SignInWindowTest, AGoodSessionGoesStraightToTheChoiceWithoutTheLinks) {
  mPortal->addWorkspace(QStringLiteral("Second"), mDemo.accountID);
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    // The session was opened before the window, so nothing is typed. The choice is waited for, as
    // it need not be there yet when the lambda starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.choosingWorkspace; }));
    EXPECT_FALSE(window.CreateAccountButton->isVisible());
    EXPECT_FALSE(window.ForgotPasswordButton->isVisible());
    // The first row is already selected, so Continue works without touching the menu.
    EXPECT_EQ(window.WorkspaceMenu->currentIndex(), 0);
    window.loadButton->Press();
  });
  EXPECT_TRUE(SignInWindow::Run(portalClient(), QString(), nullptr));
}

TEST_F(SignInWindowTest, OnlyTheLastWorkersReadableCompletionCounts) {
  SignInWindow window(portalClient());
  window.email->setText(PortalStandIn::kDemoEmail);
  // Neither worker in this test is started: the result fields are filled in by hand and
  // PortalSignInFinished is called as if the worker had ended.
  QVDPortalWorker earlier(QVDPortalWorker::WorkTypes::PortalSignIn, portalClient());
  earlier.Succeeded = true;
  // Disabled by hand, so that a completion that is wrongly accepted would show by enabling the
  // button again.
  window.loadButton->setEnabled(false);
  // mPortalSignInWorker does not point to this worker, so its completion has to be ignored
  // although it reports success. Otherwise a late answer could overwrite the outcome of a newer
  // sign-in.
  window.PortalSignInFinished(&earlier);
  // The window is never shown in this test, so isVisible would be false in any case; isVisibleTo
  // tells whether the label would appear along with the window.
  EXPECT_FALSE(window.PortalStatus->isVisibleTo(&window));
  EXPECT_FALSE(window.loadButton->isEnabled());

  QVDPortalWorker last(QVDPortalWorker::WorkTypes::PortalSignIn, portalClient());
  last.Succeeded = true;
  last.PortalEmail = PortalStandIn::kDemoEmail;
  // The worker reports success, but its response cannot be read. The window must then release the
  // worker, say so, enable Login for another try and leave the state signed out.
  last.SignInResponse = QStringLiteral("not JSON");
  window.mPortalSignInWorker = &last;
  window.PortalSignInFinished(&last);
  EXPECT_TRUE(window.mPortalSignInWorker.isNull());
  EXPECT_EQ(window.PortalStatus->text(), QStringLiteral("The sign-in response could not be applied."));
  EXPECT_TRUE(window.PortalStatus->isVisibleTo(&window));
  EXPECT_TRUE(window.loadButton->isEnabled());
  EXPECT_TRUE(portalState().AuthenticatedUserID().isEmpty());
}

TEST_F(SignInWindowTest, LoginWaitsForAnAddressAndAPasswordThatAreNotBlank) {
  const struct {
    const char* email;
    const char* password;
    bool enabled;
  } cases[] = {{"demo@orvel.test", "orvel-demo", true},   {" demo@orvel.test ", " x ", true},
               {"demo@orvel.test", "   ", false},         {"  ", "orvel-demo", false},
               {"", "", false}};
  // One window serves all the rows, so the button has to follow each change of text in both
  // directions. Blanks around a value do no harm, as in " x ", but a field holding nothing else
  // counts as empty.
  SignInWindow window(portalClient());
  for (const auto& c : cases) {
    window.email->setText(QString::fromLatin1(c.email));
    window.pword->setText(QString::fromLatin1(c.password));
    EXPECT_EQ(window.loadButton->isEnabled(), c.enabled) << c.email << " / " << c.password;
  }

  // Opened with no address remembered, both fields are empty: Login neither shows enabled nor
  // sends an empty sign-in when pressed.
  ASSERT_TRUE(portalState().RememberedEmail().isEmpty());
  duringNextModal<SignInWindow>([](SignInWindow& opened) {
    EXPECT_FALSE(opened.loadButton->isEnabled());
    opened.loadButton->Press();
    EXPECT_TRUE(opened.mPortalSignInWorker.isNull());
    EXPECT_FALSE(opened.PortalStatus->isVisible());
    opened.SimpleButton1->Press();
  });
  EXPECT_FALSE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
}

TEST_F(SignInWindowTest, AContinueThatFindsTheSavedSignInExpiredGoesBackToTheFormWithTheReason) {
  mPortal->addWorkspace(QStringLiteral("Second"), mDemo.accountID);
  QDateTime now = QDateTime::currentDateTimeUtc();
  // The lambda refers to the variable instead of copying it, so moving now forward later also
  // moves the time this client's sign-in goes by. Two hours then pass without waiting.
  QVDPortal::Auth(portalClient()).setClock([&] { return now; });
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    signInThroughForm(window, PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword);
    ASSERT_TRUE(window.choosingWorkspace);
    now = now.addSecs(7200);  // the access token has expired, and the portal refuses the refresh
    mPortal->setFault(PortalStandIn::kRefreshToken,
                      {PortalStandIn::Fault::Kind::Status, 401, R"({"msg":"Revoked."})", 1});
    window.loadButton->Press();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.choosingWorkspace);
    EXPECT_TRUE(window.pword->isVisible());
    EXPECT_TRUE(window.pword->getText().isEmpty());
    EXPECT_EQ(window.email->getText(), QString::fromLatin1(PortalStandIn::kDemoEmail));
    EXPECT_TRUE(window.PortalStatus->isVisible());
    // The window shows its own wording, not the "Revoked." in the portal's answer. It is one of
    // the texts that PortalErrorRequiresSignIn accepts, which fits the return to the form; a
    // failure of another kind stays in the choice.
    EXPECT_EQ(window.PortalStatus->text(),
              QStringLiteral("Your saved sign-in has expired. Please enter your password again."));
    EXPECT_FALSE(QVDPortal::Auth(portalClient()).HasSavedSignIn());
    window.SimpleButton1->Press();
  });
  EXPECT_FALSE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
}

TEST_F(SignInWindowTest, AChoicePutsUpThePreparationNoticeUntilTheWorkspacesFirstSyncCompleted) {
  mPortal->addWorkspace(QStringLiteral("Second"), mDemo.accountID);
  QStringList notice;
  // The notice goes up over the main window: here, one opened earlier (the account menu's choice).
  QWidget mainWindow;
  MainGUI::setCurrent(&mainWindow);
  // The callbacks only append to the list, so it records both which of them were called and in
  // what order.
  QVDPortal::setSyncNotice(portalClient(), {.Open = [] { return true; },
                            .BeginPreparation = [&] { notice << "prepare"; },
                            .Hide = [&] { notice << "hide"; }});
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    signInThroughForm(window, PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword);
    ASSERT_TRUE(window.choosingWorkspace);
    // The workspace ID enters the key trimmed and in lower case: " WS-1 " ends it as ws-1.
    // Different spellings of one ID therefore share one mark.
    EXPECT_EQ(QVDPortal::InitialContentSyncKey(portalClient(), " WS-1 "),
              "qvdportal.initial-content-sync.64656D6F406F7276656C2E74657374.ws-1");
    // Drops whatever the sign-in itself may have recorded, so that the comparison below sees only
    // the calls made by Continue.
    notice.clear();
    mPortal->setFault(PortalStandIn::kSettings, {PortalStandIn::Fault::Kind::Status, 500, {}, 1});
    window.loadButton->Press();
    EXPECT_EQ(notice, QStringList({"prepare", "hide"}));  // a failed choice takes it down again

    const QString chosen = window.mWorkspaceIDs.at(window.WorkspaceMenu->currentIndex());
    // Marks this workspace's first sync as completed. The ID is passed in upper case on purpose:
    // it must lead to the same key, or the second Continue would put up the preparation again.
    // Whether "hide" is called then is left open.
    mPreferences->BooleanValue(QVDPortal::InitialContentSyncKey(portalClient(), chosen.toUpper()), true);
    notice.clear();
    window.loadButton->Press();
    EXPECT_FALSE(notice.contains("prepare"));
  });
  EXPECT_TRUE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
  // mainWindow is a local variable, so the global pointer to it is cleared before it goes out of
  // scope.
  MainGUI::setCurrent(nullptr);
}

TEST_F(SignInWindowTest, TheRunOnlySignInIsTypedAndSentOnceWithoutTheUser) {
  auto settings = QVDPortal::Settings();
  settings.runEmail = PortalStandIn::kDemoEmail;
  settings.runPassword = PortalStandIn::kDemoPassword;
  QVDPortal::setSettings(settings);
  QString typed;
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    // The address is already in the field when the lambda starts; it is copied out here because
    // the window closes without further help.
    typed = window.email->getText();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
  });
  EXPECT_TRUE(WinPortalLogin::AuthenticatePortal(portalClient(), QStringLiteral("Sign-in is required."), nullptr));
  EXPECT_EQ(typed, QString::fromLatin1(PortalStandIn::kDemoEmail));
  ASSERT_TRUE(portalState().SelectedWorkspace());
  EXPECT_EQ(portalState().SelectedWorkspace()->ID, mDemo.workspaceID);

  // Once only: after signing out the form waits for the user.
  QVDPortal::SignOut(portalClient());
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    EXPECT_TRUE(window.pword->getText().isEmpty());
    // Gives an automatic sign-in time to start. Right after opening, a missing worker would prove
    // nothing.
    QTest::qWait(100);
    EXPECT_TRUE(window.mPortalSignInWorker.isNull());
    window.SimpleButton1->Press();
  });
  EXPECT_FALSE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
}

// The keyboard alone signs in, as on the desktop: Return in the password field presses Login, in
// the workspace choice Continue; Escape leaves the window as Cancel does.
TEST_F(SignInWindowTest, ReturnSignsInFromThePasswordAndTheChoiceAndEscapeCancels) {
  const QString second = mPortal->addWorkspace(QStringLiteral("Second"), mDemo.accountID);
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    // The keys go to the editor inside the field, since QTest delivers them to the widget it is
    // given and not to the one with the focus. signInThroughForm is not used, because it presses
    // the button itself.
    QTest::keyClicks(window.email->theText, PortalStandIn::kDemoEmail);
    QTest::keyClicks(window.pword->theText, PortalStandIn::kDemoPassword);
    QTest::keyClick(window.pword->theText, Qt::Key_Return);
    // The key is delivered before keyClick returns, so the progress text must already be there
    // without any waiting.
    EXPECT_EQ(window.PortalStatus->text(), QStringLiteral("Signing in..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.choosingWorkspace; }));
    window.WorkspaceMenu->setCurrentIndex(int(window.mWorkspaceIDs.indexOf(second)));
    window.WorkspaceMenu->setFocus();
    QTest::keyClick(window.WorkspaceMenu, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
  });
  EXPECT_TRUE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
  ASSERT_TRUE(portalState().SelectedWorkspace());
  EXPECT_EQ(portalState().SelectedWorkspace()->ID, second);
}

TEST_F(SignInWindowTest, EscapeLeavesTheFormAsCancelDoes) {
  duringNextModal<SignInWindow>([](SignInWindow& window) {
    QTest::keyClicks(window.email->theText, PortalStandIn::kDemoEmail);
    // Escape is sent to the inner editor and has to get from there to the window, as nothing else
    // closes it. The typed address alone must not sign anyone in.
    QTest::keyClick(window.email->theText, Qt::Key_Escape);
  });
  EXPECT_FALSE(WinPortalLogin::AuthenticatePortal(portalClient(), QString(), nullptr));
  EXPECT_TRUE(portalState().AuthenticatedUserID().isEmpty());
}

// The window is the program's, the session is the asking client's: a second client, over a state
// of its own, signs in there, and the first stays as it was.
TEST_F(SignInWindowTest, TheWindowSignsInTheClientThatAsks) {
  QVDPortal::PortalState laterState;
  // The client works on the state it is given, so laterState is declared first and outlives it.
  QVDPortal::PortalClient later(laterState);
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    signInThroughForm(window, PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword);
  });
  EXPECT_TRUE(WinPortalLogin::AuthenticatePortal(later, QString(), nullptr));
  ASSERT_TRUE(laterState.SelectedWorkspace());
  EXPECT_EQ(laterState.SelectedWorkspace()->ID, mDemo.workspaceID);
  EXPECT_FALSE(QVDPortal::NeedsSignIn(later));
  EXPECT_TRUE(QVDPortal::NeedsSignIn(portalClient()));
  EXPECT_FALSE(portalState().SelectedWorkspace());
}

// A run's state is its window's: another sign-in window, made while a run is under way but outside
// it, starts no sign-in of its own, and the run's caller's message is not shown in it.
TEST_F(SignInWindowTest, AWindowOutsideARunTakesNothingOfTheRunUnderWay) {
  duringNextModal<SignInWindow>([&](SignInWindow& window) {
    SignInWindow other(portalClient());
    // Both fields are filled, so missing input cannot be the reason why no sign-in starts; what is
    // missing is a run of its own.
    other.email->setText(PortalStandIn::kDemoEmail);
    other.pword->setText(PortalStandIn::kDemoPassword);
    other.loadButton->Press();
    EXPECT_TRUE(other.mPortalSignInWorker.isNull());
    EXPECT_NE(other.PortalStatus->text(), QStringLiteral("Signing in..."));
    EXPECT_TRUE(portalState().AuthenticatedUserID().isEmpty());
    window.SimpleButton1->Press();
  });
  EXPECT_FALSE(WinPortalLogin::AuthenticatePortal(portalClient(), QStringLiteral("The run's own message."), nullptr));
}
