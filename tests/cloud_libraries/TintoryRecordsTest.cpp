/*
 * Checks how JSON answers become colour, library and collection records, and what those records
 * then compute, without a service or event loop. Most tests walk a table of small JSON objects,
 * build a record from each and compare its members. A recurring question is what happens to bad
 * input: it may be skipped, end the list, fall back to a default, or throw once the value is asked
 * for. The last tests compare, filter and copy libraries built in memory.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "colour/CMLab.h"
#include "platform/Errors.h"
#include "cloud_libraries/Tintory.h"

namespace {

using namespace Tintory;

// Text that is not a JSON object gives an empty object without complaint, so a slip in a literal
// shows up as missing members.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

// Gives a colour that can be read. Tests then insert or remove a single member, so a failure can
// be traced to that member.
QJsonObject colour(const QString& name, const QString& code = {}) {
  return {{"name", name}, {"code", code}, {"labValue", QJsonObject{{"channel1", 50}, {"channel2", 10}, {"channel3", -20}}}};
}

// Keeps order and duplicates, so a comparison also checks the sequence. The list must hold no null
// pointers.
QStringList namesOf(const QList<ColorPtr>& colours) {
  QStringList names;
  for (const ColorPtr& c : colours) names << c->name;
  return names;
}

TEST(TintoryRecords, ListAnswersGiveTheObjectsOfDataUpToARecordThatCannotBeRead) {
  const QJsonObject red = colour("Red"), green = colour("Green"), blue = colour("Blue");
  QJsonObject textLab = colour("Broken");
  // The value is a text where an object is expected, which makes the whole record unreadable.
  textLab.insert("labValue", "50 0 0");
  struct Case {
    const char* what;
    QJsonObject answer;
    QStringList names;
  };
  const Case cases[] = {
      {"no data", QJsonObject{}, {}},
      {"data null", QJsonObject{{"data", QJsonValue::Null}}, {}},
      {"data a text", QJsonObject{{"data", "colours"}}, {}},
      {"data an object", QJsonObject{{"data", red}}, {}},
      {"data empty", QJsonObject{{"data", QJsonArray{}}}, {}},
      {"a number among colours", QJsonObject{{"data", QJsonArray{red, 5, green}}}, {"Red", "Green"}},
      {"a null among colours", QJsonObject{{"data", QJsonArray{red, QJsonValue::Null, green}}}, {"Red", "Green"}},
      {"a colour that cannot be read", QJsonObject{{"data", QJsonArray{red, textLab, blue}}}, {"Red"}},
  };
  // Two kinds of bad entry differ. A 5 or a null between Red and Green is skipped and both colours
  // stay, while an unreadable colour ends the list, so Blue after it is lost and only Red is left.
  for (const Case& c : cases) EXPECT_EQ(namesOf(VexoColor::ColorsFromJSON(&c.answer)), c.names) << c.what;
  EXPECT_TRUE(VexoColor::ColorsFromJSON(nullptr).isEmpty());
}

// A colour without a Lab value is kept, and fails only when its Lab value is asked for.
TEST(TintoryRecords, ColoursWithACoordinateThatIsNoNumberArePassedOverAndOnesWithoutLabValueKept) {
  QJsonObject noLab = colour("No Lab");
  noLab.remove("labValue");
  // JSON has no literal for NaN or infinity, so they are written as texts. Such a coordinate drops
  // its own record and the reading goes on, unlike a labValue that is no object.
  const QJsonObject notANumber = parse(R"({"name": "NaN", "labValue": {"channel1": "NaN", "channel2": 0, "channel3": 0}})");
  // The Lab value is fine here. The infinite XYZ coordinate alone is enough to drop the colour.
  const QJsonObject infiniteXyz =
      parse(R"({"name": "Inf", "labValue": {"channel1": 1}, "xyzValue": {"channel1": "inf", "channel2": 1, "channel3": 1}})");
  const QJsonObject answer{{"data", QJsonArray{noLab, notANumber, infiniteXyz, colour("Kept")}}};
  const QList<ColorPtr> colours = VexoColor::ColorsFromJSON(&answer);
  EXPECT_EQ(namesOf(colours), (QStringList{"No Lab", "Kept"}));
  EXPECT_THROW(colours.first()->CMLabalue(), OutOfBoundsException);
}

TEST(TintoryRecords, ScreenColourReadsHexStringAndIsWhiteWhenItCannot) {
  struct Case {
    const char* hex;  // nullptr: no member
    QColor expected;
  };
  // The first character is not checked, so "x1a2b3c" reads like "#1A2B3C": 1A is 16 + 10 = 26, 2B
  // is 32 + 11 = 43, 3C is 48 + 12 = 60. Wrong lengths, other letters, and a space or plus sign
  // among the digits give white.
  const Case cases[] = {
      {"#1A2B3C", QColor(26, 43, 60)}, {"x1a2b3c", QColor(26, 43, 60)}, {nullptr, Qt::white},
      {"#12", Qt::white},             {"#GG0000", Qt::white},        {"# +F00FF", Qt::white},
      {"", Qt::white},
  };
  for (const Case& c : cases) {
    QJsonObject json = colour("Swatch");
    // colour() writes no hexString, so skipping the insert leaves the member absent, which is a
    // different case from the empty text.
    if (c.hex) json.insert("hexString", c.hex);
    EXPECT_EQ(VexoColor(&json).ColorValue(), c.expected) << (c.hex ? c.hex : "absent");
  }
  // Without a JSON object the text stays empty, whereas an object that lacks hexString gets the
  // text for white.
  EXPECT_EQ(VexoColor(nullptr).HexString, QString());
  const QJsonObject plain = colour("Plain");
  EXPECT_EQ(VexoColor(&plain).HexString, "#FFFFFF");
}

TEST(TintoryRecords, LabValueCarriesTheConditionsAsTexts) {
  struct Case {
    const char* json;
    const char* illuminant;
    const char* observer;
    const char* mode;
  };
  // The observer code is not the angle: 1 gives "2", 4 gives "10", and 2 is unknown and gives
  // "ERR". A missing member also ends as "ERR", and a number may come as the text "5" or as 4.0.
  // The empty labValue is there so that CMLabalue() has a Lab value to work from and does not
  // throw.
  const Case cases[] = {
      {R"({"illuminant": 3, "observer": 1, "measurementMode": 2, "labValue": {}})", "D50", "2", "M0"},
      {R"({"illuminant": 9, "observer": 4, "measurementMode": 1, "labValue": {}})", "F11", "10", "M1"},
      {R"({"illuminant": 12, "observer": 2, "measurementMode": 0, "labValue": {}})", "ERR", "ERR", "ERR"},
      {R"({"labValue": {}})", "ERR", "ERR", "ERR"},
      {R"({"illuminant": "5", "observer": 4.0, "measurementMode": 3, "labValue": {}})", "D65", "10", "M2"},
  };
  for (const Case& c : cases) {
    const QJsonObject json = parse(c.json);
    VexoColor record(&json);
    const auto lab = record.CMLabalue();
    EXPECT_EQ(lab->Illuminant(), c.illuminant) << c.json;
    EXPECT_EQ(lab->Observer(), c.observer) << c.json;
    EXPECT_EQ(lab->MeasurementMode, c.mode) << c.json;
  }
}

TEST(TintoryRecords, LabValueNameJoinsNameAndCodeUnlessTheyAreTheSame) {
  struct Case {
    QString name, code, expected;
  };
  // The comparison ignores case and outer spaces, so "Red" and "red " give one name, and two blank
  // texts give "Untitled". When they differ, both are joined untrimmed: two spaces, " - " and " R1
  // " make "   -  R1 ". An empty code still leaves the separator, as in "Red - ".
  const Case cases[] = {
      {"Red", "red ", "Red"},   {"Red", "R1", "Red - R1"}, {"Red", "", "Red - "},
      {"", "R1", " - R1"},      {" ", "  ", "Untitled"},   {"  ", " R1 ", "   -  R1 "},
  };
  for (const Case& c : cases) {
    QJsonObject json = colour(c.name, c.code);
    EXPECT_EQ(VexoColor(&json).CMLabalue()->name, c.expected) << c.name.toStdString() << "/" << c.code.toStdString();
  }
}

TEST(TintoryRecords, LabValueIsMadeOnceFromLabAlone) {
  // Each value names just one channel. The others are read as 0, and the XYZ value must not find
  // its way into the Lab coordinates.
  const QJsonObject partial = parse(R"({"name": "Half", "labValue": {"channel1": 50}, "xyzValue": {"channel2": 7}})");
  VexoColor half(&partial);
  EXPECT_EQ(half.Lab, (QList<double>{50, 0, 0}));
  EXPECT_EQ(half.xyz, (QList<double>{0, 7, 0}));
  const auto first = half.CMLabalue();
  EXPECT_EQ(first->GetCoordinates(), (QList<double>{50, 0, 0}));
  half.name = QStringLiteral("Renamed");
  // The first call stores its result, so renaming the record later changes neither the object
  // returned nor the name inside it.
  EXPECT_EQ(half.CMLabalue(), first);
  EXPECT_EQ(first->name, "Half - ");

  VexoColor none;
  EXPECT_THROW(none.CMLabalue(), OutOfBoundsException);
  // Asked twice on purpose: the failed first call stores nothing that a second call could return.
  EXPECT_THROW(none.CMLabalue(), OutOfBoundsException);
}

TEST(TintoryRecords, LibraryAndCollectionDefaults) {
  const QJsonObject bare = parse(R"({"id": "L1", "name": "Bare"})");
  // Codes that are absent from the JSON are read as Unrecognised, while the version and the
  // average count fall back to 1.
  const Library read(&bare);
  EXPECT_EQ(read.CustomLibraryFileVersion, 1);
  EXPECT_EQ(read.MultiPointAverageCount, 1);
  EXPECT_EQ(read.LibraryType, LIBRARY_TYPES::Unrecognised);
  EXPECT_EQ(read.ObserverAngle, OBSERVER_ANGLE::Unrecognised);
  EXPECT_EQ(read.Illuminant, ILLUMINANT::Unrecognised);
  EXPECT_EQ(read.MeasurementMode, MEASUREMENT_MODE::Unrecognised);

  const Library made;
  EXPECT_EQ(made.ExcellentMax, 2.0);
  EXPECT_EQ(made.GoodMax, 5.0);
  EXPECT_EQ(made.PassableMax, 10.0);
  EXPECT_EQ(made.PassThreshold, 2.0);
  EXPECT_EQ(made.MarginalThreshold, 5.0);
  EXPECT_EQ(made.MultiPointAverageCount, 1);
  // A library made without JSON keeps its codes at 0, checked here as plain numbers.
  EXPECT_EQ(qint64(made.LibraryType), 0);
  EXPECT_EQ(qint64(made.ObserverAngle), 0);

  // observerAngle and observer disagree on purpose, so the result shows which of them is read. The
  // version comes as a text and the country as a number, and each is converted to the type of its
  // field: "7" to 7 and 12 to "12".
  const QJsonObject full = parse(R"({"id": "L2", "type": 9, "observerAngle": 4, "observer": 1, "illuminant": 5,
      "measurementMode": 3, "customLibraryFileVersion": "7", "countryId": 12})");
  const Library library(&full);
  EXPECT_EQ(library.LibraryType, LIBRARY_TYPES::Type9);
  EXPECT_EQ(library.ObserverAngle, OBSERVER_ANGLE::Degree10);  // a library names it observerAngle
  EXPECT_EQ(library.CustomLibraryFileVersion, 7);
  EXPECT_EQ(library.CountryID, "12");

  const QJsonObject huge = parse(R"({"data": [{"id": "A"}, {"id": "B", "customLibraryFileVersion": 1e300}, {"id": "C"}]})");
  EXPECT_EQ(Library::LibraryListFromJSON(&huge).size(), 1);  // no whole number: the list ends there

  const QJsonObject collections = parse(R"({"data": [{"id": "K1", "customLibraryId": "L1", "name": "Greens"}]})");
  const auto read2 = Collection::CollectionsFromJSON(&collections);
  // Stops the test here if the list is empty, as the next lines index into it.
  ASSERT_EQ(read2.size(), 1);
  EXPECT_EQ(read2[0]->CustomLIbraryID, "L1");
  EXPECT_EQ(read2[0]->Name, "Greens");
}

TEST(TintoryRecords, CodesConvertBothWaysAndUnknownCodesAreUnrecognised) {
  EXPECT_EQ(LibraryTypeFromInteger(3), LIBRARY_TYPES::Unrecognised);
  EXPECT_EQ(LibraryTypeFromInteger(9), LIBRARY_TYPES::Type9);
  // A cast can make an enum value that has no name of its own. The conversion to text answers
  // "ERR" for it.
  EXPECT_EQ(MeasurementModeToString(MEASUREMENT_MODE(0)), "ERR");
  EXPECT_EQ(MeasurementModeFromInteger(4), MEASUREMENT_MODE::Unrecognised);
  EXPECT_EQ(ObserverFromInteger(2), OBSERVER_ANGLE::Unrecognised);
  EXPECT_EQ(ObserverToString(OBSERVER_ANGLE(0)), "ERR");
  EXPECT_EQ(IlluminantFromInteger(-3), ILLUMINANT::Unrecognised);
  EXPECT_EQ(IlluminantToString(ILLUMINANT(10)), "ERR");
  EXPECT_EQ(IlluminantToString(ILLUMINANT::F7), "F7");
}

TEST(TintoryRecords, CompareAndColoursOfACollection) {
  auto newer = std::make_shared<Library>();
  newer->ID = "ab12";
  newer->CustomLibraryFileVersion = 3;
  auto older = std::make_shared<Library>();
  // The same ID as above apart from case. Both count as one library, so the versions 3 and 2
  // decide the result.
  older->ID = "AB12";
  older->CustomLibraryFileVersion = 2;
  EXPECT_EQ(newer->Compare(older), Library::Comparisons::NewerThanOther);
  EXPECT_EQ(older->Compare(newer), Library::Comparisons::OlderThanOther);
  EXPECT_EQ(older->Compare(older), Library::Comparisons::SameVersion);
  EXPECT_EQ(newer->Compare(nullptr), Library::Comparisons::NotSameLibrary);
  // With another ID the versions no longer matter.
  older->ID = "cd34";
  EXPECT_EQ(newer->Compare(older), Library::Comparisons::NotSameLibrary);

  // "One" and "Three" share a collection with "Two" between them, so the filter has to skip an
  // entry and keep the order.
  for (const auto& [name, collection] : {std::pair("One", "K1"), std::pair("Two", "k2"), std::pair("Three", "K1")}) {
    auto c = std::make_shared<VexoColor>();
    c->name = name;
    c->customCollectionId = collection;
    newer->Colors.append(c);
  }
  // An empty ID means no filter. A given ID is matched without regard to case, so "k1" finds the
  // colours of "K1".
  EXPECT_EQ(namesOf(newer->GetColors({})), (QStringList{"One", "Two", "Three"}));
  EXPECT_EQ(namesOf(newer->GetColors("k1")), (QStringList{"One", "Three"}));
  EXPECT_TRUE(newer->GetColors("K9").isEmpty());
  // GetColors() builds a new list and leaves the library's own colours alone.
  EXPECT_EQ(newer->Colors.size(), 3);
}

TEST(TintoryRecords, ACopyOfALibraryHoldsRecordsOfItsOwn) {
  Library library;
  library.ID = "L1";
  library.Collections.append(std::make_shared<Collection>());
  QJsonObject json = colour("Red", "R1");
  library.Colors.append(std::make_shared<VexoColor>(&json));
  // Made before the copy, so the library already holds a Lab value that a shallow copy would
  // share.
  const auto lab = library.Colors[0]->CMLabalue();
  const LibraryPtr copy = library.Copy();
  EXPECT_EQ(copy->ID, "L1");
  EXPECT_NE(copy->Collections[0], library.Collections[0]);
  EXPECT_NE(copy->Colors[0], library.Colors[0]);
  // The copied colour gives a Lab object of its own, with the same name as the original's.
  EXPECT_NE(copy->Colors[0]->CMLabalue(), lab);
  EXPECT_EQ(copy->Colors[0]->CMLabalue()->name, "Red - R1");
}

}  // namespace
