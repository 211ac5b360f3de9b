/*
 * Exercises a reflectance spectrum of 36 bands from 380 to 730 nm and what is derived from it:
 * densities, Lab values and a spline. Reflectances come from a list, a text or a JSON record, and
 * each source treats unusable input differently, which many of the tests pin down. ToLab() keeps
 * its results in labvalues by illuminant and observer; neither records nor copies carry that
 * cache. Densities are computed when measured values are passed in, but taken as stored when a
 * record is read.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ColourValueSamples.h"
#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "platform/SplineMBS.h"
#include "platform/T7NExtensions.h"

using namespace ColourValueSamples;

namespace {

// Each value differs from its neighbours, so a band shifted by one place shows up. With 36 values
// the ramp ends at 0.1 + 0.02 * 35 = 0.8.
QList<double> ramp(qsizetype count) {
  QList<double> values;
  for (qsizetype i = 0; i < count; ++i) values << 0.1 + 0.02 * double(i);
  return values;
}

// Holds just enough to be accepted. Filter, temperatures and densities are left out, so that a
// test can add the one it is about or watch the default.
QJsonObject spectralRecord(const QList<double>& reflectances) {
  return QJsonObject{{QStringLiteral("type"), QStringLiteral("spectral")},
                     {QStringLiteral("name"), QStringLiteral("Cyan")},
                     {QStringLiteral("guid"), QStringLiteral("g-1")},
                     {QStringLiteral("refl"), T7NExtensions::doubleArrayToString(reflectances)}};
}

// Compares by value, since the two sides are separate objects. The ASSERTs leave only this helper,
// not the calling test, but they do prevent a null pointer from being dereferenced below.
void expectSameDensity(const std::shared_ptr<cmDensity>& actual, const std::shared_ptr<cmDensity>& expected) {
  ASSERT_NE(actual, nullptr);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(actual->GetCoordinates(), expected->GetCoordinates());
  EXPECT_EQ(actual->Channel, expected->Channel);
}

}  // namespace

TEST(SpectralValue, ThirtySixValuesAreKeptAndThirtyOneExtended) {
  const QList<double> full = ramp(36);
  const cmSpectral taken(full, QStringLiteral("M1"));
  EXPECT_EQ(taken.GetCoordinates(), full);
  EXPECT_EQ(taken.ColorSpace(), "Spectral");
  EXPECT_EQ(taken.MeasurementMode, "M1");
  EXPECT_NE(taken.DensityE, nullptr);
  EXPECT_NE(taken.DensityT, nullptr);

  // 31 values stand for 400 to 700 nm. The first is repeated twice in front and the last three
  // times behind, 2 + 31 + 3 = 36, to fill 380 to 730 nm.
  const QList<double> visible = ramp(31);
  QList<double> expected{visible[0], visible[0]};
  expected << visible << visible[30] << visible[30] << visible[30];
  EXPECT_EQ(cmSpectral(visible, QStringLiteral("M0")).GetCoordinates(), expected);

  // Other lengths do not throw. They leave a spectrum without channels, colour space or densities,
  // yet the measurement mode is still taken over.
  for (qsizetype count : {35, 37, 0}) {
    const cmSpectral wrong(ramp(count), QStringLiteral("M2"));
    EXPECT_EQ(wrong.ChannelCount(), 0) << count;
    EXPECT_EQ(wrong.ColorSpace(), "");
    EXPECT_EQ(wrong.DensityE, nullptr);
    EXPECT_EQ(wrong.DensityT, nullptr);
    EXPECT_EQ(wrong.MeasurementMode, "M2");
  }
}

TEST(SpectralValue, NormalizeSpectral) {
  const QList<double> full = ramp(36);
  EXPECT_EQ(cmSpectral::NormalizeSpectral(full), full);
  // A wrong length gives 36 zeros here, unlike the constructor, which then leaves no reflectances
  // at all.
  EXPECT_EQ(cmSpectral::NormalizeSpectral(ramp(10)), QList<double>(36, 0.0));
}

TEST(SpectralValue, TextConstructorReadsBlankSeparatedNumbers) {
  const cmSpectral spectral(T7NExtensions::doubleArrayToString(paper()).replace(' ', QStringLiteral(" \t ")),
                            QStringLiteral("M0"));
  EXPECT_EQ(spectral.GetCoordinates(), paper());
  EXPECT_NE(spectral.DensityT, nullptr);

  // Text of the wrong length: no reflectances, and densities that hold no value.
  const cmSpectral short30(T7NExtensions::doubleArrayToString(ramp(30)), QStringLiteral("M2"));
  EXPECT_EQ(short30.ChannelCount(), 0);
  EXPECT_EQ(short30.MeasurementMode, "M2");
  // The list constructor leaves these pointers null for a wrong length, but the text constructor
  // does not. A null check alone therefore does not tell whether a density was measured; the
  // channel "-" does.
  for (const auto& density : {short30.DensityE, short30.DensityT}) {
    ASSERT_NE(density, nullptr);
    EXPECT_EQ(density->Channel, "-");
    EXPECT_EQ(density->V(), T7NCM::kNoValue);
  }
}

TEST(SpectralValue, ReflectanceAtAWavelength) {
  const cmSpectral spectral(ramp(36), QStringLiteral("M0"));
  const QList<double> r = ramp(36);
  // The band is found by rounding down in steps of 10 nm from 380: 385 gives (385 - 380) / 10 = 0,
  // and 729 gives 34. Below 380 and above 730 the answer is -1.
  const std::pair<qint64, double> cases[] = {{379, -1}, {731, -1}, {380, r[0]}, {385, r[0]},
                                             {390, r[1]}, {729, r[34]}, {730, r[35]}};
  for (const auto& [nm, expected] : cases) EXPECT_EQ(spectral.getNM(nm), expected) << nm;
  // The wavelength is in range, but five values are no usable length, so there is nothing to read
  // and -1 comes back again.
  EXPECT_EQ(cmSpectral(ramp(5), QStringLiteral("M0")).getNM(500), -1);
}

TEST(SpectralValue, LargestReflectance) {
  EXPECT_EQ(cmSpectral(ramp(36), QStringLiteral("M0")).maxRefl(), ramp(36).last());
  // -100 is the answer when there are no reflectances, so callers must not take it for a measured
  // value.
  EXPECT_EQ(cmSpectral(ramp(3), QStringLiteral("M0")).maxRefl(), -100);
}

TEST(SpectralValue, TemperaturesCountFromTheNearestWholeNumber) {
  cmSpectral spectral(ramp(36), QStringLiteral("M0"));
  EXPECT_FALSE(spectral.hasMeasurementTemperature());
  // -2048 marks a missing temperature. The test is made on the rounded number: -2047.6 rounds to
  // -2048 and counts as missing, while -2047 is already a temperature.
  const std::pair<double, bool> cases[] = {{-2048, false}, {-2047.6, false}, {-2047, true}, {25, true}};
  for (const auto& [temperature, has] : cases) {
    spectral.MeasurementTemperature = temperature;
    spectral.ReferenceTemperature = temperature;
    EXPECT_EQ(spectral.hasMeasurementTemperature(), has) << temperature;
    EXPECT_EQ(spectral.hasReferenceTemperature(), has) << temperature;
  }
}

TEST(SpectralValue, DensityByStatusLetter) {
  const cmSpectral spectral(cyanFilm(1), QStringLiteral("M0"));
  EXPECT_EQ(spectral.getDensity(QStringLiteral("E")), spectral.DensityE);
  EXPECT_EQ(spectral.getDensity(QStringLiteral("e")), spectral.DensityE);
  // Only the letter E, in either case, selects DensityE. An empty or unknown status ends up at
  // DensityT without an error.
  for (const QString& status : {QStringLiteral("T"), QString(), QStringLiteral("X")})
    EXPECT_EQ(spectral.getDensity(status), spectral.DensityT);
  // A cyan solid reports its cyan density, between 1 and 2.
  EXPECT_EQ(spectral.DensityT->Channel, "C");
  EXPECT_GT(spectral.DensityT->C(), 1.0);
  EXPECT_LT(spectral.DensityT->C(), 2.0);
}

TEST(SpectralValue, LabIsComputedOncePerIlluminantAndObserver) {
  // A reflectance of 1 in all bands is the ideal white, so Lab has to come out close to 100, 0, 0
  // under its own illuminant.
  cmSpectral white(QList<double>(36, 1.0), QStringLiteral("M1"));
  white.aperture = T7NCM::apertures::Small2mm;
  white.DeviceName = QStringLiteral("dev");
  white.name = QStringLiteral("not carried");
  const auto lab = white.ToLab();
  EXPECT_EQ(lab->Illuminant(), "D50");
  EXPECT_EQ(lab->Observer(), "2");
  EXPECT_NEAR(lab->L(), 100, 0.5);
  EXPECT_NEAR(lab->a(), 0, 0.5);
  EXPECT_NEAR(lab->b(), 0, 0.5);
  EXPECT_EQ(lab->MeasurementMode, "M1");
  EXPECT_EQ(lab->aperture, T7NCM::apertures::Small2mm);
  EXPECT_EQ(lab->DeviceName, "dev");
  // Mode, aperture and device name pass to the Lab value, but the name of the spectrum does not.
  EXPECT_EQ(lab->name, "");
  EXPECT_TRUE(white.labvalues.contains(QStringLiteral("D50/2")));

  // Equal pointers mean that the cached object is handed out again, also for "d50" in lower case.
  // Callers share that object, so changing it changes what later calls return.
  EXPECT_EQ(white.ToLab(QStringLiteral("D50"), QStringLiteral("2")), lab);
  EXPECT_EQ(white.ToLab(QStringLiteral("d50"), QStringLiteral("2")), lab);
  EXPECT_NE(white.ToLab(QStringLiteral("D65"), QStringLiteral("10")), lab);

  // The defaults are looked up at the time of the call. Changing them after an earlier ToLab()
  // selects another cache entry and does not return the old D50 result.
  white.DefaultIll = QStringLiteral("D65");
  white.DefaultObs = QStringLiteral("10");
  EXPECT_EQ(white.ToLab(), white.ToLab(QStringLiteral("D65"), QStringLiteral("10")));
}

TEST(SpectralValue, SpectrumWithoutXYZGivesLabZero) {
  // One spectrum has no reflectances because of its length, the other has 36 that reflect nothing.
  // Both give 0, 0, 0 instead of an exception.
  for (const QList<double>& reflectances : {ramp(3), QList<double>(36, 0.0)}) {
    const auto lab = cmSpectral(reflectances, QStringLiteral("M0")).ToLab();
    EXPECT_EQ(lab->GetCoordinates(), (QList<double>{0, 0, 0}));
  }
}

TEST(SpectralValue, UnknownIlluminantRaisesAndCachesNothing) {
  const cmSpectral spectral(paper(), QStringLiteral("M0"));
  EXPECT_THROW(spectral.ToLab(QStringLiteral("D93"), QStringLiteral("2")), RuntimeException);
  // The failed call must not leave an entry behind, or a later call with the same illuminant could
  // find it and not raise.
  EXPECT_TRUE(spectral.labvalues.isEmpty());
}

TEST(SpectralValue, SplineRunsThroughTheBands) {
  const auto spline = cmSpectral(paper(), QStringLiteral("M0")).toSpline();
  ASSERT_EQ(spline->Count(), 36);
  EXPECT_EQ(spline->X(0), 380);
  EXPECT_EQ(spline->X(35), 730);
  // Band 17 lies at 380 + 17 * 10 = 550 nm, so the curve must return the measured value there.
  EXPECT_NEAR(spline->calc(550), paper()[17], 1e-12);

  // Without reflectances the spline still has its 36 points, all at 0, so callers need not handle
  // an empty curve.
  const auto flat = cmSpectral(ramp(4), QStringLiteral("M0")).toSpline();
  ASSERT_EQ(flat->Count(), 36);
  EXPECT_EQ(flat->calc(500), 0);

  // A band that is no number (a faulty reading) leaves no reflectances, so a flat curve.
  QList<double> faulty = paper();
  faulty[5] = std::numeric_limits<double>::quiet_NaN();
  const auto gapped = cmSpectral(faulty, QStringLiteral("M0")).toSpline();
  ASSERT_EQ(gapped->Count(), 36);
  EXPECT_EQ(gapped->calc(550), 0);
}

TEST(SpectralValue, JsonOfAnotherTypeIsNotRead) {
  // An empty text stands for a record with no type at all. In both cases the constructor ignores
  // even the name that is present and keeps its defaults, while fromJSON() gives null.
  for (const QString& type : {QString(), QStringLiteral("lab")}) {
    QJsonObject json = spectralRecord(paper());
    if (type.isEmpty())
      json.remove(QStringLiteral("type"));
    else
      json.insert(QStringLiteral("type"), type);
    const cmSpectral spectral(&json);
    EXPECT_EQ(spectral.name, "");
    EXPECT_EQ(spectral.ChannelCount(), 0);
    EXPECT_EQ(spectral.MeasurementMode, "M0");
    EXPECT_EQ(spectral.MeasurementTemperature, -2048);
    const QJsonObject record{{QStringLiteral("s"), json}};
    EXPECT_EQ(cmSpectral::fromJSON(&record, QStringLiteral("s")), nullptr);
  }
}

TEST(SpectralValue, JsonWithUnusableReflectancesKeepsOnlyNameAndGuid) {
  // The type is right but 30 values are not usable. Reading stops after name and GUID, so the
  // filter "M2" and the temperature 25 added below have no effect.
  QJsonObject json = spectralRecord(ramp(30));
  json.insert(QStringLiteral("filter"), QStringLiteral("M2"));
  json.insert(QStringLiteral("temperature"), 25);
  const QJsonObject record{{QStringLiteral("s"), json}};
  const auto spectral = cmSpectral::fromJSON(&record, QStringLiteral("s"));
  ASSERT_NE(spectral, nullptr);
  EXPECT_EQ(spectral->name, "Cyan");
  EXPECT_EQ(spectral->GUID, "g-1");
  EXPECT_EQ(spectral->ChannelCount(), 0);
  EXPECT_EQ(spectral->MeasurementMode, "M0");
  EXPECT_EQ(spectral->MeasurementTemperature, -2048);
  EXPECT_EQ(spectral->ReferenceTemperature, -2048);

  json.insert(QStringLiteral("refl"), QStringLiteral("   "));
  EXPECT_EQ(cmSpectral(&json).ChannelCount(), 0);
}

TEST(SpectralValue, AReflectanceThatIsNotFiniteLeavesNoReflectances) {
  QList<double> overflowing = paper();
  // The product exceeds the range of a double and becomes infinity.
  overflowing[5] = std::numeric_limits<double>::max() * 10;
  EXPECT_EQ(cmSpectral(overflowing, QStringLiteral("M0")).ChannelCount(), 0);
  overflowing[5] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(cmSpectral(overflowing, QStringLiteral("M0")).ChannelCount(), 0);

  // Read from a record, it refuses the whole record.
  QJsonObject json = spectralRecord(paper());
  QStringList bands = json.value(QStringLiteral("refl")).toString().split(u' ');
  // 1e999 is beyond the largest double, about 1.8e308. Unlike a wrong number of bands, which still
  // keeps name and GUID, this makes the constructor throw.
  bands[5] = QStringLiteral("1e999");
  json.insert(QStringLiteral("refl"), bands.join(u' '));
  const QJsonObject record{{QStringLiteral("s"), json}};
  EXPECT_THROW(cmSpectral{&json}, JSONException);
  EXPECT_EQ(cmSpectral::fromJSON(&record, QStringLiteral("s")), nullptr);
}

TEST(SpectralValue, ATemperatureThatIsNotFiniteIsNoTemperature) {
  QJsonObject json = spectralRecord(paper());
  // A temperature that is not finite is dropped alone; the 36 reflectances of the record are still
  // read.
  json.insert(QStringLiteral("temperature"), QStringLiteral("inf"));
  json.insert(QStringLiteral("reftemperature"), QStringLiteral("nan"));
  const cmSpectral read(&json);
  EXPECT_EQ(read.ChannelCount(), 36);
  EXPECT_FALSE(read.hasMeasurementTemperature());
  EXPECT_FALSE(read.hasReferenceTemperature());
}

// What a record holds is what is read: a spectrum stored without densities has none, although the
// same reflectances measured anew have both; a copy of it computes its own.
TEST(SpectralValue, RecordWithoutStoredDensitiesHasNoneUntilCopied) {
  const QJsonObject json = spectralRecord(cyanFilm(1));
  const cmSpectral read(&json);
  const cmSpectral built(cyanFilm(1), QStringLiteral("M0"));
  // Both must exist first, otherwise the null checks on the read spectrum would show no
  // difference.
  ASSERT_TRUE(built.DensityE && built.DensityT);
  EXPECT_EQ(read.DensityE, nullptr);
  EXPECT_EQ(read.DensityT, nullptr);
  const auto copy = read.Copy();
  expectSameDensity(copy->DensityE, built.DensityE);
  expectSameDensity(copy->DensityT, built.DensityT);
}

TEST(SpectralValue, StoredDensitiesWinOverTheComputedOnesAndAnotherRecordIsNone) {
  QJsonObject json = spectralRecord(cyanFilm(1));
  // These numbers cannot come from the reflectances, whose own density has channel "C" and a value
  // above 1, so finding them proves that the stored density was used. The other member has the
  // wrong type and gives null, not a computed substitute.
  json.insert(QStringLiteral("density_t"), cmDensity(0.1, 0.2, 0.3, 0.4, QStringLiteral("Y")).toJSON());
  json.insert(QStringLiteral("density_e"), QJsonObject{{QStringLiteral("type"), QStringLiteral("lab")}});
  const cmSpectral read(&json);
  ASSERT_NE(read.DensityT, nullptr);
  EXPECT_EQ(read.DensityT->GetCoordinates(), (QList<double>{0.1, 0.2, 0.3, 0.4}));
  EXPECT_EQ(read.DensityT->Channel, "Y");
  EXPECT_EQ(read.DensityE, nullptr);
}

TEST(SpectralValue, OnlyTheLongTemperatureKeysAreRead) {
  QJsonObject json = spectralRecord(paper());
  // Writing fills the short keys as well as the long ones, but reading ignores the short ones. A
  // record that has only those keeps -2048.
  json.insert(QStringLiteral("temp"), 25);
  json.insert(QStringLiteral("reftemp"), 26);
  EXPECT_EQ(cmSpectral(&json).MeasurementTemperature, -2048);
  EXPECT_EQ(cmSpectral(&json).ReferenceTemperature, -2048);
  json.insert(QStringLiteral("temperature"), 30);
  EXPECT_EQ(cmSpectral(&json).MeasurementTemperature, 30);
}

TEST(SpectralValue, IlluminantAndObserverDefaults) {
  QJsonObject json = spectralRecord(paper());
  const cmSpectral defaults(&json);
  EXPECT_EQ(defaults.DefaultIll, "D50");
  EXPECT_EQ(defaults.DefaultObs, "2");
  // The defaults replace an absent member, not an empty one: an empty illuminant stays empty.
  json.insert(QStringLiteral("ill"), QString());
  EXPECT_EQ(cmSpectral(&json).DefaultIll, "");
}

TEST(SpectralValue, WritingLeavesOutWhatIsNotThere) {
  // 35 values leave no reflectances and therefore no densities either. The "refl" member is still
  // written, as an empty text, and the missing temperatures go out as -2048 under all four keys.
  cmSpectral empty(ramp(35), QStringLiteral("M0"));
  empty.Comment = QStringLiteral("  ");
  const QJsonObject written = empty.toJson();
  EXPECT_EQ(written.value("refl").toString(), "");
  for (const char* key : {"comment", "netprofiler", "created", "density_e", "density_t"})
    EXPECT_FALSE(written.contains(QLatin1String(key))) << key;
  for (const char* key : {"temp", "temperature", "reftemp", "reftemperature"})
    EXPECT_EQ(written.value(QLatin1String(key)).toDouble(), -2048) << key;
}

TEST(SpectralValue, JsonRoundTripKeepsEverythingButTheLabCache) {
  QList<double> reflectances = cyanFilm(0.9);
  // Fractions without a short decimal form, to show that the text of the reflectances keeps full
  // precision.
  reflectances[3] = 1.0 / 3.0;
  reflectances[4] = 0.1 + 0.2;
  cmSpectral original(reflectances, QStringLiteral("M2"));
  original.DefaultIll = QStringLiteral("D65");
  original.DefaultObs = QStringLiteral("10");
  original.MeasurementTemperature = 24.5;
  original.ReferenceTemperature = 23.25;
  original.interfacetype = QStringLiteral("USB");
  original.name = QStringLiteral("Process Cyan");
  original.GUID = QStringLiteral("0b1c");
  original.DeviceName = QStringLiteral("VX 1");
  original.DeviceSN = QStringLiteral("123");
  original.aperture = T7NCM::apertures::mm6;
  original.calibrationStatus = VEXO::CalibrationStatus::Plus;
  // A blank comment comes back empty, and the spaces around " ok " are trimmed.
  original.Comment = QStringLiteral("   ");
  original.NetProfilerStatus = QStringLiteral(" ok ");
  original.setCreationDate(QStringLiteral("2025-06-01 12:00:00"));
  // Fills the cache before writing; without this the check for an empty cache at the end would
  // prove nothing.
  original.ToLab();

  const QJsonObject stored = throughText(original.toJson());
  const cmSpectral back(&stored);
  EXPECT_EQ(back.GetCoordinates(), reflectances);
  EXPECT_EQ(back.MeasurementMode, "M2");
  EXPECT_EQ(back.DefaultIll, "D65");
  EXPECT_EQ(back.DefaultObs, "10");
  EXPECT_EQ(back.MeasurementTemperature, 24.5);
  EXPECT_EQ(back.ReferenceTemperature, 23.25);
  EXPECT_EQ(back.interfacetype, "USB");
  EXPECT_EQ(back.name, original.name);
  EXPECT_EQ(back.GUID, original.GUID);
  EXPECT_EQ(back.DeviceName, original.DeviceName);
  EXPECT_EQ(back.DeviceSN, original.DeviceSN);
  EXPECT_EQ(back.aperture, T7NCM::apertures::mm6);
  EXPECT_EQ(back.calibrationStatus, VEXO::CalibrationStatus::Plus);
  EXPECT_EQ(back.Comment, "");
  EXPECT_EQ(back.NetProfilerStatus, "ok");
  EXPECT_EQ(back.CreationDateText(), "2025-06-01 12:00:00");
  expectSameDensity(back.DensityE, original.DensityE);
  expectSameDensity(back.DensityT, original.DensityT);
  EXPECT_TRUE(back.labvalues.isEmpty());
}

TEST(SpectralValue, MemberOfTheWrongKindIsAnErrorOfTheConstructorOnly) {
  QJsonObject json = spectralRecord(paper());
  // An object where a number belongs raises in the constructor. fromJSON() turns the same failure
  // into null, so a caller that needs the reason has to use the constructor.
  json.insert(QStringLiteral("temperature"), QJsonObject{});
  EXPECT_THROW(cmSpectral{&json}, JSONException);
  const QJsonObject record{{QStringLiteral("s"), json}};
  EXPECT_EQ(cmSpectral::fromJSON(&record, QStringLiteral("s")), nullptr);
  EXPECT_EQ(cmSpectral::fromJSON(nullptr, QStringLiteral("s")), nullptr);
}

TEST(SpectralValue, CopyHasItsOwnDensitiesAndAnEmptyLabCache) {
  auto original = std::make_shared<cmSpectral>(cyanFilm(1), QStringLiteral("M1"));
  // With one density removed and the other renamed, the copy shows both paths: DensityE is
  // duplicated with its name "kept", which a newly computed one would lack, and DensityT is
  // computed again from the reflectances.
  original->DensityT = nullptr;
  original->DensityE->name = QStringLiteral("kept");
  original->GUID = QStringLiteral("g");
  original->Created = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
  original->MeasurementTemperature = 31;
  original->DefaultIll = QStringLiteral("A");
  original->ToLab();

  const auto copy = original->Copy();
  EXPECT_EQ(copy->GetCoordinates(), original->GetCoordinates());
  EXPECT_EQ(copy->MeasurementMode, "M1");
  ASSERT_NE(copy->DensityE, nullptr);
  EXPECT_NE(copy->DensityE, original->DensityE);
  EXPECT_EQ(copy->DensityE->name, "kept");
  expectSameDensity(copy->DensityT, cmSpectral(cyanFilm(1), QStringLiteral("M1")).DensityT);
  // The copy of a spectrum keeps the GUID, unlike the copy of a density.
  EXPECT_EQ(copy->GUID, "g");
  EXPECT_EQ(copy->Created, original->Created);
  EXPECT_EQ(copy->MeasurementTemperature, 31);
  EXPECT_EQ(copy->DefaultIll, "A");
  EXPECT_TRUE(copy->labvalues.isEmpty());
}
