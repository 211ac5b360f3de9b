// The workspace colour-library changes, sent through the portal state's calls to the stand-in.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>
#include <cmath>
#include <limits>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "portal/QVDPortalLibraries.h"
#include "support/PortalFixture.h"

namespace {

using Fault = PortalStandIn::Fault;
// The client's own refusal, given before anything is sent. The portal words its refusal
// differently ("You may not change the libraries of this workspace."), so the text expected in a
// table tells which side refused.
const QString kReadOnly = "This workspace library is read-only for the signed-in account.";

// A complete Lab colour: the default coordinates are finite and the conditions are D50 and 2, so a
// test that overrides one argument knows that this argument alone decides the outcome.
std::shared_ptr<CMLab> labColour(const QString& name, double L = 52.5, double a = 61.25, double b = -3.5) {
  auto lab = std::make_shared<CMLab>(L, a, b, "D50", "2");
  lab->name = name;
  return lab;
}

// A complete spectral colour of 36 bands rising evenly from 0.05 at band 0 to 0.05 + 0.8 * 35 / 35
// = 0.85 at band 35. The payload test counts on both the 36 and the 0.85. The illuminant and
// observer are not set here; a test that depends on them sets DefaultIll and DefaultObs.
std::shared_ptr<cmSpectral> spectralColour(const QString& name) {
  QList<double> reflectances;
  for (int band = 0; band < 36; ++band) reflectances << 0.05 + 0.8 * band / 35.0;  // a warm, reddish curve
  auto spectral = std::make_shared<cmSpectral>(reflectances, "M1");
  spectral->name = name;
  return spectral;
}

// One change the library store asks of the portal, as the table tests run it.
struct Change {
  const char* name;
  const char* route;
  std::function<bool(QString& error)> run;  // whether the call succeeded
};

}  // namespace

// Signed in to the demo workspace, which holds the library "Brand" with one colour, "Red".
class WorkspaceLibrariesTest : public PortalTest {
protected:
  void SetUp() override {
    PortalTest::SetUp();
    PortalStandInStore& store = mPortal->store();
    mLibraryID = store.createColorLibrary(mDemo.workspaceID, "Brand")->value("library_id").toString();
    QJsonObject red{{"display_name", "Red"}, {"l_value", 48.0}, {"a_value", 68.0}, {"b_value", 48.0}};
    mColourID = store.addColor(mDemo.workspaceID, mLibraryID, red)->value("color_id").toString();
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
    // Forgets the requests of the sign-in, so that a test finds only those it caused itself.
    mPortal->clearRequests();
  }

  // The portal state the client serves, whose calls the library store goes through.
  QVDPortal::PortalState& portal() const { return *mPortalState; }

  // Each change, to the workspace given (the demo one when none); creating a library always goes
  // to the selected workspace.
  QList<Change> changes(QString ws = {}) const {
    // Filled in before the lambdas below are made, because they copy ws as it then stands.
    if (ws.isEmpty()) ws = mDemo.workspaceID;
    // Local copies for the lambdas to capture by value: the list returned outlives this call, so a
    // capture by reference would dangle.
    const QString library = mLibraryID, colour = mColourID;
    return {
        {"create library", PortalStandIn::kColorLibrariesPost,
         [this](QString& e) { return portal().CreateWorkspaceLibrary("Seasonal", e).has_value(); }},
        {"rename library", PortalStandIn::kColorLibrariesPatch,
         [=, this](QString& e) { return portal().RenameWorkspaceLibrary(ws, library, "Corporate", e); }},
        {"delete library", PortalStandIn::kColorLibrariesDelete,
         [=, this](QString& e) { return portal().DeleteWorkspaceLibrary(ws, library, e); }},
        {"create colour", PortalStandIn::kColorsPost,
         [=, this](QString& e) { return portal().CreateWorkspaceColor(ws, library, labColour("Blue"), e).has_value(); }},
        {"rename colour", PortalStandIn::kColorsPatch,
         [=, this](QString& e) { return portal().RenameWorkspaceColor(ws, library, colour, "Crimson", e); }},
        {"delete colour", PortalStandIn::kColorsDelete,
         [=, this](QString& e) { return portal().DeleteWorkspaceColor(ws, library, colour, e); }},
    };
  }

  // The changes the stand-in received (every call but the reads).
  QList<PortalStandIn::Request> changesSent() const {
    // Kept in the order of requests(), so last() is the latest change. Leaving out GET matters
    // because a rename or delete starts a refresh, whose reads would otherwise mix with the
    // changes counted.
    QList<PortalStandIn::Request> sent;
    for (const auto& request : mPortal->requests()) {
      if (request.method != "GET" && request.path.contains("/qvd-api/")) sent << request;
    }
    return sent;
  }

  // The list the client holds in memory. With no answer held it comes out as an empty array, so a
  // test fails on the comparison rather than on reading an empty optional.
  QJsonArray heldLibraries() const {
    return QVDPortal::WorkspaceColorLibrariesResponse(portalClient()).value_or(QJsonObject()).value("libraries").toArray();
  }
  // The same list as the cache's snapshot has it, loaded afresh at each call. Equal to
  // heldLibraries(), it shows that a change reached the stored copy as well as the one in memory.
  QJsonArray snapshotLibraries() const {
    const QJsonObject snapshot = portal().Cache()->LoadSnapshot().value_or(QJsonObject());
    return snapshot.value("workspace_color_libraries_response").toObject().value("libraries").toArray();
  }
  QJsonArray portalLibraries() { return mPortal->store().libraries(mDemo.workspaceID, PortalStandIn::kColorLibraries); }
  QJsonArray portalColours() { return mPortal->store().colors(mDemo.workspaceID, mLibraryID); }

  QString mLibraryID;
  QString mColourID;
};

// Walks one session through the conditions of the right in turn: the workspace asked about, the
// offline state, the list last fetched and the sign-in. Each step builds on the state the one
// before left, so their order matters.
TEST_F(WorkspaceLibrariesTest, TheRightToChangeLibrariesIsTheHeldListsForTheSelectedWorkspaceOnline) {
  EXPECT_TRUE(portal().CanModifyWorkspaceLibraries(mDemo.workspaceID));
  // The identifier is compared without regard to surrounding blanks or case, while one of blanks
  // alone matches no workspace.
  EXPECT_TRUE(portal().CanModifyWorkspaceLibraries(" " + mDemo.workspaceID.toUpper() + " "));
  EXPECT_FALSE(portal().CanModifyWorkspaceLibraries("  "));
  // The account belongs to this workspace too, so the refusal comes from its not being the
  // selected one.
  const QString second = mPortal->addWorkspace("Second", mDemo.accountID);
  EXPECT_FALSE(portal().CanModifyWorkspaceLibraries(second));

  // Being offline suspends the right without discarding it: once the flag is cleared, the right is
  // there again below with no fetch in between.
  portal().setUsingOfflineCache(true);
  EXPECT_FALSE(portal().CanModifyWorkspaceLibraries(mDemo.workspaceID));
  portal().setUsingOfflineCache(false);

  // The right comes with the colour-library list: withdrawn on the portal, it holds until the
  // list is fetched again.
  setLibraryRight(false);
  EXPECT_TRUE(portal().CanModifyWorkspaceLibraries(mDemo.workspaceID));
  QString message;
  // Fetches the colour-library list anew, and with it the withdrawn right.
  ASSERT_TRUE(QVDPortal::RefreshContentMetadata(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  EXPECT_FALSE(portal().CanModifyWorkspaceLibraries(mDemo.workspaceID));

  QVDPortal::SignOut(portalClient());
  EXPECT_FALSE(portal().CanModifyWorkspaceLibraries(mDemo.workspaceID));
}

TEST_F(WorkspaceLibrariesTest, ALibraryCreatedJoinsTheHeldListAndTheSnapshotAndRenamingAndDeletingAskForARefresh) {
  // Filled beforehand to show that a successful call empties the error, and does not merely leave
  // it alone.
  QString error = "stale";
  const auto library = portal().CreateWorkspaceLibrary("  Seasonal  ", error);
  ASSERT_TRUE(library.has_value()) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  const QString id = library->value("library_id").toString();
  EXPECT_TRUE(QVDPortal::IsUUID(id));
  EXPECT_EQ(library->value("display_name").toString(), "Seasonal");
  EXPECT_FALSE(library->value("updated_at").toString().isEmpty());
  EXPECT_EQ(library->value("workspace_id").toString(), mDemo.workspaceID);
  // The default of -1 tells a missing count from a real 0.
  EXPECT_EQ(library->value("color_count").toInteger(-1), 0);
  ASSERT_EQ(changesSent().size(), 1);
  EXPECT_EQ(changesSent()[0].method, "POST");
  // The whole body is compared, so this also shows that nothing but the trimmed name is sent.
  EXPECT_EQ(QJsonDocument::fromJson(changesSent()[0].body).object(), QJsonObject({{"display_name", "Seasonal"}}));
  EXPECT_EQ(heldLibraries().size(), 2);
  EXPECT_EQ(heldLibraries().last().toObject(), *library);
  EXPECT_EQ(snapshotLibraries(), heldLibraries());
  EXPECT_FALSE(refreshRunning());  // the library manager asks for one itself

  // Both the identifier and the name carry blanks; the call succeeds because the identifier is
  // trimmed before it goes into the path.
  ASSERT_TRUE(portal().RenameWorkspaceLibrary(mDemo.workspaceID, " " + id + " ", " Winter ", error)) << error.toStdString();
  EXPECT_EQ(changesSent().last().method, "PATCH");
  EXPECT_EQ(QJsonDocument::fromJson(changesSent().last().body).object(), QJsonObject({{"display_name", "Winter"}}));
  EXPECT_EQ(heldLibraries().last().toObject().value("display_name"), "Seasonal");  // until the refresh answers
  EXPECT_TRUE(refreshRunning());
  ASSERT_TRUE(refreshFinishes());
  EXPECT_EQ(heldLibraries().last().toObject().value("display_name"), "Winter");

  ASSERT_TRUE(portal().DeleteWorkspaceLibrary(mDemo.workspaceID, id, error)) << error.toStdString();
  EXPECT_EQ(changesSent().last().method, "DELETE");
  // Unlike a rename, a delete takes the library out of the held list and the snapshot at once.
  // This has to be checked before refreshFinishes(), after which the portal's answer would give
  // the same result.
  EXPECT_EQ(heldLibraries().size(), 1);
  EXPECT_EQ(heldLibraries()[0].toObject().value("library_id").toString(), mLibraryID);
  EXPECT_EQ(snapshotLibraries(), heldLibraries());
  EXPECT_TRUE(refreshRunning());
  ASSERT_TRUE(refreshFinishes());
  EXPECT_EQ(portalLibraries().size(), 1);
  EXPECT_EQ(heldLibraries().size(), 1);
}

// Follows one colour through creation, renaming and deletion. Creation hands the portal's record
// back and starts no refresh; the two other changes return only success and start one each, which
// is waited for before the next step so that refreshRunning() speaks of the latest change.
TEST_F(WorkspaceLibrariesTest, AColourCreatedComesBackAsThePortalsRecordAndRenamingAndDeletingAskForARefresh) {
  QString error;
  auto blue = labColour("  Blue ", 30, 20, -60);
  blue->Comment = "For the spring catalogue";
  const auto record = portal().CreateWorkspaceColor(mDemo.workspaceID, mLibraryID, blue, error);
  ASSERT_TRUE(record.has_value()) << error.toStdString();
  const QString id = record->value("color_id").toString();
  EXPECT_FALSE(id.isEmpty());
  EXPECT_EQ(record->value("display_name").toString(), "Blue");
  EXPECT_FALSE(refreshRunning());
  // Red from SetUp is at index 0, so the new colour is at index 1 here and after its renaming.
  ASSERT_EQ(portalColours().size(), 2);
  EXPECT_EQ(portalColours()[1].toObject().value("notes").toString(), "For the spring catalogue");
  EXPECT_EQ(portalLibraries()[0].toObject().value("color_count").toInteger(), 2);

  ASSERT_TRUE(portal().RenameWorkspaceColor(mDemo.workspaceID, mLibraryID, id, " Navy ", error)) << error.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(changesSent().last().body).object(), QJsonObject({{"display_name", "Navy"}}));
  EXPECT_EQ(portalColours()[1].toObject().value("display_name").toString(), "Navy");
  EXPECT_TRUE(refreshRunning());
  ASSERT_TRUE(refreshFinishes());

  ASSERT_TRUE(portal().DeleteWorkspaceColor(mDemo.workspaceID, mLibraryID, id, error)) << error.toStdString();
  EXPECT_EQ(changesSent().last().method, "DELETE");
  EXPECT_EQ(portalColours().size(), 1);
  EXPECT_TRUE(refreshRunning());
  ASSERT_TRUE(refreshFinishes());
  // The portal counted two colours after the creation; the held list reads 1 once the refresh
  // started by the delete has ended.
  EXPECT_EQ(heldLibraries()[0].toObject().value("color_count").toInteger(), 1);
}

// Each row leaves out or spoils one input and gives everything else in full, so the message can
// have one cause only. Names and identifiers of blanks alone count as missing.
TEST_F(WorkspaceLibrariesTest, IncompleteChangesAreRefusedBeforeAnythingIsSent) {
  const QString ws = mDemo.workspaceID;
  auto unnamed = labColour("   ");
  const struct {
    const char* what;
    std::function<bool(QString&)> run;
    QString message;
  } cases[] = {
      {"library without a name", [this](QString& e) { return portal().CreateWorkspaceLibrary("  ", e).has_value(); },
       "The workspace library name is incomplete."},
      {"rename without library", [=, this](QString& e) { return portal().RenameWorkspaceLibrary(ws, " ", "A", e); },
       "The workspace library name is incomplete."},
      {"rename without name", [&](QString& e) { return portal().RenameWorkspaceLibrary(ws, mLibraryID, " ", e); },
       "The workspace library name is incomplete."},
      {"delete without library", [=, this](QString& e) { return portal().DeleteWorkspaceLibrary(ws, "", e); },
       "The workspace library is incomplete."},
      {"colour without library",
       [=, this](QString& e) { return portal().CreateWorkspaceColor(ws, " ", labColour("Blue"), e).has_value(); },
       "The workspace color is incomplete."},
      {"no colour", [&](QString& e) { return portal().CreateWorkspaceColor(ws, mLibraryID, nullptr, e).has_value(); },
       "The workspace color is incomplete."},
      {"colour without name",
       [&](QString& e) { return portal().CreateWorkspaceColor(ws, mLibraryID, unnamed, e).has_value(); },
       "The workspace color is incomplete."},
      {"colour that is neither Lab nor spectral",
       [&](QString& e) {
         // Named and otherwise complete, so it is refused for its kind and not as incomplete.
         auto cmyk = std::make_shared<CMCMYK>(0, 100, 100, 0);
         cmyk->name = "Red";
         return portal().CreateWorkspaceColor(ws, mLibraryID, cmyk, e).has_value();
       },
       "Only Lab or spectral colors can be saved to a workspace library."},
      {"colour without Lab",
       [&](QString& e) {
         // It has a name, so it passes the check for completeness and fails at its L* value, which
         // is not a number.
         auto lab = labColour("Red", std::nan(""));
         return portal().CreateWorkspaceColor(ws, mLibraryID, lab, e).has_value();
       },
       "The workspace color could not be converted to Lab."},
      {"delete without colour", [&](QString& e) { return portal().DeleteWorkspaceColor(ws, mLibraryID, " ", e); },
       "The workspace color is incomplete."},
      {"rename without colour", [&](QString& e) { return portal().RenameWorkspaceColor(ws, mLibraryID, "", "A", e); },
       "The workspace color name is incomplete."},
      {"rename colour without name",
       [&](QString& e) { return portal().RenameWorkspaceColor(ws, mLibraryID, mColourID, "  ", e); },
       "The workspace color name is incomplete."},
  };
  for (const auto& c : cases) {
    // A refusal must replace whatever the caller's string held before.
    QString error = "stale";
    EXPECT_FALSE(c.run(error)) << c.what;
    EXPECT_EQ(error.toStdString(), c.message.toStdString()) << c.what;
  }
  // Checked once after the loop, and so for all rows together: a single change sent by any of them
  // fails here.
  EXPECT_TRUE(changesSent().isEmpty());
}

TEST_F(WorkspaceLibrariesTest, WithoutTheRightOrTheSessionNothingIsSent) {
  const QString second = mPortal->addWorkspace("Second", mDemo.accountID);
  const QString noWorkspace = "Select an online workspace before creating a library.";
  const auto refreshContent = [this] {
    QString message;
    ASSERT_TRUE(QVDPortal::RefreshContentMetadata(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  };
  const struct {
    const char* what;
    // Run before and after a row's changes. The last two rows undo nothing, so they have to stay
    // last and in this order: the lost session still has its workspace selected, while signing out
    // gives that up too, which is why creating a library then answers differently.
    std::function<void()> arrange, undo;
    QString workspace;
    QString createLibrary;  // what creating a library answers; the other changes answer `message`
    QString message;
  } cases[] = {
      {"another workspace than the selected", [] {}, [] {}, second, {}, kReadOnly},
      {"offline", [this] { portal().setUsingOfflineCache(true); }, [this] { portal().setUsingOfflineCache(false); }, {},
       noWorkspace, kReadOnly},
      {"right withdrawn",
       [&] {
         setLibraryRight(false);
         refreshContent();
       },
       [&] {
         // Restores the right on the portal and in the held list, so that the next row starts with
         // it.
         setLibraryRight(true);
         refreshContent();
       },
       {}, kReadOnly, kReadOnly},
      {"session lost", [this] { QVDPortal::Auth(portalClient()).SignOut(); }, [] {}, {}, "Sign-in is required.", "Sign-in is required."},
      {"signed out", [this] { QVDPortal::SignOut(portalClient()); }, [] {}, {}, noWorkspace, "Sign-in is required."},
  };
  for (const auto& c : cases) {
    c.arrange();
    for (const Change& change : changes(c.workspace)) {
      const bool createsLibrary = change.route == QString(PortalStandIn::kColorLibrariesPost);
      // Creating a library takes no workspace, so the row with another workspace has nothing to
      // try here and leaves its text empty.
      if (createsLibrary && c.createLibrary.isEmpty()) continue;
      QString error;
      EXPECT_FALSE(change.run(error)) << c.what << ": " << change.name;
      EXPECT_EQ(error.toStdString(), (createsLibrary ? c.createLibrary : c.message).toStdString())
          << c.what << ": " << change.name;
    }
    c.undo();
  }
  EXPECT_TRUE(changesSent().isEmpty());
}

// Runs each of the six changes against each of the five faults. All thirty can name the same
// library and colour, because none of the changes is carried out, not even the deletes.
TEST_F(WorkspaceLibrariesTest, AFailedChangeChangesNothingAndKeepsThePortalsReasonCode) {
  // Each stalled change waits out the whole time-out; at 300 ms the six of them take about two
  // seconds in all.
  setRequestTimeout(300);
  const struct {
    const char* what;
    Fault fault;
    QString message;  // empty: the transport's own description
    // The answer's own reason_code; if a JSON refusal has none, it is made from the status, as 409
    // gives HTTP_409. It is empty when no usable answer came.
    QString reasonCode;
    bool answerLost = false;  // the portal may have made it: a sync is to show what it holds
  } cases[] = {
      {"refused", {Fault::Kind::Status, 500, R"({"reason_code":"STORAGE_DOWN","message":"Storage is unavailable."})"},
       "Storage is unavailable.", "STORAGE_DOWN"},
      {"refused without a reason", {Fault::Kind::Status, 409, R"({"message":"Try again."})"}, "Try again.", "HTTP_409"},
      {"gateway page", {Fault::Kind::Html502}, "The Vexo Orvel portal returned an invalid response.", ""},
      {"stalled past the time-out", {Fault::Kind::Stall},
       "The portal did not answer in time, so the change may have been made there all the same. The library will "
       "show what the portal holds after the next synchronization: look at it once the title bar says \"Data "
       "synchronized\", and make the change again only if it is missing.",
       "", true},
      {"hung up", {Fault::Kind::Drop}, {}, "", true},
  };
  // Taken before the first change, to be compared with the state after the last.
  const QJsonArray libraries = portalLibraries(), colours = portalColours(), held = heldLibraries();
  for (const Change& change : changes()) {
    for (const auto& c : cases) {
      mPortal->setFault(change.route, c.fault);
      QString error;
      EXPECT_FALSE(change.run(error)) << change.name << ", " << c.what;
      if (c.message.isEmpty()) {
        EXPECT_FALSE(error.isEmpty()) << change.name << ", " << c.what;
      } else {
        EXPECT_EQ(error.toStdString(), c.message.toStdString()) << change.name << ", " << c.what;
      }
      EXPECT_EQ(QVDPortal::LastLibraryReasonCode(portalClient()).toStdString(), c.reasonCode.toStdString()) << change.name << ", " << c.what;
      // Has to be read before the wait below. A refresh starts only where the answer was lost; a
      // refusal or an invalid page starts none.
      EXPECT_EQ(refreshRunning(), c.answerLost) << change.name << ", " << c.what;
      // Lets a refresh that was started end before the next row, which would otherwise see it
      // running and take it for its own.
      ASSERT_TRUE(refreshFinishes());
      mPortal->clearFaults();
    }
  }
  EXPECT_EQ(portalLibraries(), libraries);
  EXPECT_EQ(portalColours(), colours);
  EXPECT_EQ(heldLibraries(), held);
  EXPECT_EQ(snapshotLibraries(), held);
  EXPECT_FALSE(refreshRunning());
}

// Here the client still believes it may make the change, so the request goes out and the portal
// refuses it. The list is deliberately not fetched again after the right is withdrawn: with a new
// list the client would refuse first, with its own text and no request.
TEST_F(WorkspaceLibrariesTest, ThePortalsOwnChecksReachTheCallerAsItsRefusals) {
  const auto signInAgain = [this] {
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
  };
  const struct {
    const char* what;
    // The undo must bring back all that the next row needs. After the removed member it restores
    // the membership along with the right; otherwise the last row would meet WORKSPACE_FORBIDDEN
    // instead of LIBRARY_READ_ONLY.
    std::function<void()> arrange, undo;
    QString message;
    QString reasonCode;
  } cases[] = {
      {"access token revoked", [&] { mPortal->store().expireAccessTokens(); }, signInAgain,
       "The access token is missing or has expired.", "UNAUTHORIZED"},
      {"no longer a member", [&] { mPortal->store().removeMember(mDemo.workspaceID, mDemo.accountID); },
       [&] { setLibraryRight(true); }, "You do not have access to this workspace.", "WORKSPACE_FORBIDDEN"},
      {"right withdrawn since the list was fetched", [&] { setLibraryRight(false); }, [&] { setLibraryRight(true); },
       "You may not change the libraries of this workspace.", "LIBRARY_READ_ONLY"},
  };
  for (const auto& c : cases) {
    c.arrange();
    for (const Change& change : changes()) {
      QString error;
      EXPECT_FALSE(change.run(error)) << c.what << ": " << change.name;
      EXPECT_EQ(error.toStdString(), c.message.toStdString()) << c.what << ": " << change.name;
      EXPECT_EQ(QVDPortal::LastLibraryReasonCode(portalClient()).toStdString(), c.reasonCode.toStdString()) << c.what;
    }
    c.undo();
  }
  EXPECT_EQ(portalLibraries().size(), 1);
  EXPECT_EQ(portalColours().size(), 1);

  // An unknown library or colour.
  QString error;
  const QString ws = mDemo.workspaceID;
  EXPECT_FALSE(portal().RenameWorkspaceLibrary(ws, "no-such-library", "A", error));
  EXPECT_EQ(error.toStdString(), "The color library or color was not found.");
  EXPECT_EQ(QVDPortal::LastLibraryReasonCode(portalClient()).toStdString(), "NOT_FOUND");
  EXPECT_FALSE(portal().DeleteWorkspaceColor(ws, mLibraryID, "no-such-colour", error));
  EXPECT_EQ(error.toStdString(), "The color library or color was not found.");
  EXPECT_FALSE(portal().CreateWorkspaceColor(ws, "no-such-library", labColour("Blue"), error));
  // The portal answered each of these calls, so nothing is in doubt and no refresh is started.
  EXPECT_FALSE(refreshRunning());
}

// A success whose body lacks the record counts as a failure for the two creating calls, since they
// have to return that record.
TEST_F(WorkspaceLibrariesTest, AnAnswerWithoutTheRecordFailsOnlyTheCallsThatReadIt) {
  QString error;
  mPortal->setFault(PortalStandIn::kColorLibrariesPost, {Fault::Kind::EmptyObject});
  EXPECT_FALSE(portal().CreateWorkspaceLibrary("Seasonal", error));
  EXPECT_EQ(error.toStdString(), "The portal did not return the created workspace library.");
  mPortal->setFault(PortalStandIn::kColorLibrariesPost,
                    {Fault::Kind::Status, 201, R"({"library":{"library_id":"  ","display_name":"Seasonal"}})"});
  // An identifier of blanks alone is as good as none, even though the answer has a name and the
  // status 201.
  EXPECT_FALSE(portal().CreateWorkspaceLibrary("Seasonal", error));
  EXPECT_EQ(error.toStdString(), "The portal did not return the created workspace library.");
  mPortal->setFault(PortalStandIn::kColorsPost, {Fault::Kind::EmptyObject});
  EXPECT_FALSE(portal().CreateWorkspaceColor(mDemo.workspaceID, mLibraryID, labColour("Blue"), error));
  EXPECT_EQ(error.toStdString(), "The portal did not return the saved workspace color.");
  EXPECT_EQ(heldLibraries().size(), 1);
  EXPECT_FALSE(refreshRunning());

  // A rename or delete asks for nothing back: any success will do.
  for (const char* route : {PortalStandIn::kColorLibrariesPatch, PortalStandIn::kColorsDelete}) {
    mPortal->setFault(route, {Fault::Kind::Empty204});
  }
  EXPECT_TRUE(portal().RenameWorkspaceLibrary(mDemo.workspaceID, mLibraryID, "Corporate", error)) << error.toStdString();
  EXPECT_TRUE(portal().DeleteWorkspaceColor(mDemo.workspaceID, mLibraryID, mColourID, error)) << error.toStdString();
  EXPECT_TRUE(refreshFinishes());
}

// The identifier holds a slash, a question mark, a space and a number sign. Unencoded, the slash
// would split the segment and the question mark would begin a query; encoded, "lab/2024?draft #1"
// becomes "lab%2F2024%3Fdraft%20%231".
TEST_F(WorkspaceLibrariesTest, IdsTravelAsOnePathSegmentEach) {
  const QString odd = "lab/2024?draft #1";
  // The list is written into the store directly, because a library created through the portal gets
  // its identifier from there and could not have this one.
  QJsonArray listed = portalLibraries();
  listed.append(QJsonObject{{"library_id", odd}, {"display_name", "Odd"}, {"color_count", 0}});
  mPortal->store().setLibraries(mDemo.workspaceID, PortalStandIn::kColorLibraries, listed);

  QString error;
  // The outer blanks are trimmed off, while the one inside belongs to the identifier and travels
  // as %20.
  EXPECT_TRUE(portal().RenameWorkspaceLibrary(mDemo.workspaceID, " " + odd + " ", "Even", error)) << error.toStdString();
  EXPECT_TRUE(changesSent().last().path.endsWith("/color-libraries/lab%2F2024%3Fdraft%20%231"))
      << changesSent().last().path.toStdString();
  EXPECT_EQ(portalLibraries().last().toObject().value("display_name").toString(), "Even");

  // Answered by the colour route, which found no such colour, rather than refused as unknown.
  EXPECT_FALSE(portal().DeleteWorkspaceColor(mDemo.workspaceID, odd, "red/1?x", error));
  EXPECT_EQ(error.toStdString(), "The color library or color was not found.");
  EXPECT_TRUE(changesSent().last().path.endsWith("/color-libraries/lab%2F2024%3Fdraft%20%231/colors/red%2F1%3Fx"))
      << changesSent().last().path.toStdString();
  ASSERT_TRUE(refreshFinishes());
}

TEST_F(WorkspaceLibrariesTest, AnAccessTokenThatRanOutIsRenewedBeforeTheChange) {
  QDateTime now = QDateTime::currentDateTimeUtc();
  // The clock reads now by reference, so moving the variable on ages the token without waiting. It
  // is set before signing in again, so that the new token's lifetime is counted by this clock.
  QVDPortal::Auth(portalClient()).setClock([&] { return now; });
  QString message;
  ASSERT_TRUE(signIn(message)) << message.toStdString();
  now = now.addSecs(3600);
  // The portal drops the old token as well, so the change can succeed only with a renewed one.
  mPortal->store().expireAccessTokens();
  mPortal->clearRequests();
  QString error;
  ASSERT_TRUE(portal().CreateWorkspaceLibrary("Seasonal", error)) << error.toStdString();
  const auto requests = mPortal->requests();
  // Exactly the renewal and then the change: the client sees by its clock that the token has run
  // out and does not first try the old one.
  ASSERT_EQ(requests.size(), 2);
  EXPECT_TRUE(requests[0].path.contains("grant_type=refresh_token"));
  EXPECT_EQ(requests[1].method, "POST");
}

TEST(WorkspaceColorPayload, CarriesLabValuesConditionsAndReflectancesWithDefaultsForBlanks) {
  // Blank conditions are to be filled in: the illuminant as D50, the observer as 2. The mode M3
  // set below is expected as M0, and a comment of blanks alone as no notes at all.
  auto plain = std::make_shared<CMLab>(52.5, 61.25, -3.5, "", " ");
  plain->name = "  Rubine  ";
  plain->MeasurementMode = "M3";
  plain->Comment = "   ";
  auto described = labColour("Rubine");
  described->setIlluminantAndObserver(" D65 ", "10");
  described->MeasurementMode = " m2 ";
  // Notes go out as they are, outer blanks included, whereas the name and conditions are trimmed
  // and the mode is also put in upper case.
  described->Comment = " Press 3 ";
  auto spectral = spectralColour("Warm");
  spectral->DefaultIll = "D65";
  spectral->DefaultObs = "10";
  const auto expectedLab = spectral->ToLab("D65", "10")->GetCoordinates();
  // Makes sure that the two sets of conditions give different Lab values; if they agreed, the
  // comparisons below could not show that the colour's own D65 and 10 were used.
  ASSERT_NE(expectedLab, spectral->ToLab("D50", "2")->GetCoordinates());

  QString error;
  const auto payload = QVDPortal::WorkspaceColorPayload(plain, error);
  ASSERT_TRUE(payload.has_value()) << error.toStdString();
  // Compares the whole object, so an extra key such as notes or spectral_values would fail here
  // too.
  EXPECT_EQ(*payload, QJsonObject({{"display_name", "Rubine"}, {"l_value", 52.5}, {"a_value", 61.25}, {"b_value", -3.5},
                                   {"illuminant", "D50"}, {"observer", "2"}, {"measurement_condition", "M0"}}));

  const auto withNotes = QVDPortal::WorkspaceColorPayload(described, error);
  ASSERT_TRUE(withNotes.has_value()) << error.toStdString();
  EXPECT_EQ(withNotes->value("illuminant").toString(), "D65");
  EXPECT_EQ(withNotes->value("observer").toString(), "10");
  EXPECT_EQ(withNotes->value("measurement_condition").toString(), "M2");
  EXPECT_EQ(withNotes->value("notes").toString(), " Press 3 ");

  const auto measured = QVDPortal::WorkspaceColorPayload(spectral, error);
  ASSERT_TRUE(measured.has_value()) << error.toStdString();
  EXPECT_EQ(measured->value("l_value").toDouble(), expectedLab[0]);
  EXPECT_EQ(measured->value("a_value").toDouble(), expectedLab[1]);
  EXPECT_EQ(measured->value("b_value").toDouble(), expectedLab[2]);
  EXPECT_EQ(measured->value("measurement_condition").toString(), "M1");
  const QJsonArray reflectances = measured->value("spectral_values").toArray();
  ASSERT_EQ(reflectances.size(), 36);
  EXPECT_DOUBLE_EQ(reflectances[35].toDouble(), 0.85);
  EXPECT_FALSE(measured->contains("notes"));
}

TEST(WorkspaceColorPayload, RefusesWhatJSONCannotCarry) {
  // JSON has no way to write either value as a number, so the payload must be refused before it is
  // built into a request.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // A good spectral colour with band 10 replaced and the illuminant given, so each row spoils
  // either the one reflectance or the illuminant. The row with X99 passes an ordinary 0.5 and
  // fails only because no Lab values can be worked out for that illuminant.
  auto spectralWith = [](double reflectance, const QString& illuminant) {
    QList<double> values = spectralColour("Warm")->GetCoordinates();
    values[10] = reflectance;
    auto spectral = std::make_shared<cmSpectral>(values, "M1");
    spectral->name = "Warm";
    spectral->DefaultIll = illuminant;
    return spectral;
  };
  const struct {
    const char* what;
    // Held by the base type, so that Lab and spectral colours fit in one table.
    std::shared_ptr<const CMColor> colour;
  } cases[] = {
      {"L* not a number", labColour("Red", nan)},
      {"a* infinite", labColour("Red", 50, inf)},
      {"b* infinite", labColour("Red", 50, 0, -inf)},
      {"a reflectance not a number", spectralWith(nan, "D50")},
      {"a reflectance infinite", spectralWith(inf, "D50")},
      {"no reflectances", std::make_shared<cmSpectral>(QList<double>{0.5, 0.5}, "M0")},
      {"an illuminant without weights", spectralWith(0.5, "X99")},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(QVDPortal::WorkspaceColorPayload(c.colour, error)) << c.what;
    EXPECT_EQ(error.toStdString(), "The workspace color could not be converted to Lab.") << c.what;
  }
}
