// The catalogue-library records as the portal lists them, the conditions and revision texts of
// the generated files, the request paths, and the colours taken from the portal's records.
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "portal/QVDPortalLibrarySyncModule.h"
#include "portal/PortalClient.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal_state/QVDPortal.h"

namespace {

const QString kChecksum = QString(64, 'A');

QJsonObject artifact(const QString& condition, const QString& url = "https://files.example/a.vexo",
                     const QString& checksum = kChecksum, const QString& fileName = "Inks.vexo") {
  return {{"measurement_condition", condition}, {"file_name", fileName}, {"size_bytes", 1000},
          {"checksum_sha256", checksum}, {"download_url", url}};
}

QJsonObject library(const QString& id, const QJsonArray& conditions = {}, const QJsonArray& artifacts = {}) {
  return {{"library_id", id}, {"display_name", "Inks " + id}, {"is_available", true}, {"color_count", 1200},
          {"updated_at", " 2026-11-02T09:30:00Z "}, {"measurement_conditions", conditions}, {"artifacts", artifacts}};
}

class PortalLibraryRecordsTest : public ::testing::Test {
protected:
  void SetUp() override { setWorkspaceCondition(T7NCM::MeasurementModes::M0); }
  static void setWorkspaceCondition(T7NCM::MeasurementModes mode) {
    auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
    tolerances->defaultMCondition = mode;
    T7NCM::setDefaultTolerance(tolerances);
  }
  // The client whose list the records are read into.
  QVDPortal::PortalClient& portalClient() { return mClient; }

  QVDPortal::PortalState mPortal;
  QVDPortal::PortalClient mClient{mPortal};
};

TEST_F(PortalLibraryRecordsTest, ArtifactsOnlyOverHttpsWithAFullChecksum) {
  const struct {
    const char* name;
    QJsonValue json;
    bool usable;
  } cases[] = {
      {"sound", artifact("m1"), true},
      {"plain http", artifact("M1", "http://files.example/a.vexo"), false},
      {"no host", artifact("M1", "https:///a.vexo"), false},
      {"file address", artifact("M1", "file:///etc/passwd"), false},
      {"short checksum", artifact("M1", "https://files.example/a.vexo", QString(63, 'a')), false},
      {"checksum not hex", artifact("M1", "https://files.example/a.vexo", QString(63, 'a') + "g"), false},
      {"no file name", artifact("M1", "https://files.example/a.vexo", kChecksum, "  "), false},
      {"not an object", QJsonValue("https://files.example/a.vexo"), false},
  };
  for (const auto& c : cases) {
    const auto parsed = QVDLibraryArtifact::FromJson(c.json);
    EXPECT_EQ(parsed.has_value(), c.usable) << c.name;
  }
  const auto sound = QVDLibraryArtifact::FromJson(artifact(" m1 "));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->ChecksumSHA256, QString(64, 'a'));  // compared letter case aside
  EXPECT_EQ(sound->MeasurementCondition, "M1");
  EXPECT_EQ(sound->SizeBytes, 1000);
}

TEST_F(PortalLibraryRecordsTest, CountsAndSizesThatAreNoPositiveNumberCountAsZero) {
  const struct {
    QJsonValue value;
    qint64 expected;
  } cases[] = {{-5, 0}, {0, 0}, {12, 12}, {"12", 0}, {QJsonValue(), 0}, {1e300, qint64(9.0e18)}, {-1e300, 0}};
  for (const auto& c : cases) {
    QJsonObject json = library("L1");
    json["color_count"] = c.value;
    const auto parsed = QVDLibrary::FromJson(json);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->ColorCount, c.expected) << QJsonDocument(QJsonArray{c.value}).toJson().constData();
    EXPECT_EQ(QVDPortal::LibrarySync::count(c.value), c.expected);
  }
}

TEST_F(PortalLibraryRecordsTest, TheListKeepsValidRecordsInOrderAndTheFirstOfAnId) {
  QJsonObject unavailable = library("L3");
  unavailable["is_available"] = false;
  const QJsonArray libraries{library("L1"), QJsonValue(), "text", library("  "), unavailable, library("l1"), library("L2")};
  QVDPortal::ApplyManagedLibraries(portalClient(), QJsonObject{{"libraries", libraries}});
  const auto list = QVDPortal::ManagedLibraries(portalClient());
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0]->ID, "L1");
  EXPECT_EQ(list[0]->DisplayName, "Inks L1");
  EXPECT_EQ(list[1]->ID, "L3");
  EXPECT_FALSE(list[1]->IsAvailable);
  EXPECT_EQ(list[2]->ID, "L2");
  QVDPortal::ApplyManagedLibraries(portalClient(), QJsonObject{{"libraries", "not an array"}});
  EXPECT_TRUE(QVDPortal::ManagedLibraries(portalClient()).isEmpty());
}

TEST_F(PortalLibraryRecordsTest, ConditionsStartWithTheWorkspacesAndFollowWhatTheLibraryOffers) {
  setWorkspaceCondition(T7NCM::MeasurementModes::M1);
  const auto offered = QVDLibrary::FromJson(library("L1", {"m2", "M0", "M9", "M2"}, {artifact("M1")}));
  ASSERT_TRUE(offered);
  EXPECT_EQ(QVDPortal::ManagedLibraryMeasurementConditions(&*offered), QStringList({"M1", "M0", "M2"}));
  const auto none = QVDLibrary::FromJson(library("L2"));
  EXPECT_EQ(QVDPortal::ManagedLibraryMeasurementConditions(&*none), QStringList({"M1"}));
  EXPECT_TRUE(QVDPortal::ManagedLibraryMeasurementConditions(nullptr).isEmpty());
}

TEST_F(PortalLibraryRecordsTest, ThePreferredArtifactIsALibraryFileOfThatCondition) {
  const auto offered = QVDLibrary::FromJson(library(
      "L1", {}, {artifact("M1", "https://files.example/a.csv", kChecksum, "Inks.csv"), artifact("M1"), artifact("M2")}));
  ASSERT_TRUE(offered);
  const auto m1 = QVDPortal::PreferredManagedArtifact(*offered, " m1 ");
  ASSERT_TRUE(m1);
  EXPECT_EQ(m1->FileName, "Inks.vexo");
  EXPECT_FALSE(QVDPortal::PreferredManagedArtifact(*offered, "M0"));
}

TEST_F(PortalLibraryRecordsTest, RevisionTexts) {
  setWorkspaceCondition(T7NCM::MeasurementModes::M2);
  EXPECT_EQ(QVDPortal::ManagedLibraryContentRevision(" 2026-11-02 ", 12, "m1"), "2026-11-02-c12-mM1");
  EXPECT_EQ(QVDPortal::ManagedLibraryContentRevision("", 0, "M7"), "unknown-c0-mM2");
  const auto offered = QVDLibrary::FromJson(library("L1", {}, {artifact("M1")}));
  const auto chosen = QVDPortal::PreferredManagedArtifact(*offered, "M1");
  EXPECT_EQ(QVDPortal::ManagedLibraryRevision(*offered, chosen, "M1"), "2026-11-02T09:30:00Z-c1200-mM1-aaaaaaaaaaaaaaaa");
  EXPECT_EQ(QVDPortal::ManagedLibraryRevision(*offered, std::nullopt, "M1"), "2026-11-02T09:30:00Z-c1200-mM1");
  EXPECT_EQ(QVDPortal::LibrarySync::revisionCondition("2026-11-02T09:30:00Z-c1200-mM1-aaaaaaaaaaaaaaaa"), "M1");
  EXPECT_EQ(QVDPortal::LibrarySync::revisionCondition("unknown-c0-mM2"), "M2");
  EXPECT_EQ(QVDPortal::LibrarySync::revisionCondition("unknown-c0"), "");
}

TEST_F(PortalLibraryRecordsTest, RoutesEncodeEveryId) {
  EXPECT_EQ(QVDPortal::Routes::ManagedLibraryReferences(" ws/1 ", "lib?x", "m1", 250, 250),
            "/v1/workspaces/ws%2F1/libraries/lib%3Fx/references?measurement_condition=M1&offset=250&limit=250");
  EXPECT_EQ(QVDPortal::Routes::WorkspaceLibraryColors("ws", "a&b", 0, 250),
            "/v1/workspaces/ws/color-libraries/a%26b/colors?offset=0&limit=250");
}

TEST_F(PortalLibraryRecordsTest, ColoursOfRecordsPassOverWhatNoLibraryCanHold) {
  QJsonArray spectrum;
  for (int band = 0; band < 36; ++band) spectrum.append(0.1 + band / 50.0);
  QJsonArray hugeSpectrum = spectrum;
  hugeSpectrum[3] = 1e300;
  const QJsonArray records{
      QJsonObject{{"color_id", "c1"}, {"display_name", " Red "}, {"l_value", 50}, {"a_value", 60}, {"b_value", 30},
                  {"notes", "kept"}},
      QJsonObject{{"color_id", "C1"}, {"display_name", "Copy"}, {"l_value", 50}, {"a_value", 0}, {"b_value", 0}},
      QJsonObject{{"color_id", "c2"}, {"display_name", "Huge"}, {"l_value", 1e300}, {"a_value", 0}, {"b_value", 0}},
      QJsonObject{{"color_id", "c3"}, {"display_name", "No L"}, {"a_value", 0}, {"b_value", 0}},
      QJsonObject{{"color_id", "c4"}, {"display_name", " "}, {"l_value", 50}, {"a_value", 0}, {"b_value", 0}},
      QJsonObject{{"reference_id", "r5"}, {"display_name", "Curve"}, {"l_value", 50}, {"a_value", 0}, {"b_value", 0},
                  {"spectral_values", spectrum}, {"illuminant", "D65"}, {"observer", "10"}},
      QJsonObject{{"reference_id", "r6"}, {"display_name", "Bad curve"}, {"l_value", 40}, {"a_value", 1}, {"b_value", 2},
                  {"spectral_values", hugeSpectrum}},
      QJsonValue("text"),
  };
  const auto colours = QVDPortal::LibrarySync::coloursOfRecords(records, "M1");
  ASSERT_EQ(colours.size(), 3);
  EXPECT_EQ(colours[0]->name, "Red");
  EXPECT_EQ(colours[0]->GUID, "c1");
  EXPECT_EQ(colours[0]->Comment, "kept");
  EXPECT_EQ(std::dynamic_pointer_cast<CMLab>(colours[0])->MeasurementMode, "M1");
  const auto curve = std::dynamic_pointer_cast<cmSpectral>(colours[1]);
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->GUID, "r5");
  EXPECT_EQ(curve->DefaultIll, "D65");
  // A curve that cannot be right falls back on the record's Lab values.
  const auto lab = std::dynamic_pointer_cast<CMLab>(colours[2]);
  ASSERT_TRUE(lab);
  EXPECT_EQ(lab->L(), 40);

  const QList<std::shared_ptr<CMColor>> fromFile{std::make_shared<CMLab>(50, 0, 0, "D50", "2"),
                                                 std::make_shared<CMLab>(50, 400, 0, "D50", "2"),
                                                 std::make_shared<cmSpectral>(QList<double>(36, 0.5), "M0"),
                                                 std::make_shared<cmSpectral>(QList<double>(36, -3), "M0")};
  EXPECT_EQ(QVDPortal::LibrarySync::plausibleColours(fromFile).size(), 2);
}

}  // namespace
