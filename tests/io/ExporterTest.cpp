// The results tables and their text forms: columns, number forms, quoting and the failures
// the export commands and the hot folder rely on.
#include <QLocale>
#include <QtMath>
#include <QStringList>
#include <cmath>
#include <limits>

#include "ReportJobFixture.h"
#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/cmSpectral.h"
#include "io/Exporter.h"
#include "platform/Errors.h"

namespace {

using Exporter::Cell;
using Exporter::ExportTypes;
using Kind = Cell::Datatypes;

// Splits comma-form text into records and fields as RFC 4180 reads them.
QList<QStringList> readCsv(const QString& text, QChar separator) {
  // One record is open from the start, so records.last() is valid before any separator is met. A
  // text that begins with a line break therefore gives a first record of one empty field, as the
  // leading line of the comma form does.
  QList<QStringList> records{{}};
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (quoted) {
      // A doubled quote inside quotes stands for one: "a""b" reads as a"b. The second is skipped,
      // or it would be taken for the closing quote.
      if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
        field += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == u'"') {
      quoted = true;
    } else if (c == separator) {
      records.last() << field;
      // Only the pair CR LF outside quotes ends a record; a CR or LF alone falls through to the
      // last branch and stays in the field.
      field.clear();
    } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
      records.last() << field;
      field.clear();
      records << QStringList();
      ++i;
    } else {
      field += c;
    }
  }
  // The last field has no separator after it, so it is closed here; the export forms end without a
  // line break.
  records.last() << field;
  return records;
}

// Adds nothing to the shared fixture but a suite name of its own for the tests below.
class ExporterTest : public ReportJobTest {};

// Sets the default locale for its lifetime.
class LocaleScope {
public:
  explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(mPrevious); }

private:
  // A default-constructed QLocale is a copy of the current default. As a member it is initialised
  // before the constructor's body runs, so it holds the locale from before the change.
  QLocale mPrevious;
};

// Under every locale, a decimal comma and digit grouping among them.
TEST(ExporterCellTest, NumbersAreRoundedAndWrittenByTheirKindWithAPointWhateverTheLocale) {
  // The kind decides the decimals: two for Lab values and differences, one for tone and channel
  // values. Reflectances are rounded to three but written with four, so 0.45678 becomes 0.457 and
  // then 0.4570. Halves go away from zero (-12.25 gives -12.3), and a negative number that rounds
  // to zero loses its sign.
  const struct {
    double value;
    Kind kind;
    const char* text;
  } cases[] = {
      {52.3456, Kind::LabValue, "52.35"},   {0.45678, Kind::Reflectance, "0.4570"}, {0.5, Kind::Reflectance, "0.5000"},
      {49.96, Kind::ToneValue, "50.0"},     {100, Kind::ToneValue, "100.0"},        {1.2349, Kind::Difference, "1.23"},
      {0, Kind::Difference, "0.00"},        {1.449, Kind::ChannelValue, "1.4"},     {-1000, Kind::ToneValue, "-1000.0"},
      {123.45, Kind::LabValue, "123.45"},   {-0.004, Kind::Difference, "0.00"},     {12345.678, Kind::LabValue, "12345.68"},
      {-12.25, Kind::ChannelValue, "-12.3"},
  };
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::India)}) {
    const LocaleScope scope(locale);
    for (const auto& c : cases) EXPECT_EQ(Cell(c.value, c.kind).ToString(), c.text) << c.value << " " << qPrintable(locale.name());
    EXPECT_EQ(Cell(QStringLiteral("Cyan 50"), Kind::Text).ToString(), "Cyan 50");
  }
}

TEST(ExporterCellTest, NumbersThatCannotBeWrittenGiveEmptyFields) {
  // The last two are finite, yet too large to be written: they count as no number, just as NaN and
  // the infinities do.
  for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1e300, -1e20}) {
    const Cell cell(value, Kind::LabValue);
    EXPECT_EQ(cell.ToString(), "") << value;
    EXPECT_FALSE(cell.hasNumber()) << value;
  }
}

TEST_F(ExporterTest, ExportsAreTheSameUnderADecimalCommaLocale) {
  const auto set = job(2);
  for (const ExportTypes type : {ExportTypes::Tab, ExportTypes::CSV, ExportTypes::SpreadsheetCSV}) {
    // The text to compare with is made before the scope below changes the default locale, and the
    // scope ends with each pass, so every form starts from the same locale.
    const QString neutral = Exporter::patchesToText(set->getAllPatches(), type);
    const LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Exporter::patchesToText(set->getAllPatches(), type), neutral) << int(type);
  }
}

// The writers on a small table: a hidden header cell, an empty middle position, and a text
// holding the comma.
TEST(ExporterWriterTest, EachFormHasItsSeparatorLeadingLineAndQuoting) {
  Exporter::Row header;
  header.add(std::make_shared<Cell>(QStringLiteral("A"), Kind::Text));
  header.add(std::make_shared<Cell>(QStringLiteral("B"), Kind::Text));
  header.add(std::make_shared<Cell>(QStringLiteral("C"), Kind::Text));
  // Hiding a header cell does not take it out of the text forms: B is expected in all three, and
  // the columns keep their places.
  header.at(1)->Hidden = true;
  Exporter::Row row(3);
  row.addAt(1.5, Kind::LabValue, 0);
  // Position 1 is never filled. It must still give an empty field, or the text would move one
  // column to the left. The text holds a comma and a semicolon, so both comma forms have to quote
  // it, while the tab form writes it bare.
  row.addAt(QStringLiteral("x,y;z"), Kind::Text, 2);
  const Exporter::Rows rows{row};
  EXPECT_EQ(Exporter::exportTab(header, rows), "A\tB\tC\r\n1.50\t\tx,y;z");
  EXPECT_EQ(Exporter::exportCSV(header, rows), "\r\nA,B,C\r\n1.50,,\"x,y;z\"");
  EXPECT_EQ(Exporter::exportExcel(header, rows), "sep=;\r\nA;B;C\r\n1.50;;\"x,y;z\"");
  // Without rows the header ends the text, with no line break after it.
  EXPECT_EQ(Exporter::exportCSV(header, {}), "\r\nA,B,C");
  EXPECT_EQ(rows.size(), 1) << "the caller's rows stay as they were";
}

// A text that a spreadsheet program would run as a formula keeps a leading apostrophe in every
// form; numbers, negative ones too, and other texts are written as they are.
TEST(ExporterWriterTest, TextsThatWouldBeFormulasAreKeptAsText) {
  struct Case {
    QVariant value;
    Kind kind;
    QString written;  // in the comma form
  };
  // In the comma form the apostrophe goes inside the quotes, so that the field's content starts
  // with it once a reader has taken them off. Only the first character counts: "Cyan = 100" stays
  // as it is, and -1.5 is a number, not a text, so its minus sign is left alone.
  const Case cases[] = {
      {QStringLiteral("=1+2"), Kind::Text, "'=1+2"},
      {QStringLiteral("+49 30"), Kind::Text, "'+49 30"},
      {QStringLiteral("-Cyan"), Kind::Text, "'-Cyan"},
      {QStringLiteral("@SUM(A1)"), Kind::Text, "'@SUM(A1)"},
      {QStringLiteral("\tTabbed"), Kind::Text, "'\tTabbed"},
      {QStringLiteral("\rReturn"), Kind::Text, "\"'\rReturn\""},
      {QStringLiteral("Cyan = 100"), Kind::Text, "Cyan = 100"},
      {QStringLiteral("'quoted"), Kind::Text, "'quoted"},
      {-1.5, Kind::Difference, "-1.50"},
      {-0.001, Kind::LabValue, "0.00"},
  };
  Exporter::Row header;
  header.add(std::make_shared<Cell>(QStringLiteral("Value"), Kind::Text));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    Exporter::Row row(1);
    row.addAt(c.value, c.kind, 0);
    // The comma form opens with an empty line, so the header is section 1 and the row section 2;
    // the tab form below has no such line, and its row is section 1.
    EXPECT_EQ(Exporter::exportCSV(header, {row}).section(QStringLiteral("\r\n"), 2), c.written);
    const QString tabbed = Exporter::exportTab(header, {row}).section(QStringLiteral("\r\n"), 1);
    // An apostrophe may stand behind an opening quote in the comma form only, as the tab form does
    // not quote. Both forms must agree on which texts get one.
    EXPECT_EQ(tabbed.startsWith(u'\''), c.written.startsWith(u'\'') || c.written.startsWith(QStringLiteral("\"'")))
        << tabbed.toStdString();
  }
}

TEST_F(ExporterTest, APatchNameThatLooksLikeAFormulaIsExportedAsText) {
  const QString text = Exporter::patchesToText({spot(QStringLiteral("=HYPERLINK(\"x\")"), 600)}, ExportTypes::SpreadsheetCSV);
  const auto records = readCsv(text, u';');
  // The records are the line naming the separator, the header and the patch. The reader undoes the
  // quoting, so the name is compared as a spreadsheet would see it, apostrophe included.
  ASSERT_EQ(records.size(), 3);
  EXPECT_EQ(records.at(2).first(), "'=HYPERLINK(\"x\")");
}

TEST_F(ExporterTest, TextFormsHaveOneHeaderAndOneLinePerPatchOfEqualWidth) {
  const auto set = job(3);
  const struct {
    ExportTypes type;
    QChar separator;
    const char* lead;
  } forms[] = {{ExportTypes::Tab, u'\t', ""}, {ExportTypes::CSV, u',', "\r\n"}, {ExportTypes::SpreadsheetCSV, u';', "sep=;\r\n"}};
  for (const auto& form : forms) {
    const QString text = Exporter::patchesToText(set->getAllPatches(), form.type);
    ASSERT_TRUE(text.startsWith(QString::fromLatin1(form.lead))) << int(form.type);
    EXPECT_FALSE(text.endsWith(u'\n'));
    // The lead is cut off by its length, none for the tab form, which leaves the header and three
    // patches.
    const QStringList lines = text.mid(qsizetype(strlen(form.lead))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    // A plain split is enough as long as no field holds the separator; names that do are covered
    // by the quoting test, which uses readCsv.
    for (const QString& line : lines) EXPECT_EQ(line.split(form.separator).size(), 100) << line.toStdString();
    const QStringList header = lines.first().split(form.separator);
    EXPECT_EQ(header.mid(0, 4), QStringList({"Name", "Type", "Tint", "TV"}));
    EXPECT_EQ(header.at(27), "Density_channel");
    // Each spectrum takes 31 columns, 400 to 700 nm in steps of 10: the reference fills 36 to 66
    // and the sample 67 to 97, which leaves 98 and 99 for the device and its serial number.
    EXPECT_EQ(header.at(36), "Ref_nm_400");
    EXPECT_EQ(header.at(97), "Samp_nm_700");
    EXPECT_EQ(header.last(), "Device S/N");
    const QStringList row = lines.at(1).split(form.separator);
    EXPECT_EQ(row.mid(0, 4), QStringList({"Patch 1", "Spot", "100.0", "100.0"}));
    EXPECT_EQ(row.at(4), "") << "a spot has no process CMYK";
    EXPECT_EQ(row.at(18), "CIE2000");
    EXPECT_FALSE(row.at(19).isEmpty()) << "the colour difference";
    EXPECT_EQ(row.mid(98), QStringList({"Spectro 1", "SN-42"}));
  }
}

TEST_F(ExporterTest, CommaFormsQuoteFieldsThatHoldSeparatorsQuotesOrLineBreaks) {
  // One title with both separators, quotes and a line break serves both forms. Splitting the text
  // at line breaks would cut the title in two, so the records are read with readCsv.
  const QString title = QStringLiteral("Red, \"warm\";\r\nline 2");
  PatchSet::PatchList patches{spot(title, 600)};
  for (auto [type, separator] : {std::pair{ExportTypes::CSV, QChar(u',')}, std::pair{ExportTypes::SpreadsheetCSV, QChar(u';')}}) {
    const auto records = readCsv(Exporter::patchesToText(patches, type), separator);
    ASSERT_EQ(records.size(), 3) << "leading line, header, one patch";
    EXPECT_EQ(records.at(1).size(), 100);
    ASSERT_EQ(records.at(2).size(), 100);
    EXPECT_EQ(records.at(2).first(), title);
  }
}

TEST_F(ExporterTest, TabFormTurnsTabsAndLineBreaksInAFieldIntoBlanks) {
  const QString text = Exporter::patchesToText({spot(QStringLiteral("A\tB\r\nC"), 600)}, ExportTypes::Tab);
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 2);
  // Each character is replaced by itself: the tab gives one blank, CR and LF one each, hence the
  // two before C.
  EXPECT_EQ(lines.at(1).split(u'\t').first(), "A B  C");
  EXPECT_EQ(lines.at(1).split(u'\t').size(), 100);
}

TEST_F(ExporterTest, AnEmptyListGivesTheHeaderAlone) {
  // The fourth heading depends on the patches: it is "Dot" for an empty list and "TV" for the
  // spots in the tests above.
  EXPECT_EQ(Exporter::patchesToText({}, ExportTypes::Tab).split(u'\t').at(3), "Dot");
  EXPECT_FALSE(Exporter::patchesToText({}, ExportTypes::Tab).contains(QStringLiteral("\r\n")));
  const auto rows = Exporter::patchesToRows({});
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first().count(), 86);
}

TEST_F(ExporterTest, AnExactSampleAddsTheVerificationColumnToEveryRow) {
  auto set = job(2);
  // The blanks around the name and its capital letter must not keep the instrument from being
  // recognised.
  set->getPatchAtIdx(1)->SampleValue()->DeviceName = QStringLiteral("  eXact2 ");
  set->getPatchAtIdx(1)->SampleValue()->NetProfilerStatus = QStringLiteral("Verified");
  const QStringList lines = Exporter::patchesToText(set->getAllPatches(), ExportTypes::Tab).split(QStringLiteral("\r\n"));
  // One such sample among the patches is enough to widen every line from 100 to 101 fields, the
  // header too. The first patch has an empty field there, so the lines keep equal width.
  for (const QString& line : lines) EXPECT_EQ(line.split(u'\t').size(), 101);
  EXPECT_EQ(lines.at(0).split(u'\t').last(), "NetProfiler");
  EXPECT_EQ(lines.at(1).split(u'\t').last(), "");
  EXPECT_EQ(lines.at(2).split(u'\t').last(), "Verified");
  EXPECT_EQ(Exporter::patchesToRows(set->getAllPatches()).first().count(), 87);
}

// Tone values and differences at or below -255 were never computed: their cells stay empty in
// the text, the full table and the short one alike.
TEST_F(ExporterTest, ValuesAtOrBelowMinus255AreLeftEmpty) {
  // The limit itself counts as not computed, while -254.9, just above it, is written like any
  // other number.
  const struct {
    double value;
    const char* tone;
    const char* difference;
  } cases[] = {{-1000, "", ""}, {-255, "", ""}, {-254.9, "-254.9", "-254.90"}, {42.26, "42.3", "42.26"}};
  for (const auto& c : cases) {
    auto tint = spot(QStringLiteral("Tint"), 600);
    tint->TintValue = 50;
    tint->SCTV = c.value;
    tint->computedDE = tint->ComputedWCH = tint->ComputedWL = c.value;
    const QStringList line = Exporter::patchesToText({tint}, ExportTypes::Tab).split(QStringLiteral("\r\n")).at(1).split(u'\t');
    const auto full = Exporter::patchesToRows({tint}).at(1);
    const auto simplified = Exporter::patchesToRowsSimplified({tint}).at(1);
    // The cells of a row at those columns, joined by "|".
    const auto texts = [](const Exporter::Row& row, std::initializer_list<qint64> columns) {
      QStringList cells;
      for (qint64 column : columns) cells << (row.at(column) ? row.at(column)->ToString() : QString());
      return cells.join(u'|').toStdString();
    };
    // The three differences share one value, so 42.26 is expected as "42.26|42.26|42.26" and an
    // uncomputed one as "||".
    const std::string tone = c.tone, differences = QStringList(3, c.difference).join(u'|').toStdString();
    EXPECT_EQ(line.at(3).toStdString(), tone) << c.value;
    EXPECT_EQ(texts(full, {1}), tone) << c.value;
    EXPECT_EQ(texts(simplified, {1}), tone) << c.value;
    // The text form spreads these over columns 19, 25 and 26; both tables hold them side by side
    // at 18 to 20.
    EXPECT_EQ(QStringList({line.at(19), line.at(25), line.at(26)}).join(u'|').toStdString(), differences) << c.value;
    EXPECT_EQ(texts(full, {18, 19, 20}), differences) << c.value;
    EXPECT_EQ(texts(simplified, {18, 19, 20}), differences) << c.value;
  }
}

TEST_F(ExporterTest, AnUnmeasuredOrMissingPatchRaisesNilObject) {
  // A single unmeasured patch fails the whole export, even after a measured one; no shortened text
  // is returned.
  EXPECT_THROW(Exporter::patchesToText({spot("A", 500), spot("B", 600, false)}, ExportTypes::CSV), NilObjectException);
  EXPECT_THROW(Exporter::patchesToText({nullptr}, ExportTypes::CSV), NilObjectException);
  EXPECT_THROW(Exporter::patchesToRows({spot("B", 600, false)}), NilObjectException);
  EXPECT_THROW(Exporter::patchesToRowsSimplified({spot("B", 600, false)}), NilObjectException);
}

TEST_F(ExporterTest, ResultsRowsCarryTypedValuesAndTheShortFormIsTheirFirstColumns) {
  const auto set = job(2);
  const auto rows = Exporter::patchesToRows(set->getAllPatches());
  const auto simplified = Exporter::patchesToRowsSimplified(set->getAllPatches());
  ASSERT_EQ(rows.size(), 3);
  ASSERT_EQ(simplified.size(), 3);
  EXPECT_EQ(rows.first().at(18)->ToString(), QStringLiteral("∆E"));
  // In the table the reference spectrum fills 22 to 52, so the sample's starts at 22 + 31 = 53,
  // the column checked for its kind below.
  EXPECT_EQ(rows.first().at(22)->ToString(), "Ref 400nm");
  const auto& patchRow = rows.at(1);
  EXPECT_EQ(patchRow.at(6)->DataType, Kind::LabValue);
  EXPECT_EQ(patchRow.at(18)->DataType, Kind::Difference);
  EXPECT_EQ(patchRow.at(21)->ToString(), "Pass");
  EXPECT_TRUE(patchRow.at(16)->ToString().contains(u' ')) << "channel and density";
  EXPECT_EQ(patchRow.at(53)->DataType, Kind::Reflectance);
  EXPECT_NE(patchRow.ReferenceColor, QColor(Qt::white));
  for (qsizetype i = 0; i < rows.size(); ++i) {
    // The short form stops before column 21, the pass or fail result, and its sample colour stays
    // white.
    ASSERT_EQ(simplified.at(i).count(), 21);
    EXPECT_EQ(simplified.at(i).SampleColor, QColor(Qt::white));
    for (qint64 k = 0; k < 21; ++k)
      EXPECT_EQ(simplified.at(i).at(k) ? simplified.at(i).at(k)->ToString() : "-none-",
                rows.at(i).at(k) ? rows.at(i).at(k)->ToString() : "-none-") << i << "/" << k;
  }
}

// --- Cell builders -------------------------------------------------------------------------------

// Each difference is the sample's minus the reference's, but the hue's, which is the reference's
// minus the sample's; differences the patch has not computed stay empty.
TEST_F(ExporterTest, TheDifferenceCellsAreSampleMinusReferenceAndTheHueTheOtherWay) {
  const struct {
    double lighter, richer, turned;  // the reference against the sample: L*, C*, hue in degrees
  } cases[] = {{-2, -1.5, 20}, {3, 2, -20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lighter << " " << c.richer << " " << c.turned);
    auto patch = spot(QStringLiteral("Aim"), 600);
    const auto sample = patch->SampleValue()->ToLab({}, {});
    // The reference is built from the sample in polar form, a* = C cos h and b* = C sin h, so each
    // expected difference is known beforehand. With its lightness 2 below the sample's, the L*
    // cell must read +2; with its hue 20 degrees further on, the hue cell must read +20.
    const double hue = qDegreesToRadians(T7NCM::Hue(sample) + c.turned);
    const double chroma = T7NCM::Chroma(sample) + c.richer;
    // Illuminant and observer are the sample's own, so the two colours differ only by the chosen
    // amounts.
    patch->ProcessLab = std::make_shared<CMLab>(sample->L() + c.lighter, chroma * std::cos(hue), chroma * std::sin(hue),
                                                sample->Illuminant(), sample->Observer());
    patch->computedDE = 1.25;
    // Far below the limit of -255, this stands for a difference not computed: position 7 must get
    // no cell at all.
    patch->ComputedWCH = -1000;
    patch->ComputedWL = 0.5;
    Exporter::Row row(9);
    Exporter::addLabCHDelta(*patch, row, 0);
    ASSERT_TRUE(row.at(0));
    EXPECT_EQ(row.at(0)->value.toString(), "CIE2000");
    EXPECT_DOUBLE_EQ(row.at(1)->value.toDouble(), 1.25);
    EXPECT_NEAR(row.at(2)->value.toDouble(), -c.lighter, 1e-9);
    EXPECT_NEAR(row.at(3)->value.toDouble(), sample->a() - patch->ProcessLab->a(), 1e-9);
    EXPECT_NEAR(row.at(4)->value.toDouble(), sample->b() - patch->ProcessLab->b(), 1e-9);
    EXPECT_NEAR(row.at(5)->value.toDouble(), -c.richer, 1e-9);
    EXPECT_NEAR(row.at(6)->value.toDouble(), c.turned, 1e-9);
    EXPECT_FALSE(row.at(7));
    EXPECT_DOUBLE_EQ(row.at(8)->value.toDouble(), 0.5);
    // Position 0 holds the name of the formula, a text, so the check of kinds starts at 1.
    for (qint64 column = 1; column < 9; ++column)
      if (row.at(column)) EXPECT_EQ(row.at(column)->DataType, Kind::Difference) << column;

    Exporter::Row simplified(3);
    Exporter::addLabCHDeltaSimplified(*patch, simplified, 0);
    EXPECT_DOUBLE_EQ(simplified.at(0)->value.toDouble(), 1.25);
    EXPECT_FALSE(simplified.at(1));
    EXPECT_DOUBLE_EQ(simplified.at(2)->value.toDouble(), 0.5);
  }
}

// A builder fills only the positions the row has, from wherever it starts; the differences start
// only inside the row, and a 36-band spectrum gives 400 to 700 nm.
TEST_F(ExporterTest, TheCellBuildersFillOnlyThePositionsOfTheRow) {
  const auto cmyk = std::make_shared<CMCMYK>(10, 20, 30, 40);
  const auto filled = [](const Exporter::Row& row) {
    QStringList texts;
    for (qint64 column = 0; column < row.count(); ++column) texts << (row.at(column) ? row.at(column)->ToString() : "-");
    return texts.join(u'|');
  };
  Exporter::Row atThree(5), beforeStart(5);
  // Two positions are left from 3 on, so 10 and 20 are written and the rest is dropped. Starting
  // at -2, the first two values fall before the row, and 30 and 40 land at 0 and 1.
  Exporter::addCMYK(cmyk, atThree, 3);
  Exporter::addCMYK(cmyk, beforeStart, -2);
  EXPECT_EQ(filled(atThree), "-|-|-|10.0|20.0");
  EXPECT_EQ(filled(beforeStart), "30.0|40.0|-|-|-");

  const auto patch = spot(QStringLiteral("Aim"), 600);
  Exporter::Row past(9);
  // Nine positions end at 8, so a start at 9 lies outside, as does -1. Unlike the CMYK builder,
  // this one then writes nothing, not even the cells that would fall inside the row.
  Exporter::addLabCHDelta(*patch, past, 9);
  Exporter::addLabCHDelta(*patch, past, -1);
  EXPECT_EQ(filled(past), "-|-|-|-|-|-|-|-|-");

  QList<double> bands;
  for (int band = 0; band < 36; ++band) bands << 0.01 * band;  // 380 nm ... 730 nm
  Exporter::Row reflectances(31);
  Exporter::addReflectance(std::make_shared<cmSpectral>(bands, QStringLiteral("M0")), reflectances, 0);
  // The bands are 10 nm apart from 380 nm, so 400 nm is band 2 with 0.02, and 700 nm is band 32
  // with 0.32. The two bands below and the three above are left out.
  EXPECT_DOUBLE_EQ(reflectances.at(0)->value.toDouble(), 0.02);
  EXPECT_DOUBLE_EQ(reflectances.at(30)->value.toDouble(), 0.32);
}

}  // namespace
