#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

#include "colour/cmSpectral.h"
#include "colour/ProfileExtensions.h"
#include "colour/T7NCMToleranceSet.h"
#include "platform/Errors.h"
#include "support/ColourManagementFixture.h"

using namespace T7NCM;

namespace {

QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

// Every field away from the defaults of a new set.
void changeEverything(ToleranceSet& set) {
  set.defaultIll = "D65";
  set.DefaultObs = "10";
  set.defaultMCondition = MeasurementModes::M2;
  set.DefaultDensitystatus = "E";
  set.DeltaEType = DeltaETypes::CMC;
  set.ToleranceSpot = 1.1;
  set.ToleranceSubstrate = 1.2;
  set.TolerancePrimary = 1.3;
  set.ToleranceOverpint = 1.4;
  set.ToleranceBlack = 1.5;
  set.ToleranceGrayMax = 1.6;
  set.ToleranceGrayAvg = 1.7;
  set.ToleranceAllMax = 1.8;
  set.toleranceAllAvg = 1.9;
  set.useMurrayDavies = true;
}

void expectSameFields(const ToleranceSet& actual, const ToleranceSet& expected) {
  EXPECT_EQ(actual.defaultIll, expected.defaultIll);
  EXPECT_EQ(actual.DefaultObs, expected.DefaultObs);
  EXPECT_EQ(actual.defaultMCondition, expected.defaultMCondition);
  EXPECT_EQ(actual.DefaultDensitystatus, expected.DefaultDensitystatus);
  EXPECT_EQ(actual.DeltaEType, expected.DeltaEType);
  EXPECT_EQ(actual.ToleranceSpot, expected.ToleranceSpot);
  EXPECT_EQ(actual.ToleranceSubstrate, expected.ToleranceSubstrate);
  EXPECT_EQ(actual.TolerancePrimary, expected.TolerancePrimary);
  EXPECT_EQ(actual.ToleranceOverpint, expected.ToleranceOverpint);
  EXPECT_EQ(actual.ToleranceBlack, expected.ToleranceBlack);
  EXPECT_EQ(actual.ToleranceGrayMax, expected.ToleranceGrayMax);
  EXPECT_EQ(actual.ToleranceGrayAvg, expected.ToleranceGrayAvg);
  EXPECT_EQ(actual.ToleranceAllMax, expected.ToleranceAllMax);
  EXPECT_EQ(actual.toleranceAllAvg, expected.toleranceAllAvg);
  EXPECT_EQ(actual.useMurrayDavies, expected.useMurrayDavies);
  EXPECT_EQ(actual.CMYKProfileName, expected.CMYKProfileName);
}

}  // namespace

// --- Values and the JSON form --------------------------------------------------------------------

TEST(ToleranceSet, ANewSetHasTheDefaultsAndNoProfile) {
  const ToleranceSet set;
  EXPECT_EQ(set.defaultIll, "D50");
  EXPECT_EQ(set.DefaultObs, "2");
  EXPECT_EQ(set.defaultMCondition, MeasurementModes::M0);
  EXPECT_EQ(set.DefaultDensitystatus, "T");
  EXPECT_EQ(set.DeltaEType, DeltaETypes::CIE2000);
  EXPECT_FALSE(set.useMurrayDavies);
  EXPECT_EQ(set.selectedProfile, nullptr);
  EXPECT_EQ(set.CMYK2LabTransformApp, nullptr);
  EXPECT_TRUE(set.file.isEmpty());
  EXPECT_EQ(set.ToleranceSpot, 3.0);
  EXPECT_EQ(set.ToleranceSubstrate, 3.0);
  EXPECT_EQ(set.TolerancePrimary, 3.5);
  EXPECT_EQ(set.ToleranceOverpint, 4.2);
  EXPECT_EQ(set.ToleranceBlack, 5.0);
  EXPECT_EQ(set.ToleranceGrayMax, 3.0);
  EXPECT_EQ(set.ToleranceGrayAvg, 1.5);
  EXPECT_EQ(set.ToleranceAllMax, 5.0);
  EXPECT_EQ(set.toleranceAllAvg, 3.5);
}

TEST(ToleranceSet, AnEmptyObjectReadsAsANewSet) {
  const ToleranceSet read(QJsonObject{});
  expectSameFields(read, ToleranceSet());
}

TEST(ToleranceSet, ReaderConversions) {
  const struct {
    const char* json;
    void (*check)(const ToleranceSet&);
  } cases[] = {
      {R"({"tolerancespot": 3.14})", [](const ToleranceSet& s) { EXPECT_DOUBLE_EQ(s.ToleranceSpot, 3.1); }},
      {R"({"toleranceblack": 3.15})", [](const ToleranceSet& s) { EXPECT_DOUBLE_EQ(s.ToleranceBlack, 3.2); }},
      {R"({"tolerancespot": -2})", [](const ToleranceSet& s) { EXPECT_EQ(s.ToleranceSpot, 0.0); }},
      {R"({"tolerancegrayavg": "2.44"})", [](const ToleranceSet& s) { EXPECT_DOUBLE_EQ(s.ToleranceGrayAvg, 2.4); }},
      {R"({"deltaetype": 7})", [](const ToleranceSet& s) { EXPECT_EQ(s.DeltaEType, DeltaETypes::CIE2000); }},
      {R"({"deltaetype": -1})", [](const ToleranceSet& s) { EXPECT_EQ(s.DeltaEType, DeltaETypes::CIE2000); }},
      {R"({"deltaetype": 3})", [](const ToleranceSet& s) { EXPECT_EQ(s.DeltaEType, DeltaETypes::CIE76); }},
      {R"({"deltaetype": 4})", [](const ToleranceSet& s) { EXPECT_EQ(s.DeltaEType, DeltaETypes::WeightedLCH); }},
      {R"({"deltaetype": 5})", [](const ToleranceSet& s) { EXPECT_EQ(s.DeltaEType, DeltaETypes::EvaluatedOnly); }},
      {R"({"m": "M2"})", [](const ToleranceSet& s) { EXPECT_EQ(s.defaultMCondition, MeasurementModes::M2); }},
      {R"({"m": "X"})", [](const ToleranceSet& s) { EXPECT_EQ(s.defaultMCondition, MeasurementModes::M0); }},
      {R"({"obs": 10})", [](const ToleranceSet& s) { EXPECT_EQ(s.DefaultObs, "10"); }},
      {R"({"murraydavies": true})", [](const ToleranceSet& s) { EXPECT_TRUE(s.useMurrayDavies); }},
      {R"({"cmykprofilename": "Nowhere"})", [](const ToleranceSet& s) {
         EXPECT_EQ(s.CMYKProfileName, "Nowhere");
         EXPECT_EQ(s.selectedProfile, nullptr);
       }},
  };
  for (const auto& [json, check] : cases) {
    SCOPED_TRACE(json);
    check(ToleranceSet(parse(json)));
  }
}

TEST(ToleranceSet, AValueOfTheWrongKindIsAJsonError) {
  EXPECT_THROW(ToleranceSet(parse(R"({"tolerancespot": {"a": 1}})")), JSONException);
  EXPECT_THROW(ToleranceSet(parse(R"({"ill": [1, 2]})")), JSONException);
  // A tolerance that is not finite would pass every patch.
  for (const char* json : {R"({"tolerancespot": "inf"})", R"({"toleranceallmax": "nan"})", R"({"toleranceblack": "1e999"})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(ToleranceSet(parse(json)), JSONException);
  }
}

TEST(ToleranceSet, TheJsonFormAndCopyKeepEveryFieldAndFormula) {
  for (DeltaETypes formula : {DeltaETypes::CIE2000, DeltaETypes::CMC, DeltaETypes::CIE94, DeltaETypes::CIE76,
                              DeltaETypes::WeightedLCH, DeltaETypes::EvaluatedOnly}) {
    ToleranceSet set;
    changeEverything(set);
    set.DeltaEType = formula;
    set.file = "/somewhere/tolerance.json";
    expectSameFields(ToleranceSet(set.ToJSON()), set);
    const auto copy = set.Copy();
    expectSameFields(*copy, set);
    EXPECT_TRUE(copy->file.isEmpty());
  }
}

TEST(ToleranceSet, CopyRoundsTolerancesToOneDecimal) {
  ToleranceSet set;
  set.ToleranceSpot = 2.26;
  set.TolerancePrimary = -1;
  const auto copy = set.Copy();
  EXPECT_DOUBLE_EQ(copy->ToleranceSpot, 2.3);
  EXPECT_EQ(copy->TolerancePrimary, 0.0);
}

TEST(ToleranceSet, TheTextKeepsTheMembersInTheirOrder) {
  const QByteArray text = ToleranceSet().ToJSONText();
  qsizetype last = -1;
  for (const char* key : {"\"ill\"", "\"obs\"", "\"m\"", "\"densitystatus\"", "\"tolerancespot\"",
                          "\"tolerancesubstrate\"", "\"toleranceprimary\"", "\"toleranceoverpint\"",
                          "\"toleranceblack\"", "\"tolerancegraymax\"", "\"tolerancegrayavg\"", "\"toleranceallmax\"",
                          "\"toleranceallavg\"", "\"murraydavies\"", "\"deltaetype\"", "\"cmykprofilename\""}) {
    const qsizetype at = text.indexOf(key);
    EXPECT_GT(at, last) << key;
    last = at;
  }
  EXPECT_EQ(QJsonDocument::fromJson(text).object(), ToleranceSet().ToJSON());
}

TEST(ToleranceSet, ToleranceOfEachPatchType) {
  ToleranceSet set;
  changeEverything(set);
  const struct {
    PatchTypes type;
    double tolerance;
  } cases[] = {
      {PatchTypes::Substrate, 1.2}, {PatchTypes::Spot, 1.1}, {PatchTypes::Primary, 1.3},
      {PatchTypes::Black, 1.5},     {PatchTypes::Overprint, 1.4}, {PatchTypes::Gray, 1.6},
      {PatchTypes::CMYK, 1.8},      {PatchTypes::Unspecified, 1.8}, {PatchTypes(7), 0},
  };
  for (const auto& [type, tolerance] : cases) {
    EXPECT_EQ(set.Tolerance(type, false), tolerance) << qint64(type);
    EXPECT_EQ(set.Tolerance(type, true), -255) << qint64(type);
  }
}

TEST(ToleranceSet, OnlyTheWeightedAndEvaluatedOnlyFormulasTestNoDifference) {
  for (qint64 code = 0; code <= 5; ++code) {
    ToleranceSet set;
    set.DeltaEType = DeltaETypes(code);
    EXPECT_EQ(set.TestsDE(), code < 4) << code;
  }
}

TEST(ToleranceSet, IsSameComparesEveryStoredField) {
  const auto set = std::make_shared<ToleranceSet>();
  EXPECT_TRUE(set->isSame(set));
  EXPECT_FALSE(set->isSame(nullptr));

  const std::function<void(ToleranceSet&)> changes[] = {
      [](ToleranceSet& s) { s.ToleranceGrayMax = 2.9; },     [](ToleranceSet& s) { s.ToleranceGrayAvg = 1.4; },
      [](ToleranceSet& s) { s.DefaultDensitystatus = "E"; }, [](ToleranceSet& s) { s.defaultIll = "D65"; },
      [](ToleranceSet& s) { s.DeltaEType = DeltaETypes::CIE94; }, [](ToleranceSet& s) { s.useMurrayDavies = true; },
      [](ToleranceSet& s) { s.CMYKProfileName = "Other"; },  [](ToleranceSet& s) { s.toleranceAllAvg = 3.6; },
  };
  for (const auto& change : changes) {
    auto other = std::make_shared<ToleranceSet>();
    EXPECT_TRUE(set->isSame(other));
    change(*other);
    EXPECT_FALSE(set->isSame(other));
  }
  auto lowerCase = std::make_shared<ToleranceSet>();
  lowerCase->defaultIll = "d50";
  EXPECT_TRUE(set->isSame(lowerCase)) << "names compare without letter case";
}

TEST(ToleranceSet, HolderFallsBackToTheCurrentSet) {
  const auto current = std::make_shared<ToleranceSet>();
  setDefaultTolerance(current);
  ToleranceSetHolder holder;
  EXPECT_FALSE(holder.IsDefined());
  EXPECT_EQ(holder.GetTolerances(), current);

  const auto own = std::make_shared<ToleranceSet>();
  holder.SetTolerances(own);
  EXPECT_TRUE(holder.IsDefined());
  EXPECT_EQ(holder.GetTolerances(), own);

  holder.SetTolerances(nullptr);
  EXPECT_EQ(holder.GetTolerances(), current);
  setDefaultTolerance(nullptr);
}

TEST(ToleranceSet, UpdatesTheColorimetryOfASpectrum) {
  ToleranceSet set;
  set.defaultIll = "F11";
  set.DefaultObs = "10";
  const auto spectral = std::make_shared<cmSpectral>(QList<double>(36, 0.5), "M1");
  set.updateSpectralColorimetry(spectral);
  EXPECT_EQ(spectral->DefaultIll, "F11");
  EXPECT_EQ(spectral->DefaultObs, "10");
  set.updateSpectralColorimetry(nullptr);
}

// --- Files -----------------------------------------------------------------------------------

TEST_F(ColourManagementTest, SaveWritesTheGivenOrTheOwnFileAndReadsBack) {
  ASSERT_TRUE(QDir().mkpath(applicationData()));
  ToleranceSet unsaved;
  EXPECT_FALSE(unsaved.save()) << "no file to write to";

  ToleranceSet set;
  changeEverything(set);
  set.DeltaEType = DeltaETypes::WeightedLCH;
  ASSERT_TRUE(set.save(toleranceFile()));
  EXPECT_EQ(set.file, toleranceFile());
  expectSameFields(ToleranceSet(toleranceFile(), nullptr), set);

  set.ToleranceSpot = 0.7;
  ASSERT_TRUE(set.save());
  EXPECT_EQ(ToleranceSet(toleranceFile(), nullptr).ToleranceSpot, 0.7);
  EXPECT_EQ(QDir(applicationData()).entryList(QDir::Files), QStringList({"tolerance.json"}))
      << "replaced in place, no temporary file left";

  EXPECT_FALSE(set.save(path("missing folder/tolerance.json")));
}

TEST_F(ColourManagementTest, AMissingOrEmptyFileTakesTheDefaultProfile) {
  ship("Generic CMYK Profile.icc", "Generic CMYK Profile");
  EnsureProfilesLoaded();
  scanProfileStore();
  const auto shipped = appProfiles().first();
  // The caller's own object for the same profile: it is found again by its name.
  const auto defaultProfile = ICCProfile::openFile(QDir(resources()).filePath("Generic CMYK Profile.icc"));

  for (const QByteArray& content : {QByteArray(), QByteArray(" \n\t ")}) {
    if (!content.isNull()) writeText(toleranceFile(), content);
    const ToleranceSet set(toleranceFile(), defaultProfile);
    EXPECT_EQ(set.file, toleranceFile());
    EXPECT_EQ(set.CMYKProfileName, "Generic CMYK Profile");
    EXPECT_EQ(set.selectedProfile, shipped);
    expectSameFields(ToleranceSet(QJsonObject{{"cmykprofilename", "Generic CMYK Profile"}}), set);
  }
}

// Taking the defaults silently would let the next save write over the user's damaged file; the
// caller keeps it aside instead.
TEST_F(ColourManagementTest, TextThatIsNoJsonObjectRaises) {
  ship("Generic CMYK Profile.icc", "Generic CMYK Profile");
  EnsureProfilesLoaded();
  scanProfileStore();
  for (const char* text : {"{ not json", "[1, 2]"}) {
    writeText(toleranceFile(), text);
    EXPECT_THROW(ToleranceSet(toleranceFile(), appProfiles().first()), JSONException) << text;
  }
}

TEST_F(ColourManagementTest, AnUnlistedProfileNameFallsBackToTheDefaultProfile) {
  ship("Generic CMYK Profile.icc", "Generic CMYK Profile");
  add("mine.icc", "Mine");
  EnsureProfilesLoaded();
  scanProfileStore();
  const auto defaultProfile = appProfiles().first();

  writeText(toleranceFile(), R"({"cmykprofilename": "Gone", "tolerancespot": 1.0})");
  ToleranceSet fallback(toleranceFile(), defaultProfile);
  EXPECT_EQ(fallback.selectedProfile, defaultProfile);
  EXPECT_EQ(fallback.CMYKProfileName, "Generic CMYK Profile");
  EXPECT_EQ(fallback.ToleranceSpot, 1.0);
  EXPECT_TRUE(fallback.CMYKReady());

  writeText(toleranceFile(), R"({"cmykprofilename": "Mine"})");
  EXPECT_EQ(ToleranceSet(toleranceFile(), defaultProfile).selectedProfile, AddedProfiles().first());

  writeText(toleranceFile(), R"({"tolerancespot": []})");
  EXPECT_THROW(ToleranceSet(toleranceFile(), defaultProfile), JSONException);
}

// --- Profiles ----------------------------------------------------------------------------------

TEST_F(ColourManagementTest, TryLoadProfileMatchesTheOwnNameLooselyAndPrefersShippedProfiles) {
  ship("a.icc", "Press Profile");
  add("b.icc", "press profile");
  EnsureProfilesLoaded();
  scanProfileStore();

  ToleranceSet set;
  set.CMYKProfileName = "  PRESS profile ";
  set.tryLoadProfile();
  EXPECT_EQ(set.selectedProfile, appProfiles().first());
  EXPECT_EQ(set.CMYKProfileName, "Press Profile");
  EXPECT_EQ(set.ToJSON().value("cmykprofilename").toString(), "Press Profile");
  EXPECT_TRUE(set.CMYKReady());

  appProfiles().clear();
  set.CMYKProfileName = "Press Profile";
  set.tryLoadProfile();
  EXPECT_EQ(set.selectedProfile, AddedProfiles().first());
}

TEST_F(ColourManagementTest, TryLoadProfileWithoutAMatchLeavesNoProfileAndNoTransforms) {
  add("b.icc", "Press Profile");
  ASSERT_TRUE(IccTestProfiles::writeSRGBProfile(QDir(store()).filePath("screen.icc"), "Screen"));
  scanProfileStore();
  AddedProfiles().append(ICCProfile::openFile(QDir(store()).filePath("screen.icc")));

  ToleranceSet set;
  set.setDefaultProfile(AddedProfiles().first());
  ASSERT_TRUE(set.CMYKReady());

  set.CMYKProfileName = "Screen";  // listed, but not a CMYK profile
  set.tryLoadProfile();
  EXPECT_EQ(set.selectedProfile, nullptr);
  EXPECT_EQ(set.CMYKProfileName, "Screen");
  EXPECT_FALSE(set.CMYKReady()) << "the old profile's transforms are gone with it";

  set.CMYKProfileName = "Press Profile";
  setCmykFolder(path("missing"));
  set.tryLoadProfile();
  EXPECT_EQ(set.selectedProfile, nullptr);
}

TEST_F(ColourManagementTest, SelectingClearingAndRepairingTheProfile) {
  add("b.icc", "Press Profile");
  scanProfileStore();
  const auto profile = AddedProfiles().first();

  ToleranceSet set;
  set.setDefaultProfile(profile);
  EXPECT_EQ(set.selectedProfile, profile);
  EXPECT_EQ(set.CMYKProfileName, "Press Profile");
  ASSERT_NE(set.CMYK2LabTransformApp, nullptr);
  ASSERT_NE(set.Lab2CMYKTransformApp, nullptr);

  set.CMYK2LabTransformApp.reset();
  EXPECT_TRUE(set.CMYKReady()) << "rebuilt from the selected profile";
  EXPECT_NE(set.CMYK2LabTransformApp, nullptr);

  set.ClearProfile();
  EXPECT_EQ(set.selectedProfile, nullptr);
  EXPECT_TRUE(set.CMYKProfileName.isEmpty());
  EXPECT_FALSE(set.CMYKReady());

  set.setDefaultProfile(profile);
  set.setDefaultProfile(nullptr);
  EXPECT_EQ(set.selectedProfile, nullptr);
  EXPECT_EQ(set.Lab2CMYKTransformApp, nullptr);
  EXPECT_TRUE(set.CMYKProfileName.isEmpty());
}
