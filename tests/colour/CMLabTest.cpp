/*
 * Checks how a CMLab is built, stored and read back as JSON, as a block of raw doubles and as
 * NUL-separated text, and then its bounds, display helpers and copying. JSON records come from
 * labRecord() and go either to the constructor or to CMLab::fromJSON. The two report a refused
 * record differently: the constructor leaves a value with zero channels, while fromJSON returns
 * null. Round trips pass through throughText so that the written digits are tested too.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "ColourValueSamples.h"
#include "colour/CMLab.h"

using ColourValueSamples::bytes;
using ColourValueSamples::throughText;

namespace {

// Starts from a record whose type is already "lab". insert replaces an existing key, so when a
// member is listed twice the last one counts; the test for numbers that are not finite uses this
// to spoil one number of a good record.
QJsonObject labRecord(std::initializer_list<std::pair<QString, QJsonValue>> members) {
  QJsonObject json{{QStringLiteral("type"), QStringLiteral("lab")}};
  for (const auto& [key, value] : members) json.insert(key, value);
  return json;
}

}  // namespace

TEST(LabValue, ConstructorSetsNumbersAndStartValues) {
  const CMLab lab(52.5, -3.25, 11, QStringLiteral("D65"), QStringLiteral("10"));
  EXPECT_EQ(lab.GetCoordinates(), (QList<double>{52.5, -3.25, 11}));
  EXPECT_EQ(lab.ColorSpace(), "Lab");
  EXPECT_EQ(lab.Illuminant(), "D65");
  EXPECT_EQ(lab.Observer(), "10");
  EXPECT_EQ(lab.MeasurementMode, "M0");
  EXPECT_FALSE(lab.Colorimeter);
  EXPECT_EQ(lab.aperture, T7NCM::apertures::NotRecorded);
  EXPECT_FALSE(lab.Created.isValid());
}

TEST(LabValue, JsonTypeIsReadWithoutLetterCaseAndOtherTypesAreRefused) {
  QJsonObject upper = labRecord({{QStringLiteral("l"), 40}});
  // Replaces the "lab" that labRecord put there, so the record keeps a single type.
  upper.insert(QStringLiteral("type"), QStringLiteral("LAB"));
  EXPECT_EQ(CMLab(&upper).L(), 40);

  const QJsonObject spectral{{QStringLiteral("type"), QStringLiteral("spectral")}, {QStringLiteral("l"), 40}};
  const QJsonObject untyped{{QStringLiteral("l"), 40}};
  for (const QJsonObject& json : {spectral, untyped}) {
    // A constructor cannot return null, so a refused record shows as zero channels here and as a
    // null pointer from fromJSON below.
    EXPECT_EQ(CMLab(&json).ChannelCount(), 0);
    const QJsonObject container{{QStringLiteral("ref"), json}};
    EXPECT_EQ(CMLab::fromJSON(&container, QStringLiteral("ref")), nullptr);
  }
  // A null object is treated like a record of the wrong type: no channels and no exception.
  EXPECT_EQ(CMLab(static_cast<const QJsonObject*>(nullptr)).ChannelCount(), 0);
}

TEST(LabValue, JsonWithOnlyTheTypeGivesDefaults) {
  const QJsonObject json = labRecord({});
  const CMLab lab(&json);
  // Missing numbers read as 0 and still give three channels, which sets this value apart from a
  // refused record. The creation date has no default and stays invalid.
  EXPECT_EQ(lab.GetCoordinates(), (QList<double>{0, 0, 0}));
  EXPECT_EQ(lab.Illuminant(), "D50");
  EXPECT_EQ(lab.Observer(), "2");
  EXPECT_EQ(lab.MeasurementMode, "M0");
  EXPECT_EQ(lab.aperture, T7NCM::apertures::NotRecorded);
  EXPECT_EQ(lab.calibrationStatus, VEXO::CalibrationStatus::Unknown);
  EXPECT_FALSE(lab.Colorimeter);
  EXPECT_FALSE(lab.Created.isValid());
}

TEST(LabValue, JsonRoundTripKeepsEveryFieldAndDoublesBitForBit) {
  // None of these sums and fractions has a short decimal form, so a writer that rounded to a few
  // digits would fail the exact comparisons below.
  CMLab original(0.1 + 0.2, -1.0 / 3.0, 52.123456789012345, QStringLiteral("F11"), QStringLiteral("10"));
  original.name = QStringLiteral("PANTONE 286 C");
  original.GUID = QStringLiteral("5f0c2e");
  original.DeviceName = QStringLiteral("eXact 2");
  original.DeviceSN = QStringLiteral("SN-77");
  original.aperture = T7NCM::apertures::mm4_5;
  original.calibrationStatus = VEXO::CalibrationStatus::Minus;
  original.Comment = QStringLiteral(" second pull ");
  original.NetProfilerStatus = QStringLiteral("  Verified ");
  original.MeasurementMode = QStringLiteral("M2");
  original.Colorimeter = true;
  original.setCreationDate(QStringLiteral("2024-03-05 14:07:09"));

  const QJsonObject written = original.toJson();
  EXPECT_EQ(written.value("created").toString(), "2024-03-05 14:07:09");
  // The comment keeps its outer spaces, whereas the NetProfiler status is trimmed on writing. That
  // is why the value read back is compared with "Verified" and not with the original field.
  EXPECT_EQ(written.value("comment").toString(), " second pull ");
  EXPECT_EQ(written.value("netprofiler").toString(), "Verified");

  // In memory a JSON object would simply carry the doubles along. Going through text proves that
  // enough digits are written to restore each one.
  const QJsonObject stored = throughText(written);
  const CMLab back(&stored);
  EXPECT_EQ(back.L(), original.L());
  EXPECT_EQ(back.a(), original.a());
  EXPECT_EQ(back.b(), original.b());
  EXPECT_EQ(back.Illuminant(), "F11");
  EXPECT_EQ(back.Observer(), "10");
  EXPECT_EQ(back.name, original.name);
  EXPECT_EQ(back.GUID, original.GUID);
  EXPECT_EQ(back.DeviceName, original.DeviceName);
  EXPECT_EQ(back.DeviceSN, original.DeviceSN);
  EXPECT_EQ(back.aperture, T7NCM::apertures::mm4_5);
  EXPECT_EQ(back.calibrationStatus, VEXO::CalibrationStatus::Minus);
  EXPECT_EQ(back.Comment, " second pull ");
  EXPECT_EQ(back.NetProfilerStatus, "Verified");
  EXPECT_EQ(back.MeasurementMode, "M2");
  EXPECT_TRUE(back.Colorimeter);
  // The date was set in whole seconds, the finest step the stored text shows, so nothing is lost
  // on the way.
  EXPECT_EQ(back.Created, original.Created);
}

TEST(LabValue, BlankCommentAndEmptyNetProfilerAreNotWritten) {
  CMLab lab(50, 0, 0, QStringLiteral("D50"), QStringLiteral("2"));
  // Spaces alone count as no comment, although a comment with real text keeps its spaces.
  lab.Comment = QStringLiteral("   ");
  const QJsonObject written = lab.toJson();
  EXPECT_FALSE(written.contains("comment"));
  EXPECT_FALSE(written.contains("netprofiler"));
  EXPECT_FALSE(written.contains("created"));
  const QJsonObject stored = throughText(written);
  EXPECT_EQ(CMLab(&stored).Comment, "");
}

TEST(LabValue, ApertureOutsideTheListReadsAsNotRecorded) {
  const QJsonObject missing = labRecord({});
  const QJsonObject unknown = labRecord({{QStringLiteral("aperture"), 999}});
  const QJsonObject known = labRecord({{QStringLiteral("aperture"), 150}});
  EXPECT_EQ(CMLab(&missing).aperture, T7NCM::apertures::NotRecorded);
  // 999 matches no listed aperture and gives the same answer as a missing member; 150 below is
  // read as mm1_5.
  EXPECT_EQ(CMLab(&unknown).aperture, T7NCM::apertures::NotRecorded);
  EXPECT_EQ(CMLab(&known).aperture, T7NCM::apertures::mm1_5);
}

TEST(LabValue, JsonReadingStopsQuietlyAtAMemberItCannotConvert) {
  // Before the numbers: no coordinates, and the class reader answers none.
  const QJsonObject badNumber = labRecord({{QStringLiteral("name"), QStringLiteral("x")},
                                           {QStringLiteral("l"), QJsonArray{1, 2}}});
  const CMLab early(&badNumber);
  EXPECT_EQ(early.ChannelCount(), 0);
  // The name survives although the numbers do not, so it is read before them. The order in which
  // members are read decides what a damaged record keeps, and moving a member changes these
  // results.
  EXPECT_EQ(early.name, "x");
  const QJsonObject container{{QStringLiteral("ref"), badNumber}};
  EXPECT_EQ(CMLab::fromJSON(&container, QStringLiteral("ref")), nullptr);

  // After the numbers: the value keeps what was read so far.
  const QJsonObject badAperture = labRecord({{QStringLiteral("l"), 40}, {QStringLiteral("aperture"), QJsonObject{}},
                                             {QStringLiteral("device"), QStringLiteral("dev")}});
  const CMLab late(&badAperture);
  EXPECT_EQ(late.L(), 40);
  // The device is read after the aperture, so the failure there stops the reading before it is
  // reached. The value still counts as a Lab colour because its numbers were already complete.
  EXPECT_EQ(late.DeviceName, "");
}

TEST(LabValue, NumbersStoredAsTextAreRead) {
  // Text that holds a number is converted and a JSON null counts as 0. The array in the previous
  // test is the kind of member that cannot be converted.
  const QJsonObject json = labRecord({{QStringLiteral("l"), QStringLiteral("42.5")}, {QStringLiteral("a"), QJsonValue()}});
  const CMLab lab(&json);
  EXPECT_EQ(lab.L(), 42.5);
  EXPECT_EQ(lab.a(), 0);
}

TEST(LabValue, ANumberThatIsNotFiniteRefusesTheRecord) {
  // 1e999 is written like an ordinary number but lies beyond the largest double, about 1.8e308, so
  // it has to be refused along with the spelled-out nan and inf.
  for (const auto& [key, text] : {std::pair{"l", "nan"}, {"a", "inf"}, {"b", "-inf"}, {"l", "1e999"}}) {
    SCOPED_TRACE(std::string(key) + " = " + text);
    const QJsonObject container{{QStringLiteral("ref"), labRecord({{QStringLiteral("l"), 50},
                                                                   {QStringLiteral("a"), 10},
                                                                   {QStringLiteral("b"), -5},
                                                                   {QString::fromLatin1(key), QString::fromLatin1(text)}})}};
    EXPECT_EQ(CMLab::fromJSON(&container, QStringLiteral("ref")), nullptr);
  }
}

TEST(LabValue, FromJsonNeedsAnObjectUnderTheKey) {
  const QJsonObject container{{QStringLiteral("number"), 5}, {QStringLiteral("ref"), labRecord({{"l", 12}})}};
  EXPECT_EQ(CMLab::fromJSON(nullptr, QStringLiteral("ref")), nullptr);
  EXPECT_EQ(CMLab::fromJSON(&container, QStringLiteral("missing")), nullptr);
  // The key exists here but holds a plain number, which is treated like a missing key.
  EXPECT_EQ(CMLab::fromJSON(&container, QStringLiteral("number")), nullptr);
  const auto lab = CMLab::fromJSON(&container, QStringLiteral("ref"));
  ASSERT_NE(lab, nullptr);
  EXPECT_EQ(lab->L(), 12);
}

TEST(LabValue, MemoryBlockIsThreeLittleEndianDoubles) {
  const CMLab lab(1.0, -2.5, 100.0, QStringLiteral("D50"), QStringLiteral("2"));
  // The top two bytes of a double hold the sign, the exponent and the start of the fraction. 100
  // is 1.5625 × 2^6: the exponent field is 1023 + 6 = 0x405 and the fraction begins with 9, so
  // 0x4059 is stored low byte first as 59 40.
  const QByteArray expected = bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F,  // 1.0
                                     0, 0, 0, 0, 0, 0, 0x04, 0xC0,  // -2.5
                                     0, 0, 0, 0, 0, 0, 0x59, 0x40});  // 100.0
  EXPECT_EQ(lab.MemoryBlockValue(), expected);

  const CMLab exact(0.1 + 0.2, -1.0 / 3.0, 1e-300, QStringLiteral("D50"), QStringLiteral("2"));
  const CMLab back(exact.MemoryBlockValue());
  EXPECT_EQ(back.GetCoordinates(), exact.GetCoordinates());
  // The block carries nothing but the three numbers. Illuminant and observer therefore come back
  // empty, not as the D50 and 2 that JSON and text fall back to.
  EXPECT_EQ(back.Illuminant(), "");
  EXPECT_EQ(back.Observer(), "");

  // The length has to be exactly 3 × 8 = 24 bytes: one byte less, one byte more and an empty block
  // all give a value without coordinates.
  EXPECT_EQ(CMLab(expected.left(23)).ChannelCount(), 0);
  EXPECT_EQ(CMLab(expected + '\0').ChannelCount(), 0);
  EXPECT_EQ(CMLab(QByteArray()).ChannelCount(), 0);
}

TEST(LabValue, TextFormWithAndWithoutName) {
  const QChar nul(0);
  // Four parts are a name and three numbers, and the name loses its outer spaces.
  const CMLab named(QStringLiteral("  Warm Red ") + nul + "50.5" + nul + "-3" + nul + "12.25");
  EXPECT_EQ(named.name, "Warm Red");
  EXPECT_EQ(named.GetCoordinates(), (QList<double>{50.5, -3, 12.25}));
  EXPECT_EQ(named.Illuminant(), "D50");
  EXPECT_EQ(named.Observer(), "2");

  // With three parts there is no name, and the first part is already L.
  const CMLab unnamed(QStringLiteral("1") + nul + "2" + nul + "3");
  EXPECT_EQ(unnamed.name, "");
  EXPECT_EQ(unnamed.GetCoordinates(), (QList<double>{1, 2, 3}));

  // Spaces do not separate parts, so no number is found. The result is three zeros, not an empty
  // value as with a block of the wrong length.
  EXPECT_EQ(CMLab(QStringLiteral("50 2 3")).GetCoordinates(), (QList<double>{0, 0, 0}));
}

TEST(LabValue, DictionaryStringReadsBackExactly) {
  const CMLab lab(0.1 + 0.2, -1.0 / 3.0, 1e-7, QStringLiteral("D50"), QStringLiteral("2"));
  const QString text = lab.toDictionaryString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Untitled") + QChar(0)));
  const CMLab back(text);
  EXPECT_EQ(back.name, "Untitled");
  EXPECT_EQ(back.GetCoordinates(), lab.GetCoordinates());
}

TEST(LabValue, ClipAndLimitBoundTheCoordinates) {
  CMLab clipped(-5, 130, -200, QStringLiteral("D50"), QStringLiteral("2"));
  clipped.Clip();
  // The upper bound for a and b is 128 here and in Constrain, but 127 in Limit: the same 130 gives
  // 128 from Clip and 127 from Limit. L is held between 0 and 100, as -5 and 105 show.
  EXPECT_EQ(clipped.GetCoordinates(), (QList<double>{0, 128, -128}));
  CMLab constrained(105, 20, 140, QStringLiteral("D50"), QStringLiteral("2"));
  constrained.Constrain();
  EXPECT_EQ(constrained.GetCoordinates(), (QList<double>{100, 20, 128}));
  CMLab limited(-5, 130, -200, QStringLiteral("D50"), QStringLiteral("2"));
  limited.Limit();
  EXPECT_EQ(limited.GetCoordinates(), (QList<double>{0, 127, -128}));
}

TEST(LabValue, ContrastColourAndRoundedText) {
  // The limit itself belongs to the light answer; L has to exceed 70 before the near-black one is
  // given.
  EXPECT_EQ(CMLab(70, 0, 0, "D50", "2").Contrastcolor(), QColor(245, 245, 245));
  EXPECT_EQ(CMLab(70.01, 0, 0, "D50", "2").Contrastcolor(), QColor(10, 10, 10));
  EXPECT_EQ(CMLab(0.4, -0.6, 2.4, "D50", "2").roundedText(), "0 -1 2");
  EXPECT_EQ(CMLab(52.6, -3.2, 11.4, "D50", "2").roundedText(), "53 -3 11");
}

TEST(LabValue, AccessorsOfAnEmptyValueRaise) {
  // Three bytes are not a full block, so this is an empty value. L() and b() raise on it, while
  // CoordinateAtIndex answers -1000 for the same missing number.
  const CMLab empty(QByteArray(3, '\0'));
  EXPECT_THROW(empty.L(), OutOfBoundsException);
  EXPECT_THROW(empty.b(), OutOfBoundsException);
  EXPECT_EQ(empty.CoordinateAtIndex(0), -1000);
}

TEST(LabValue, CopyIsIndependentAndSharesTheCreationTime) {
  auto original = std::make_shared<CMLab>(50, 2, -3, QStringLiteral("D65"), QStringLiteral("10"));
  original->MeasurementMode = QStringLiteral("M1");
  original->GUID = QStringLiteral("g");
  original->Colorimeter = true;
  original->Created = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
  // Both copies exist before the loop body first runs, so a copy that shared its coordinates with
  // the original would turn original->a() into 9.
  for (const auto& copy : {std::make_shared<CMLab>(original), original->Copy()}) {
    copy->setA(9);
    EXPECT_EQ(original->a(), 2);
    EXPECT_EQ(copy->Illuminant(), "D65");
    EXPECT_EQ(copy->Observer(), "10");
    EXPECT_EQ(copy->MeasurementMode, "M1");
    EXPECT_EQ(copy->GUID, "g");
    EXPECT_TRUE(copy->Colorimeter);
    EXPECT_EQ(copy->Created, original->Created);
  }
  // A null source raises here, unlike the null JSON pointer, which gives an empty value.
  EXPECT_THROW(CMLab(std::shared_ptr<const CMLab>()), NilObjectException);
}
