#include <algorithm>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "ToolsFixture.h"
#include "colour/CMLab.h"
#include "controls/ListBox.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "graphs/LStarGraph.h"
#include "libraries/CMYKLookupControl.h"
#include "libraries/MeasurementCompare.h"
#include "settings/ProfileList.h"
#include "support/ElidedNames.h"
#include "texts/Translations.h"

namespace {

class CMYKLookupControlTest : public ToolsTest {
protected:
  void TearDown() override {
    QLocale::setDefault(QLocale::c());
    ToolsTest::TearDown();
  }

  // Shipped: a reference printing condition's profile and a coated one; added: a second
  // "Coated FOGRA" and one of the user's own. Paper is the D50 white, so that absolute and
  // relative colorimetry agree and the model's numbers come back as they are.
  void makeStore(const QString& wanted) {
    const cmsCIELab white{100, 0, 0};
    ship("CGATS21_CRPC4.icc", "CGATS21_CRPC4.icc", white);
    ship("Coated.icc", "Coated FOGRA", white);
    add("Duplicate.icc", "Coated FOGRA", white);
    add("Mine.icc", "Mine", white);
    startColourScience(wanted);
  }

  std::unique_ptr<CMYKLookupControl> open() {
    auto tool = std::make_unique<CMYKLookupControl>();
    tool->show();
    return tool;
  }

  static QStringList rows(const CMYKLookupControl& tool) {
    QStringList texts;
    for (int i = 0; i < tool.Profiles()->count(); ++i) texts << tool.Profiles()->item(i)->text();
    return texts;
  }
  static QStringList values(const CMYKLookupControl& tool) {
    return {tool.cyanValue()->text(), tool.magentaValue()->text(), tool.YellowValue()->text(),
            tool.BlackValue()->text()};
  }
  static const QStringList kNone;
};

const QStringList CMYKLookupControlTest::kNone{"NA", "NA", "NA", "NA"};

TEST_F(CMYKLookupControlTest, ListsShippedThenAddedAndReloadReturnsToTheTolerancesProfile) {
  makeStore(QStringLiteral("  coated fogra "));
  const auto tool = open();
  EXPECT_EQ(rows(*tool), QStringList({"CGATS21_CRPC4.icc", "Coated FOGRA", "Coated FOGRA", "Mine"}));
  // Blanks and letter case are ignored; of two matches the later, the added one, stays selected.
  EXPECT_EQ(tool->Profiles()->currentRow(), 2);
  EXPECT_EQ(tool->CMYKProfile(), T7NCM::AddedProfiles().first());
  EXPECT_TRUE(tool->hasTransforms());

  const struct {
    const char* wanted;
    int row;
  } cases[] = {{"cgats21_crpc4.ICC", 0}, {"Mine", 3}, {"no such profile", 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.wanted);
    tool->Profiles()->setCurrentRow(1);  // the user's own choice, which Reload undoes
    T7NCM::defaultTolerance()->CMYKProfileName = QString::fromUtf8(row.wanted);
    tool->ReloadProfileButton()->Press();
    EXPECT_EQ(tool->Profiles()->currentRow(), row.row);
    EXPECT_EQ(tool->Profiles()->selectedItems().size(), 1);
  }

  // The list needs no choice: a press below the last row clears it, and the calculator waits for
  // a profile.
  QTest::mouseClick(tool->Profiles()->viewport(), Qt::LeftButton, {}, QPoint(100, 4 * 45 + 30));
  EXPECT_TRUE(tool->Profiles()->selectedItems().isEmpty());
  EXPECT_FALSE(tool->CMYKProfile());
  EXPECT_FALSE(tool->hasTransforms());
}

// The settings window tells of a profile added or removed: the list follows without Reload and
// keeps the user's choice while its profile stays; a removed choice gives way to the set's.
TEST_F(CMYKLookupControlTest, AProfileAddedOrRemovedInTheSettingsIsListedAtOnce) {
  makeStore(QStringLiteral("Mine"));
  const auto tool = open();
  add("Yours.icc", "Yours", {100, 0, 0});
  T7NCM::AddedProfiles().append(T7NCM::ICCProfile::openFile(QDir(store()).filePath("Yours.icc")));
  T7NCM::sortAppProfiles();
  tool->Profiles()->setCurrentRow(1);
  emit ProfilesNotifier::instance().ProfilesChanged();
  EXPECT_EQ(rows(*tool), QStringList({"CGATS21_CRPC4.icc", "Coated FOGRA", "Coated FOGRA", "Mine", "Yours"}));
  EXPECT_EQ(tool->Profiles()->currentRow(), 1);
  EXPECT_EQ(tool->CMYKProfile(), T7NCM::appProfiles().at(1));

  tool->Profiles()->setCurrentRow(4);
  T7NCM::AddedProfiles().removeLast();
  emit ProfilesNotifier::instance().ProfilesChanged();
  EXPECT_EQ(rows(*tool), QStringList({"CGATS21_CRPC4.icc", "Coated FOGRA", "Coated FOGRA", "Mine"}));
  EXPECT_EQ(tool->Profiles()->currentRow(), 3);
  EXPECT_EQ(tool->CMYKProfile(), T7NCM::AddedProfiles().last());
  EXPECT_TRUE(tool->hasTransforms());
}

TEST_F(CMYKLookupControlTest, OnlyTheSevenReferencePrintingConditionsShowASecondLine) {
  const struct {
    const char* row;
    const char* condition;
  } cases[] = {{"CGATS21_CRPC1.icc", "Coldset Newsprint"},    {"cgats21_crpc4.ICC", "Super-calendared (SCA)"},
               {"CGATS21_CRPC7.icc", "Extra-Large/Wide Format"}, {"CGATS21_CRPC8.icc", ""},
               {"My CGATS21_CRPC4.icc", ""},                   {"CGATS21_CRPC4", ""}};
  for (const auto& row : cases)
    EXPECT_EQ(CMYKLookupControl::printCondition(QString::fromUtf8(row.row)), QString::fromUtf8(row.condition))
        << row.row;

  // Drawn in grey under the name of the CRPC row, and under no other.
  makeStore({});
  const auto tool = open();
  const QImage list = tool->Profiles()->viewport()->grab().toImage();
  // Ink in the band of the second line, between the name above it and the separator under it.
  auto greyPixelsIn = [&list](int row) {
    int count = 0;
    for (int y = row * 45 + 34; y < row * 45 + 41; ++y)
      for (int x = 25; x < 300; ++x) count += list.pixelColor(x, y).lightness() < 200 ? 1 : 0;
    return count;
  };
  EXPECT_GT(greyPixelsIn(0), 10);
  EXPECT_EQ(greyPixelsIn(1), 0);
}

// Profiles named alike to their end: each row's name drawn whole where it fits, cut apart where
// not, and whole as its tooltip.
TEST_F(CMYKLookupControlTest, ProfileNamesAreDrawnWholeWhereTheyFitAndApartWhereCut) {
  const cmsCIELab white{100, 0, 0};
  const QString longStart =
      QStringLiteral("Coated Offset Premium Gloss Laminated Proofing Condition of the Press Hall North Batch ").repeated(2);
  const QList<ElidedNames::Row> rows = {{"Coated FOGRA 39", true}, {longStart + "2041", false}, {longStart + "2042", false}};
  ship("Short.icc", rows[0].name, white);
  add("Long1.icc", rows[1].name, white);
  add("Long2.icc", rows[2].name, white);
  startColourScience({});
  const auto tool = open();
  ASSERT_EQ(CMYKLookupControlTest::rows(*tool), (QStringList{rows[0].name, rows[1].name, rows[2].name}));
  ElidedNames::expectReadable(*tool->Profiles(), rows);
}

// The model is linear, and around this colour every node of the profile's tables lies inside its
// gamut, so the tables give the model's coverages back exactly: 20 % cyan, 50 % magenta, 50 %
// yellow. The percentages are rounded to tenths and written in the current locale.
TEST_F(CMYKLookupControlTest, ShowsTheInksThatReproduceTheSampleRoundedToTenths) {
  makeStore(QStringLiteral("Coated FOGRA"));
  T7NCM::defaultTolerance()->defaultIll = QStringLiteral("D65");
  const auto tool = open();
  tool->SetMeasurement(reading({teal()}));
  const cmsCIELab aim = IccTestProfiles::testCmykLab(0.2, 0.5, 0.5, 0);
  tool->measurementSample = std::make_shared<CMLab>(aim.L, aim.a, aim.b, QStringLiteral("D65"), QStringLiteral("2"));
  const struct {
    const char* locale;
    QStringList shown;
  } cases[] = {{"C", {"20.0", "50.0", "50.0", "0.0"}}, {"de_DE", {"20,0", "50,0", "50,0", "0,0"}}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.locale);
    QLocale::setDefault(QLocale(QString::fromLatin1(row.locale)));
    tool->Ping();
    EXPECT_EQ(values(*tool), row.shown);
  }
  // The round trip comes back labelled with the tolerance set's illuminant, the numbers unadapted.
  const auto roundTrip = tool->MeasurementCompare1()->lGraph()->Sample;
  ASSERT_TRUE(roundTrip);
  EXPECT_EQ(roundTrip->Illuminant(), "D65");
  EXPECT_NEAR(roundTrip->L(), aim.L, 0.05);
  EXPECT_NEAR(roundTrip->a(), aim.a, 0.05);
  EXPECT_NEAR(roundTrip->b(), aim.b, 0.05);
}

TEST_F(CMYKLookupControlTest, TheSampleButtonNamesTheSampleAndRemovesIt) {
  makeStore({});
  const auto tool = open();
  tool->SetMeasurement(reading({teal()}));
  const QStringList lines = tool->SampleButton()->caption().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^M0 D50/2\u00BA \\d+\\.\\d\\d, -\\d+\\.\\d\\d, -\\d+\\.\\d\\d$"))
                  .match(lines[0])
                  .hasMatch())
      << lines[0].toStdString();
  EXPECT_EQ(lines[1], Translations::kClickToRemoveSample());
  EXPECT_EQ(tool->SampleButton()->fontSize(), 18);
  const QStringList shown = values(*tool);

  tool->SampleButton()->Press();
  EXPECT_EQ(tool->SampleButton()->caption(), Translations::kNoSample());
  EXPECT_EQ(tool->SampleButton()->fontSize(), 28);
  EXPECT_EQ(values(*tool), shown);
  EXPECT_FALSE(tool->MeasurementSpectral);
  EXPECT_TRUE(tool->MeasurementCompare1()->ReferenceName.isEmpty());

  tool->SampleButton()->Press();
  EXPECT_EQ(tool->SampleButton()->caption(), Translations::kNoSample());
}

TEST_F(CMYKLookupControlTest, ASampleWithoutAProfileWaitsForOne) {
  makeStore({});
  const auto tool = open();
  tool->Profiles()->clearSelection();
  EXPECT_FALSE(tool->hasTransforms());
  tool->SetMeasurement(reading({grey(0.5)}));
  EXPECT_TRUE(tool->MeasurementSpectral);
  EXPECT_EQ(values(*tool), kNone);
  EXPECT_EQ(tool->SampleButton()->caption(), Translations::kNoSample());
  EXPECT_TRUE(events.isEmpty()) << "nothing was compared, so no measurement is reported";

  tool->Profiles()->setCurrentRow(1);
  EXPECT_NE(values(*tool), kNone);
  EXPECT_TRUE(tool->SampleButton()->caption().startsWith("M0 D50/2"));
  EXPECT_FALSE(tool->MeasurementCompare1()->ReferenceName.isEmpty());

  // With a profile chosen, each reading reports the compared patch as the calculator's workflow.
  tool->SetMeasurement(reading({grey(0.4)}));
  ASSERT_EQ(events, QStringList({"measurement"}));
  const GA4::Parameters& parameters = eventParameters.first();
  EXPECT_TRUE(std::any_of(parameters.begin(), parameters.end(), [](const auto& pair) {
    return pair.first == "measurement_workflow" && pair.second.toString() == "cmyk_lookup";
  }));
}

TEST_F(CMYKLookupControlTest, NoProfilesAtAllLeavesEveryValueNotAvailable) {
  startColourScience(QStringLiteral("Coated FOGRA"));
  const auto tool = open();
  tool->SetMeasurement(reading({grey(0.5)}));
  EXPECT_EQ(tool->Profiles()->count(), 0);
  EXPECT_FALSE(tool->CMYKProfile());
  EXPECT_EQ(values(*tool), kNone);
}

TEST_F(CMYKLookupControlTest, AReadingWithoutTheTolerancesConditionChangesNothing) {
  makeStore({});
  const auto tool = open();
  tool->SetMeasurement(reading({grey(0.5)}));
  const QStringList shown = values(*tool);
  const QString caption = tool->SampleButton()->caption();

  T7NCM::defaultTolerance()->defaultMCondition = T7NCM::MeasurementModes::M1;
  tool->SetMeasurement(reading({teal(QStringLiteral("M0"))}));
  EXPECT_EQ(values(*tool), shown);
  EXPECT_EQ(tool->SampleButton()->caption(), caption);
}

}  // namespace
