// The estimate a content-sync run starts with: what the portal's replies and the portal cache
// on disk say is left to do, whatever the replies hold.

#include <QJsonArray>
#include <limits>

#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalSync.h"
#include "support/TempFolder.h"

namespace {

constexpr qint64 kMost = std::numeric_limits<qint64>::max();

struct Estimate {
  qint64 units = -1, colours = -1, bytes = -1;
  bool operator==(const Estimate&) const = default;
};

void PrintTo(const Estimate& e, std::ostream* out) { *out << e.units << " units, " << e.colours << " colours, " << e.bytes << " bytes"; }

Estimate estimate() {
  Estimate e;
  QVDPortal::EstimateContentSyncWork(e.units, e.colours, e.bytes);
  return e;
}

QJsonObject colourLibrary(const char* id, const QJsonValue& count) {
  return {{"library_id", id}, {"color_count", count}, {"updated_at", "2026-11-02T09:30:00Z"}};
}

class ContentSyncEstimate : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    QVDPortal::resetConnection();
    QVDPortal::setCache(std::make_shared<QVDCache>());
  }
  void TearDown() override {
    QVDPortal::resetConnection();
    TempFolderTest::TearDown();
  }
  static void holdColourLibraries(const QJsonValue& libraries) {
    QVDPortal::Connection::holdReplies({.colorLibraries = QJsonObject{{"workspace_id", "ws"}, {"libraries", libraries}}});
  }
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
      {"a count as text", QJsonArray{colourLibrary("a", " 25 ")}, {4, 25, 0}},
      {"counts beyond any integer", QJsonArray{colourLibrary("a", 1e300), colourLibrary("b", 9.2e18)}, {6, kMost, 0}},
      {"not a number", QJsonArray{colourLibrary("a", "many")}, {4, 0, 0}},
      // What no list can hold ends the estimate where it stands.
      {"text for a list", "libraries", {0, 0, 0}},
      {"a number among the entries", QJsonArray{colourLibrary("a", 10), 7, colourLibrary("b", 10)}, {2, 10, 0}},
  };
  for (const auto& c : cases) {
    holdColourLibraries(c.libraries);
    EXPECT_EQ(estimate(), c.expected) << c.name;
  }
}

TEST_F(ContentSyncEstimate, WithoutThePortalCacheNothingIsEstimated) {
  holdColourLibraries(QJsonArray{colourLibrary("a", 300)});
  QVDPortal::setCache(nullptr);
  EXPECT_EQ(estimate(), (Estimate{0, 0, 0}));
}
