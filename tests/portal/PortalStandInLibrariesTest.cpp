// The stand-in portal's content for the sync: the managed-library list with its artifacts, the
// reference and colour pages, the downloads, their faults, and the settings reply's right.
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include "colour/CMLab.h"
#include "library_store/SpotColorLibrary.h"
#include "portal/QVDAPIClient.h"
#include "support/PortalFixture.h"

namespace {

using Fault = PortalStandIn::Fault;

// What came back for one request. A status of 0 means that no HTTP answer arrived, and the body is
// an empty object whenever the client returned none.
struct Answer {
  qint64 status = 0;
  QJsonObject body;
};

// A record without a name yields an empty string instead of being skipped, so positions in the
// result match those in the array.
QStringList namesOf(const QJsonArray& records) {
  QStringList names;
  for (const QJsonValue& record : records) names << record.toObject().value("display_name").toString();
  return names;
}

}  // namespace

// The demo workspace holding a managed library of 600 colours under M0 and M1 with artifacts,
// one of 40 colours under M0 without, and a colour library of 30 colours; the download listener
// runs with a certificate the client trusts.
class PortalStandInLibrariesTest : public PortalTest {
protected:
  // The listener has to run before a test lists artifacts, as their addresses point to it.
  void SetUp() override {
    PortalTest::SetUp();
    startTrustedDownloads();
    // A fatal assertion inside a called function leaves only that function, so a failed base setup
    // or listener start has to be caught here before the libraries are added.
    if (HasFatalFailure()) return;

    // 600 colours need three pages at the cap of 250. The second condition is given in lower case
    // on purpose: the listing and the replies are expected to name it M1.
    mWithArtifacts = mPortal->addManagedLibrary(
        mDemo.workspaceID, {.displayName = "Inks", .colourCount = 600, .conditions = {"M0", "m1"}, .withArtifacts = true});
    mPaged = mPortal->addManagedLibrary(mDemo.workspaceID, {.displayName = "Paged inks", .colourCount = 40});
    mColourLibrary = mPortal->addWorkspaceColorLibrary(mDemo.workspaceID, "Brand", 30);
    QString message;
    // This client only fetches the token. The later requests use clients of their own that carry
    // it.
    QVDAPIClient signIn(mPortal->baseURL(), mPortal->publishableKey());
    const auto tokens = signIn.SignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, message);
    ASSERT_TRUE(tokens) << message.toStdString();
    mToken = tokens->value("access_token").toString();
  }

  // A new client for each call makes the status that of this request alone. Nothing is asserted
  // here, so tests can ask for refusals and compare their codes.
  Answer get(const QString& path) {
    QVDAPIClient client(mPortal->baseURL(), mPortal->publishableKey());
    client.AccessToken = mToken;
    QString message;
    const auto body = client.Get(path, message);
    return {client.LastHTTPStatusCode, body.value_or(QJsonObject())};
  }
  QString workspacePath() const { return "/v1/workspaces/" + mDemo.workspaceID; }
  // The query is appended as given, so a test can send a malformed or missing parameter unchanged.
  QString referencesPath(const QString& library, const QString& query) const {
    return workspacePath() + "/libraries/" + library + "/references?" + query;
  }
  QString coloursPath(const QString& library, const QString& query) const {
    return workspacePath() + "/color-libraries/" + library + "/colors?" + query;
  }
  QString withArtifactsID() const { return mWithArtifacts.value("library_id").toString(); }
  QJsonObject listedArtifact(const QString& condition) {
    for (const QJsonValue& library : get(workspacePath() + "/libraries").body.value("libraries").toArray()) {
      if (library.toObject().value("library_id") != withArtifactsID()) continue;
      for (const QJsonValue& artifact : library.toObject().value("artifacts").toArray()) {
        if (artifact.toObject().value("measurement_condition") == condition) return artifact.toObject();
      }
    }
    return {};
  }
  // No access token is set, so the download goes out without the sign-in that the API calls carry.
  // The size and checksum from the listing are handed to the client, which makes a false result
  // cover a file that differs from its listing as well as a failed transfer.
  bool download(const QJsonObject& artifact, const QString& destination, QString& message) {
    QVDAPIClient client(mPortal->baseURL(), mPortal->publishableKey());
    return client.DownloadFile(artifact.value("download_url").toString(), destination,
                               artifact.value("checksum_sha256").toString(), artifact.value("size_bytes").toInteger(),
                               message);
  }

  QJsonObject mWithArtifacts, mPaged;
  QString mColourLibrary;
  QString mToken;
};

TEST_F(PortalStandInLibrariesTest, TheListNamesConditionsAndArtifactsOnTheDownloadListener) {
  const Answer answer = get(workspacePath() + "/libraries");
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body.value("workspace_id"), mDemo.workspaceID);
  const QJsonArray libraries = answer.body.value("libraries").toArray();
  // The colour library added in the setup must not appear here: it has a route of its own.
  ASSERT_EQ(libraries.size(), 2);
  const QJsonObject inks = libraries[0].toObject();
  EXPECT_EQ(inks.value("display_name"), "Inks");
  EXPECT_EQ(inks.value("color_count"), 600);
  EXPECT_EQ(inks.value("is_available"), true);
  EXPECT_EQ(inks.value("measurement_conditions").toArray(), QJsonArray({"M0", "M1"}));
  const QJsonArray artifacts = inks.value("artifacts").toArray();
  // One artifact for each of the two conditions.
  ASSERT_EQ(artifacts.size(), 2);
  for (const QJsonValue& value : artifacts) {
    const QJsonObject artifact = value.toObject();
    const QUrl address(artifact.value("download_url").toString());
    EXPECT_EQ(address.scheme(), "https");
    EXPECT_EQ(address.host(), "127.0.0.1");
    EXPECT_FALSE(artifact.contains("download_name"));
    EXPECT_TRUE(artifact.value("file_name").toString().endsWith(".vexo"));
    // SHA-256 gives 32 bytes, written as 64 hex digits.
    EXPECT_EQ(artifact.value("checksum_sha256").toString().size(), 64);
  }
  EXPECT_EQ(libraries[1].toObject().value("artifacts").toArray(), QJsonArray());
}

TEST_F(PortalStandInLibrariesTest, TheArtifactsBytesMatchTheListingAndOpenAsTheLibrarysColours) {
  const QJsonObject artifact = listedArtifact("M1");
  const QString file = path("inks.vexo");
  QString message;
  ASSERT_TRUE(download(artifact, file, message)) << message.toStdString();  // size and SHA-256 checked there
  QFile bytes(file);
  ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
  const QByteArray content = bytes.readAll();
  EXPECT_EQ(content.size(), artifact.value("size_bytes").toInteger());
  // Worked out again from the bytes on disk, independently of the client's own check. toHex writes
  // lower-case digits, so the listed checksum must be in lower case too.
  EXPECT_EQ(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex(),
            artifact.value("checksum_sha256").toString().toLatin1());

  const SpotColorLibrary library(file);
  ASSERT_TRUE(library.Live());
  ASSERT_EQ(library.Colors.size(), 600);
  QJsonArray references;
  // No limit is sent, so the step has to equal the default page size: offsets 0, 250 and 500 bring
  // 250, 250 and 100 records. A smaller default would leave gaps and fail the count below.
  for (int offset = 0; offset < 600; offset += 250) {
    const QString page = referencesPath(withArtifactsID(), QString("measurement_condition=M1&offset=%1").arg(offset));
    for (const QJsonValue& record : get(page).body.value("references").toArray()) references.append(record);
  }
  ASSERT_EQ(references.size(), 600);
  // One colour from each page: 0 from the first, 299 from the second and 599, the very last, from
  // the third. Comparing by index also holds the file to the order of the pages.
  for (int i : {0, 299, 599}) {
    const auto lab = std::dynamic_pointer_cast<CMLab>(library.Colors[i]);
    const QJsonObject reference = references[i].toObject();
    ASSERT_TRUE(lab);
    EXPECT_EQ(lab->name, reference.value("display_name").toString());
    EXPECT_DOUBLE_EQ(lab->L(), reference.value("l_value").toDouble());
    EXPECT_DOUBLE_EQ(lab->b(), reference.value("b_value").toDouble());
    EXPECT_EQ(lab->MeasurementMode, "M1");
  }
  // The two conditions must have different content; otherwise serving one file for both would pass
  // unnoticed.
  EXPECT_NE(listedArtifact("M0").value("checksum_sha256"), artifact.value("checksum_sha256"));
}

// The total counts the whole library under the condition, while the limit is the one applied, not
// the one asked for: 1000 comes back as 250. The number in a colour's name is its offset plus 100,
// which shows where a page starts: offset 590 begins with "Leaf Green 690" and holds the 10
// records left of 600. A known condition that the library lacks is an empty page, not an error.
TEST_F(PortalStandInLibrariesTest, PagesComeInTheLibrarysOrderCappedAt250AndEmptyPastTheEnd) {
  const QString inks = withArtifactsID();
  const struct {
    const char* what;
    QString path;
    const char* recordsKey;
    qint64 total, limit, count;
    QString first;
  } cases[] = {
      {"a first page asked too large", referencesPath(inks, "measurement_condition=M0&offset=0&limit=1000"),
       "references", 600, 250, 250, "Yellow 100"},
      {"no paging given", referencesPath(inks, "measurement_condition=m1"), "references", 600, 250, 250, "Yellow 100"},
      {"the last page", referencesPath(inks, "measurement_condition=M1&offset=590&limit=250"), "references", 600, 250,
       10, "Leaf Green 690"},
      {"past the end", referencesPath(inks, "measurement_condition=M0&offset=600&limit=250"), "references", 600, 250,
       0, {}},
      {"a condition the library lacks", referencesPath(inks, "measurement_condition=M2"), "references", 0, 250, 0, {}},
      {"an id in other letter case", referencesPath(inks.toUpper(), "measurement_condition=M0&limit=3"), "references",
       600, 3, 3, "Yellow 100"},
      {"colours", coloursPath(mColourLibrary, "offset=10&limit=5"), "colors", 30, 5, 5, "Process Blue 110"},
      {"colours past the end", coloursPath(mColourLibrary, "offset=30"), "colors", 30, 250, 0, {}},
  };
  for (const auto& c : cases) {
    const Answer answer = get(c.path);
    ASSERT_EQ(answer.status, 200) << c.what;
    const QJsonArray records = answer.body.value(c.recordsKey).toArray();
    EXPECT_EQ(answer.body.value("workspace_id"), mDemo.workspaceID) << c.what;
    EXPECT_EQ(answer.body.value("total").toInteger(), c.total) << c.what;
    EXPECT_EQ(answer.body.value("limit").toInteger(), c.limit) << c.what;
    EXPECT_EQ(records.size(), c.count) << c.what;
    // An empty name marks a page without records, where there is no first one to compare.
    if (!c.first.isEmpty()) {
      EXPECT_EQ(namesOf(records).value(0), c.first) << c.what;
    }
  }
  // Offset 1 with limit 1 gives exactly the second colour, and the condition sent as m1 is
  // answered as M1.
  const QJsonObject page = get(referencesPath(inks, "measurement_condition=m1&offset=1&limit=1")).body;
  EXPECT_EQ(page.value("measurement_condition"), "M1");
  EXPECT_EQ(page.value("library_id"), inks);
  const QJsonObject reference = page.value("references").toArray().first().toObject();
  EXPECT_EQ(reference.value("display_name"), "Golden Yellow 101");
  EXPECT_EQ(reference.value("measurement_condition"), "M1");
  EXPECT_FALSE(reference.value("reference_id").toString().isEmpty());
  for (const char* key : {"l_value", "a_value", "b_value"}) EXPECT_TRUE(reference.value(key).isDouble()) << key;
}

// The other account's workspace and its library do exist, so the 403 comes from the caller not
// being a member and not from a missing record. The two kinds of library are kept apart as well:
// an id that is valid on one route is a 404 on the other. Faulty parameters give 400, among them
// M3, whereas M2 is a known condition.
TEST_F(PortalStandInLibrariesTest, UnknownLibrariesBadPagingAndStrangersAreRefused) {
  const QString stranger = mPortal->store().addAccount("other@orvel.test", "pw");
  const QString foreign = mPortal->addWorkspace("Elsewhere", stranger);
  const QString foreignLibrary = mPortal->addWorkspaceColorLibrary(foreign, "Theirs", 3);
  const QString inks = withArtifactsID();
  const struct {
    const char* what;
    QString path;
    qint64 status;
  } cases[] = {
      {"an unknown managed library", referencesPath("no-such-library", "measurement_condition=M0"), 404},
      {"a colour library asked as managed", referencesPath(mColourLibrary, "measurement_condition=M0"), 404},
      {"an unknown colour library", coloursPath("no-such-library", "offset=0"), 404},
      {"a managed library asked as colour library", coloursPath(inks, "offset=0"), 404},
      {"no condition", referencesPath(inks, "offset=0"), 400},
      {"an unknown condition", referencesPath(inks, "measurement_condition=M3"), 400},
      {"a negative offset", referencesPath(inks, "measurement_condition=M0&offset=-1"), 400},
      {"a zero limit", coloursPath(mColourLibrary, "limit=0"), 400},
      {"a limit that is no number", coloursPath(mColourLibrary, "limit=ten"), 400},
      {"another's workspace", "/v1/workspaces/" + foreign + "/color-libraries/" + foreignLibrary + "/colors", 403},
  };
  for (const auto& c : cases) EXPECT_EQ(get(c.path).status, c.status) << c.what;
}

TEST_F(PortalStandInLibrariesTest, FaultsStrikeTheNewRoutesFromTheCallAsked) {
  const QString references = referencesPath(withArtifactsID(), "measurement_condition=M0");
  const QString colours = coloursPath(mColourLibrary, "offset=0");
  const struct {
    const char* route;
    QString path;
  } routes[] = {{PortalStandIn::kLibraryReferences, references}, {PortalStandIn::kColorLibraryColors, colours}};
  for (const auto& r : routes) {
    // The last two numbers are how many calls the fault strikes and how many it lets through
    // first: calls 1 and 2 pass, call 3 gets the 503, and call 4 passes because the single strike
    // is used up.
    mPortal->setFault(r.route, {Fault::Kind::Status, 503, {}, 1, 2});
    QList<qint64> statuses;
    for (int call = 0; call < 4; ++call) statuses << get(r.path).status;
    EXPECT_EQ(statuses, QList<qint64>({200, 200, 503, 200})) << r.route;
  }

  // A reply that contradicts itself: status and total are those of a full library, yet the page is
  // empty. A reader that pages until it has the total would get no further on it.
  mPortal->setFault(PortalStandIn::kLibraryReferences, {Fault::Kind::EmptyPage, 0, {}, 1});
  const Answer lying = get(references);
  EXPECT_EQ(lying.body.value("total"), 600);
  EXPECT_TRUE(lying.body.value("references").toArray().isEmpty());

  // The network layer repeats a request by itself when the connection closes before any answer.
  mPortal->setFault(PortalStandIn::kLibraryReferences, {Fault::Kind::Drop, 0, {}, -1, 1});
  EXPECT_EQ(get(references).status, 200);
  // Dropped before any HTTP answer, hence 0 and not an error code.
  EXPECT_EQ(get(references).status, 0);
  // A fault without an end stays until it is cleared.
  mPortal->clearFaults();
  EXPECT_EQ(get(references).status, 200);
}

// The artifact is listed before any fault is set, and the faults strike the download route alone.
// Both failures and the final success use the same destination, so a partial file left behind
// would show up.
TEST_F(PortalStandInLibrariesTest, ADownloadCutShortOrDroppedLeavesNothingAndTheNextOneArrives) {
  const QJsonObject artifact = listedArtifact("M0");
  const QString file = path("inks.vexo");
  QString message;
  // The network layer repeats a request by itself when the connection closes before any answer.
  for (const Fault& fault : {Fault(Fault::Kind::CutShort, 0, {}, 1), Fault(Fault::Kind::Drop, 0, {}, -1)}) {
    mPortal->setFault(PortalStandIn::kDownload, fault);
    EXPECT_FALSE(download(artifact, file, message));
    EXPECT_FALSE(QFile::exists(file));
    // Needed for the final download too, as the endless Drop would otherwise still strike it.
    mPortal->clearFaults();
  }
  EXPECT_TRUE(download(artifact, file, message)) << message.toStdString();
}

TEST_F(PortalStandInLibrariesTest, AStandInOnTheSameDataFileServesTheArtifactsAtItsOwnAddress) {
  const QJsonObject before = listedArtifact("M0");
  mPortal = std::make_unique<PortalStandIn>(path("portal.db"));
  ASSERT_TRUE(mPortal->start());
  startTrustedDownloads();
  // The token from the setup is still good here, because the sign-in is kept in the data file and
  // get() asks for the base address at each call.
  const QJsonObject after = listedArtifact("M0");
  EXPECT_NE(after.value("download_url"), before.value("download_url"));
  QString message;
  EXPECT_TRUE(download(after, path("inks.vexo"), message)) << message.toStdString();
}

TEST_F(PortalTest, TheSettingsReplySaysWhetherTheCallersRoleManagesTheWorkspace) {
  const struct {
    const char* role;
    bool canManage;
  } cases[] = {{"owner", true}, {"admin", true}, {"member", false}};
  for (const auto& c : cases) {
    PortalStandInStore::Member member;
    member.role = c.role;
    // The demo account is given the next role in the same workspace before it signs in, so the
    // three rounds differ in the role alone.
    mPortal->store().addMember(mDemo.workspaceID, mDemo.accountID, member);
    QString message;
    QVDAPIClient client(mPortal->baseURL(), mPortal->publishableKey());
    client.AccessToken = client.SignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, message)
                             .value_or(QJsonObject())
                             .value("access_token")
                             .toString();
    const auto reply = client.Get("/v1/workspaces/" + mDemo.workspaceID + "/settings", message);
    ASSERT_TRUE(reply) << message.toStdString();
    EXPECT_EQ(reply->value("can_manage").toBool(), c.canManage) << c.role;
    EXPECT_EQ(reply->value("workspace_id"), mDemo.workspaceID);
    const QJsonObject settings = reply->value("settings").toObject();
    // QJsonObject returns its keys sorted, so the expected names must be in alphabetical order.
    // The comparison also fails on a member too many.
    EXPECT_EQ(settings.keys(), QStringList({"cmyk_profile", "delta_e_method", "delta_e_tolerance", "density_status",
                                            "illuminant", "measurement_mode", "observer", "schema_version"}));
    EXPECT_EQ(settings.value("cmyk_profile"), "CGATS21_CRPC6.icc");

    // Only the observer is sent, to show that a patch merges into the stored settings instead of
    // replacing them.
    const auto patched = client.Patch("/v1/workspaces/" + mDemo.workspaceID + "/settings",
                                      {{"settings", QJsonObject{{"observer", "10"}}}}, message);
    EXPECT_EQ(patched.has_value(), c.canManage) << c.role;
    if (patched) {
      EXPECT_EQ(patched->value("settings").toObject().value("observer"), "10");
      EXPECT_EQ(patched->value("settings").toObject().value("illuminant"), "D50") << "a member left out keeps its value";
    } else {
      EXPECT_EQ(client.LastHTTPStatusCode, 403);
    }
    // Puts back the settings read before the patch. Without this the admin's round would start
    // with the observer "10" that the owner's round had stored.
    mPortal->store().setSettings(mDemo.workspaceID, settings);
  }
}

TEST_F(PortalTest, TheDemoLibrariesAreOneOfEachKindAndTheSameInEveryNewDataFile) {
  // Reduces a portal's demo libraries to a list of strings in which order counts, so that two data
  // files can be compared with a single equality.
  const auto content = [&](PortalStandIn& portal, const QString& workspace) {
    QStringList seen;
    portal.seedDemoLibraries(workspace);
    for (const QJsonValue& value : portal.store().libraries(workspace, PortalStandIn::kLibraries)) {
      const QJsonObject library = value.toObject();
      const QString id = library.value("library_id").toString();
      seen << library.value("display_name").toString() + QString(" %1 colours, %2 artifacts")
                                                             .arg(library.value("color_count").toInteger())
                                                             .arg(library.value("artifacts").toArray().size());
      for (const QJsonValue& condition : library.value("measurement_conditions").toArray()) {
        // Read straight from the store, where a limit of 1000 brings all 300 colours at once; the
        // page route would stop at 250.
        const QJsonArray page = portal.store().references(workspace, id, condition.toString(), 0, 1000);
        for (QJsonValue reference : page) {
          QJsonObject record = reference.toObject();
          // The id is left out of the comparison, so it may differ between data files while the
          // names and values may not.
          record.remove("reference_id");
          seen << QJsonDocument(record).toJson(QJsonDocument::Compact);
        }
      }
    }
    for (const QJsonValue& value : portal.store().libraries(workspace, PortalStandIn::kColorLibraries)) {
      const QString id = value.toObject().value("library_id").toString();
      seen << value.toObject().value("display_name").toString() << namesOf(portal.store().colors(workspace, id));
    }
    return seen;
  };
  const QStringList first = content(*mPortal, mDemo.workspaceID);
  // Never started: seeding and reading go through its store, and no request is sent to it.
  PortalStandIn other(path("other.db"));
  const QStringList second = content(other, other.seedDemo().workspaceID);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(first.contains("Spot Ink Guide Coated 300 colours, 2 artifacts"));
  EXPECT_TRUE(first.contains("Spot Ink Guide Uncoated 120 colours, 0 artifacts"));
  // Two heading lines for the managed libraries, 300 colours under two conditions, 120 under one,
  // then the colour library's name and its 12 colours: 735 strings.
  EXPECT_EQ(first.size(), 2 + 300 * 2 + 120 + 1 + 12);
}
