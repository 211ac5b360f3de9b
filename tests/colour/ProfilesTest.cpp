/*
 * Covers the ICC side of colour handling: copying and scanning the profile store, profile names,
 * the start-up that builds the shared transforms and the current tolerance set, and the
 * conversions that use them. The fixture's ship() and add() put test profiles among the shipped
 * ones and into the store. Initialize() has to run before a conversion that isn't given a
 * transform of its own, as the transforms, profile lists and current set are shared state. Tests
 * of the uninitialised case therefore rely on starting without them.
 */
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/CMRGB.h"
#include "colour/ProfileExtensions.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "platform/Errors.h"
#include "support/ColourManagementFixture.h"

using namespace T7NCM;

namespace {

QStringList displayNames(const QList<std::shared_ptr<ICCProfile>>& profiles) {
  QStringList names;
  for (const auto& profile : profiles) names << T7NExtensions::DisplayName(profile);
  return names;
}

// Only the header is filled in, without any tags, so the profile has a colour space and a class
// but no description. The handle is not closed here, as it is handed to adopt().
std::shared_ptr<ICCProfile> placeholder(quint32 colorSpace, quint32 deviceClass = cmsSigOutputClass) {
  cmsHPROFILE handle = cmsCreateProfilePlaceholder(nullptr);
  cmsSetColorSpace(handle, cmsColorSpaceSignature(colorSpace));
  cmsSetDeviceClass(handle, cmsProfileClassSignature(deviceClass));
  return ICCProfile::adopt(handle);
}

// Packs four letters with the first in the highest byte: "CMYK" gives 0x434D594B. The fifth array
// element is the terminating null, so a shorter name needs its padding blank, as in "Lab ". The
// cast to quint8 keeps a negative char from spreading its sign bits over the other letters.
constexpr quint32 signature(const char (&letters)[5]) {
  return quint32(quint8(letters[0])) << 24 | quint32(quint8(letters[1])) << 16 | quint32(quint8(letters[2])) << 8 |
         quint32(quint8(letters[3]));
}

}  // namespace

// --- The profile store -------------------------------------------------------------------------

TEST_F(ColourManagementTest, ShippedProfilesAreCopiedOnceWhateverTheLetterCaseOfTheirExtension) {
  ship("Coated.icc", "Coated");
  ship("Upper.ICC", "Upper");
  ship("Blank.icc ", "Blank");
  ship("Monitor.icm", "Monitor");
  add("Coated.icc", "The user's own coated");  // already in the store: must survive

  EnsureProfilesLoaded();

  // The extension is matched without regard to letter case or a trailing blank, yet the copy keeps
  // the file name as it was. An .icm file is not copied.
  EXPECT_TRUE(QFileInfo::exists(QDir(store()).filePath("Upper.ICC")));
  EXPECT_TRUE(QFileInfo::exists(QDir(store()).filePath("Blank.icc ")));
  EXPECT_FALSE(QFileInfo::exists(QDir(store()).filePath("Monitor.icm")));
  EXPECT_EQ(T7NExtensions::DisplayName(ICCProfile::openFile(QDir(store()).filePath("Coated.icc"))),
            "The user's own coated");
}

TEST_F(ColourManagementTest, AFailedCopyIsAnError) {
  ship("Coated.icc", "Coated");
  // The store folder doesn't exist, so the copy fails and must be reported. Initialize() differs
  // in this, as it carries on without a store.
  setCmykFolder(path("no such folder"));
  EXPECT_THROW(EnsureProfilesLoaded(), IOException);
}

TEST_F(ColourManagementTest, TheScanListsCmykProfilesOnlyAndSortsShippedFromAdded) {
  ship("b.icc", "Beta shipped");
  ship("a.icc", "Zulu shipped");
  ship("replaced.icc", "Original");
  EnsureProfilesLoaded();
  add("replaced.icc", "Replaced by the user");  // keeps its shipped file name
  add("mine.icc", "Alpha added");
  add("twin.icc", "Beta shipped");  // same display name as a shipped one
  add("Upper.ICC", "Gamma added");
  add("old.icm", "Delta added as icm");  // an ".icm" the user added comes back too
  ASSERT_TRUE(IccTestProfiles::writeSRGBProfile(QDir(store()).filePath("screen.icc")));
  writeText(QDir(store()).filePath("broken.icc"), "this is no ICC profile");

  scanProfileStore();
  sortAppProfiles();

  // Each list is in order of display name, not file name: b.icc comes before a.icc. Which list a
  // profile belongs to follows from its file name, so the replaced one stays among the shipped,
  // while twin.icc counts as added in spite of its shipped display name. The sRGB profile and the
  // broken file are in neither list.
  EXPECT_EQ(displayNames(appProfiles()), QStringList({"Beta shipped", "Replaced by the user", "Zulu shipped"}));
  EXPECT_EQ(displayNames(AddedProfiles()), QStringList({"Alpha added", "Beta shipped", "Delta added as icm", "Gamma added"}));
}

TEST_F(ColourManagementTest, DisplayNameIsTheTrimmedDescriptionOrTheOwnName) {
  add("spaced.icc", "  Spaced name \t");
  const auto spaced = ICCProfile::openFile(QDir(store()).filePath("spaced.icc"));
  EXPECT_EQ(T7NExtensions::DisplayName(spaced), "Spaced name");
  EXPECT_EQ(spaced->name(), "  Spaced name \t");

  // A placeholder has no description, which makes DisplayName() fall back to name().
  const auto unnamed = placeholder(cmsSigCmykData);
  EXPECT_TRUE(unnamed->description().isEmpty());
  EXPECT_EQ(T7NExtensions::DisplayName(unnamed), unnamed->name());
  EXPECT_THROW(T7NExtensions::DisplayName(nullptr), NilObjectException);
}

TEST_F(ColourManagementTest, OpeningSomethingThatIsNoProfileIsAnIOError) {
  writeText(QDir(store()).filePath("broken.icc"), "this is no ICC profile");
  EXPECT_THROW(ICCProfile::openFile(QDir(store()).filePath("broken.icc")), IOException);
  EXPECT_THROW(ICCProfile::openFile(QDir(store()).filePath("missing.icc")), IOException);
}

TEST(ProfileNames, ColourSpaceAndDeviceClassNames) {
  // The character before CLR is read as a hexadecimal digit, so FCLR becomes 15color, whereas MCH6
  // and MCHF are passed on unchanged. MCH0 and the unlisted abcd give a question mark.
  const struct {
    quint32 space;
    const char* name;
  } spaces[] = {
      {signature("CMYK"), "CMYK"}, {signature("YCbr"), "YCbCr"}, {signature("6CLR"), "6color"},
      {signature("FCLR"), "15color"}, {signature("MCH6"), "MCH6"}, {signature("MCHF"), "MCHF"},
      {signature("Lab "), "Lab"}, {signature("GRAY"), "Gray"}, {signature("nmcl"), "Named"},
      {signature("LuvK"), "LuvK"}, {signature("MCH0"), "?"}, {signature("abcd"), "?"},
  };
  for (const auto& [space, name] : spaces) EXPECT_EQ(ColorSpaceName(placeholder(space)), name) << name;

  EXPECT_EQ(DeviceClassName(placeholder(cmsSigCmykData, cmsSigOutputClass)), "Output");
  EXPECT_EQ(DeviceClassName(placeholder(cmsSigNamedData, cmsSigNamedColorClass)), "NamedColor");
  EXPECT_EQ(DeviceClassName(placeholder(cmsSigRgbData, cmsSigDisplayClass)), "Display");
  EXPECT_EQ(DeviceClassName(placeholder(cmsSigRgbData, signature("abcd"))), "?");
  EXPECT_THROW(ColorSpaceName(nullptr), NilObjectException);
  EXPECT_THROW(DeviceClassName(nullptr), NilObjectException);
}

TEST(ProfileFolders, TheSystemProfileFolderNeedNotExistAndCanBeRedirected) {
  EXPECT_EQ(getSystemProfileFolder(), "/usr/share/color/icc");
  setSystemProfileFolder("/no/such/folder");
  EXPECT_EQ(getSystemProfileFolder(), "/no/such/folder");
  // An empty path brings back the default. Without this step the redirected folder would stay set
  // for tests that run later in the same process.
  setSystemProfileFolder({});
  EXPECT_EQ(getSystemProfileFolder(), "/usr/share/color/icc");
}

// --- Start-up ----------------------------------------------------------------------------------

TEST_F(ColourManagementTest, InitializeBuildsTransformsListsAndTheCurrentSetWithTheFirstShippedProfile) {
  ship("Generic CMYK Profile.icc", "Generic CMYK Profile");
  ship("Another.icc", "Another Profile");
  add("mine.icc", "Mine");

  Initialize();

  EXPECT_EQ(displayNames(appProfiles()), QStringList({"Another Profile", "Generic CMYK Profile"}));
  EXPECT_EQ(displayNames(AddedProfiles()), QStringList({"Mine"}));
  EXPECT_EQ(NoChangeLight().size(), 3);
  for (const auto& transform : {cmykToLabTransform(), CMYKtoScreenRGBTransform(), LabTosRGBTransform(),
                                Lab2XYZTransform(), XYZ2LabTransform()})
    EXPECT_NE(transform, nullptr);
  const auto current = defaultTolerance();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->file, toleranceFile());
  // With no saved set the first profile of the sorted list is selected, here Another Profile. The
  // default CMYK transforms depend on Generic CMYK Profile.icc regardless, so the two can differ.
  EXPECT_EQ(current->selectedProfile, appProfiles().first());
  EXPECT_EQ(current->CMYKProfileName, "Another Profile");
  EXPECT_TRUE(current->CMYKReady());
}

TEST_F(ColourManagementTest, InitializeReadsTheSavedToleranceSet) {
  ship("Generic CMYK Profile.icc", "Generic CMYK Profile");
  add("mine.icc", "Mine");
  // The set has to be written before Initialize(), which reads it. Its profile name is looked up
  // after the scan and may belong to an added profile, not just a shipped one.
  writeText(toleranceFile(), R"({"ill":"D65","tolerancespot":2.5,"cmykprofilename":"Mine"})");

  Initialize();

  EXPECT_EQ(defaultTolerance()->defaultIll, "D65");
  EXPECT_DOUBLE_EQ(defaultTolerance()->ToleranceSpot, 2.5);
  EXPECT_EQ(defaultTolerance()->selectedProfile, AddedProfiles().first());
}

TEST_F(ColourManagementTest, WithoutTheProfileStoreOnlyTheScanIsSkipped) {
  ship("Generic CMYK Profile.icc", "Generic CMYK Profile");
  setCmykFolder(path("missing"));

  Initialize();

  // The missing store is not created. The transforms are still built, as they don't depend on it,
  // but with empty lists there is no profile to select.
  EXPECT_TRUE(appProfiles().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(path("missing")));
  EXPECT_NE(cmykToLabTransform(), nullptr);
  EXPECT_NE(XYZ2LabTransform(), nullptr);
  ASSERT_NE(defaultTolerance(), nullptr);
  EXPECT_EQ(defaultTolerance()->selectedProfile, nullptr);
}

TEST_F(ColourManagementTest, WithoutTheDefaultCmykProfileOnlyTheCmykTransformsAreMissing) {
  ship("Other.icc", "Other");

  Initialize();

  EXPECT_EQ(cmykToLabTransform(), nullptr);
  EXPECT_EQ(CMYKtoScreenRGBTransform(), nullptr);
  EXPECT_NE(LabTosRGBTransform(), nullptr);
  EXPECT_NE(Lab2XYZTransform(), nullptr);
  EXPECT_NE(XYZ2LabTransform(), nullptr);
  ASSERT_NE(defaultTolerance(), nullptr);
  EXPECT_EQ(defaultTolerance()->CMYKProfileName, "Other");
  // CMYK2Lab() without a transform of its own uses the shared CMYK one, so it throws while that is
  // null.
  EXPECT_THROW(CMYK2Lab(std::make_shared<CMCMYK>(0, 0, 0, 0)), NilObjectException);
}

TEST_F(ColourManagementTest, ADamagedDefaultCmykProfileStopsTheStartUp) {
  writeText(QDir(resources()).filePath("Generic CMYK Profile.icc"), "damaged");
  // A default profile that is absent is tolerated, but one that can't be read is not: the
  // exception leaves Initialize() before a current set exists.
  EXPECT_THROW(Initialize(), IOException);
  EXPECT_EQ(defaultTolerance(), nullptr);
}

// --- Conversions ---------------------------------------------------------------------------------

TEST_F(ColourManagementTest, CmykToLabGivesAbsoluteD50LabLabelledAsSuch) {
  ship("Generic CMYK Profile.icc", "Generic CMYK Profile", {92, 2, -4});
  Initialize();

  // Absolute values keep the colour of the paper. A transform relative to the paper would turn the
  // same 0/0/0/0 into 100, 0, 0.
  const auto paper = CMYK2Lab(std::make_shared<CMCMYK>(0, 0, 0, 0));
  EXPECT_NEAR(paper->L(), 92, 0.05);
  EXPECT_NEAR(paper->a(), 2, 0.05);
  EXPECT_NEAR(paper->b(), -4, 0.05);
  EXPECT_EQ(paper->Illuminant(), "D50");
  EXPECT_EQ(paper->Observer(), "2");

  // A transform of the caller's own, through a profile whose paper is the D50 white.
  add("white.icc", "White paper", {100, 0, 0});
  const auto lab = ICCProfile::createLab4();
  const auto own = createTransform(*ICCProfile::openFile(QDir(store()).filePath("white.icc")), *lab);
  // CMCMYK counts ink in percent, testCmykLab() as a fraction, so 40 and 0.4 are the same cyan.
  // The paper of this profile is the D50 white itself, so values relative to the paper and
  // absolute ones agree.
  const auto cyan = CMYK2Lab(std::make_shared<CMCMYK>(40, 0, 0, 0), own);
  const cmsCIELab expected = IccTestProfiles::testCmykLab(0.4, 0, 0, 0);
  EXPECT_NEAR(cyan->L(), expected.L, 0.1);
  EXPECT_NEAR(cyan->a(), expected.a, 0.1);
  EXPECT_NEAR(cyan->b(), expected.b, 0.1);
}

TEST_F(ColourManagementTest, CmykAndLabConversionsRefuseMissingValuesAndForeignTransforms) {
  EXPECT_THROW(CMYK2Lab(std::make_shared<CMCMYK>(0, 0, 0, 0)), NilObjectException);  // not initialised
  EXPECT_THROW(CMYK2Lab(nullptr), NilObjectException);

  const auto labProfile = ICCProfile::createLab4();
  const auto labToRgb = createTransform(*labProfile, *ICCProfile::createSRGB());
  const auto lab = std::make_shared<CMLab>(50, 10, 10, "D50", "2");
  // Lab2CMYK() answers a null argument with nullptr, whereas CMYK2Lab() throws. Both refuse a
  // transform whose ends don't fit: Lab to RGB is neither CMYK to Lab nor Lab to CMYK.
  EXPECT_EQ(Lab2CMYK(lab, nullptr), nullptr);
  EXPECT_EQ(Lab2CMYK(nullptr, labToRgb), nullptr);
  EXPECT_THROW(Lab2CMYK(lab, labToRgb), UnsupportedOperationException);
  EXPECT_THROW(CMYK2Lab(std::make_shared<CMCMYK>(0, 0, 0, 0), labToRgb), UnsupportedOperationException);
}

TEST_F(ColourManagementTest, LabToCmykAndBackThroughTheSetsTransforms) {
  add("white.icc", "White paper", {100, 0, 0});
  scanProfileStore();
  ToleranceSet set;
  set.setDefaultProfile(AddedProfiles().first());
  ASSERT_TRUE(set.CMYKReady());

  const cmsCIELab target = IccTestProfiles::testCmykLab(0.2, 0.3, 0.1, 0);
  const auto lab = std::make_shared<CMLab>(target.L, target.a, target.b, "D50", "2");
  const auto cmyk = Lab2CMYK(lab, set.Lab2CMYKTransformApp);
  ASSERT_NE(cmyk, nullptr);
  // The test profile's inverse table is coarse; the wiring is what counts here.
  EXPECT_NEAR(cmyk->Cyan(), 20, 1.5);
  EXPECT_NEAR(cmyk->Magenta(), 30, 1.5);
  EXPECT_NEAR(cmyk->Yellow(), 10, 1.5);
  EXPECT_NEAR(cmyk->Black(), 0, 0.01);
  EXPECT_TRUE(cmyk->iccProfileName.isEmpty());
  const auto back = CMYK2Lab(cmyk, set.CMYK2LabTransformApp);
  EXPECT_NEAR(back->L(), target.L, 1.5);
  EXPECT_NEAR(back->a(), target.a, 1.5);
  EXPECT_NEAR(back->b(), target.b, 1.5);
}

TEST_F(ColourManagementTest, XyzLabAndSrgbThroughTheBuiltInProfiles) {
  EXPECT_THROW(Lab2XYZ(100, 0, 0), NilObjectException);
  EXPECT_THROW(XYZ2Lab(96.42, 100, 82.49), NilObjectException);
  EXPECT_THROW(Lab2sRGB(std::make_shared<CMLab>(50, 0, 0, "D50", "2")), NilObjectException);
  Initialize();

  const QList<double> white = Lab2XYZ(100, 0, 0);
  EXPECT_NEAR(white[0], 96.42, 0.01);
  EXPECT_NEAR(white[1], 100, 0.01);
  EXPECT_NEAR(white[2], 82.49, 0.01);
  const QList<double> lab = XYZ2Lab(white[0], white[1], white[2]);
  EXPECT_NEAR(lab[0], 100, 0.01);
  EXPECT_NEAR(lab[1], 0, 0.01);
  EXPECT_NEAR(lab[2], 0, 0.01);

  const auto rgbWhite = Lab2sRGB(std::make_shared<CMLab>(100, 0, 0, "D65", "10"));  // labels are ignored
  EXPECT_EQ(rgbWhite->RGBSpace(), "sRGB");
  EXPECT_NEAR(rgbWhite->Red(), 255, 0.5);
  EXPECT_NEAR(rgbWhite->Green(), 255, 0.5);
  EXPECT_NEAR(rgbWhite->Blue(), 255, 0.5);
  const auto outOfGamut = Lab2sRGB(std::make_shared<CMLab>(60, 100, -100, "D50", "2"));
  EXPECT_TRUE(outOfGamut->Red() > 255 || outOfGamut->Green() < 0) << "channels are passed on unclamped";
  EXPECT_THROW(Lab2sRGB(nullptr), NilObjectException);
}

TEST(ShippedProfiles, AreCmykOutputProfilesNamedAfterTheirFilesWithThePaperAsWhite) {
  // This test has no fixture, so a resources folder redirected by an earlier test is reset to find
  // the files that are really shipped.
  Folders::setResourcesFolder({});
  const QDir shipped(Folders::resources());
  const QStringList files = shipped.entryList({"*.icc"}, QDir::Files);
  EXPECT_TRUE(files.contains("Generic CMYK Profile.icc"));
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const auto profile = ICCProfile::openFile(shipped.filePath(file));
    EXPECT_EQ(ColorSpaceName(profile), "CMYK");
    EXPECT_EQ(DeviceClassName(profile), "Output");
    EXPECT_EQ(T7NExtensions::DisplayName(profile) + ".icc", file);

    const auto toLab = createTransform(*profile, *ICCProfile::createLab4());
    const auto fromLab = createTransform(*ICCProfile::createLab4(), *profile);
    ASSERT_NE(toLab, nullptr);
    ASSERT_NE(fromLab, nullptr);
    const auto paper = CMYK2Lab(std::make_shared<CMCMYK>(0, 0, 0, 0), toLab);
    EXPECT_GT(paper->L(), 90);
    // The round trip is compared as colours, not as inks: several CMYK mixtures can give the same
    // Lab, so the inverse table may well return other amounts than 40/30/30/0.
    const auto midTone = std::make_shared<CMCMYK>(40, 30, 30, 0);
    const auto back = CMYK2Lab(Lab2CMYK(CMYK2Lab(midTone, toLab), fromLab), toLab);
    const auto there = CMYK2Lab(midTone, toLab);
    EXPECT_NEAR(back->L(), there->L(), 0.5);
    EXPECT_NEAR(back->a(), there->a(), 0.5);
    EXPECT_NEAR(back->b(), there->b(), 0.5);
  }
}
