/*
 * Checks the table of colour figures that NumericTable builds for a colour bar patch, by writing
 * the whole grid out as lines of text and comparing those. Fixture helpers make patches from known
 * spectra and encode text, alignment and colour tags, so one string comparison covers them
 * together. A parameterised suite goes through the layouts by patch type; the other tests cover
 * grey patches in two locales, the cell formatters and the row writers. SetPatch lays out the
 * rows, so it has to run before a grid is read or written to.
 */
#include <QHeaderView>
#include <QLocale>
#include <functional>
#include <tuple>

#include "colour/cmDensity.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/NumericTable.h"
#include "colour_views/NumericWidget.h"
#include "controls/PagePanel.h"
#include "support/GraphsTestSupport.h"

namespace {

// Patches of flat spectra, whose colours and densities are known: reflectance 0.18419 is L* 50
// with a* = b* = 0 and densities of 0.73 on every channel, so hue error has no divisor.
class NumbersTest : public GraphsTest {
public:
  static std::shared_ptr<cmSpectral> flat(double reflectance) {
    return std::make_shared<cmSpectral>(QList<double>(36, reflectance), QStringLiteral("M0"));
  }
  // Less reflectance below 500 nm: a yellowish grey whose hue is well defined.
  static std::shared_ptr<cmSpectral> yellowish() {
    QList<double> bands(36, 0.2);
    // The first 12 of the 36 bands drop from 0.2 to 0.15. That gives the sample a b* of 9.4 and a
    // hue of 103.1, the figures in kSample.
    for (int i = 0; i < 12; ++i) bands[i] = 0.15;
    return std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
  }
  // A tint of 100 is a solid and anything lower a tint, which gets a different set of rows and
  // columns for the same type.
  static Patch patchOf(Types type, double tint = 100) {
    auto patch = std::make_shared<ColorBarPatchDefinition>();
    patch->PatchType = type;
    patch->TintValue = tint;
    return patch;
  }
  // A reference Lab and a measured flat sample, with the figures the checks read set directly.
  static Patch measured(Types type, double deltaE, Results result, double tint = 100) {
    auto patch = patchOf(type, tint);
    patch->ProcessLab = lab(52, 3, -4);
    patch->setSampleValue(yellowish());
    // Assigned after setSampleValue, so the figures passed in are the ones that stand when the
    // table reads the patch.
    patch->computedDE = deltaE;
    patch->Result = result;
    return patch;
  }

  // The grid as text, one line a row: "*" before a row with a colour tag; cells joined by "|",
  // ">" before a right-aligned cell, "~" before a decimal one 20 from the right edge, a cell's own
  // tag's background after it in braces; other placements as [alignment,offset] after the text
  // (a result word, right-aligned 4 from the edge, is [3,-4]).
  static QStringList grid(const NumericTable& table) {
    QStringList lines{table.headers().join('|')};
    for (int r = 0; r < table.rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < table.columnCount(); ++c) {
        const auto& cell = table.cell(r, c);
        QString text = cell.text;
        // The two usual placements get a short mark; others are spelled out in brackets, and a
        // cell with default alignment and no offset stays unmarked, so a changed placement shows
        // up in the text.
        if (cell.alignment == CellAlignment::Right && cell.offset == 0) text.prepend('>');
        else if (cell.alignment == CellAlignment::Decimal && cell.offset == -20) text.prepend('~');
        else if (cell.alignment != CellAlignment::Default || cell.offset != 0)
          text += QString("[%1,%2]").arg(int(cell.alignment)).arg(cell.offset);
        if (cell.tag) text += '{' + cell.tag->getBackground().name() + '}';
        cells << text;
      }
      lines << (table.row(r).tag ? "*" : "") + cells.join('|');
    }
    return lines;
  }
  static QStringList gridOf(const Patch& patch) {
    NumericTable table;
    // SetPatch has to accept incomplete patches too: one without a sample gives rows of N/A, and
    // one of unspecified type a single empty heading line.
    EXPECT_TRUE(table.SetPatch(patch));
    return grid(table);
  }
};


// Every layout: headings, labels, texts, alignments, offsets and colour tags of the whole grid.
using Types = ColorBarPatchDefinition::PatchTypes;
using Results = T7NCM::DEResults;

struct LayoutCase {
  const char* name;
  // A factory rather than a finished patch, so that the patch is built while its test runs, after
  // the fixture is set up, and not when the cases are registered.
  std::function<std::shared_ptr<ColorBarPatchDefinition>()> patch;
  QStringList expected;
};

class NumbersLayouts : public NumbersTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(NumbersLayouts, GridMatches) {
  // Set before the grid is built, because it decides which dot area the Dot column shows; the spot
  // tint case depends on it.
  current()->useMurrayDavies = true;
  EXPECT_EQ(gridOf(GetParam().patch()), GetParam().expected);
}

// Tag backgrounds in the form grid() appends to a cell, so they follow directly after the cell's
// text in the expected lines.
const QString kPass = "{#148e02}", kCaution = "{#d98e00}", kFail = "{#ce0000}", kNone = "{#fefefe}";
// From lab(52, 3, -4): chroma is the root of 9 + 16, so 5.0, and the hue of -53.1 degrees is
// written as 306.9.
const QString kRef = "*Reference|~52.0|~3.0|~-4.0|~5.0|~306.9";
const QString kSample = "*Sample|~51.6|~-2.2|~9.4|~9.7|~103.1";
const QString kDelta = "Delta|~-0.4|~-5.2|~13.4|~4.7|~-156.2";
// The Den cell names the filter and the four densities follow. Yellow is higher at 0.81 because
// the sample reflects less blue light.
const QString kDensities = "|~V|~0.70|~0.70|~0.81|~0.70";
// Five cells, enough for either the Lab half or the density half of a row.
const QString kNA5 = "|>N/A|>N/A|>N/A|>N/A|>N/A";
// Separators of an empty row with 11 or 13 columns. Where a row has text in column 1, that text
// brings its own separator, so mid(1) takes one off here.
const QString kBlank10 = "||||||||||", kBlank12 = "||||||||||||";
// The first 14 characters end after "|H", which is where the tint layouts insert their Dot column.
// That makes 12 columns, hence kBlank10 with one more separator.
const QString kBasic = "|L*|a*|b*|C*|H|Den|DenC|DenM|DenY|DenV", kHueGray = kBasic + "|HueE|Grey";

// The Value cell is coloured by the figure against the tolerance, the Result cell by the patch's
// Result: for CMYK without a value, -1.0 has the pass colour beside a result of N/A. Where the
// layout has no tolerance, as in a primary tint, the value takes the neutral colour. For the spot
// solid the caution zone starts at 3.0 - 0.15 = 2.85, so 2.86 is just inside it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, NumbersLayouts,
    ::testing::Values(
        LayoutCase{"OverprintPass",
                   [] { return NumbersTest::measured(Types::Overprint, 1.26, Results::Pass); },
                   {kBasic, kRef + kNA5, kSample + kDensities, kDelta + kNA5, kBlank10, "Method|>CIE2000" + kBlank10.mid(1),
                    "Tolerance|~4.2" + kBlank10.mid(1), "Value|~1.3" + kPass + kBlank10.mid(1), kBlank10,
                    "Result|Pass[3,-4]" + kPass + kBlank10.mid(1)}},
        // Within 0.15 of the tolerance is a caution; -1 (a formula without value) is a value like any.
        LayoutCase{"SpotSolidAtCautionBoundary",
                   [] { return NumbersTest::measured(Types::Spot, 2.86, Results::Caution); },
                   {kBasic, kRef + kNA5, kSample + kDensities, kDelta + kNA5, kBlank10, "Method|>CIE2000" + kBlank10.mid(1),
                    "Tolerance|~3.0" + kBlank10.mid(1), "Value|~2.9" + kCaution + kBlank10.mid(1), kBlank10,
                    "Result|Caution[3,-4]" + kCaution + kBlank10.mid(1)}},
        LayoutCase{"CMYKWithoutValue",
                   [] { return NumbersTest::measured(Types::CMYK, -1, Results::None); },
                   {kHueGray, kRef + kNA5 + "|>N/A|>N/A", kSample + kDensities + "|~1.1|~86.2", kDelta + kNA5 + "|>N/A|>N/A",
                    kBlank12, "Method|>CIE2000" + kBlank12.mid(1), "Tolerance|~5.0" + kBlank12.mid(1),
                    "Value|~-1.0" + kPass + kBlank12.mid(1), kBlank12, "Result|~N/A" + kNone + kBlank12.mid(1)}},
        LayoutCase{"UnmeasuredPrimarySolid",
                   [] { return NumbersTest::patchOf(Types::Primary); },
                   {kHueGray, "Reference" + kNA5 + kNA5 + "|>N/A|>N/A", "Sample" + kNA5 + kNA5 + "|>N/A|>N/A",
                    "Delta" + kNA5 + kNA5 + "|>N/A|>N/A", kBlank12, "Method|>CIE2000" + kBlank12.mid(1),
                    "Tolerance|~3.5" + kBlank12.mid(1), "Value|>N/A" + kBlank12.mid(1), kBlank12,
                    "Result|~N/A" + kNone + kBlank12.mid(1)}},
        LayoutCase{"PrimaryTintWithoutToneValue",
                   [] { return NumbersTest::measured(Types::Primary, 2.2, Results::None, 50); },
                   {kBasic.left(14) + "|Dot" + kBasic.mid(14), "Solid" + kNA5 + "|>N/A" + kNA5,
                    kRef + "|~50.0" + kNA5, kSample + "|>N/A" + kDensities, kDelta + "|>N/A" + kNA5, kBlank10 + "|",
                    "Method|>CIE2000" + kBlank10, "Value|~2.2" + kNone + kBlank10}},
        LayoutCase{"BlackSolid",
                   [] { return NumbersTest::patchOf(Types::Black); },
                   {kHueGray, "Solid" + kNA5 + kNA5 + "|>N/A|>N/A", "Reference" + kNA5 + kNA5 + "|>N/A|>N/A",
                    "Sample" + kNA5 + kNA5 + "|>N/A|>N/A", "Delta" + kNA5 + kNA5 + "|>N/A|>N/A", kBlank12,
                    "Method|>CIE2000" + kBlank12.mid(1), "Value|>N/A" + kBlank12.mid(1)}},
        LayoutCase{"BlackTintWithoutSample",
                   [] { return NumbersTest::patchOf(Types::Black, 40); },
                   {kBasic.left(14) + "|Dot" + kBasic.mid(14), "Solid" + kNA5 + "|>N/A" + kNA5,
                    "Reference" + kNA5 + "|~40.0" + kNA5, "Sample" + kNA5 + "|>N/A" + kNA5,
                    "Delta" + kNA5 + "|>N/A" + kNA5, kBlank10 + "|", "Method|>w∆L" + kBlank10,
                    "Tolerance|~3.0" + kBlank10, "Value|>N/A" + kBlank10, kBlank10 + "|", "Method|>CIE2000" + kBlank10,
                    "Value|>N/A" + kBlank10, kBlank10 + "|", "Overall|~N/A" + kNone + kBlank10}},
        LayoutCase{"SpotTintWithSolidAndDotArea",
                   [] {
                     auto patch = NumbersTest::measured(Types::Spot, 0, Results::None, 50);
                     // A flat reflectance of 0.1 has a density of -log10(0.1) = 1.00 on every
                     // channel and an L* of 37.8, the figures in the Solid row.
                     patch->referenceSolidMeasurement = NumbersTest::flat(0.1);
                     patch->MD = 58.44;
                     // Differs from MD so that the Dot cell tells which one was read: 58.4 with
                     // useMurrayDavies on.
                     patch->SCTV = 61.6;
                     return patch;
                   },
                   {kBasic.left(14) + "|Dot" + kBasic.mid(14), "*Solid|~37.8|~0.0|~0.0|~0.0|~188.3|~100.0|~V|~1.00|~1.00|~1.00|~1.00",
                    kSample + "|~58.4" + kDensities}},
        LayoutCase{"SubstrateWithoutReference",
                   [] { return NumbersTest::patchOf(Types::Substrate); },
                   {kBasic, "Sample" + kNA5 + kNA5}},
        LayoutCase{"UnspecifiedType", [] { return NumbersTest::patchOf(Types::Unspecified); }, {QString()}}),
    [](const auto& info) { return std::string(info.param.name); });

// A grey's weighted differences keep their sign, are graded by magnitude against the grey
// maximum, and are written with the locale's decimal separator.
TEST_F(NumbersTest, GrayWeightedDifferencesInEnglishAndGerman) {
  auto gray = measured(Types::Gray, 0, Results::Caution);
  gray->ProcessValue = std::make_shared<CMCMYK>(50, 40, 40, 0);
  gray->setSampleValue(yellowish());
  // The magnitude 1.26 is well below the maximum of 3.0 and passes, while the cell keeps the sign
  // and shows -1.3.
  gray->ComputedWL = -1.26;
  gray->ComputedWCH = 2.96;
  gray->Result = Results::Caution;
  // 2.96 lies within 0.15 of 3.0 and shows as the tolerance itself.
  for (const auto& [locale, weightedL, weightedCH] :
       {std::tuple{"en_US", "~-1.3", "~3.0"}, std::tuple{"de_DE", "~-1,3", "~3,0"}}) {
    // The default locale applies to the whole process and is read when the cells are written, so
    // it is set before the grid is built.
    QLocale::setDefault(QLocale(locale));
    const QStringList lines = gridOf(gray);
    // Leaves out the headings and the first three rows, then takes nine: three for each weighted
    // difference, a blank after each block, and the overall result.
    EXPECT_EQ(lines.mid(4, 9), (QStringList{"Method|>w∆L" + kBlank12.mid(1),
                                            "Tolerance|" + QString(weightedCH) + kBlank12.mid(1),
                                            "Value|" + QString(weightedL) + kPass + kBlank12.mid(1), kBlank12,
                                            "Method|>w∆CH" + kBlank12.mid(1), "Tolerance|" + QString(weightedCH) + kBlank12.mid(1),
                                            "Value|" + QString(weightedCH) + kCaution + kBlank12.mid(1), kBlank12,
                                            "Overall|Caution[3,-4]" + kCaution + kBlank12.mid(1)}))
        << locale;
  }
  // Other tests here expect a decimal point and would otherwise run with the German comma.
  QLocale::setDefault(QLocale::c());
}

TEST_F(NumbersTest, CellsNeverShowNanAndFollowTheirPatterns) {
  QStringList cells;
  // All densities zero leave both figures without a divisor, so both cells read N/A.
  NumericTable::appendHueErrorAndGrayness(cells, std::make_shared<cmDensity>(0, 0, 0, 0, "V"), true);
  // Equal densities leave only the hue error without a divisor; the greyness is lowest over
  // highest, 100.0.
  NumericTable::appendHueErrorAndGrayness(cells, std::make_shared<cmDensity>(1.2, 1.2, 1.2, 1.2, "V"), true);
  // Hue error is (0.5 - 0.005) / (1.0 - 0.005) = 49.7 percent and greyness 0.005 / 1.0 = 0.5
  // percent, written ".5" without a leading zero.
  NumericTable::appendHueErrorAndGrayness(cells, std::make_shared<cmDensity>(0.005, 1.0, 0.5, 1, "V"), true);
  // An a* of -0.04 rounds to "0.0" with no minus sign, yet still turns the hue just past 90, to
  // 90.2.
  NumericTable::appendLabCH(cells, std::make_shared<CMLab>(50.04, -0.04, 12.36, "D50", "2"), true);
  NumericTable::appendDensity(cells, nullptr, false);
  EXPECT_EQ(cells, (QStringList{"N/A", "N/A", "N/A", "100.0", "49.7", ".5", "50.0", "0.0", "12.4", "12.4", "90.2",
                                "", "", "", "", ""}));
}

// WriteDataRow writes from column 1 on and leaves later cells; fillNA ignores missing rows.
TEST_F(NumbersTest, RowWritersTouchOnlyTheirCells) {
  NumericTable table;
  // Without a sample or reference the rows start out full of N/A, so an untouched cell is easy to
  // tell from a written one.
  table.SetPatch(patchOf(Types::Overprint));
  table.WriteDataRow({"1.5", "", "N/A"}, 0);
  table.WriteDataRow({}, 1);
  // These two indexes lie just outside either end of the table.
  table.fillNA(-1, true);
  table.fillNA(table.rowCount(), true);
  const QStringList lines = grid(table);
  // The empty text still replaces its cell, leaving it blank with decimal placement, and N/A is
  // right-aligned. Columns 4 and 5 keep what they had.
  EXPECT_EQ(lines[1], "Reference|~1.5|~|>N/A|>N/A|>N/A" + kNA5);
  EXPECT_EQ(lines[2], "Sample" + kNA5 + kNA5);
}

}  // namespace
