#include <QDir>
#include <QFile>

#include "controls/OrvelTextField.h"
#include "platform/PendingFiles.h"
#include "settings/ConfigurationFixture.h"
#include "support/FileSizeLimit.h"

namespace {

using Group = Configuration::Group;

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ConfigurationTest, FieldsShowTheTolerancesToATenthAndOpeningStoresNothing) {
  tolerances()->ToleranceSpot = 3.46;
  tolerances()->ToleranceBlack = 4.27;
  CountingConfiguration& settings = open();
  EXPECT_EQ(settings.TheToleranceSpot->text(), "3.5");
  EXPECT_EQ(settings.theToleranceBlack->text(), "4.3");
  EXPECT_EQ(settings.TheToleranceAverageGray->text(), "1.5");
  EXPECT_EQ(settings.saves + settings.queued, 0);
  EXPECT_DOUBLE_EQ(tolerances()->ToleranceSpot, 3.46);
  EXPECT_EQ(settings.TheToleranceSpot->placeholderText(), "0.0");
}

// What is typed waits for the typing to end (Return, or leaving the field): "2.5" keeps its
// tenth, either separator reads, more than "#.#", a sign or a letter is told and left as typed,
// and the stored value stays until a good one comes.
TEST_F(ConfigurationTest, ATypedToleranceIsStoredWhenTheTypingEndsAndOneOutOfRangeIsTold) {
  CountingConfiguration& settings = open();
  const struct {
    const char* typed;
    Qt::Key ending;  // Qt::Key_Tab: the field is left
    const char* shown;
    double stored;
    bool told;
  } cases[] = {
      {"2.5", Qt::Key_Return, "2.5", 2.5, false},
      {"2,5", Qt::Key_Return, "2.5", 2.5, false},
      {"4.57", Qt::Key_Tab, "4.6", 4.6, false},    // to the tenth, as the field shows it
      {"7", Qt::Key_Enter, "7.0", 7.0, false},
      {"25", Qt::Key_Return, "25", 7.0, true},     // the value before it stays
      {"9.96", Qt::Key_Tab, "9.96", 7.0, true},    // 10.0 once to the tenth
      {",", Qt::Key_Return, ",", 7.0, true},
      {"-1", Qt::Key_Return, "-1", 7.0, true},     // not 1: the sign is not dropped unseen
      {"abc", Qt::Key_Tab, "abc", 7.0, true},      // not an empty field
      {"5x", Qt::Key_Return, "5x", 7.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    asked.clear();
    settings.saves = 0;
    settings.theToleranceBlack->setFocus();
    settings.theToleranceBlack->selectAll();
    QTest::keyClicks(settings.theToleranceBlack, c.typed);
    EXPECT_EQ(settings.saves, 0) << "nothing is stored while typing";
    if (c.ending == Qt::Key_Tab)
      settings.TheToleranceSubstrate->setFocus();
    else
      QTest::keyClick(settings.theToleranceBlack, c.ending, c.ending == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(settings.theToleranceBlack->text(), c.shown);
    EXPECT_DOUBLE_EQ(tolerances()->ToleranceBlack, c.stored);
    EXPECT_DOUBLE_EQ(toleranceJson()["toleranceblack"].toDouble(), c.stored);
    EXPECT_EQ(asked.size(), c.told ? 1 : 0) << asked.join('\n').toStdString();
    if (c.told) {
      EXPECT_TRUE(asked.value(0).contains("from 0.0 to 9.9")) << asked.value(0).toStdString();
      EXPECT_TRUE(asked.value(0).contains("stays 7.0")) << asked.value(0).toStdString();
    }
  }
  EXPECT_EQ(settings.queued, 0);

  // The spot tolerance goes to the workspace once, when its typing ends; a text set by the
  // program stores at once.
  asked.clear();
  settings.TheToleranceSpot->setFocus();
  settings.TheToleranceSpot->selectAll();
  QTest::keyClicks(settings.TheToleranceSpot, "2.5");
  EXPECT_EQ(settings.queued, 0);
  QTest::keyClick(settings.TheToleranceSpot, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(tolerances()->ToleranceSpot, 2.5);
  EXPECT_EQ(settings.queued, 1);
  settings.TheToleranceSubstrate->setFocus();
  EXPECT_EQ(settings.queued, 1) << "leaving the field after Return stores nothing again";
  settings.TheToleranceSpot->setText("0.0");
  EXPECT_DOUBLE_EQ(tolerances()->ToleranceSpot, 0.0);
  EXPECT_EQ(settings.queued, 2);
  EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
}

// The spot tolerance is the workspace's, kept there from 0.1 to 8: a typed value beyond is brought
// into that range at once and the user is told, and the refusal names that range, not the field's.
TEST_F(ConfigurationTest, ATypedSpotToleranceBeyondTheWorkspaceRangeIsLimitedAndTold) {
  CountingConfiguration& settings = open();
  const struct {
    const char* typed;
    const char* shown;
    double stored;
    const char* told;  // the start of the box, or nothing
  } cases[] = {
      {"8.5", "8.0", 8.0, "message: Tolerance limited / A workspace keeps its spot tolerance from 0.1 to 8.0, so \"8.5\" is kept as 8.0."},
      {"9.94", "8.0", 8.0, "message: Tolerance limited / A workspace keeps its spot tolerance from 0.1 to 8.0, so \"9.94\" is kept as 8.0."},
      {"0", "0.1", 0.1, "message: Tolerance limited / A workspace keeps its spot tolerance from 0.1 to 8.0, so \"0\" is kept as 0.1."},
      {"8", "8.0", 8.0, nullptr},
      {"0.1", "0.1", 0.1, nullptr},
      {"4,5", "4.5", 4.5, nullptr},
      {"-1", "-1", 4.5, "message: Tolerance not changed / \"-1\" is no tolerance here. Type a number from 0.1 to 8.0, such as 2.5; until then the tolerance stays 4.5."},
      {"25", "25", 4.5, "message: Tolerance not changed / \"25\" is no tolerance here. Type a number from 0.1 to 8.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    asked.clear();
    settings.TheToleranceSpot->setFocus();
    settings.TheToleranceSpot->selectAll();
    QTest::keyClicks(settings.TheToleranceSpot, c.typed);
    QTest::keyClick(settings.TheToleranceSpot, Qt::Key_Return);
    EXPECT_EQ(settings.TheToleranceSpot->text(), c.shown);
    EXPECT_DOUBLE_EQ(tolerances()->ToleranceSpot, c.stored);
    EXPECT_DOUBLE_EQ(toleranceJson()["tolerancespot"].toDouble(), c.stored);
    if (c.told) {
      ASSERT_EQ(asked.size(), 1);
      EXPECT_TRUE(asked[0].startsWith(c.told)) << asked[0].toStdString();
    } else {
      EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    }
  }
}

// Half the fields show another value, half already show the factory text of a value that is not
// the factory one (2.96 shows "3.0"): each is reset and saved all the same.
TEST_F(ConfigurationTest, DefaultsRestoresTheNineWithNineSavesAndOneQueuedSave) {
  tolerances()->ToleranceSpot = 2.96;
  tolerances()->ToleranceSubstrate = 7.7;
  tolerances()->TolerancePrimary = 3.46;
  tolerances()->ToleranceOverpint = 7.7;
  tolerances()->ToleranceBlack = 5.04;
  tolerances()->ToleranceGrayMax = 7.7;
  tolerances()->ToleranceGrayAvg = 1.54;
  tolerances()->toleranceAllAvg = 7.7;
  tolerances()->ToleranceAllMax = 4.96;
  CountingConfiguration& settings = open();
  ASSERT_EQ(settings.TheToleranceSpot->text(), "3.0");
  tolerances()->DeltaEType = T7NCM::DeltaETypes::CIE76;
  click(settings.DefaultButton);
  EXPECT_EQ(settings.saves, 9);
  EXPECT_EQ(settings.queued, 1);
  EXPECT_DOUBLE_EQ(tolerances()->ToleranceSpot, 3.0);
  const QJsonObject stored = toleranceJson();
  const struct {
    const char* key;
    double value;
  } expected[] = {{"tolerancespot", 3.0},    {"tolerancesubstrate", 3.0}, {"toleranceprimary", 3.5},
                  {"toleranceoverpint", 4.2}, {"toleranceblack", 5.0},     {"tolerancegraymax", 3.0},
                  {"tolerancegrayavg", 1.5},  {"toleranceallavg", 3.5},    {"toleranceallmax", 5.0}};
  for (const auto& entry : expected) EXPECT_DOUBLE_EQ(stored[entry.key].toDouble(), entry.value) << entry.key;
  EXPECT_EQ(tolerances()->DeltaEType, T7NCM::DeltaETypes::CIE76);  // the formula is not reset
}

TEST_F(ConfigurationTest, AGermanLocaleShowsReadsAndRestoresWithAComma) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  tolerances()->ToleranceSpot = 3.46;
  CountingConfiguration& settings = open();
  EXPECT_EQ(settings.TheToleranceSpot->text(), "3,5");
  for (QLineEdit* field : {settings.theToleranceCMY, settings.theToleranceRGB}) {
    field->clear();
    QTest::keyClicks(field, field == settings.theToleranceCMY ? "2,5" : "2.5");  // a keypad's point reads too
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "2,5");
  }
  EXPECT_DOUBLE_EQ(tolerances()->TolerancePrimary, 2.5);
  EXPECT_DOUBLE_EQ(tolerances()->ToleranceOverpint, 2.5);

  for (QLineEdit* field : {settings.TheToleranceSpot, settings.TheToleranceSubstrate, settings.theToleranceCMY,
                           settings.theToleranceRGB, settings.theToleranceBlack, settings.TheToleranceMaxGray,
                           settings.TheToleranceAverageGray, settings.TheToleranceAverageCMYK,
                           settings.TheToleranceMaxCMYK})
    field->setText("7,7");
  settings.saves = 0;
  click(settings.DefaultButton);
  EXPECT_EQ(settings.saves, 9);
  EXPECT_EQ(settings.TheToleranceAverageGray->text(), "1,5");
  EXPECT_DOUBLE_EQ(tolerances()->ToleranceGrayAvg, 1.5);
  EXPECT_DOUBLE_EQ(toleranceJson()["toleranceallmax"].toDouble(), 5.0);
}

TEST_F(ConfigurationTest, OnAFullDiskTheOldFilesStayWholeTheValueHoldsForTheRunAndTheFailureIsToldOnce) {
  CountingConfiguration& settings = open();
  const struct {
    const char* field;
    QLineEdit* edit;
    const char* typed;
    std::function<bool()> held;
  } cases[] = {
      {"black tolerance", settings.theToleranceBlack, "6.5", [] { return tolerances()->ToleranceBlack == 6.5; }},
      {"measurement key", settings.ShortCut->theText, " F9", [] { return T7NApp::Shortcut() == " F9"; }},
  };
  for (const auto& typing : cases) {
    SCOPED_TRACE(typing.field);
    typing.edit->setText("5");  // stored, with room
    const QByteArray tolerancesBefore = fileBytes(toleranceFile());
    const QByteArray preferencesBefore = fileBytes(mPreferences->location());
    ASSERT_FALSE(tolerancesBefore.isEmpty());
    asked.clear();
    {
      FileSizeLimit full(4);
      typing.edit->clear();
      // Saves that fail: at each key of the measurement key, at the Return of the tolerance.
      QTest::keyClicks(typing.edit, typing.typed);
      QTest::keyClick(typing.edit, Qt::Key_Return);
    }
    EXPECT_EQ(fileBytes(toleranceFile()), tolerancesBefore);
    EXPECT_EQ(fileBytes(mPreferences->location()), preferencesBefore);
    EXPECT_TRUE(typing.held());
    ASSERT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
    EXPECT_TRUE(asked[0].contains("could not be saved")) << asked[0].toStdString();
    // With room again the next change is stored untold, and a later failure is told again.
    typing.edit->setText("5");
    EXPECT_EQ(asked.size(), 1);
    {
      FileSizeLimit full(4);
      typing.edit->setText(typing.typed);
    }
    EXPECT_EQ(asked.size(), 2);
  }
}

// A change the full disk does not take is told, holds for the run and reaches its file by itself
// once the disk has room again.
TEST_F(ConfigurationTest, AChangeAFullDiskDidNotTakeIsWrittenOnceTheDiskHasRoom) {
  PendingFiles::setRetryInterval(20);
  CountingConfiguration& settings = open();
  click(settings.DotArea(0));  // Tone Value, stored with room
  ASSERT_FALSE(toleranceJson()["murraydavies"].toBool());
  asked.clear();
  {
    FileSizeLimit full(4);
    click(settings.DotArea(1));
    QTest::qWait(100);  // tried again meanwhile, in vain
    EXPECT_FALSE(toleranceJson()["murraydavies"].toBool());
  }
  ASSERT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
  EXPECT_TRUE(asked[0].contains("your changes hold only until the program ends")) << asked[0].toStdString();
  EXPECT_TRUE(tolerances()->useMurrayDavies);
  EXPECT_TRUE(QTest::qWaitFor([&] { return toleranceJson()["murraydavies"].toBool(); }, 2000));
  EXPECT_TRUE(PendingFiles::pending().isEmpty()) << PendingFiles::pending().join(", ").toStdString();
}

TEST_F(ConfigurationTest, EachGroupMarksStoresAndFollowsUpAsItsTableSays) {
  CountingConfiguration& settings = open();
  const struct {
    Group group;
    int member;
    std::function<bool()> stored;
    QString jsonKey;
    QJsonValue jsonValue;
    bool queued;
  } taps[] = {
      {Group::Illuminant, 4, [] { return tolerances()->defaultIll == "D65"; }, "ill", "D65", true},
      {Group::Observer, 1, [] { return tolerances()->DefaultObs == "10"; }, "obs", "10", true},
      {Group::Mcondition, 2, [] { return tolerances()->defaultMCondition == T7NCM::MeasurementModes::M2; }, "m", "M2", true},
      {Group::DensityStatus, 1, [] { return tolerances()->DefaultDensitystatus == "E"; }, "densitystatus", "E", true},
      {Group::Difference, 1, [] { return tolerances()->DeltaEType == T7NCM::DeltaETypes::CMC; }, "deltaetype", 1, true},
      {Group::DotArea, 1, [] { return tolerances()->useMurrayDavies; }, "murraydavies", true, false},
  };
  for (const auto& tap : taps) {
    for (int again = 0; again < 2; ++again) {  // the marked member stores and follows up again
      const int saves = settings.saves, queued = settings.queued;
      click(settings.member(tap.group, tap.member));
      for (int i = 0; i < settings.memberCount(tap.group); ++i)
        EXPECT_EQ(settings.member(tap.group, i)->getSelected(), i == tap.member);
      EXPECT_TRUE(tap.stored()) << tap.jsonKey.toStdString();
      EXPECT_EQ(toleranceJson()[tap.jsonKey], tap.jsonValue) << tap.jsonKey.toStdString();
      EXPECT_EQ(settings.saves, saves + 1);
      EXPECT_EQ(settings.queued, queued + (tap.queued ? 1 : 0));
    }
  }
  settings.settingUP = true;
  click(settings.Illuminant(0));
  EXPECT_EQ(tolerances()->defaultIll, "D65");
  EXPECT_FALSE(settings.Illuminant(0)->getSelected());
}

TEST_F(ConfigurationTest, StoredValuesMarkTheirMembersWithoutLetterCaseAndStrangeOnesMarkNone) {
  const struct {
    std::function<void()> store;
    Group group;
    int marked;  // -1: none
  } cases[] = {
      {[] { tolerances()->defaultMCondition = T7NCM::MeasurementModes(255); }, Group::Mcondition, 0},
      {[] { tolerances()->defaultIll = "d65"; }, Group::Illuminant, 4},
      {[] { tolerances()->defaultIll = "F12"; }, Group::Illuminant, -1},
      {[] { tolerances()->DefaultObs = QString::fromUtf8("10\u00BA"); }, Group::Observer, -1},
      {[] { tolerances()->DefaultDensitystatus = "e"; }, Group::DensityStatus, 1},
      {[] { tolerances()->DeltaEType = T7NCM::DeltaETypes::EvaluatedOnly; }, Group::Difference, -1},
  };
  for (const auto& entry : cases) {
    entry.store();
    CountingConfiguration& settings = open();
    for (int i = 0; i < settings.memberCount(entry.group); ++i)
      EXPECT_EQ(settings.member(entry.group, i)->getSelected(), i == entry.marked) << int(entry.group) << " " << i;
    EXPECT_EQ(settings.saves, 0);
  }
}

}  // namespace

// The administrator lock's change on a full disk is told, holds for the run and reaches its file
// by itself once the disk has room again.
TEST_F(ConfigurationTest, ALockChangeAFullDiskDidNotTakeIsToldAndWrittenOnceTheDiskHasRoom) {
  PendingFiles::setRetryInterval(20);
  open();
  const QString file = QDir(T7NCM::systemFolder()).filePath(QLatin1String(AdminLock::kFileName));
  const auto storedLocked = [&] { return T7NDictionary(file, AdminLock::fileKey()).BooleanValue("locked"); };
  asked.clear();
  {
    const FileSizeLimit full(4);
    ASSERT_TRUE(AdminLock::SetLocked("", true));
    QTest::qWait(100);  // tried again meanwhile, in vain
    EXPECT_FALSE(storedLocked());
  }
  ASSERT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
  EXPECT_TRUE(asked[0].contains(QStringLiteral("The administrator lock could not be saved to \"%1\"").arg(file)))
      << asked[0].toStdString();
  EXPECT_TRUE(AdminLock::GetIsLocked());
  EXPECT_TRUE(QTest::qWaitFor(storedLocked, 2000));
  EXPECT_TRUE(PendingFiles::pending().isEmpty()) << PendingFiles::pending().join(", ").toStdString();
}
