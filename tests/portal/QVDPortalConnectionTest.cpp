#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTimeZone>
#include <atomic>
#include <openssl/rand.h>

#include "portal/QVDPortalWorker.h"
#include "portal_cache/QVDCache.h"
#include "support/PortalFixture.h"

namespace {
using Fault = PortalStandIn::Fault;
// Has to match the entry name the program stores under: with another name the checks that the
// token is gone would pass without proving anything.
const QString kRefreshEntry = "portal-refresh-token";
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand, as no sanitizer header is included, and only where the sanitizer's runtime is
// there to define it. It answers non-zero while the pointer belongs to a live heap block and 0
// once the block is freed.
extern "C" int __sanitizer_get_ownership(const volatile void* pointer);
#endif

TEST_F(PortalTest, SessionRefreshesOnlyNearExpiryAndKeepsItsSignInThroughOutages) {
  QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
  // The clock reads the local variable by reference, so each assignment to now moves the session's
  // time without any waiting.
  QVDPortal::Auth(portalClient()).setClock([&] { return now; });
  QString message;
  QVDPortalAuth& auth = QVDPortal::Auth(portalClient());
  mPortal->setAccessTokenLifetime(30);  // below the minute: treated as a minute, unusable at once
  ASSERT_TRUE(auth.SignIn(" demo@orvel.test ", PortalStandIn::kDemoPassword, message)) << message.toStdString();
  EXPECT_EQ(auth.UserID(), mDemo.accountID.toLower());
  EXPECT_EQ(mPreferences->StringValue("qvdportal.session.email"), "demo@orvel.test");
  EXPECT_FALSE(mPreferences->contains("qvdportal.session.refresh"));
  EXPECT_TRUE(mCredentials->read(kRefreshEntry).has_value());

  mPortal->clearRequests();
  ASSERT_TRUE(auth.Refresh(message));
  EXPECT_EQ(mPortal->requests().size(), 1);  // went to the portal
  mPortal->setAccessTokenLifetime(3600);
  // The call before brought another token of 30 seconds, so this one goes to the portal too and
  // gets the first token that lasts 3600 seconds.
  ASSERT_TRUE(auth.Refresh(message));
  mPortal->clearRequests();
  // 3600 - 3539 leaves 61 seconds, more than the minute within which a token is renewed, so
  // nothing is asked. Two seconds later 59 are left, and the next call goes to the portal.
  now = now.addSecs(3539);
  ASSERT_TRUE(auth.Refresh(message));
  EXPECT_TRUE(mPortal->requests().isEmpty());

  now = now.addSecs(2);
  const QString token = auth.AccessToken();
  // The last value limits the fault to one request. A server error says nothing about the sign-in
  // itself, so the access token and the saved entry have to stay for a later try.
  mPortal->setFault(PortalStandIn::kRefreshToken, {Fault::Kind::Status, 500, R"({"message":"Down for maintenance."})", 1});
  EXPECT_FALSE(auth.Refresh(message));
  EXPECT_EQ(message, "Down for maintenance.");
  EXPECT_TRUE(auth.HasSavedSignIn());
  EXPECT_EQ(auth.AccessToken(), token);

  // A 401 is the portal's verdict on the saved sign-in: the user and the stored token are dropped,
  // and only the address is remembered.
  mPortal->setFault(PortalStandIn::kRefreshToken, {Fault::Kind::Status, 401, R"({"msg":"Revoked."})", 1});
  EXPECT_FALSE(auth.Refresh(message));
  EXPECT_EQ(message, "Your saved sign-in has expired. Please enter your password again.");
  EXPECT_FALSE(auth.HasSavedSignIn());
  EXPECT_EQ(auth.RememberedEmail(), "demo@orvel.test");
  EXPECT_FALSE(mCredentials->read(kRefreshEntry).has_value());
  EXPECT_FALSE(mPreferences->contains("qvdportal.session.user_id"));
  EXPECT_TRUE(mPreferences->contains("qvdportal.session.email"));
}

// The client reads and fills the portal state it was handed, not one made after it; a sync asked
// for is counted there too, and held back it starts no run.
TEST_F(PortalTest, TheClientWorksOnThePortalStateItWasHanded) {
  // Made after the client, this state would be the one filled if the client looked for the newest
  // instead of keeping its own. It is declared before the second client below, which works on it,
  // and so outlives it.
  QVDPortal::PortalState later;
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  ASSERT_TRUE(refreshFinishes());
  EXPECT_EQ(portalState().AuthenticatedUserID(), mDemo.accountID.toLower());
  ASSERT_TRUE(portalState().SelectedWorkspace());
  EXPECT_FALSE(QVDPortal::NeedsSignIn(portalClient()));
  EXPECT_TRUE(later.AuthenticatedUserID().isEmpty());
  EXPECT_TRUE(later.Workspaces().isEmpty());

  QVDPortal::HoldContentSyncBack(portalClient(), true);
  const qint64 requests = portalState().ContentSyncRequestCount();
  QVDPortal::BeginContentSync(portalClient());
  EXPECT_EQ(portalState().ContentSyncRequestCount(), requests + 1);
  EXPECT_EQ(later.ContentSyncRequestCount(), 0);
  EXPECT_FALSE(QVDPortal::GeneralWorker(portalClient()));

  // A second client, made with the later state, keeps a session of its own: nothing of the
  // first one's sign-in, workspace access or held content.
  QVDPortal::PortalClient second(later);
  EXPECT_TRUE(QVDPortal::AccessValidated(portalClient()));
  EXPECT_FALSE(QVDPortal::AccessValidated(second));
  EXPECT_TRUE(QVDPortal::WorkspaceSettings(portalClient()).has_value());
  EXPECT_FALSE(QVDPortal::WorkspaceSettings(second).has_value());
  EXPECT_TRUE(QVDPortal::NeedsSignIn(second));
  EXPECT_FALSE(QVDPortal::NeedsSignIn(portalClient()));
}

// A client let go of is told nothing more: the store's saves and the portal's answers, which it
// listened to while it lived, reach nobody once it is gone.
TEST_F(PortalTest, AClientLetGoOfIsToldNothingMore) {
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  ASSERT_TRUE(refreshFinishes());
  // Taken after the sign-in's refresh has ended, so that only the calls below could still change
  // the count.
  const qint64 asked = portalState().ContentSyncRequestCount();
  mClient.reset();
  T7NApp::tellSaved();
  QVDAPIClient request(QVDPortal::Settings().baseURL, QVDPortal::Settings().publishableKey);
  request.Get(QStringLiteral("/auth/v1/health"), message);
  QCoreApplication::processEvents();  // the answer's news, queued for the user-interface thread
  EXPECT_EQ(portalState().ContentSyncRequestCount(), asked);
}

TEST_F(PortalTest, ARefreshTokenLeftInThePreferencesMovesToTheCredentialStore) {
  QString message;
  // Signs in past the program's session code, which gives the test a valid refresh token that the
  // credential store does not hold.
  QVDAPIClient api(mPortal->baseURL(), mPortal->publishableKey());
  const auto reply = api.SignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, message);
  mPreferences->StringValue("qvdportal.session.email", "demo@orvel.test");
  mPreferences->StringValue("qvdportal.session.refresh", reply->value("refresh_token").toString());
  QVDPortalAuth& auth = QVDPortal::Auth(portalClient());
  ASSERT_TRUE(auth.HasSavedSignIn());
  ASSERT_TRUE(auth.Refresh(message)) << message.toStdString();
  EXPECT_FALSE(mPreferences->contains("qvdportal.session.refresh"));
  const auto stored = mCredentials->read(kRefreshEntry);
  ASSERT_TRUE(stored.has_value());
  EXPECT_NE(*stored, reply->value("refresh_token").toString());  // the portal rotated it
}

// Goes through the starts in one sequence, each building on what the one before saved: no sign-in,
// one workspace, several, no network, refused. The order matters, and so do the restarts between
// them.
TEST_F(PortalTest, StartPaths) {
  QString message;
  // No saved sign-in: nothing is asked of the portal.
  EXPECT_FALSE(QVDPortal::PrepareStartup(portalClient(), message));
  EXPECT_EQ(message, "Sign-in is required.");
  EXPECT_TRUE(mPortal->requests().isEmpty());

  // One workspace: activated, nothing left to choose.
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  restart();
  ASSERT_TRUE(QVDPortal::PrepareStartup(portalClient(), message)) << message.toStdString();
  EXPECT_FALSE(QVDPortal::WorkspaceSelectionRequired(portalClient()));
  EXPECT_FALSE(QVDPortal::NeedsSignIn(portalClient()));
  EXPECT_TRUE(portalState().WorkspaceContentIsBoundTo(mDemo.workspaceID));
  EXPECT_TRUE(QVDPortal::AccessValidated(portalClient()));

  // Several: a choice, nothing activated, the remembered one preselected.
  const QString second = mPortal->addWorkspace("Second", mDemo.accountID);
  mPreferences->StringValue(QVDPortal::SelectedWorkspaceKey(portalClient()), second.toUpper());
  restart();
  ASSERT_TRUE(QVDPortal::PrepareStartup(portalClient(), message)) << message.toStdString();
  EXPECT_TRUE(QVDPortal::WorkspaceSelectionRequired(portalClient()));
  EXPECT_EQ(portalState().SelectedWorkspace()->ID, second);
  EXPECT_FALSE(portalState().WorkspaceContentIsBoundTo(second));
  ASSERT_TRUE(QVDPortal::SelectWorkspace(portalClient(), " " + mDemo.workspaceID + " ", message)) << message.toStdString();
  EXPECT_FALSE(QVDPortal::WorkspaceSelectionRequired(portalClient()));
  EXPECT_EQ(mPreferences->StringValue(QVDPortal::SelectedWorkspaceKey(portalClient())), mDemo.workspaceID);

  // No network: the snapshot stands in, the failure text stays. With several workspaces listed
  // the user is asked, and only the one whose content the snapshot holds can be opened.
  const QString third = mPortal->addWorkspace("Third", mDemo.accountID);
  // The third workspace reaches the client with this list. Choosing the first one again then
  // leaves a snapshot that lists all three and holds the content of that one.
  ASSERT_TRUE(QVDPortal::LoadWorkspaces(portalClient(), message)) << message.toStdString();
  ASSERT_TRUE(QVDPortal::SelectWorkspace(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  ASSERT_EQ(portalState().Workspaces().size(), 3);
  restart();
  mPortal->setFault(PortalStandIn::kRefreshToken, {Fault::Kind::Drop});  // also the retry of a reused connection
  // The start succeeds and still leaves a message: true says that the program can go on, the text
  // says why it is offline.
  ASSERT_TRUE(QVDPortal::PrepareStartup(portalClient(), message));
  EXPECT_FALSE(message.isEmpty());
  EXPECT_TRUE(portalState().UsingOfflineCache());
  EXPECT_FALSE(QVDPortal::NeedsSignIn(portalClient()));
  EXPECT_TRUE(QVDPortal::WorkspaceSelectionRequired(portalClient()));
  EXPECT_TRUE(portalState().WorkspaceContentIsBoundTo(mDemo.workspaceID));
  mPortal->clearRequests();
  EXPECT_FALSE(QVDPortal::SelectWorkspace(portalClient(), third, message));
  EXPECT_EQ(message, "While working offline only the workspace used last can be opened. Choose it, or connect to "
                     "the portal to open another one.");
  ASSERT_TRUE(QVDPortal::SelectWorkspace(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  EXPECT_FALSE(QVDPortal::WorkspaceSelectionRequired(portalClient()));
  EXPECT_TRUE(portalState().WorkspaceContentIsBoundTo(mDemo.workspaceID));
  EXPECT_TRUE(mPortal->requests().isEmpty()) << "an offline choice asks nothing of the portal";

  // Refused (401): no cached access, the sign-in window must open. The renewal whose connection
  // ended above may have been taken by the portal, and the message says so.
  restart();
  mPortal->setFault(PortalStandIn::kRefreshToken, {Fault::Kind::Status, 401, R"({"msg":"Revoked."})", 1});
  EXPECT_FALSE(QVDPortal::PrepareStartup(portalClient(), message));
  EXPECT_EQ(message, "The portal did not answer when your saved sign-in was last renewed, and it no longer accepts it. "
                     "Please enter your password again.");
  EXPECT_FALSE(portalState().UsingOfflineCache());
}

// Without the portal a start goes on from the snapshot only while it is at most seven days old,
// was saved for the account signing in, and holds the content of the workspace it names.
TEST_F(PortalTest, TheOfflineSnapshotStandsInOnlyWhileFreshTheOwnersAndBoundToItsWorkspace) {
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  restart();
  ASSERT_TRUE(QVDPortal::PrepareStartup(portalClient(), message)) << message.toStdString();
  const std::optional<QJsonObject> saved = QVDCache().LoadSnapshot();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->value("content_workspace_id").toString(), mDemo.workspaceID);
  // cached_at counts seconds since 1970. Six days are 518,400 seconds and eight are 691,200, on
  // either side of the seven-day limit of 604,800.
  const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
  const QJsonObject otherSettings{{"workspace_id", "another-workspace"}};
  // An empty key leaves the snapshot as saved, the control which shows that the others fail for
  // their own change. The owner's address is compared trimmed and without regard to case, and an
  // empty owner is refused, not taken for a match. The last two mix in content or settings of
  // another workspace.
  const struct {
    const char* what;
    QString key;
    QJsonValue value;
    bool standsIn;
  } cases[] = {
      {"as saved", {}, {}, true},
      {"six days old", "cached_at", now - 6 * 86400, true},
      {"eight days old", "cached_at", now - 8 * 86400, false},
      {"the owner in other letters", "user_email", " " + QString(PortalStandIn::kDemoEmail).toUpper() + " ", true},
      {"another account's", "user_email", "someone@orvel.test", false},
      {"no owner", "user_email", "", false},
      {"content of another workspace", "content_workspace_id", "another-workspace", false},
      {"settings of another workspace", "workspace_settings_response", otherSettings, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QJsonObject snapshot = *saved;
    if (!c.key.isEmpty()) snapshot.insert(c.key, c.value);
    ASSERT_TRUE(QVDCache().SaveSnapshot(snapshot));
    restart();
    // With the connection dropped at the renewal only the snapshot can let the start go on, so the
    // result shows whether it was accepted.
    mPortal->setFault(PortalStandIn::kRefreshToken, {Fault::Kind::Drop});
    EXPECT_EQ(QVDPortal::PrepareStartup(portalClient(), message), c.standsIn);
    EXPECT_EQ(portalState().UsingOfflineCache(), c.standsIn);
    EXPECT_EQ(portalState().WorkspaceContentIsBoundTo(mDemo.workspaceID), c.standsIn);
  }
}

// A snapshot that no longer reads costs only the portal's content: while the portal is away the
// start goes on offline, with no workspace to choose and no sign-in asked; a refusal still asks.
TEST_F(PortalTest, ASnapshotThatNoLongerReadsLeavesAnOfflineStartWithoutIt) {
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  restart();
  ASSERT_TRUE(QVDPortal::PrepareStartup(portalClient(), message)) << message.toStdString();
  const QString file = QDir(QVDCache().Folder()).filePath("workspace-access.cache");
  QFile snapshot(file);
  ASSERT_TRUE(snapshot.open(QIODevice::ReadOnly));
  const QByteArray saved = snapshot.readAll();
  snapshot.close();
  QByteArray changed = saved;
  // XOR with a value other than zero changes each of the 16 bytes, whatever it was, and keeps the
  // length. The half file shows its damage by its size, this one only by its content.
  for (qsizetype i = changed.size() / 2; i < changed.size() / 2 + 16; ++i) changed[i] = char(changed[i] ^ 0x5a);
  const QList<std::pair<const char*, QByteArray>> damages = {{"cut to half", saved.left(saved.size() / 2)},
                                                             {"16 changed bytes", changed}};
  for (const auto& [what, bytes] : damages) {
    SCOPED_TRACE(what);
    // Without truncation the end of the longer file written before could remain behind the
    // shortened bytes.
    ASSERT_TRUE(snapshot.open(QIODevice::WriteOnly | QIODevice::Truncate) && snapshot.write(bytes) == bytes.size());
    snapshot.close();
    restart();
    mPortal->setFault(PortalStandIn::kRefreshToken, {Fault::Kind::Drop});
    ASSERT_TRUE(QVDPortal::PrepareStartup(portalClient(), message));
    EXPECT_TRUE(portalState().UsingOfflineCache());
    EXPECT_TRUE(portalState().Workspaces().isEmpty());
    EXPECT_FALSE(QVDPortal::NeedsSignIn(portalClient()));
    EXPECT_FALSE(QVDPortal::WorkspaceSelectionRequired(portalClient()));

    restart();
    mPortal->setFault(PortalStandIn::kRefreshToken, {Fault::Kind::Status, 401, R"({"msg":"Revoked."})", 1});
    EXPECT_FALSE(QVDPortal::PrepareStartup(portalClient(), message));
    EXPECT_FALSE(portalState().UsingOfflineCache());
    // The refusal dropped the saved sign-in, which the next pass needs for its offline start.
    ASSERT_TRUE(signIn(message)) << message.toStdString();
  }
}

TEST_F(PortalTest, AFailedChoiceKeepsTheCurrentWorkspaceAndSignOutForgetsTheSession) {
  QString message;
  const QString second = mPortal->addWorkspace("Second", mDemo.accountID);
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  ASSERT_TRUE(QVDPortal::SelectWorkspace(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  int cleared = 0;
  // Counts how often the view is cleared, which must happen only when a choice takes effect: 0
  // after the two failures, 1 after the success.
  QVDPortal::setWorkspaceViewClearer(portalClient(), [&] { ++cleared; });

  // Fails the choice halfway: the portal answers, but with another workspace's libraries. The
  // current workspace has to stay selected and bound, so nothing may be exchanged before the new
  // content is checked.
  mPortal->setFault(PortalStandIn::kLibraries, {Fault::Kind::OtherWorkspace, 0, {}, 1});
  EXPECT_FALSE(QVDPortal::SelectWorkspace(portalClient(), second, message));
  EXPECT_EQ(message, "The portal returned managed libraries for a different workspace.");
  EXPECT_FALSE(QVDPortal::SelectWorkspace(portalClient(), "not-listed", message));
  EXPECT_EQ(message, "That workspace is no longer available.");
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(portalState().SelectedWorkspace()->ID, mDemo.workspaceID);
  EXPECT_TRUE(portalState().WorkspaceContentIsBoundTo(mDemo.workspaceID));

  ASSERT_TRUE(QVDPortal::SelectWorkspace(portalClient(), second, message)) << message.toStdString();
  EXPECT_EQ(cleared, 1);

  QVDPortal::SignOut(portalClient());
  EXPECT_EQ(portalState().RememberedEmail(), "demo@orvel.test");
  EXPECT_TRUE(QVDPortal::NeedsSignIn(portalClient()));
  EXPECT_EQ(portalState().SelectedWorkspace(), nullptr);
  EXPECT_TRUE(QVDPortal::CreateAPIClient(portalClient()).AccessToken.isEmpty());
  restart();
  EXPECT_FALSE(QVDPortal::PrepareStartup(portalClient(), message));
  EXPECT_EQ(message, "Sign-in is required.");
}

TEST_F(PortalTest, AWorkerWhoseJobThrowsStillFinishesAndFreesItsSlot) {
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  portalState().BeginBackgroundRefresh();
  QVDPortalWorker* refresh = QVDPortal::GeneralWorker(portalClient());
  ASSERT_NE(refresh, nullptr);
  // One slot holds the running refresh. This second request starts no other worker but is kept as
  // pending and follows when the slot is free.
  portalState().BeginBackgroundRefresh();
  EXPECT_TRUE(QVDPortal::BackgroundRefreshPending(portalClient()));
  // The pending refresh runs once the first is finished; then the slot is free.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()); }, 10000));
  EXPECT_NE(portalState().ContentSyncStatus(), "Data sync paused - Refresh access to retry");

  auto* worker = new QVDPortalWorker(QVDPortalWorker::WorkTypes::SettingsSave, portalClient());
  // An exception that left the thread's run function would end the program. The worker has to
  // catch it, report the work as completed without success and put what() behind its own sentence.
  worker->Job = [](QVDPortalWorker&, QString&) -> bool { throw std::runtime_error("disk full"); };
  bool finished = false;
  QObject::connect(worker, &QVDPortalWorker::UserInterfaceUpdate, [&](const QVariantMap& update) {
    finished = update.value("completed").toBool();
    EXPECT_FALSE(worker->Succeeded);
    EXPECT_EQ(worker->ErrorMessage, "The portal work could not be completed: disk full");
  });
  worker->start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
}

// The program may end as soon as a worker's thread says it finished; OpenSSL's exit handler for
// the thread would then never run and its state (here its random generator, as SQLCipher uses it
// for the portal cache) would leak.
TEST_F(PortalTest, AWorkerFreesItsThreadsOpenSslStateBeforeItFinishes) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "Needs AddressSanitizer to tell whether OpenSSL's memory was freed.";
#else
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  auto* worker = new QVDPortalWorker(QVDPortalWorker::WorkTypes::SettingsSave, portalClient());
  std::atomic<const void*> generator = nullptr;
  worker->Job = [&](QVDPortalWorker&, QString&) {
    unsigned char salt[16];
    // Asks for the random generator that OpenSSL keeps for the calling thread, so it has to be
    // called inside the job. RAND_bytes then draws from the same generator.
    generator = RAND_get0_public(nullptr);
    return RAND_bytes(salt, sizeof salt) == 1;
  };
  // -1 means not asked yet, which lets the wait below tell that apart from 0, freed, and from a
  // block still held.
  std::atomic<int> stillHeld = -1;
  // On the worker's thread, after its work and before QThread::wait() returns.
  QObject::connect(worker, &QThread::finished, worker, [&] { stillHeld = __sanitizer_get_ownership(generator.load()); },
                   Qt::DirectConnection);
  worker->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return stillHeld != -1; }, 5000));
  // A null pointer belongs to no heap block either, so without this check the 0 below would prove
  // nothing.
  ASSERT_NE(generator.load(), nullptr);
  EXPECT_EQ(stillHeld, 0);
#endif
}

TEST_F(PortalTest, SignInWorkerForgetsThePasswordAndReportsARefusal) {
  auto* worker = new QVDPortalWorker(QVDPortalWorker::WorkTypes::PortalSignIn, portalClient());
  worker->PortalEmail = PortalStandIn::kDemoEmail;
  worker->PortalPassword = "wrong";
  bool done = false;
  QObject::connect(worker, &QVDPortalWorker::PortalSignInFinished, [&](QVDPortalWorker* w) {
    done = true;
    EXPECT_FALSE(w->Succeeded);
    EXPECT_TRUE(w->PortalPassword.isEmpty());
    EXPECT_TRUE(w->WorkspacesResponse.isEmpty());
    EXPECT_EQ(w->ErrorMessage, "Invalid login credentials");
  });
  worker->start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
}

TEST(PortalHelpers, UUIDAndServerDateTime) {
  // The form is 8-4-4-4-12 with hyphens, and spaces around it are allowed. The refused ones have
  // no hyphens, groups of 3 and 5 digits, a version digit of 0 at the head of the third group, and
  // a C at the head of the fourth, where the variant calls for 8, 9, A or B.
  EXPECT_TRUE(QVDPortal::IsUUID("  3F2504E0-4F89-41D3-9A0C-0305E82C3301 "));
  EXPECT_FALSE(QVDPortal::IsUUID("3F2504E04F8941D39A0C0305E82C3301"));
  EXPECT_FALSE(QVDPortal::IsUUID("3F2504E0-4F8-941D3-9A0C-0305E82C3301"));
  EXPECT_FALSE(QVDPortal::IsUUID("3F2504E0-4F89-01D3-9A0C-0305E82C3301"));
  EXPECT_FALSE(QVDPortal::IsUUID("3F2504E0-4F89-41D3-CA0C-0305E82C3301"));
}

TEST(PortalHelpers, ServerDateTimesAreUTCMinutesWhateverTheLocalClock) {
  const auto utc = [](int year, int month, int day, int hour, int minute) {
    return std::optional<QDateTime>(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()));
  };
  // The tests run in Europe/Berlin, whose clocks skip 02:00 to 03:00 on 29 March 2026 and go
  // through 02:00 to 03:00 twice on 25 October 2026.
  const struct {
    const char* text;
    std::optional<QDateTime> expected;
  } cases[] = {
      {"", std::nullopt},
      {"2024-05-01", std::nullopt},
      {"2024-05-01 12:34", utc(2024, 5, 1, 12, 34)},
      {"2024-05-01T12:34:56.789+02:00", utc(2024, 5, 1, 12, 34)},
      {"2026-03-29T02:30:00Z", utc(2026, 3, 29, 2, 30)},
      {"2026-10-25T02:30:00+01:00", utc(2026, 10, 25, 2, 30)},
      {"2024-02-30T10:00:00Z", std::nullopt},
      {"2024-05-01T24:00:00Z", std::nullopt},
  };
  // The clock reading is taken as UTC and the offset is not applied: 12:34:56.789+02:00 gives
  // 12:34, not 10:34, with the seconds cut off. Times that the local clock skips or repeats come
  // out unchanged too. A date without a time, 30 February and the hour 24 give no value.
  for (const auto& c : cases) {
    EXPECT_EQ(QVDPortal::ParseServerDateTime(c.text), c.expected) << c.text;
  }
}

TEST_F(PortalTest, AWorkspaceListedTwiceIsOneEntryWhoseRightsAreThoseOfTheChoice) {
  const auto entry = [](const char* id, const char* role) {
    return QJsonObject{{"workspace_id", id}, {"display_name", QString("Press ") + role}, {"role", role}};
  };
  // IDs that differ only in case or outer spaces are the same workspace, and the first entry wins
  // with its spelling and its role: " W1 " as owner before "w1" as member gives W1, owned. With
  // two real workspaces the owned w2 is preferred although w1 is listed first.
  const struct {
    const char* name;
    QJsonArray list;
    QStringList ids;
    QString selected;
    bool owned;
  } cases[] = {
      {"member first", {entry("w1", "member"), entry("W1", "owner")}, {"w1"}, "w1", false},
      {"owner first", {entry(" W1 ", "owner"), entry("w1", "member")}, {"W1"}, "W1", true},
      {"two workspaces", {entry("w1", "member"), entry("w2", "owner")}, {"w1", "w2"}, "w2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QVDPortal::ApplyWorkspaces(portalClient(), QJsonObject{{"workspaces", c.list}});
    QVDPortal::ChoosePreferredWorkspace(portalClient());
    QStringList ids;
    for (const auto& workspace : portalState().Workspaces()) ids << workspace->ID;
    EXPECT_EQ(ids, c.ids);
    const auto selected = portalState().SelectedWorkspace();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->ID, c.selected);
    EXPECT_EQ(selected->IsOwnedWorkspace(), c.owned);
  }
}

TEST_F(PortalTest, RefreshesOnTwoThreadsAtOnceRedeemTheRefreshTokenOnce) {
  QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
  QVDPortal::Auth(portalClient()).setClock([&] { return now; });
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  now = now.addSecs(3600);  // the access token has expired; the portal redeems a refresh token once
  mPortal->clearRequests();
  std::atomic<int> renewed{0};
  const auto refresh = [&] {
    QString failure;
    if (QVDPortal::Auth(portalClient()).Refresh(failure)) ++renewed;
  };
  std::unique_ptr<QThread> first(QThread::create(refresh)), second(QThread::create(refresh));
  first->start();
  second->start();
  // Waiting this way keeps this thread's events running, which anything the refreshes queue for it
  // needs; a plain wait on the threads would hold them up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->isFinished() && second->isFinished(); }, 10000));
  EXPECT_EQ(renewed, 2);
  // One request for two successes: the refresh that comes second has to use what the first one
  // brought. Sending the old refresh token again would be refused, as the portal has already spent
  // it.
  EXPECT_EQ(mPortal->requests().size(), 1);
  EXPECT_TRUE(QVDPortal::Auth(portalClient()).HasSavedSignIn());
}

TEST_F(PortalTest, ARefreshAnsweredAfterSignOutDoesNotSignInAgain) {
  QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
  QVDPortal::Auth(portalClient()).setClock([&] { return now; });
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  now = now.addSecs(3600);
  // The user signs out while a worker's refresh waits for the portal's answer.
  mPortal->setRequestObserver([this](const PortalStandIn::Request&) { QVDPortal::Auth(portalClient()).SignOut(); });
  // Starts as true, so a refresh that never wrote its result would not pass for a refused one.
  std::atomic<bool> renewed{true};
  std::unique_ptr<QThread> worker(QThread::create([&] {
    QString failure;
    renewed = QVDPortal::Auth(portalClient()).Refresh(failure);
  }));
  worker->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 10000));
  mPortal->setRequestObserver({});
  // The answer renews a session that has ended meanwhile. Keeping it would undo the sign-out in
  // memory and in the credential store, so both are looked at.
  EXPECT_FALSE(renewed);
  EXPECT_FALSE(QVDPortal::Auth(portalClient()).HasSavedSignIn());
  EXPECT_TRUE(QVDPortal::Auth(portalClient()).AccessToken().isEmpty());
  EXPECT_FALSE(mCredentials->read(kRefreshEntry).has_value());
}

TEST_F(PortalTest, WithoutAReachableCredentialStoreTheRefreshTokenIsKeptEncipheredForTheNextRun) {
  Credentials::setSystemStoreReachable(false);
  // Each call makes a store with the same name and folder but none of the earlier one's memory, as
  // a new run would.
  const auto storeOfARun = [this] { return std::make_shared<SystemCredentialStore>("Vexo Orvel 2 test", path("data")); };
  Credentials::setStore(storeOfARun());
  // The message handler is a plain function pointer, so its lambda cannot capture and needs a list
  // with static storage. Such a list keeps its lines if the test is repeated, hence the clear.
  static QStringList log;
  log.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { log << text; });

  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  const QString signedIn = Credentials::store().read(kRefreshEntry).value_or(QString());
  Credentials::setStore(storeOfARun());  // the next run holds nothing in memory
  restart();
  const bool resumed = QVDPortal::PrepareStartup(portalClient(), message);
  const QString renewed = Credentials::store().read(kRefreshEntry).value_or(QString());

  qInstallMessageHandler(previous);
  EXPECT_TRUE(resumed) << message.toStdString();
  EXPECT_FALSE(portalState().UsingOfflineCache());
  ASSERT_FALSE(signedIn.isEmpty());
  EXPECT_NE(renewed, signedIn);  // the portal hands out a new one with each renewal
  QFile preferences(path("prefs.json"));
  ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
  QFile secrets(path("data/credentials.enc"));
  ASSERT_TRUE(secrets.open(QIODevice::ReadOnly));
  const QByteArray saved = preferences.readAll() + secrets.readAll();
  // Finding the address shows that the files were written and can be searched as raw bytes. Only
  // then does it mean something that neither token is found in them.
  EXPECT_TRUE(saved.contains("demo@orvel.test"));
  EXPECT_FALSE(mPreferences->contains("qvdportal.session.refresh"));
  const QString logged = log.join('\n');
  EXPECT_TRUE(logged.contains(secrets.fileName())) << logged.toStdString();
  for (const QString& token : {signedIn, renewed}) {
    EXPECT_FALSE(saved.contains(token.toUtf8()));
    EXPECT_FALSE(logged.contains(token)) << logged.toStdString();
  }
}

TEST(PortalSettings, TheRunOnlySignInIsHonouredForALoopbackPortalAndHandedOutOnce) {
  // The host is compared as a whole: 127.0.0.1.example.com begins like a loopback address and is
  // still another host, so the sign-in from the environment is not used for it.
  const struct {
    const char* url;
    bool honoured;
  } cases[] = {{"http://127.0.0.1:8123", true}, {"http://localhost:8123/", true}, {"http://[::1]:8123", true},
               {"https://portal.example.com", false}, {"http://127.0.0.1.example.com", false}};
  qputenv("ORVEL_PORTAL_EMAIL", " demo@orvel.test ");
  qputenv("ORVEL_PORTAL_PASSWORD", " orvel-demo");
  for (const auto& c : cases) {
    qputenv("ORVEL_PORTAL_URL", c.url);
    // Clears what the case before left, so a sign-in still held from there cannot be taken for
    // this one's.
    QVDPortal::setSettings({});
    QVDPortal::setSettings(QVDPortal::SettingsFromEnvironment());
    const auto signIn = QVDPortal::TakeRunSignIn();
    ASSERT_EQ(signIn.has_value(), c.honoured) << c.url;
    if (signIn) {
      EXPECT_EQ(signIn->first, "demo@orvel.test");
      EXPECT_EQ(signIn->second, " orvel-demo");  // a password is taken as typed
    }
    EXPECT_FALSE(QVDPortal::TakeRunSignIn()) << c.url;
    EXPECT_TRUE(QVDPortal::Settings().runPassword.isEmpty()) << c.url;
  }
  // The environment belongs to the whole process, so tests that run later would read these values.
  for (const char* name : {"ORVEL_PORTAL_EMAIL", "ORVEL_PORTAL_PASSWORD", "ORVEL_PORTAL_URL"}) qunsetenv(name);
  QVDPortal::setSettings({});
}

TEST_F(PortalTest, RefreshAccessLeavesThePreferencesAndTheSessionWholeWhileTheyAreWritten) {
  QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
  QVDPortal::Auth(portalClient()).setClock([&] { return now; });
  QString message;
  mPortal->addWorkspace("Second", mDemo.accountID);
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  ASSERT_TRUE(QVDPortal::SelectWorkspace(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  // The user-interface thread keeps changing and saving the preferences while each refresh,
  // with an expired access token, renews the session and reloads the list and the content. Only
  // that thread may touch them: a worker reading them meanwhile reads freed memory now and then,
  // which the sanitizers report.
  int written = 0;
  for (int round = 0; round < 50; ++round) {
    // Each round moves the clock by a full token lifetime, so the refresh cannot make do with the
    // token it has.
    now = now.addSecs(3600);
    portalState().BeginBackgroundRefresh();
    ASSERT_NE(QVDPortal::GeneralWorker(portalClient()), nullptr);
    QDeadlineTimer deadline(20000);
    while (QVDPortal::GeneralWorker(portalClient()) && !deadline.hasExpired()) {
      for (int i = 0; i < 100; ++i, ++written) {
        // Sixty-four keys are written in turn while the one 32 places away is removed: at 0 busy.0
        // is written and busy.32 removed, at 32 the reverse. Entries are thus made and freed all
        // the time, which exposes a reader on another thread.
        mPreferences->StringValue(QString("busy.%1").arg(written % 64), QString(64, QChar('a' + written % 26)));
        mPreferences->remove(QString("busy.%1").arg((written + 32) % 64));
      }
      if (written % 2000 == 0) mPreferences->save();
      // What the worker queues for this thread runs here, between two batches of changes and not
      // in the middle of one.
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(QVDPortal::GeneralWorker(portalClient()), nullptr) << round;
    EXPECT_NE(portalState().ContentSyncStatus(), "Data sync paused - Refresh access to retry") << round;
  }
  QCoreApplication::processEvents();  // a session save queued by the last refresh
  mPreferences->save();

  const T7NDictionary saved(path("prefs.json"), QString());
  EXPECT_FALSE(saved.wasDamaged()) << saved.damageReason().toStdString();
  EXPECT_TRUE(QVariantMap(saved) == QVariantMap(*mPreferences));
  EXPECT_EQ(saved.StringValue("qvdportal.session.email"), "demo@orvel.test");
  EXPECT_EQ(saved.StringValue("qvdportal.session.user_id"), mDemo.accountID.toLower());
  EXPECT_EQ(saved.StringValue(QVDPortal::SelectedWorkspaceKey(portalClient())), mDemo.workspaceID);
  EXPECT_EQ(portalState().SelectedWorkspace()->ID, mDemo.workspaceID);
  EXPECT_TRUE(portalState().WorkspaceContentIsBoundTo(mDemo.workspaceID));
  // The saved sign-in is the portal's latest: a new start resumes it.
  restart();
  EXPECT_TRUE(QVDPortal::PrepareStartup(portalClient(), message)) << message.toStdString();
  EXPECT_FALSE(portalState().UsingOfflineCache());
}

TEST_F(PortalTest, AWorkspaceChosenWhileAccessIsRefreshedStaysChosen) {
  QString message;
  const QString second = mPortal->addWorkspace("Second", mDemo.accountID);
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  ASSERT_TRUE(QVDPortal::SelectWorkspace(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  // The refresh begins while the first workspace is selected and may bring its result when the
  // second is already chosen. That result must not put the old selection, content or settings
  // back.
  portalState().BeginBackgroundRefresh();
  ASSERT_TRUE(QVDPortal::SelectWorkspace(portalClient(), second, message)) << message.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()); }, 10000));
  EXPECT_EQ(portalState().SelectedWorkspace()->ID, second);
  EXPECT_TRUE(portalState().WorkspaceContentIsBoundTo(second));
  EXPECT_TRUE(QVDPortal::WorkspaceResponseMatches(QVDPortal::WorkspaceSettings(portalClient()), second));
  EXPECT_TRUE(QVDPortal::AccessValidated(portalClient()));
  EXPECT_NE(portalState().ContentSyncStatus(), "Data sync paused - Refresh access to retry");
}

namespace {
// The system's store answers through the event loop, and what is queued runs meanwhile: here,
// once, the given work right after an entry is removed.
class CredentialStoreRunningEvents : public InMemoryCredentialStore {
public:
  std::function<void()> whileRemoving;
  void remove(const QString& entry) override {
    // The entry goes first, so the work finds it gone and can store a new one that stays.
    InMemoryCredentialStore::remove(entry);
    // The member is emptied before the work runs, so a removal made by the work itself does not
    // start it a second time.
    if (const auto work = std::exchange(whileRemoving, nullptr)) work();
  }
};
}  // namespace

TEST_F(PortalTest, TheSignedInUserOutlivesARefusalForgottenMeanwhileAndPreferencesThatLostIt) {
  auto store = std::make_shared<CredentialStoreRunningEvents>();
  mCredentials = store;
  Credentials::setStore(store);
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  const QString user = mDemo.accountID.toLower();

  // The saved sign-in is refused, and the user signs in again while the store forgets the old
  // one, as the program's refusal handler may run then.
  restart();
  mPortal->setFault(PortalStandIn::kRefreshToken, {Fault::Kind::Status, 401, R"({"msg":"Revoked."})", 1});
  bool signedInAgain = false;
  QString again;
  // Set only after the first sign-in and the restart, so that no removal made by those uses it up.
  store->whileRemoving = [&] { signedInAgain = signIn(again); };
  // This start is refused although a new session exists by then. The rest of the refusal must not
  // wipe the new user, neither in memory nor in the preferences.
  EXPECT_FALSE(QVDPortal::PrepareStartup(portalClient(), message));
  ASSERT_TRUE(signedInAgain) << again.toStdString();
  EXPECT_EQ(portalState().AuthenticatedUserID(), user);
  restart();
  ASSERT_TRUE(QVDPortal::PrepareStartupFromSnapshot(portalClient()));
  EXPECT_EQ(portalState().AuthenticatedUserID(), user) << "the next start resumes the new sign-in's user";

  // Preferences without the user: the renewal behind the window tells it again.
  mPreferences->remove("qvdportal.session.user_id");
  restart();
  ASSERT_TRUE(QVDPortal::PrepareStartupFromSnapshot(portalClient()));
  // With the entry gone from the preferences the snapshot alone does not tell who is signed in;
  // the user's ID has to come with the renewal.
  EXPECT_TRUE(portalState().AuthenticatedUserID().isEmpty());
  QVDPortal::BeginStartupBehindWindow(portalClient());
  ASSERT_TRUE(refreshFinishes());
  EXPECT_EQ(portalState().AuthenticatedUserID(), user);
}

// The portal spends the saved refresh token as it answers a renewal: the quit waits for the answer
// of one under way, within its bound, and keeps what it brought. An answer that comes later goes
// nowhere, and the next start can only say what happened and ask for the password.
TEST_F(PortalTest, AQuitWaitsForTheRenewalUnderWayAndKeepsItsAnswer) {
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  ASSERT_TRUE(refreshFinishes());
  // Longer than either wait of the quit, so it is the quit's own bound that ends the waiting and
  // not the request's timeout.
  setRequestTimeout(10000);
  const auto renewalsAsked = [this] {
    const auto requests = mPortal->requests();
    return std::count_if(requests.begin(), requests.end(),
                         [](const auto& request) { return request.path.contains("grant_type=refresh_token"); });
  };
  const struct {
    const char* name;
    bool answeredWithinTheBound;
  } cases[] = {{"answered while the quit waits", true}, {"answered after the quit", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    auto settings = QVDPortal::Settings();
    // With 5000 ms the answer, sent after 300 ms, comes well within the bound. With 300 ms no
    // answer is sent until Shutdown has returned, so the bound has to run out.
    settings.quitWaitMs = c.answeredWithinTheBound ? 5000 : 300;
    QVDPortal::setSettings(settings);
    mPortal->setFault(PortalStandIn::kRefreshToken, {Fault::Kind::Stall});
    const auto asked = renewalsAsked();
    ASSERT_TRUE(QVDPortal::PrepareStartupFromSnapshot(portalClient()));
    QVDPortal::BeginStartupBehindWindow(portalClient());
    ASSERT_TRUE(QTest::qWaitFor([&] { return renewalsAsked() > asked; }, 5000));
    // Set before Shutdown, because that call keeps this thread until the answer or the bound; the
    // timer has to fire while it waits.
    if (c.answeredWithinTheBound) QTimer::singleShot(300, mPortal.get(), [this] { mPortal->answerStalled(); });
    QVDPortal::Shutdown(portalClient());
    if (!c.answeredWithinTheBound) mPortal->answerStalled();  // the portal renews, its answer going nowhere
    restart();
    // An answer that was kept holds the new refresh token, and the start succeeds. Otherwise the
    // saved token is the one the portal has already spent, so the start fails.
    EXPECT_EQ(QVDPortal::PrepareStartup(portalClient(), message), c.answeredWithinTheBound) << message.toStdString();
    if (!c.answeredWithinTheBound) {
      EXPECT_EQ(message, "The portal did not answer when your saved sign-in was last renewed, and it no longer "
                         "accepts it. Please enter your password again.");
      ASSERT_TRUE(signIn(message)) << message.toStdString();
    }
  }
}
