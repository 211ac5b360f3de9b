// Access tokens the portal revokes while the workers run: each worker request refused (401)
// renews the sign-in once, shared between workers, and goes again; a refused renewal ends as an
// expired sign-in. Against the stand-in portal, with the real content sync and history search.

#include <QJsonArray>
#include <QThread>
#include <QTimeZone>
#include <QWidget>
#include <atomic>

#include "colour/T7NCMToleranceSet.h"
#include "controls/MainGUIHook.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "library_store/SpotColorLibrary.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalSync.h"
#include "preferences/StorageSettings.h"
#include "support/HistoryValuesSessionFixture.h"
#include "support/PortalFixture.h"

namespace {

using Fault = PortalStandIn::Fault;

const QString kExpired = "Your saved sign-in has expired. Please enter your password again.";

class PortalAccessRenewalTest : public PortalTest {
protected:
  // The filter values' session of the fixture's portal state.
  QVDPortal::HistoryValuesSession& historyValues() { return mHistoryValues.of(portalState()); }
  HeldHistoryValues mHistoryValues;

  void SetUp() override {
    PortalTest::SetUp();
    auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
    tolerances->defaultMCondition = T7NCM::MeasurementModes::M0;
    T7NCM::setDefaultTolerance(tolerances);
    SpotColorLibrary::Init();
    startTrustedDownloads();
    if (HasFatalFailure()) return;
    mPortal->seedDemoLibraries(mDemo.workspaceID);
    jobStore().setHistory(T7NApp::HistoryDB().GetDatabase(path("history.db"), StorageSettings::historyDatabaseKey(),
                                                          T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(jobStore().history());
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
    MainGUI::setCurrent(&mMainWindow);
    portalState().setContentSyncStatusListener([this] { mStatuses << portalState().ContentSyncStatus(); });
    QVDPortal::setHistoryListener(portalClient(), {.Changed = [] {}, .SuggestionsChanged = [](bool) {}});
  }
  void TearDown() override {
    EXPECT_TRUE(workersFinish());
    mPortal->setRequestObserver({});
    PortalTest::TearDown();
  }

  // Revokes every access token as the first request whose path holds `part` arrives, so that
  // this very request is refused.
  void expireTokensAt(const QString& part) {
    auto struck = std::make_shared<std::atomic<bool>>(false);
    mPortal->setRequestObserver([this, part, struck](const PortalStandIn::Request& request) {
      if (request.path.contains(part) && !struck->exchange(true)) mPortal->expireAccessTokens();
    });
  }
  int renewals() const {
    int count = 0;
    for (const auto& request : mPortal->requests()) count += request.path.contains("grant_type=refresh_token");
    return count;
  }
  // The requests the portal refused: each is the one sent right before a renewal.
  QStringList refusedRequests() const {
    const auto sent = mPortal->requests();
    QStringList refused;
    for (qsizetype i = 1; i < sent.size(); ++i)
      if (sent[i].path.contains("grant_type=refresh_token")) refused << sent[i - 1].path;
    return refused;
  }

  void startSearch() {
    mSearchEnds.clear();
    // Two of the demo jobs: the page, then their two full records.
    const QDateTime november(QDate(2026, 11, 1), QTime(0, 0), QTimeZone::utc());
    ASSERT_TRUE(QVDPortal::BeginHistorySearch(portalClient(),
        {{.name = "carton", .dates = T7NApp::DateConstraint::After(november)}, portalState().HistoryWorkspaceID()},
        [this](bool success, const QString& text, const T7NApp::PortalPage& page) {
          mSearchEnds << qMakePair(success, text);
          mPage = page;
        }));
  }
  bool workersFinish() {
    return QTest::qWaitFor(
        [this] {
          return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()) &&
                 !QVDPortal::ContentSyncPending(portalClient()) && !portalState().HistorySearchInProgress();
        },
        20000);
  }
  bool nothingShownAsFailed() const {
    return !mStatuses.join('\n').contains("paused") && !mStatuses.join('\n').contains("failed");
  }

  QWidget mMainWindow;
  QStringList mStatuses;
  QList<QPair<bool, QString>> mSearchEnds;
  T7NApp::PortalPage mPage;  // the last page a search returned
};

TEST_F(PortalAccessRenewalTest, ATokenRevokedMidSyncIsRenewedOnceAndTheRunBuildsEverything) {
  mPortal->clearRequests();
  expireTokensAt("/references");  // the catalogue library read as reference pages
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(workersFinish());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized") << mStatuses.join(" / ").toStdString();
  EXPECT_TRUE(nothingShownAsFailed()) << mStatuses.join(" / ").toStdString();
  EXPECT_EQ(renewals(), 1);
  ASSERT_EQ(refusedRequests().size(), 1);
  EXPECT_TRUE(refusedRequests().first().contains("/references"));
  EXPECT_TRUE(QVDPortal::InitialContentSyncComplete(portalClient()));
  EXPECT_TRUE(QVDPortal::Auth(portalClient()).HasSavedSignIn());

  // Everything came down despite the refusal: nothing is left for the next run.
  qint64 units = -1, colours = -1, bytes = -1;
  QVDPortal::EstimateContentSyncWork(portalClient(), units, colours, bytes);
  EXPECT_EQ(colours, 0);
  EXPECT_EQ(bytes, 0);
}

TEST_F(PortalAccessRenewalTest, ATokenRevokedMidSearchIsRenewedOnceAndThePagePublished) {
  mPortal->clearRequests();
  expireTokensAt("/qc-jobs/");  // the first full record after the page
  startSearch();
  ASSERT_TRUE(workersFinish());
  ASSERT_EQ(mSearchEnds.size(), 1);
  EXPECT_EQ(mSearchEnds.first(), qMakePair(true, QString()));
  EXPECT_EQ(renewals(), 1);
  ASSERT_EQ(refusedRequests().size(), 1);
  EXPECT_TRUE(refusedRequests().first().contains("/qc-jobs/"));
  EXPECT_EQ(portalState().RemoteHistoryJobs(mPage).size(), 2);
}

TEST_F(PortalAccessRenewalTest, ATokenRevokedMidCollectionIsRenewedOnceAndEveryValueCollected) {
  mPortal->clearRequests();
  expireTokensAt("/qc-jobs/");  // the first full record after the page of 500
  ASSERT_TRUE(QVDPortal::BeginHistorySuggestions(portalClient(), historyValues(), true));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::HistorySuggestionsInProgress(historyValues()); }, 20000));
  EXPECT_EQ(QVDPortal::HistorySuggestionStatus(historyValues()), "Cloud history values loaded for all dates.");
  EXPECT_EQ(renewals(), 1);
  ASSERT_EQ(refusedRequests().size(), 1);
  EXPECT_TRUE(refusedRequests().first().contains("/qc-jobs/"));
  const auto values = portalState().CloudHistorySuggestionData();
  ASSERT_TRUE(values);
  EXPECT_EQ(values->value("records").toArray().size(), 4) << "the demo's jobs, each once";
  EXPECT_TRUE(QVDPortal::Auth(portalClient()).HasSavedSignIn());
}

TEST_F(PortalAccessRenewalTest, WorkersRefusedAtOnceShareOneRenewal) {
  mPortal->expireAccessTokens();
  mPortal->clearRequests();
  QVDPortal::BeginContentSync(portalClient());
  startSearch();
  ASSERT_TRUE(workersFinish());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data synchronized") << mStatuses.join(" / ").toStdString();
  ASSERT_EQ(mSearchEnds.size(), 1);
  EXPECT_EQ(mSearchEnds.first(), qMakePair(true, QString()));
  EXPECT_EQ(renewals(), 1) << "a refresh token is good once: a second renewal would end the sign-in";
  EXPECT_TRUE(QVDPortal::Auth(portalClient()).HasSavedSignIn());
}

TEST_F(PortalAccessRenewalTest, ATokenRefusedAgainAfterItsRenewalIsTheRequestsFailure) {
  mPortal->setFault(PortalStandIn::kQcJobs,
                    Fault(Fault::Kind::Status, 401, R"({"message":"The access token is missing or has expired."})"));
  mPortal->clearRequests();
  startSearch();
  ASSERT_TRUE(workersFinish());
  ASSERT_EQ(mSearchEnds.size(), 1);
  EXPECT_EQ(mSearchEnds.first(), qMakePair(false, QString("The access token is missing or has expired.")));
  EXPECT_EQ(renewals(), 1);
  EXPECT_EQ(mPortal->requests().size(), 3) << "the page, the renewal, the page once more";
  EXPECT_TRUE(QVDPortal::Auth(portalClient()).HasSavedSignIn());
}

TEST_F(PortalAccessRenewalTest, ARefusedRenewalEndsTheSignInWithItsMessage) {
  mPortal->setFault(PortalStandIn::kRefreshToken,
                    Fault(Fault::Kind::Status, 400, R"({"error_code":"refresh_token_not_found"})"));
  mPortal->expireAccessTokens();
  startSearch();
  ASSERT_TRUE(workersFinish());
  ASSERT_EQ(mSearchEnds.size(), 1);
  EXPECT_EQ(mSearchEnds.first(), qMakePair(false, kExpired));
  EXPECT_FALSE(QVDPortal::Auth(portalClient()).HasSavedSignIn());
  EXPECT_EQ(QVDPortal::Auth(portalClient()).RememberedEmail(), PortalStandIn::kDemoEmail);
}

TEST_F(PortalAccessRenewalTest, ARenewalRefusedMidSyncPausesItUntilAccessIsRefreshed) {
  mPortal->setFault(PortalStandIn::kRefreshToken,
                    Fault(Fault::Kind::Status, 400, R"({"error_code":"refresh_token_not_found"})"));
  expireTokensAt("/references");
  QVDPortal::BeginContentSync(portalClient());
  ASSERT_TRUE(workersFinish());
  EXPECT_EQ(portalState().ContentSyncStatus(), "Data sync paused - Refresh access to retry");
  EXPECT_FALSE(QVDPortal::Auth(portalClient()).HasSavedSignIn());
  EXPECT_FALSE(QVDPortal::InitialContentSyncComplete(portalClient()));
}

}  // namespace
