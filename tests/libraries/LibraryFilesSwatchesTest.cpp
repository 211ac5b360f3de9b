// Swatch files and named-colour profiles read into Lab colours: which swatches count, the
// conditions the colours get, the profile's encoding, and profiles that claim more than they hold.
#include <QDataStream>
#include <QFile>
#include <lcms2.h>

#include "io/AdobeColor.h"
#include "libraries/LibraryFilesImport.h"
#include "support/IccTestProfiles.h"
#include "LibraryFilesFixture.h"

using namespace LibraryFilesImport;

namespace {

class LibraryFilesSwatchesTest : public LibraryFilesTest {
protected:
  // Swatch files built here say nothing of measurement mode, light or observer, so the importers
  // must take all three from the caller; the tests look for these values on the colours returned.
  const ImportConditions conditions{"M1", "D65", "10"};

  // One swatch exchange colour entry of the given model ("LAB ", "RGB ", "CMYK").
  static QByteArray aseEntry(const QString& name, const char* model, const QList<float>& values) {
    // The body is built first because the block's head states its length. For "Red" in Lab that is
    // 2 bytes of name length, 6 of name, 2 of closing zero, 4 of model, 12 of values and 2 of
    // colour type: 28 in all. The name length counts the closing zero, so it reads 4.
    QByteArray body;
    QDataStream stream(&body, QIODevice::WriteOnly);
    // QDataStream writes a float in eight bytes unless told otherwise; the format has four-byte
    // components.
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
    stream << quint16(name.size() + 1);
    for (const QChar c : name) stream << quint16(c.unicode());
    stream << quint16(0);
    // Written raw, as `<<` would put a length before the text. The model must therefore be exactly
    // four characters, padded with a space where it is shorter.
    stream.writeRawData(model, 4);
    for (const float value : values) stream << value;
    stream << quint16(2);
    QByteArray block;
    QDataStream head(&block, QIODevice::WriteOnly);
    head << quint16(1) << quint32(body.size());
    return block + body;
  }
  static QByteArray aseFile(const QList<QByteArray>& entries) {
    QByteArray bytes("ASEF");
    // Append mode keeps the four signature bytes already there; a stream opened with WriteOnly
    // would start over them.
    QDataStream stream(&bytes, QIODevice::Append);
    stream << quint16(1) << quint16(0) << quint32(entries.size());
    // Entries are joined to the array directly, since streaming a QByteArray would add a length
    // before each. The stream writes nothing after its header, so its position no longer matters.
    for (const QByteArray& entry : entries) bytes += entry;
    return bytes;
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The file closes when
  // `out` goes out of scope, so its bytes are there for the importer to read.
  void write(const QString& name, const QByteArray& bytes) {
    QFile out(file(name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  static QList<QList<double>> labsOf(const QList<std::shared_ptr<CMColor>>& colours) {
    QList<QList<double>> labs;
    for (const auto& colour : colours) labs << colour->GetCoordinates();
    return labs;
  }
};

TEST_F(LibraryFilesSwatchesTest, OnlyLabSwatchesOfAnAseOrAcoFileBecomeColoursInFileOrder) {
  write("Mixed.ase", aseFile({aseEntry("Sky", "RGB ", {0.1f, 0.2f, 0.9f}), aseEntry("Red", "LAB ", {0.5f, 60, 30}),
                              aseEntry("Ink", "CMYK", {0, 1, 1, 0}), aseEntry("Red", "LAB ", {0.25f, -10, 5})}));
  const auto colours = ImportFromAdobe(file("Mixed.ase"), conditions);
  EXPECT_EQ(namesOf(colours), QStringList({"Red", "Red"}));
  // This format holds L as a fraction of 1, so 0.5 must come out as 50 and 0.25 as 25, while a and
  // b pass unscaled. The inputs are exact in binary, which allows comparing without a tolerance.
  // Both swatches are called "Red": a repeated name must drop neither.
  EXPECT_EQ(labsOf(colours), QList<QList<double>>({{50, 60, 30}, {25, -10, 5}}));
  const auto& first = dynamic_cast<const CMLab&>(*colours.first());
  EXPECT_EQ(first.Illuminant(), "D65");
  EXPECT_EQ(first.Observer(), "10");
  EXPECT_EQ(first.MeasurementMode, "M1");

  write("Process.ase", aseFile({aseEntry("Sky", "RGB ", {0.1f, 0.2f, 0.9f}), aseEntry("Ink", "CMYK", {0, 1, 1, 0})}));
  EXPECT_TRUE(ImportFromAdobe(file("Process.ase"), conditions).isEmpty());

  AdobeColor swatches;
  for (const auto& [name, L] : {std::pair{"Green", 40.5}, std::pair{"Green", 70.25}}) {
    AdobeColorBlock block;
    block.Name = name;
    // L is on the scale of 0 to 100 here, unlike the fraction in the entries above; Lab uses the
    // first three values and leaves the fourth at 0.
    block.values = {L, -30, 20, 0};
    swatches.ColorBlocks << block;
  }
  // The suffix in capitals must not keep the file from being read.
  write("Greens.ACO", swatches.bytes(AdobeFormats::ACO));
  EXPECT_EQ(labsOf(ImportFromAdobe(file("Greens.ACO"), conditions)), QList<QList<double>>({{40.5, -30, 20}, {70.25, -30, 20}}));

  // Nine bytes less leave 19 of the 28 that the block's head promises, so the only entry is
  // incomplete and must not become a colour with made-up values.
  write("Cut.ase", aseFile({aseEntry("Red", "LAB ", {0.5f, 60, 30})}).chopped(9));
  EXPECT_TRUE(ImportFromAdobe(file("Cut.ase"), conditions).isEmpty());
  EXPECT_TRUE(ImportFromAdobe(file("Gone.ase"), conditions).isEmpty());
  EXPECT_TRUE(ImportFromAdobe("", conditions).isEmpty());
}

TEST_F(LibraryFilesSwatchesTest, TheConditionsAreTheToleranceSetsUnlessTheLibraryStartsWithASpectralColour) {
  auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
  tolerances->defaultIll = "D50";
  tolerances->DefaultObs = "2";
  tolerances->defaultMCondition = T7NCM::MeasurementModes(7);
  // This default is shared by the whole process, which is why the test takes it away again at its
  // end.
  T7NCM::setDefaultTolerance(tolerances);

  SpotColorLibrary labFirst(file("Lab first.vexo"));
  ASSERT_TRUE(labFirst.addColor(lab("Red")));
  ASSERT_TRUE(labFirst.addColor(spectral("Paper")));
  SpotColorLibrary spectralFirst(file("Spectral first.vexo"));
  // Mode, light and observer all differ from the tolerance set's, so each field found shows which
  // of the two sources it came from.
  auto paper = spectral("Paper", 0.8, "M1");
  paper->DefaultIll = "D65";
  paper->DefaultObs = "10";
  ASSERT_TRUE(spectralFirst.addColor(paper));

  struct Case {
    const SpotColorLibrary* library;
    QString mode, illuminant, observer;
  };
  // A spectral colour in second place, as in `labFirst`, must not count: only the library's first
  // colour decides, and without a library the tolerance set does.
  for (const Case& c : {Case{nullptr, "NA", "D50", "2"}, Case{&labFirst, "NA", "D50", "2"},
                        Case{&spectralFirst, "M1", "D65", "10"}}) {
    const auto found = importConditions(c.library);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->measurementMode, c.mode);
    EXPECT_EQ(found->illuminant, c.illuminant);
    EXPECT_EQ(found->observer, c.observer);
  }
  // With neither a library nor a tolerance set there is nothing to take conditions from, and the
  // result must be empty rather than a guess.
  T7NCM::setDefaultTolerance(nullptr);
  EXPECT_FALSE(importConditions(nullptr));
}

// What Little CMS's own transform makes of each entry of a named-colour profile.
QList<cmsCIELab> littleCmsLabOf(const QString& path, int entries) {
  QList<cmsCIELab> labs;
  cmsHPROFILE named = cmsOpenProfileFromFile(QFile::encodeName(path).constData(), "r");
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM transform =
      named ? cmsCreateTransform(named, TYPE_NAMED_COLOR_INDEX, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0) : nullptr;
  for (cmsUInt16Number index = 0; transform && index < entries; ++index) {
    cmsCIELab out;
    cmsDoTransform(transform, &index, &out, 1);
    labs << out;
  }
  if (transform) cmsDeleteTransform(transform);
  cmsCloseProfile(lab);
  if (named) cmsCloseProfile(named);
  return labs;
}

TEST_F(LibraryFilesSwatchesTest, NamedColoursAreReadAsLittleCmsReadsThemInProfileOrderWhateverTheVersion) {
  const QList<IccTestProfiles::NamedColour> entries{
      {"Red", {30000, 50000, 40000}}, {"Top", {65535, 65535, 65535}}, {"Corner", {0, 0, 0}},
      IccTestProfiles::namedLab("White", 100, 0, 0), IccTestProfiles::namedLab("Mid", 52.5, -40.25, 60.75)};
  for (const double version : {2.1, 4.3}) {
    SCOPED_TRACE(version);
    const QString path = file(QStringLiteral("Named %1.icc").arg(version));
    ASSERT_TRUE(IccTestProfiles::writeNamedColourProfile(path, entries, false, version));
    const QList<cmsCIELab> expected = littleCmsLabOf(path, int(entries.size()));
    ASSERT_EQ(expected.size(), entries.size());
    const auto colours = importSpotFromICC(path, conditions);
    // The names are asserted, not merely expected, because the loop below indexes `expected` by
    // the number of colours read.
    ASSERT_EQ(namesOf(colours), QStringList({"Red", "Top", "Corner", "White", "Mid"}));
    for (qsizetype i = 0; i < colours.size(); ++i) {
      const QList<double> read = colours[i]->GetCoordinates();
      EXPECT_NEAR(read[0], expected[i].L, 0.01) << i;
      EXPECT_NEAR(read[1], expected[i].a, 0.01) << i;
      EXPECT_NEAR(read[2], expected[i].b, 0.01) << i;
    }
    const QList<double> red = colours[0]->GetCoordinates();
    // The words count in the older Lab encoding under both versions: 30000 / 652.8 = 45.956, 50000
    // / 256 - 128 = 67.312 and 40000 / 256 - 128 = 28.25. Read in the version 4 encoding, the
    // first would give 30000 / 655.35 = 45.777 and fail.
    EXPECT_NEAR(red[0], 45.956, 0.001);
    EXPECT_NEAR(red[1], 67.312, 0.001);
    EXPECT_NEAR(red[2], 28.250, 0.001);
    const QList<double> mid = colours[4]->GetCoordinates();
    EXPECT_NEAR(mid[0], 52.5, 0.01);
    EXPECT_NEAR(mid[1], -40.25, 0.01);
    EXPECT_NEAR(mid[2], 60.75, 0.01);
    // The light is the one the caller passed, not the D50 of the profile's connection space.
    EXPECT_EQ(dynamic_cast<const CMLab&>(*colours[4]).Illuminant(), "D65");
  }

  // XYZ words of the D50 white are that white, not a Lab value read from them.
  cmsUInt16Number d50[3];
  cmsFloat2XYZEncoded(d50, cmsD50_XYZ());
  // The last argument makes this profile's words XYZ instead of Lab.
  ASSERT_TRUE(IccTestProfiles::writeNamedColourProfile(file("XYZ.icc"), {{"Paper", {d50[0], d50[1], d50[2]}}}, true));
  const QList<double> paper = importSpotFromICC(file("XYZ.icc"), conditions).value(0)->GetCoordinates();
  EXPECT_NEAR(paper[0], 100, 0.01);
  EXPECT_NEAR(paper[1], 0, 0.01);
  EXPECT_NEAR(paper[2], 0, 0.01);
}

TEST_F(LibraryFilesSwatchesTest, AProfileOfAnotherClassOrOneThatClaimsMoreEntriesThanItHoldsGivesNone) {
  ASSERT_TRUE(IccTestProfiles::writeCmykProfile(file("Press.icc"), "Press"));
  write("Notes.icc", "not a profile");
  ASSERT_TRUE(IccTestProfiles::writeNamedColourProfile(file("Claims.icc"), {{"Red", {30000, 50000, 40000}}}));
  QFile claims(file("Claims.icc"));
  ASSERT_TRUE(claims.open(QIODevice::ReadWrite));
  QByteArray bytes = claims.readAll();
  const qsizetype tag = bytes.lastIndexOf("ncl2");  // the tag's type, after its entry in the directory
  // A profile starts with a 128-byte header, so a match must lie beyond it; -1 for no match fails
  // here too.
  ASSERT_GT(tag, 128);
  // Type, reserved bytes and vendor flag take four bytes each, which puts the count at offset 12.
  // With all four of its bytes alike, byte order plays no part.
  for (int i = 12; i < 16; ++i) bytes[tag + i] = '\x7f';  // a count of about two thousand million
  // Reading left the position at the end, where the changed bytes would be added instead of
  // replacing the old ones.
  claims.seek(0);
  claims.write(bytes);
  claims.close();

  for (const QString name : {"Press.icc", "Notes.icc", "Claims.icc", "Gone.icc"})
    EXPECT_TRUE(importSpotFromICC(file(name), conditions).isEmpty()) << name.toStdString();
  EXPECT_TRUE(importSpotFromICC("", conditions).isEmpty());
}

}  // namespace
