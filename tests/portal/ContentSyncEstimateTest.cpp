// The estimate a content-sync run starts with: what the portal's replies and the portal cache
// on disk say is left to do, whatever the replies hold.

#include <QJsonArray>
#include <limits>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalSync.h"
#include "support/TempFolder.h"

namespace {

constexpr qint64 kMost = std::numeric_limits<qint64>::max();

struct Estimate {
  qint64 units = -1, colours = -1, bytes = -1;
  bool operator==(const Estimate&) const = default;
};

void PrintTo(const Estimate& e, std::ostream* out) { *out << e.units << " units, " << e.colours << " colours, " << e.bytes << " bytes"; }

Estimate estimate(QVDPortal::PortalClient& client) {
  Estimate e;
  QVDPortal::EstimateContentSyncWork(client, e.units, e.colours, e.bytes);
  return e;
}

QJsonObject colourLibrary(const char* id, const QJsonValue& count) {
  return {{"library_id", id}, {"color_count", count}, {"updated_at", "2026-11-02T09:30:00Z"}};
}

// A catalogue library offering M0 (the workspace's condition without settings), with an artifact
// of that size when one is given.
QJsonObject managedLibrary(const QJsonValue& colours, std::optional<qint64> artifactBytes = std::nullopt,
                           bool available = true) {
  QJsonObject library{{"library_id", "inks"}, {"is_available", available}, {"color_count", colours},
                      {"updated_at", "2026-11-02T09:30:00Z"}, {"measurement_conditions", QJsonArray{"M0"}}};
  if (artifactBytes) {
    library.insert("artifacts", QJsonArray{QJsonObject{
                                    {"measurement_condition", "M0"},
                                    {"file_name", "Inks.vexo"},
                                    {"size_bytes", *artifactBytes},
                                    {"checksum_sha256", QString(QCryptographicHash::hash("inks", QCryptographicHash::Sha256).toHex())},
                                    {"download_url", "https://127.0.0.1/downloads/Inks.vexo"}}});
  }
  return library;
}

class ContentSyncEstimate : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    portalState().setCache(std::make_shared<QVDCache>());
  }
  void TearDown() override {
    TempFolderTest::TearDown();
  }
  QVDPortal::PortalState& portalState() { return mPortalState; }
  QVDPortal::PortalClient& portalClient() { return mClient; }
  // Every folder under the test's root: an estimate only reads, so it leaves these as they were.
  QStringList folders() const {
    QStringList found;
    QDirIterator walk(root(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) found << walk.next();
    found.sort();
    return found;
  }
  void holdColourLibraries(const QJsonValue& libraries) {
    QVDPortal::Connection::holdReplies(portalClient(), {.colorLibraries = QJsonObject{{"workspace_id", "ws"}, {"libraries", libraries}}});
  }

  QVDPortal::PortalState mPortalState;
  QVDPortal::PortalClient mClient{mPortalState};  // made with the state, as the shell makes the program's
};

}  // namespace

TEST_F(ContentSyncEstimate, WorkspaceLibrariesCountTwoUnitsEachAndTheirColoursWhateverTheReplySays) {
  const struct {
    const char* name;
    QJsonValue libraries;
    Estimate expected;
  } cases[] = {
      {"no list", QJsonValue(QJsonValue::Undefined), {2, 0, 0}},
      {"a null list", QJsonValue(QJsonValue::Null), {2, 0, 0}},
      {"an object for a list", QJsonObject{{"library_id", "a"}}, {2, 0, 0}},
      {"two libraries", QJsonArray{colourLibrary("a", 300), colourLibrary("b", 12)}, {6, 312, 0}},
      {"a blank id and a null entry", QJsonArray{colourLibrary("  ", 300), QJsonValue::Null}, {2, 0, 0}},
      {"a negative count", QJsonArray{colourLibrary("a", -40)}, {4, 0, 0}},
      {"a count as text", QJsonArray{colourLibrary("a", " 25 ")}, {4, 0, 0}},
      {"counts beyond any integer", QJsonArray{colourLibrary("a", 1e300), colourLibrary("b", 9.2e18)}, {6, kMost, 0}},
      // What no list can hold ends the estimate where it stands.
      {"text for a list", "libraries", {0, 0, 0}},
      {"a number among the entries", QJsonArray{colourLibrary("a", 10), 7, colourLibrary("b", 10)}, {2, 10, 0}},
  };
  const QStringList before = folders();
  for (const auto& c : cases) {
    holdColourLibraries(c.libraries);
    EXPECT_EQ(estimate(portalClient()), c.expected) << c.name;
  }
  EXPECT_EQ(folders(), before);
}

TEST_F(ContentSyncEstimate, WithoutThePortalCacheNothingIsEstimated) {
  holdColourLibraries(QJsonArray{colourLibrary("a", 300)});
  portalState().setCache(nullptr);
  EXPECT_EQ(estimate(portalClient()), (Estimate{0, 0, 0}));
}

TEST_F(ContentSyncEstimate, CatalogueLibrariesCountPagesOrTheirArtifactAndTheirColoursWhateverTheReplySays) {
  const struct {
    const char* name;
    QJsonObject library;
    Estimate expected;
  } cases[] = {
      // A page per 250 references, at least one, and the library file built from them; then the
      // two passes that find the colour bars and jobs up to date.
      {"no colours", managedLibrary(0), {4, 0, 0}},
      {"one full page", managedLibrary(250), {4, 250, 0}},
      {"a page and one colour", managedLibrary(251), {5, 251, 0}},
      {"a negative count", managedLibrary(-251), {4, 0, 0}},
      // Read as 9e18, which no sum here overflows with.
      {"a count beyond any integer", managedLibrary(1e300), {36'000'000'000'000'003, 9'000'000'000'000'000'000, 0}},
      {"not available", managedLibrary(300, std::nullopt, false), {2, 0, 0}},
      // The artifact to download and the library file made from it.
      {"an artifact", managedLibrary(300, 500), {4, 300, 500}},
      {"an artifact of a negative size", managedLibrary(300, -500), {4, 300, 0}},
  };
  const QStringList before = folders();
  for (const auto& c : cases) {
    QVDPortal::ApplyManagedLibraries(portalClient(), QJsonObject{{"workspace_id", "ws"}, {"libraries", QJsonArray{c.library}}});
    EXPECT_EQ(estimate(portalClient()), c.expected) << c.name;
  }
  EXPECT_EQ(folders(), before);
}

TEST_F(ContentSyncEstimate, AnArtifactOnDiskCountsAsPresentWhenItsLengthIsTheListedOne) {
  const auto cache = portalState().Cache();
  const auto place = [&](qint64 listed) {
    QVDPortal::ApplyManagedLibraries(portalClient(), 
        QJsonObject{{"workspace_id", "ws"}, {"libraries", QJsonArray{managedLibrary(10, listed)}}});
    const auto library = QVDPortal::ManagedLibraries(portalClient()).value(0);
    const auto artifact = QVDPortal::PreferredManagedArtifact(*library, "M0");
    return cache->ManagedLibraryFile(library->ID, artifact->ChecksumSHA256, artifact->FileName);
  };
  const QString file = place(500);
  QDir().mkpath(QFileInfo(file).path());
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  written.write(QByteArray(499, 'x'));
  written.close();
  EXPECT_EQ(estimate(portalClient()), (Estimate{4, 10, 500}));  // 499 of 500 bytes: fetched again
  place(499);
  EXPECT_EQ(estimate(portalClient()), (Estimate{3, 10, 0}));
  place(0);  // no size listed: any file will do
  EXPECT_EQ(estimate(portalClient()), (Estimate{3, 10, 0}));
}
