#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include "settings/ConfigurationFixture.h"
#include "settings/ProfileList.h"
#include "support/ElidedNames.h"
#include "support/FileSizeLimit.h"

namespace {

QStringList rows(const QListWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
  return texts;
}

QString selectedRow(const QListWidget& list) {
  const auto selected = list.selectedItems();
  return selected.size() == 1 ? selected.first()->text() : QString();
}

TEST_F(ConfigurationTest, ListsShippedThenAddedProfilesAndMarksTheCurrentOneWhateverItsCase) {
  tolerances()->CMYKProfileName = "  cgats21_crpc6.ICC ";
  CountingConfiguration& settings = open();
  EXPECT_EQ(rows(*settings.Profiles), QStringList({"CGATS21_CRPC6.icc", "Generic CMYK Profile", "My press"}));
  EXPECT_EQ(selectedRow(*settings.Profiles), "CGATS21_CRPC6.icc");
  EXPECT_FALSE(settings.RemoveProfileButton->isEnabled());
  EXPECT_EQ(ProfilesListBox::subtitle("CGATS21_CRPC6.icc"), "GRACoL/Premium Coated");
  EXPECT_EQ(ProfilesListBox::subtitle("Generic CMYK Profile"), "");
  EXPECT_EQ(settings.saves, 0);

  tolerances()->CMYKProfileName = "Nothing of ours";
  settings.ShowLoadedProfiles();
  EXPECT_EQ(selectedRow(*settings.Profiles), "CGATS21_CRPC6.icc");  // row 0, not stored
  EXPECT_EQ(tolerances()->CMYKProfileName, "Nothing of ours");
}

// Profiles named alike to their end: each row's name drawn whole where it fits, cut apart where
// not, and whole as its tooltip.
TEST_F(ConfigurationTest, ProfileNamesAreDrawnWholeWhereTheyFitAndApartWhereCut) {
  const QString longStart =
      QStringLiteral("Coated Offset Premium Gloss Laminated Proofing Condition of the Press Hall North Batch ").repeated(2);
  add("Long1.icc", longStart + "2041");
  add("Long2.icc", longStart + "2042");
  add("Short.icc", "Press Hall Six 7");
  T7NCM::Initialize();
  CountingConfiguration& settings = open();
  // The rows of this test's names: the fixture's are drawn by other tests too, and a text drawn
  // before comes from the kept shapes, which the recorder does not see.
  QList<ElidedNames::Row> shown;
  const QStringList listed = rows(*settings.Profiles);
  for (int row = 0; row < listed.size(); ++row)
    if (listed[row].startsWith(longStart) || listed[row] == "Press Hall Six 7")
      shown.append({listed[row], !listed[row].startsWith(longStart), row});
  ASSERT_EQ(shown.size(), 3);
  ElidedNames::expectReadable(*settings.Profiles, shown);
}

TEST_F(ConfigurationTest, ChoosingARowStoresTheProfileAndOnlyAddedOnesCanBeRemoved) {
  CountingConfiguration& settings = open();
  click(settings.Profiles->viewport());  // the middle of the list lies below the three rows
  EXPECT_EQ(settings.saves, 0);

  const QRect added = settings.Profiles->visualItemRect(settings.Profiles->item(2));
  QTest::mouseClick(settings.Profiles->viewport(), Qt::LeftButton, {}, added.center());
  EXPECT_EQ(tolerances()->CMYKProfileName, "My press");
  EXPECT_EQ(toleranceJson()["cmykprofilename"].toString(), "My press");
  EXPECT_TRUE(settings.RemoveProfileButton->isEnabled());
  EXPECT_EQ(settings.saves, 1);
  EXPECT_EQ(settings.queued, 1);

  click(settings.Profiles->viewport());  // below the last row: the choice stays
  EXPECT_EQ(selectedRow(*settings.Profiles), "My press");

  // The other lists of profiles are told of a removal, not of a declined one.
  QSignalSpy told(&ProfilesNotifier::instance(), &ProfilesNotifier::ProfilesChanged);
  confirm = false;
  click(settings.RemoveProfileButton);
  EXPECT_TRUE(QFileInfo::exists(QDir(store()).filePath("Mine.icc")));
  EXPECT_EQ(told.count(), 0);
  confirm = true;
  click(settings.RemoveProfileButton);
  EXPECT_FALSE(QFileInfo::exists(QDir(store()).filePath("Mine.icc")));
  EXPECT_EQ(told.count(), 1);
  EXPECT_EQ(rows(*settings.Profiles), QStringList({"CGATS21_CRPC6.icc", "Generic CMYK Profile"}));
  EXPECT_EQ(selectedRow(*settings.Profiles), "CGATS21_CRPC6.icc");
  EXPECT_EQ(toleranceJson()["cmykprofilename"].toString(), "CGATS21_CRPC6.icc");
  EXPECT_EQ(settings.queued, 2);  // the chosen profile changed
  EXPECT_FALSE(settings.RemoveProfileButton->isEnabled());
}

TEST_F(ConfigurationTest, AddingRefusesWhatIsNoCMYKProfileOrAlreadyInstalled) {
  CountingConfiguration& settings = open();
  const QString garbage = path("Broken.icc");
  writeText(garbage, "this is no profile");
  ASSERT_TRUE(IccTestProfiles::writeSRGBProfile(path("Screen.icc"), "Screen"));
  ASSERT_TRUE(IccTestProfiles::writeCmykProfile(path("Mine.icc"), "Another of mine"));
  // Copies under other file names of a shipped and of an added profile: the list could not tell
  // them apart.
  ASSERT_TRUE(IccTestProfiles::writeCmykProfile(path("Generic copy.icc"), "Generic CMYK Profile"));
  ASSERT_TRUE(IccTestProfiles::writeCmykProfile(path("Press copy.icc"), " my PRESS"));
  const struct {
    QString file;
    QString title;
  } refusals[] = {{garbage, "Profile error"},
                  {path("Screen.icc"), "Unsupported color space"},
                  {path("Mine.icc"), "Duplicate profile"},
                  {path("Generic copy.icc"), "Duplicate profile"},
                  {path("Press copy.icc"), "Duplicate profile"}};
  for (const auto& refusal : refusals) {
    chosenFile = refusal.file;
    asked.clear();
    click(settings.AddProfileButton);
    ASSERT_EQ(asked.size(), 2) << refusal.title.toStdString();
    EXPECT_EQ(asked[0], "open-file: ICC Profile / Select a CMYK ICC profile to import");
    EXPECT_TRUE(asked[1].startsWith("message: " + refusal.title)) << asked[1].toStdString();
  }
  EXPECT_EQ(T7NCM::AddedProfiles().size(), 1);
  EXPECT_FALSE(QFileInfo::exists(QDir(store()).filePath("Broken.icc")));
  EXPECT_FALSE(QFileInfo::exists(QDir(store()).filePath("Generic copy.icc")));
}

TEST_F(ConfigurationTest, AnAddedProfileIsListedInOrderKeptAcrossARestartAndNeverHalfCopied) {
  CountingConfiguration& settings = open();
  const QString marked = selectedRow(*settings.Profiles);
  const QString chosen = QDir(path("system")).filePath("Alpha.icm");
  QDir().mkpath(path("system"));
  ASSERT_TRUE(IccTestProfiles::writeCmykProfile(chosen, "Alpha press"));
  chosenFile = chosen;
  QSignalSpy told(&ProfilesNotifier::instance(), &ProfilesNotifier::ProfilesChanged);
  {
    FileSizeLimit full(64);
    click(settings.AddProfileButton);
  }
  EXPECT_TRUE(asked.last().startsWith("message: Could not install")) << asked.last().toStdString();
  EXPECT_FALSE(QFileInfo::exists(QDir(store()).filePath("Alpha.icm")));
  EXPECT_EQ(told.count(), 0);

  click(settings.AddProfileButton);  // not refused as a duplicate
  EXPECT_EQ(told.count(), 1);
  EXPECT_EQ(rows(*settings.Profiles),
            QStringList({"CGATS21_CRPC6.icc", "Generic CMYK Profile", "Alpha press", "My press"}));
  EXPECT_EQ(selectedRow(*settings.Profiles), marked);  // the new row is not chosen
  EXPECT_EQ(settings.saves, 0);

  T7NCM::AddedProfiles().clear();
  T7NCM::appProfiles().clear();
  T7NCM::scanProfileStore();
  T7NCM::sortAppProfiles();
  EXPECT_EQ(T7NCM::AddedProfiles().size(), 2);  // the ".icm" one too
}

// With no shipped profile to fall back on, the set keeps the profile it had, in the run and in
// its file, while the list no longer offers it.
TEST_F(ConfigurationTest, RemovingTheLastAddedProfileWithNoShippedOneKeepsTheSetsProfile) {
  T7NCM::appProfiles().clear();
  const auto mine = T7NCM::AddedProfiles().first();
  tolerances()->setDefaultProfile(mine);
  CountingConfiguration& settings = open();
  ASSERT_EQ(selectedRow(*settings.Profiles), "My press");
  click(settings.RemoveProfileButton);
  EXPECT_EQ(settings.Profiles->count(), 0);
  EXPECT_FALSE(settings.RemoveProfileButton->isEnabled());
  EXPECT_TRUE(T7NCM::AddedProfiles().isEmpty());
  EXPECT_EQ(tolerances()->selectedProfile, mine);
  EXPECT_EQ(tolerances()->CMYKProfileName, "My press");
  EXPECT_EQ(toleranceJson()["cmykprofilename"].toString(), "My press");
}

TEST_F(ConfigurationTest, RowsDrawTheirRingDotAndSeparatorAsTheSharedLookSays) {
  tolerances()->CMYKProfileName = "My press";
  CountingConfiguration& settings = open();
  const QImage picture = settings.Profiles->viewport()->grab().toImage();
  const QColor ink = T7NGUI::themeColor(T7NGUI::SmartBlack());
  EXPECT_EQ(pixelAt(picture, 12, 45 * 2 + 22), ink);    // the dot of the selected third row
  EXPECT_NE(pixelAt(picture, 12, 22), ink);             // none in the first
  EXPECT_EQ(pixelAt(picture, 100, 42), QColor(220, 220, 220));  // a separator under a row
  EXPECT_NE(pixelAt(picture, 100, 45 * 2 + 42), QColor(220, 220, 220));  // none under the last
}

}  // namespace
