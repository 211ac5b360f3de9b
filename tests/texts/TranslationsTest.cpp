/*
 * Checks the texts of Translations, reached both by function and by full name, and the way fill
 * puts values into their "$" places. The table tests walk tableRows, which expands the program's
 * own include file, so a new row is covered by their loops at once. The row count and the map of
 * placeholders are written out here, however, and have to follow a change to the table. Wordings
 * that a general rule cannot judge are compared whole through kExactTexts. The lookup and fill
 * tests then pin what happens with unknown names, other languages and too few or too many values.
 */
#include "texts/Translations.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

using TextFunction = QString (*)(const QString&);

// Ties the key that lookup takes to the function that should answer the same text, so that the two
// ways to a text can be compared.
struct TableRow {
  QString fullName;
  TextFunction function;
};

// Every row of the table, read back through the same rows the library is built from.
const QList<TableRow>& tableRows() {
  // Each TRANSLATION row of the include file becomes one initializer: for kCancel, the string
  // "Translations.kCancel" and the address of Translations::kCancel. The macro ignores its english
  // argument, so the texts under test come from the functions and not from a second copy of the
  // table. The list is built at the first call and shared by the later ones.
  static const QList<TableRow> rows = {
#define TRANSLATION(name, english) {QStringLiteral("Translations." #name), &Translations::name},
#include "texts/TranslationTable.inc"
#undef TRANSLATION
  };
  return rows;
}

TEST(TranslationsTable, HoldsEveryTextReachableByFunctionAndByFullName) {
  // The loop below can only check rows that exist, so a row lost from the include file would go
  // unnoticed without this count. Adding or removing a text means changing the number.
  ASSERT_EQ(tableRows().size(), 656);
  // A visible default that is none of the texts: when lookup does not know a name, the comparison
  // fails and prints this marker.
  const QString absent = QStringLiteral("<absent>");
  for (const TableRow& row : tableRows()) {
    SCOPED_TRACE(row.fullName.toStdString());
    // The argument is the language; an empty one is enough here, since
    // EveryLanguageYieldsTheEnglishText tries others.
    const QString text = row.function(QString());
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(Translations::lookup(row.fullName, absent), text);
  }
}

TEST(TranslationsTable, TextsCarryNoStrayEscapesOrGreekDelta) {
  for (const TableRow& row : tableRows()) {
    SCOPED_TRACE(row.fullName.toStdString());
    const QString text = row.function(QString());
    EXPECT_FALSE(text.contains(u'\\'));       // an escape written twice
    EXPECT_FALSE(text.contains(QChar(0x394)));  // the increment sign is U+2206
    // Line breaks within the texts are a bare line feed, as the expected texts further down spell
    // them.
    EXPECT_FALSE(text.contains(u'\r'));
  }
}

TEST(TranslationsTable, PlaceholdersStandOnlyInTheTextsThatCallersFill) {
  QMap<QString, qsizetype> placeholders;
  for (const TableRow& row : tableRows()) {
    // Texts without a "$" stay out of the map. A stray "$" in some other text therefore shows up
    // as an extra key, and a lost one as a missing key or a smaller count.
    if (const qsizetype count = row.function(QString()).count(u'$')) placeholders.insert(row.fullName, count);
  }
  // Each number is how many values a caller has to pass to fill. kResumeAllOrOneCompatible stands
  // at 2 and is filled with 4 and 12 below. When a count changes here, the calls that fill the
  // text need the same change, because fill leaves a "$" without a value standing and drops
  // surplus values.
  const QMap<QString, qsizetype> expected = {
      {"Translations.kConfirmDeleteLibrary", 1},        {"Translations.kConnectYourVexoDevice", 1},
      {"Translations.kDeviceIsConnected", 1},           {"Translations.KFollowCalibrationProcedure", 1},
      {"Translations.kInkNotAPercentage", 3},           {"Translations.kPortalConnectionEndedFirst", 1},
      {"Translations.kPortalDidNotAnswerInTime", 1},    {"Translations.kToleranceLimitedToWorkspaceRange", 4},
      {"Translations.kToleranceNotReadable", 5},        {"Translations.kHistoryBeingRepairedSoFar", 1},
      {"Translations.kLoadComparisonToHistoryTool", 2}, {"Translations.kMeasurementModeNotAvailable", 1},
      {"Translations.kModeNotAvailable", 1},            {"Translations.kNPatchesWereRemoved", 1},
      {"Translations.kPreparingTheHistoryMinutesLeft", 1}, {"Translations.kPreparingTheHistorySecondsLeft", 1},
      {"Translations.kResumeAllOrOneCompatible", 2},    {"Translations.kSpecfifyNewNameForRemoteLibrary", 1},
      {"Translations.kSupportedDevices", 1},            {"Translations.kUnsavedMeasurementsRestored", 2},
      {"Translations.kUnsavedSheetWaits", 1},           {"Translations.kUnsavedSheetMeasured", 3},
      {"Translations.kUnsavedSheetNamed", 2},           {"Translations.kUnsavedSheetNamedOnBar", 3},
      {"Translations.kCannotKeepSheet", 2},             {"Translations.kKeptSheetsWait", 2},
      {"Translations.kOneKeptSheetWaits", 2},           {"Translations.kQuitWithoutSignInLeaves", 1},
      {"Translations.kVersionAvailableForDownload", 1},
  };
  // The maps are equal only when both names and counts agree; the order in which the expected
  // entries are written plays no part.
  EXPECT_EQ(placeholders, expected);
}

// One text with the wording it must have. The label says which trait the case guards and appears
// in the failure message; several cases may share one.
struct ExactText {
  const char* what;
  TextFunction function;
  // Written as UTF-16 with escapes, so that signs such as U+2206 and the invisible U+00A0 can be
  // told apart in the source.
  const char16_t* expected;
};

// Texts whose characters are easy to lose: signs outside ASCII, invisible blanks, line breaks at
// the ends, quotes, misspellings and names of unusual form.
const ExactText kExactTexts[] = {
    {"increment sign", Translations::kAutoSelectTip,
     u"Vexo Orvel will apply the measurement to the patch with the lowest \u2206E.\n\n"
     u"Caution: Close colors may cause incorrect selection"},
    {"increment and less-or-equal signs", Translations::kGrayTolerances, u"Gray \u2206wL / \u2206wCH \u2264"},
    {"increment and less-or-equal signs", Translations::kSettingToleranceLabel, u"Tolerances \u2206E \u2264"},
    {"lower-case weighted label", Translations::kwDCHavg, u"w\u2206CH avg"},
    {"capitalised weighted label", Translations::kWCHAvg, u"w\u2206CH Avg"},
    {"curly quotes", Translations::kCalibrationTileInstructions,
     u"Place your Vexo Torvik device on the centre of the tile. Press \u201CCalibrate\u201D."},
    {"bullets, command sign and no-break spaces", Translations::kExactRosetta,
     u"You must set Vexo Orvel to open with Rosetta 2 to connect a version 1 eXact on a Mac with Apple "
     u"silicon.\n\nTo open Vexo Orvel with Rosetta 2:\n\u2022 Quit Vexo Orvel\n"
     u"\u2022\u00A0Select the 'Vexo Orvel' app icon\n"
     u"\u2022\u00A0Press \u2318-I, or right-click on the app icon and select 'Get Info'\n"
     u"\u2022\u00A0Check the box for 'Open using Rosetta'\n"
     u"\u2022\u00A0Close the 'Info' window and re-launch Vexo Orvel"},
    {"blank before a line break", Translations::kCalibrationInstructions,
     u"Calibration should be completed routinely to ensure accuracy of measurement results.\n\n"
     u"Every Vexo Torvik device is shipped with a white calibration \ntile that is specific to one device. "
     u"Use your device's calibration tile to proceed with this calibration."},
    {"blank before a line break", Translations::kRemoveSelection, u"Remove \nselection"},
    {"blank before a line break", Translations::kImportFromFile, u"Import \nfrom file"},
    {"line break without blank", Translations::kNewLibrary, u"New\nlibrary"},
    {"final line break", Translations::kConfirmClearTrendHistory,
     u"Are you sure you wish to clear the trend history?\n\n"
     u"These measurements are recorded in the history and can be reloaded at any time.\n"},
    {"final line break", Translations::kVersionAvailableForDownload,
     u"Version $ Is available for download.\n\n"
     u"You can download to upgrade now or check for updates at any time from the settings tab.\n"},
    {"three line breaks in a row", Translations::kUploadSomeErrorsMessage,
     u"There were problems uploading the selected colors.\n\n\n"
     u"Please make sure that the colors you are uploading have unique names."},
    {"leading blank", Translations::kLoginRequired, u" Login required."},
    {"quotes at both ends", Translations::kSpecfifyNewNameForRemoteLibrary,
     u"\"Specify a new name for a new remote library \"$\""},
    {"quoted button caption", Translations::kSearchForAMYIRODevice,
     u"Connect your MYIRO by USB or configure it for WiFi using MYIROTools, and click the button "
     u"\"Search for a MYIRO device\" to begin."},
    {"misspelling kept", Translations::kNoCameraFoundError,
     u"No camera was detected.\nCalibration of the Vexo Torvik L requires reqding the QR code on the "
     u"calibration diagnostics tile."},
    {"misspelling kept", Translations::kTherewasanproblemupdatingthislibrary, u"There was an problem updating this library"},
    {"text unlike its name", Translations::kQuit, u"Exit"},
    {"web address and full stop", Translations::kICCProfileUsage,
     u"This software contains ICC profiles from the public ICC Profile Registry. Details for each profile "
     u"(printing conditions, reference data, paper type, and provider) are available online at "
     u"https://www.color.org/registry/index.xalter."},
    {"capital K", Translations::KCantCopy, u"Could not copy this result"},
    {"capital K", Translations::KK, u"K"},
    {"capital K", Translations::KUSERNAME, u"User name"},
    {"name without k", Translations::RemovePatchConfirmation, u"Are you sure you want to remove this patch?"},
    {"module's last text", Translations::RemoveOneOrAllPatches,
     u"Do you want to remove the selected patch or all patches?"},
};

TEST(TranslationsTable, TrickyTextsStandExactlyAsWritten) {
  for (const ExactText& text : kExactTexts) {
    SCOPED_TRACE(text.what);
    // Without a length, fromUtf16 reads up to the terminating zero. The comparison goes by code
    // unit, so a plain blank in place of the no-break space U+00A0 fails, as does a missing line
    // break at the end.
    EXPECT_EQ(text.function(QString()), QString::fromUtf16(text.expected));
  }
}

TEST(TranslationsTable, TextsSharedByTwoConstantsStayEqual) {
  // These pairs have separate rows in the table, so rewording one text means rewording its twin as
  // well.
  EXPECT_EQ(Translations::kMeasurementModeNotAvailable(), Translations::kModeNotAvailable());
  EXPECT_EQ(Translations::kTintValueInstruction(), Translations::kTintValueShownMessage());
  EXPECT_EQ(Translations::kResults(), Translations::kResult());
}

TEST(TranslationsLookup, EveryLanguageYieldsTheEnglishText) {
  // An empty name, a bare language, a language with a region and a made-up code take the same path
  // to the English text.
  for (const QString& language : {QString(), QStringLiteral("de"), QStringLiteral("fr_FR"), QStringLiteral("xx")}) {
    EXPECT_EQ(Translations::kCancel(language), "Cancel");
    // The default counts only for an unknown name: asked in "de" with "Abbrechen" at hand, lookup
    // still answers "Cancel".
    EXPECT_EQ(Translations::lookup("Translations.kCancel", "Abbrechen", language), "Cancel");
  }
}

TEST(TranslationsLookup, UnknownNameAnswersTheCallersDefault) {
  EXPECT_EQ(Translations::lookup("Translations.kNoSuchText", "Fallback"), "Fallback");
  // With no default given, an unknown name yields an empty text; this comparison does not tell a
  // null QString from an empty one.
  EXPECT_EQ(Translations::lookup("Translations.kNoSuchText"), QString());
  // The full name is the key, letter case included, and other owners keep their own texts.
  EXPECT_EQ(Translations::lookup("Translations.kcancel", "lower"), "lower");
  EXPECT_EQ(Translations::lookup("kCancel", "bare"), "bare");
  EXPECT_EQ(Translations::lookup("VEXO.kSuccess", "Success"), "Success");
}

TEST(TranslationsFill, ValuesGoInOrderIntoTheFirstPlaceholderLeft) {
  // Values are taken from left to right, 3 for the first "$" and 7 for the second. The calls in
  // this test also show that fill accepts integers, a QString and a plain literal.
  EXPECT_EQ(Translations::fill(Translations::kLoadComparisonToHistoryTool(), 3, 7),
            "Do you want to view the measurements from sheet 3 and 7 in the history tool?");
  EXPECT_EQ(Translations::fill(Translations::kResumeAllOrOneCompatible(), 4, 12),
            "Do you want to resume and load the history of all compatible results or only the selection?"
            "\n\n4 of 12 will be loaded.");
  // The quotes around the name belong to the text itself; the value passed in has none.
  EXPECT_EQ(Translations::fill(Translations::kSpecfifyNewNameForRemoteLibrary(), QStringLiteral("Inks")),
            "\"Specify a new name for a new remote library \"Inks\"");
  EXPECT_EQ(Translations::fill(Translations::kSupportedDevices(), "X-Rite"), "Supported X-Rite devices");
}

TEST(TranslationsFill, EdgeCases) {
  // No placeholder: the text stays as it is.
  EXPECT_EQ(Translations::fill(Translations::kCancel(), "value"), "Cancel");
  // Numbers in plain decimal digits, without grouping.
  EXPECT_EQ(Translations::fill(Translations::kNPatchesWereRemoved(), qint64(1234567)), "1234567 patches were removed.");
  // A "$" that a value brings in is part of the value, not the next placeholder.
  EXPECT_EQ(Translations::fill("$ and $", "a$b", "c"), "a$b and c");
  // A placeholder without a value stays for a later fill; values beyond the placeholders are dropped.
  EXPECT_EQ(Translations::fill("$ of $", 1), "1 of $");
  // The inner call gives "1 of $", and the outer one finds the "$" that is left and gives "1 of
  // 2".
  EXPECT_EQ(Translations::fill(Translations::fill("$ of $", 1), 2), "1 of 2");
  EXPECT_EQ(Translations::fill("$", "a", "b"), "a");
}

}  // namespace
