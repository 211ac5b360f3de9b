#include <QFile>
#include <QProgressBar>
#include <QSignalBlocker>

#include "library_server/ServerControlFixture.h"
#include "library_server/popupServerList.h"

namespace {

using Fault = LibraryServerStandIn::Fault;

// Title and text of a message joined by a bar, the form in which asked records it. The comparison
// is exact, so a changed word in the panel's message has to be changed here too.
const QString kRefused = "Login failed|The server did not accept the user name and password. Check them and sign in again.";
const QString kUnreachable = "Server not accessible|The server is not available. Please verify the address.";

// A file that cannot be opened reads as empty, so a check that some text is absent also passes
// when there is no file.
QByteArray contentOf(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

}  // namespace

TEST_F(ServerControlTest, TheSignInFormIsFilledFromWhatWasStoredAndNeedsAUserAndAPassword) {
  preferences->insert("colorservermanager", "press-server:8080");
  preferences->insert("serveradminuser", "ann");
  mCredentials->write(ServerControl::PasswordEntry(), "pw-ann");
  // The panel is made without being shown, so that the next check can see the form still empty
  // although all three values are already stored.
  ServerControl& p = make(false);
  EXPECT_TRUE(p.thePassword()->getText().isEmpty());  // nothing is read before the panel shows
  showAndWait(p);
  EXPECT_EQ(p.SelectedServerAddress()->getText(), "press-server:8080");
  EXPECT_EQ(p.theUserName()->getText(), "ann");
  EXPECT_EQ(p.thePassword()->getText(), "pw-ann");
  EXPECT_EQ(p.thePassword()->theText->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(p.LoginButton()->isEnabled());

  // One filling of the form and whether Login may then be pressed.
  struct Form {
    const char *address, *user, *password;
    bool enabled;
  };
  // User and password are both needed, and blanks alone count as nothing: two spaces or a space
  // and a tab leave the button off. An empty address does not, as the first form shows.
  for (const Form& form : {Form{"", "ann", "pw", true}, Form{"host", "", "pw", false}, Form{"host", "ann", "", false},
                           Form{"host", "  ", "pw", false}, Form{"host", "ann", " \t", false}}) {
    p.SelectedServerAddress()->setText(form.address);
    p.theUserName()->setText(form.user);
    p.thePassword()->setText(form.password);
    EXPECT_EQ(p.LoginButton()->isEnabled(), form.enabled) << form.user << "/" << form.password;
  }
}

// The move has three parts: the password reaches the form, it is written to the credential store,
// and its key leaves the preferences. The file on disk is read as well, because removing the key
// in memory alone would leave the old text there.
TEST_F(ServerControlTest, APasswordEarlierVersionsKeptInThePreferencesMovesToTheCredentialStore) {
  preferences->insert("serveradminpassword", "old secret");
  ServerControl& p = make();
  EXPECT_EQ(p.thePassword()->getText(), "old secret");
  EXPECT_EQ(mCredentials->read(ServerControl::PasswordEntry()), "old secret");
  EXPECT_FALSE(preferences->contains("serveradminpassword"));
  EXPECT_FALSE(contentOf(path("Orvel.prefs")).contains("old secret"));
}

TEST_F(ServerControlTest, AChosenBookmarkFillsTheFormAndOneWithoutPasswordAsksForIt) {
  ServerBookmark::bookmarks() = {std::make_shared<ServerBookmark>("Press", " press:8080 ", "ann ", "pw-ann"),
                                 std::make_shared<ServerBookmark>("Kept", "studio", "bo", "")};
  ServerControl& p = make(false);
  // The focus check further down needs an active window: Qt gives no widget the focus in a window
  // that is not active.
  showActive(p);
  ASSERT_EQ(p.Servers()->count(), 4);  // two bookmarks, a separator and "Edit"

  // Emitting the signal stands in for the user's pick. The form takes the bookmark's texts with
  // their blanks; trimming belongs to signing in, not to choosing.
  emit p.Servers()->activated(0);
  EXPECT_EQ(p.SelectedServerAddress()->getText(), " press:8080 ");
  EXPECT_EQ(p.theUserName()->getText(), "ann ");
  EXPECT_EQ(p.thePassword()->getText(), "pw-ann");
  EXPECT_TRUE(p.LoginButton()->isEnabled());
  // Choosing a bookmark fills the form and sends nothing to the server, even when the form is
  // complete.
  EXPECT_TRUE(actionsSent().isEmpty());

  // The second bookmark has no password, so the one left by the first must go: otherwise "pw-ann"
  // would stand beside the user "bo". The emptied field gets the focus and Login turns off until
  // it is filled.
  emit p.Servers()->activated(1);
  EXPECT_EQ(p.SelectedServerAddress()->getText(), "studio");
  EXPECT_TRUE(p.thePassword()->getText().isEmpty());
  EXPECT_EQ(p.thePassword()->HintText(), "Password");
  EXPECT_TRUE(p.thePassword()->theText->hasFocus());
  EXPECT_FALSE(p.LoginButton()->isEnabled());
  EXPECT_EQ(ServerBookmark::bookmarks().size(), 2);
}

TEST_F(ServerControlTest, SigningInOpensTheLibraryPageOnlyForAnAdministrator) {
  // One sign-in, the page it must end on and the messages it must raise.
  struct Case {
    const char *user, *password;
    int page;
    QStringList messages;
  };
  // The successful sign-in comes first so that the later ones follow a session that had a token.
  // The last user's password is right, yet without administration rights the panel stays on page
  // 0.
  const QList<Case> cases{
      {"ann", "pw-ann", 1, {}},
      {"ann", "wrong", 0, {kRefused}},
      {"bo", "pw-bo", 0, {"Admin Required|Your login does not permit administration of the server."}},
  };
  ServerControl& p = make();
  ASSERT_TRUE(server->shelf().create("Spot"));
  for (const Case& c : cases) {
    asked.clear();
    // Emptied for each case, so that the first recorded request below is the one this sign-in
    // sent.
    server->clearRequests();
    signIn(c.user, c.password);
    EXPECT_EQ(p.PagePanel1()->currentIndex(), c.page) << c.user << "/" << c.password;
    EXPECT_EQ(asked, c.messages) << c.user << "/" << c.password;
    // A new sign-in never carries the token of an earlier session.
    EXPECT_FALSE(server->requests().first().headers.contains("token")) << c.user;
    // The token is kept exactly when the library page opens. A user who is accepted but is no
    // administrator must not leave one behind.
    EXPECT_EQ(p.LiveSocket()->token.isEmpty(), c.page == 0) << c.user;
    if (c.page == 1) {
      EXPECT_EQ(rows(*p.RemoteLibraryList()), QStringList{"Spot"});
    }
    // Ends the session, so that the next case starts again from the sign-in page.
    p.LoginButton1()->Press();
  }
  // The first return to the sign-in page names the button Connect.
  EXPECT_EQ(p.LoginButton()->caption(), "Connect");
}

// Blanks around all three fields are dropped before anything is stored or sent. The address and
// the user go to the preferences, the password to the credential store alone.
TEST_F(ServerControlTest, SigningInKeepsTheFormTrimmedAndThePasswordOnlyInTheCredentialStore) {
  ServerControl& p = make();
  p.SelectedServerAddress()->setText(" " + server->address() + " ");
  p.theUserName()->setText(" ann ");
  p.thePassword()->setText(" pw-ann ");
  QTest::keyClick(p.thePassword()->theText, Qt::Key_Return);  // signs in as Login does
  // These four checks stand before idle on purpose: the values are stored when Return is pressed,
  // without waiting for the server's answer.
  EXPECT_EQ(preferences->StringValue("colorservermanager"), server->address());
  EXPECT_EQ(preferences->StringValue("serveradminuser"), "ann");
  EXPECT_EQ(mCredentials->read(ServerControl::PasswordEntry()), "pw-ann");
  EXPECT_EQ(p.currentServer, server->address());
  ASSERT_TRUE(idle());
  EXPECT_EQ(p.PagePanel1()->currentIndex(), 1);
  const QByteArray stored = contentOf(path("Orvel.prefs"));
  // Finding the user's key proves that the file was really read; with an empty result the next
  // check would pass without meaning anything.
  EXPECT_TRUE(stored.contains("serveradminuser"));
  EXPECT_FALSE(stored.contains("pw-ann"));
}

// A server that cannot be reached, stalls or answers with garbage: a message, the sign-in page,
// and a window that answers all along.
TEST_F(ServerControlTest, AServerThatCannotBeReachedIsSaidSoAndTheWindowStaysResponsive) {
  // Shortens the wait to 300 ms, so that the stalled login ends by its time-out within the test.
  T7NServerSocket::setSettings({.timeoutMs = 300});
  ServerControl& p = make();
  const QStringList unreachable{kUnreachable};
  // The three faults fail at different stages: no answer at all, a complete answer that is not
  // JSON, and a connection cut within the body. The user gets the same message for each.
  for (const Fault& fault : {Fault::stall(), Fault::reply(200, "<html>not json</html>"), Fault::dropMidway("{}")}) {
    asked.clear();
    server->setFault("login", fault);
    signIn();
    EXPECT_EQ(asked, unreachable);
    EXPECT_EQ(p.PagePanel1()->currentIndex(), 0);
  }
  // Nothing listens at the address any more.
  const QString address = server->address();
  server.reset();
  asked.clear();
  p.SelectedServerAddress()->setText(address);
  p.LoginButton()->Press();
  ASSERT_TRUE(idle());
  EXPECT_EQ(asked, unreachable);
}

TEST_F(ServerControlTest, ASignInUnderWayShowsItAndCanBeStoppedAndALateFailureWaitsForItsPanel) {
  T7NServerSocket::setSettings({.timeoutMs = 300});
  ServerControl& p = make();
  server->setFault("login", Fault::stall());
  p.SelectedServerAddress()->setText(server->address());
  p.theUserName()->setText("ann");
  p.thePassword()->setText("pw-ann");
  // The button's caption depends on what went before, so the test remembers the present one and
  // expects it back after the stop instead of a fixed word.
  const QString caption = p.LoginButton()->caption();
  p.LoginButton()->Press();
  ASSERT_TRUE(p.LiveSocket()->busy);
  EXPECT_TRUE(p.SignInProgress()->isVisible());
  EXPECT_EQ(p.LoginButton()->caption(), "Cancel");
  // The button must stay enabled during the request, since the same button now stops it.
  EXPECT_TRUE(p.LoginButton()->isEnabled());

  p.LoginButton()->Press();
  EXPECT_FALSE(p.LiveSocket()->busy);
  EXPECT_FALSE(p.SignInProgress()->isVisible());
  EXPECT_EQ(p.LoginButton()->caption(), caption);
  // Waits longer than the 300 ms time-out, so that a failure still pending from the stopped
  // request would have shown up by now.
  QTest::qWait(500);
  EXPECT_TRUE(asked.isEmpty()) << "a stopped request tells nothing";

  // The user turned to another panel meanwhile: the failure is told once this one shows again.
  p.LoginButton()->Press();
  // Hiding the panel does not stop the request; it runs into its time-out while the panel is out
  // of sight.
  p.hide();
  ASSERT_TRUE(idle());
  QTest::qWait(100);
  EXPECT_TRUE(asked.isEmpty());
  showAndWait(p);
  // The message may come a little after the panel shows, so it is waited for, up to two seconds,
  // rather than expected at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 2000));
  EXPECT_EQ(asked, QStringList{kUnreachable});
}

TEST_F(ServerControlTest, ExitAbandonsARequestInFlightAndEndsTheSession) {
  ServerControl& p = make();
  ASSERT_TRUE(server->shelf().create("Spot"));
  signIn();
  chooseRemote("Spot");
  // Set only now, because signing in and choosing a library need the list to be answered.
  server->setFault("library_list", Fault::stall());
  p.ReloadRemoteLibraries()->Press();
  ASSERT_TRUE(p.LiveSocket()->busy);
  for (QWidget* control : QList<QWidget*>{p.ReloadRemoteLibraries(), p.RemoteLibraryList(), p.NewLibraryButton()})
    EXPECT_FALSE(control->isEnabled());
  // Exit is the one way out of a request that hangs, so it has to stay enabled while the other
  // controls are off.
  EXPECT_TRUE(p.LoginButton1()->isEnabled());
  EXPECT_TRUE(p.ProgressBar1()->isVisible()) << "the request shows that it goes on";

  p.LoginButton1()->Press();
  EXPECT_EQ(p.PagePanel1()->currentIndex(), 0);
  EXPECT_FALSE(p.LiveSocket()->busy);
  EXPECT_FALSE(p.ProgressBar1()->isVisible());
  EXPECT_TRUE(p.currentServer.isEmpty());
  EXPECT_TRUE(p.CurrentLibrary.isEmpty());
  // Nothing of the session may stay in the socket: neither the token nor the user, the password or
  // the address.
  for (const QString& value : {p.LiveSocket()->token, p.LiveSocket()->usr, p.LiveSocket()->pwd, p.LiveSocket()->myAddress})
    EXPECT_TRUE(value.isEmpty());
  // Abandoning the request also has to enable the controls again that it had turned off.
  EXPECT_TRUE(p.NewLibraryButton()->isEnabled());
  QTest::qWait(400);
  EXPECT_TRUE(asked.isEmpty());
}

// Answers that end the session sign out first and then say why; an answer that the user is not
// accepted shows the sign-in page and says so.
TEST_F(ServerControlTest, AnswersThatEndTheSession) {
  // One result word of the server, the messages it raises and whether the panel still names its
  // server afterwards. The token is gone in either case.
  struct Case {
    const char* result;
    QStringList messages;
    bool sessionKept;
  };
  const QList<Case> cases{
      {"no_permission", {"No Permission|You do not have permission to perform this action."}, false},
      {"denied", {"Access denied|You do not have access to this server"}, false},
      {"invalid_user", {kRefused}, true},
  };
  ServerControl& p = make();
  ASSERT_TRUE(server->shelf().create("Spot"));
  int pageAtMessage = -1;
  // Notes the page that shows at the moment of the message. Checking the page afterwards could not
  // tell whether the panel signed out before or after the user was told.
  answers["message"] = [&](const ModalQuestions::Question&) {
    pageAtMessage = p.PagePanel1()->currentIndex();
    return QVariant(0);
  };
  for (const Case& c : cases) {
    // The fault of the case before would otherwise meet the list that this sign-in asks for.
    server->clearFaults();
    signIn();
    chooseRemote("Spot");
    asked.clear();
    server->setFault("library_list", Fault::result(c.result));
    p.ReloadRemoteLibraries()->Press();
    ASSERT_TRUE(idle());
    EXPECT_EQ(asked, c.messages) << c.result;
    EXPECT_EQ(p.PagePanel1()->currentIndex(), 0) << c.result;
    if (!c.messages.isEmpty()) {
      EXPECT_EQ(pageAtMessage, 0) << c.result;
    }
    EXPECT_EQ(p.currentServer.isEmpty(), !c.sessionKept) << c.result;
    EXPECT_TRUE(p.LiveSocket()->token.isEmpty()) << c.result;
  }
}

// Which administration controls are enabled, by the client's state and the choices made. The
// expected states are given in this order: UploadSelectionButton, ServerColorLIst,
// ReloadRemoteLibraries, RemoteLibraryList, NewLibraryButton, RenameLibraryButton,
// DeleteLibraryButton, serverSearchcolor, DeleteSelectionButton, DownloadLibraryButton,
// UploadLibraryButton.
TEST_F(ServerControlTest, TheEnablingRule) {
  enum class Local { None, Writable, ReadOnly };
  // A state of the panel and the eleven expected digits, 1 for enabled, in the order given above.
  struct Case {
    bool busy, remoteRow;
    Local local;
    int localSelected, serverSelected;
    const char* enabled;
  };
  // Digits 9 and 10 show the selection at work: one server colour gives 11, two give 10, as
  // DownloadLibraryButton goes off while DeleteSelectionButton stays on. A read-only local library
  // turns off the first and the last digit, both of them uploads. A busy client turns off all
  // eleven.
  const QList<Case> cases{
      {false, false, Local::None, 1, 0, "10111000000"},
      {false, false, Local::None, 0, 1, "00111000110"},
      {false, true, Local::Writable, 1, 1, "11111111111"},
      {false, true, Local::Writable, 0, 2, "01111111101"},
      {false, true, Local::ReadOnly, 1, 1, "01111111110"},
      {true, true, Local::Writable, 1, 1, "00000000000"},
  };
  ServerControl& p = make();
  const auto library = SpotColorLibrary::createLibrary("House");
  ASSERT_TRUE(library);
  const QList<std::shared_ptr<CMColor>> colours{lab("A", 50, 0, 0), lab("B", 60, 0, 0)};
  {
    // With its signals blocked, the list can be filled without the panel taking it for a choice by
    // the user.
    const QSignalBlocker quiet(p.RemoteLibraryList());
    p.RemoteLibraryList()->addItems({"Spot", "Brand"});
  }
  // Clears the selection, then selects the first rows one by one; the Select flag adds to what is
  // selected, so a count of 2 leaves two rows selected.
  const auto select = [](LibraryColors* list, int count) {
    list->setSelectedRowIndex(-1);
    for (int row = 0; row < count; ++row)
      list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
  };
  for (const Case& c : cases) {
    {
      const QSignalBlocker quiet(p.RemoteLibraryList());
      p.RemoteLibraryList()->clearSelection();
      if (c.remoteRow) p.RemoteLibraryList()->item(1)->setSelected(true);
    }
    // One library object serves all cases; this flag alone makes it read-only.
    library->PortalManaged = c.local == Local::ReadOnly;
    p.libraryList()->CurrentLibrary = c.local == Local::None ? nullptr : library;
    // Both lists are filled before rows are selected, since the selection refers to rows that must
    // exist.
    p.ColorList()->AddWIthFilters({}, nullptr, colours, T7NCM::DeltaETypes::CIE2000);
    p.ServerColorLIst()->AddWIthFilters({}, nullptr, colours, T7NCM::DeltaETypes::CIE2000);
    select(p.ColorList(), c.localSelected);
    select(p.ServerColorLIst(), c.serverSelected);
    // No request runs here. The flag is set by hand, so UpdateControls has to be called for the
    // panel to take it in.
    p.LiveSocket()->busy = c.busy;
    p.UpdateControls();
    QString enabled;
    for (QWidget* control : QList<QWidget*>{p.UploadSelectionButton(), p.ServerColorLIst(), p.ReloadRemoteLibraries(),
                                            p.RemoteLibraryList(), p.NewLibraryButton(), p.RenameLibraryButton(),
                                            p.DeleteLibraryButton(), p.serverSearchcolor(), p.DeleteSelectionButton(),
                                            p.DownloadLibraryButton(), p.UploadLibraryButton()})
      enabled += control->isEnabled() ? '1' : '0';
    EXPECT_EQ(enabled, c.enabled) << "busy " << c.busy << ", remote row " << c.remoteRow << ", local "
                                  << int(c.local) << ", " << c.localSelected << " and " << c.serverSelected
                                  << " colours selected";
  }
  // Takes back the states set by hand before the panel and the local library go.
  p.LiveSocket()->busy = false;
  p.libraryList()->CurrentLibrary = nullptr;
}
