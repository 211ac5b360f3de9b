// The G7 panel's per-patch table: the cells, colours and places of each kind of patch, and the
// list that draws them.
#include <QHeaderView>
#include <QScrollBar>
#include <QtMath>

#include "G7ResultsFixture.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmDensity.h"
#include "controls/CellAlignment.h"
#include "controls/PagePanel.h"
#include "controls/ResultNumbers.h"
#include "platform/Fonts.h"
#include "g7_results/G7ResultsTable.h"
#include "support/ReadableTexts.h"

namespace {

// Fixture for the per-patch table. It reads the model that the panel's own list shows, so a test
// has to hand its patches to the panel with setPatchSet before it looks at a cell. Texts, colours
// and places are asked from the model by role, while widths and pixels come from the shown list.
class G7ResultsTableTest : public G7ResultsTest {
protected:
  G7PatchTable& table() const { return panel->datalist()->table(); }
  // The role picks what is read: the text by default, else a colour, a font or one of the
  // CellRoles. A row or column outside the table gives an invalid index, so check rowCount first.
  QVariant cell(int row, int column, int role = Qt::DisplayRole) const {
    return table().data(table().index(row, column), role);
  }
  // Joins the cells in column order, so one string checks a whole row and a figure in the wrong
  // column shows up at once, as in "Cyan|100|-|-|2.35|...".
  QString texts(int row) const {
    QStringList cells;
    for (int column = 0; column < G7PatchTable::kColumns; ++column) cells << cell(row, column).toString();
    return cells.join('|');
  }
  QStringList headings() const {
    QStringList all;
    for (int column = 0; column < G7PatchTable::kColumns; ++column)
      all << table().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return all;
  }
  // A cell that returns no colour for the role gives an invalid QColor here, not a failure.
  QColor colour(int row, int column, int role) const { return cell(row, column, role).value<QColor>(); }
  // The set on the per-patch page of a panel at the QC panel's size.
  G7PatchList& showPerPatchPage(const std::shared_ptr<PatchSet>& set) {
    // The size, the patches and the page are settled before the panel is shown, since the list
    // stands on page 1. The wait lets the layout finish; column widths and grabbed pictures mean
    // nothing before that.
    panel->resize(1008, 720);
    panel->setPatchSet(set, true);
    panel->PagePanel1()->setCurrentIndex(1);
    showAndWait(*panel);
    return *panel->datalist();
  }

  // A patch aiming at `reference` (none: no aim) and read as `sample` (none: not measured).
  static Patch patchOf(const QString& title, Types type, double tint, const std::shared_ptr<CMLab>& reference,
                       const std::shared_ptr<CMLab>& sample, Results result = Results::Pass) {
    // The difference of 2.346 is given and not worked out from the two colours, so ∆E reads "2.35"
    // whatever aim and sample are, while ∆L to ∆hº do follow from the colours.
    Patch patch = gradedPatch(type, result, 2.346, tint);
    patch->Title = title;
    patch->ProcessLab = reference;
    patch->simpleSample = sample;
    return patch;
  }
  // A colour of lightness 60 and chroma 20 at the given hue. 10° and 350° both have a* 19.70, with
  // b* 3.47 and -3.47, so they differ in b* and hue alone.
  static std::shared_ptr<CMLab> hueAt(double degrees) {
    return lab(60, 20 * qCos(qDegreesToRadians(degrees)), 20 * qSin(qDegreesToRadians(degrees)));
  }
};

}  // namespace

TEST_F(G7ResultsTableTest, EachKindOfPatchFillsItsRowAsItsFiguresAllow) {
  // These two give the figures repeated in the rows below: ∆L 1, ∆a 2, ∆b -1. Chroma goes from
  // 14.14 to 15, hence ∆C 0.86. Hue goes from 45° to 36.87°, and ∆hº is the aim's minus the
  // sample's, hence +8.13, while the other differences are the sample's minus the aim's.
  const auto aim = lab(50, 10, 10), read = lab(51, 12, 9);
  struct Case {
    const char* what;
    // A function and not a finished patch, because some cases set further fields after patchOf.
    std::function<Patch()> patch;
    QString row;
  };
  // "-" stands for a figure that does not apply or is not there. The weighted columns also use
  // "N/A": for a value of -255 or -1000, and in w∆L for patches that are not grey or black. An
  // SCTV of -255 empties both TV and TVI, and a ∆E of exactly 0 shows "-" while the other
  // differences show 0.00. The two hue cases cross 0°: 10 minus 350 must come out as 20 and not
  // -340.
  const QList<Case> cases = {
      {"a 50 % tint", [&] {
         Patch tint = patchOf("C 50", Types::Primary, 50, aim, read);
         tint->SCTV = 63.456;
         return tint;
       },
       "C 50|50|63.46|13.46|2.35|1.00|2.00|-1.00|0.86|8.13|-|-|N/A|Pass"},
      {"a solid", [&] { return patchOf("Cyan", Types::Primary, 100, aim, read); },
       "Cyan|100|-|-|2.35|1.00|2.00|-1.00|0.86|8.13|-|-|N/A|Pass"},
      {"the substrate", [&] { return patchOf("Paper", Types::Substrate, 100, aim, read); },
       "Paper|-|-|-|2.35|1.00|2.00|-1.00|0.86|8.13|-|-|N/A|Pass"},
      {"a tint never worked out", [&] { return patchOf("C 25", Types::Primary, 25, aim, read); },
       "C 25|25|-|-|2.35|1.00|2.00|-1.00|0.86|8.13|-|-|N/A|Pass"},
      {"a tint that cannot be worked out", [&] {
         Patch tint = patchOf("C 75", Types::Primary, 75, aim, read);
         tint->SCTV = -255;
         return tint;
       },
       "C 75|75|-|-|2.35|1.00|2.00|-1.00|0.86|8.13|-|-|N/A|Pass"},
      {"not measured", [&] { return patchOf("Magenta", Types::Primary, 100, aim, nullptr, Results::None); },
       "Magenta|100|-|-|-|-|-|-|-|-|-|-|-|N/A"},
      {"measured without an aim", [&] { return patchOf("Extra", Types::Spot, 100, nullptr, read); },
       "Extra|100|-|-|-|-|-|-|-|-|-|-|-|Pass"},
      {"a grey", [&] {
         Patch gray = patchOf("Grey", Types::Gray, 100, aim, read, Results::Caution);
         gray->ComputedWCH = 1.234;
         gray->ComputedWL = -1000;
         return gray;
       },
       "Grey|100|-|-|2.35|1.00|2.00|-1.00|0.86|8.13|-|1.23|N/A|Caution"},
      {"a black with no colour difference", [&] {
         Patch black = patchOf("K", Types::Black, 100, aim, aim, Results::Fail);
         black->computedDE = 0;
         black->ComputedWCH = -255;
         black->ComputedWL = -0.456;
         return black;
       },
       "K|100|-|-|-|0.00|0.00|0.00|0.00|0.00|-|N/A|-0.46|Fail"},
      {"hue 10 against 350", [&] { return patchOf("H1", Types::Spot, 100, hueAt(10), hueAt(350)); },
       "H1|100|-|-|2.35|0.00|0.00|-6.95|0.00|20.00|-|-|N/A|Pass"},
      {"hue 350 against 10", [&] { return patchOf("H2", Types::Spot, 100, hueAt(350), hueAt(10)); },
       "H2|100|-|-|2.35|0.00|0.00|6.95|0.00|-20.00|-|-|N/A|Pass"},
  };
  auto set = std::make_shared<PatchSet>();
  for (const Case& c : cases) set->addPatch(c.patch(), false);
  panel->setPatchSet(set, true);
  // Stops here when the counts differ, as the loop pairs each row with the case of the same place.
  ASSERT_EQ(table().rowCount(), cases.size());
  for (int row = 0; row < cases.size(); ++row) EXPECT_EQ(texts(row), cases[row].row) << cases[row].what;
}

// Three patches with one reference: the first has a sample density, the second also a simulated
// reference, the third a Lab reading alone. A density difference is expected for the first; the
// other two show "-".
TEST_F(G7ResultsTableTest, TheDensityDifferenceIsTheSamplesInTheChannelOfTheReference) {
  Patch magenta = ColorBarPatchDefinition::CreateGenericReference(ink(1, 1), 100);
  Patch simulated = ColorBarPatchDefinition::CreateGenericReference(ink(1, 1), 100);
  Patch labOnly = ColorBarPatchDefinition::CreateGenericReference(ink(1, 1), 100);
  auto set = std::make_shared<PatchSet>();
  for (const Patch& patch : {magenta, simulated, labOnly}) set->addPatch(patch, false);
  // Read as a cyan, whose own channel is not the reference's.
  magenta->setSampleValue(ink(0, 0.6));
  simulated->setSampleValue(ink(1, 1.1));
  simulated->simulatedReference = lab(50, 60, 0);
  labOnly->simpleSample = lab(50, 60, 0);
  panel->setPatchSet(set, true);

  const auto reference = magenta->GetReferenceDensity(), sample = magenta->GetSampleDensity();
  // These two hold the case up: if the sample's own channel were M as well, taking the wrong
  // channel would give the same figure and go unnoticed.
  ASSERT_EQ(reference->Channel, "M");
  ASSERT_NE(sample->Channel, "M");
  const double expected = sample->Density("M") - reference->Density("M");
  EXPECT_EQ(cell(0, 10).toString(), ResultNumbers::format(expected, 100, "#0.00"));
  // Rules out that both sides of the comparison above are merely the sign for no value.
  EXPECT_NE(cell(0, 10).toString(), "-");
  EXPECT_EQ(cell(1, 10).toString(), "-");
  EXPECT_EQ(cell(2, 10).toString(), "-");
}

TEST_F(G7ResultsTableTest, HeadingsFollowTheJobsToneMeasureAndAnEmptyJobHasNoRows) {
  auto set = std::make_shared<PatchSet>();
  // The job gets a copy of the current tolerances, so the switch to Murray-Davies further down is
  // not made on current() itself.
  set->updateTolerances(current()->Copy());
  panel->setPatchSet(set, true);
  EXPECT_EQ(table().rowCount(), 0);
  EXPECT_EQ(headings().join('|'), "Patch|Tint|TV|TVI|∆E|∆L|∆a|∆b|∆C|∆hº|∆Den|w∆CH|w∆L|Status");

  set->getTolerances()->useMurrayDavies = true;
  Patch tint = patchOf("C 50", Types::Primary, 50, lab(50, 10, 10), lab(51, 12, 9));
  set->addPatch(tint, false);
  // The two measures differ on purpose. From MD the row reads 61 and 61 - 50 = 11; from SCTV it
  // would read 58 and 8. The patch is already in the set, so the table has to see a value changed
  // after it was added.
  tint->MD = 61;
  tint->SCTV = 58;
  panel->setPatchSet(set, true);
  EXPECT_EQ(headings().mid(2, 2), (QStringList{"Dot", "Gain"}));
  EXPECT_EQ(cell(0, 2).toString() + " " + cell(0, 3).toString(), "61.00 11.00");

  // The locale changes while the panel already exists. After the set is given again, 63.456 - 50 =
  // 13.456 must read "13,46", so the separator may not be one kept from earlier.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  tint->MD = 63.456;
  panel->setPatchSet(set, true);
  EXPECT_EQ(cell(0, 3).toString(), "13,46");
}

TEST_F(G7ResultsTableTest, RowsTakeTheirAimsColoursAndTheStatusCellItsResults) {
  struct Case {
    std::shared_ptr<CMLab> aim;
    Results result;
    QColor background, text, statusBackground, statusText;
  };
  // The text turns from light to near-black between an aim lightness of 70.0 and 70.1, so 70
  // itself still has light text. An empty background means the simulated colour of the aim; the
  // patch without an aim names its white outright. The status cell goes by the result alone.
  const QList<Case> cases = {
      {lab(70.0, 0, 0), Results::Pass, {}, rgb(245, 245, 245), rgb(20, 142, 2), rgb(254, 254, 254)},
      {lab(70.1, 0, 0), Results::Fail, {}, rgb(10, 10, 10), rgb(206, 0, 0), rgb(254, 254, 254)},
      {lab(40, 50, 20), Results::Caution, {}, rgb(245, 245, 245), rgb(217, 142, 0), rgb(1, 1, 1)},
      {nullptr, Results::None, rgb(255, 255, 255), rgb(0, 0, 0), rgb(254, 254, 254), rgb(1, 1, 1)},
  };
  auto set = std::make_shared<PatchSet>();
  for (const Case& c : cases) set->addPatch(patchOf("P", Types::Spot, 100, c.aim, lab(50, 0, 0), c.result), false);
  panel->setPatchSet(set, true);
  for (int row = 0; row < cases.size(); ++row) {
    SCOPED_TRACE(row);
    const Case& c = cases[row];
    const QColor background = c.aim ? T7NCM::ScreenSimulation(c.aim) : c.background;
    // The first column, one in the middle and the last before the status cell stand for the row.
    for (const int column : {0, 5, 12}) {
      EXPECT_RGB(colour(row, column, Qt::BackgroundRole), background);
      EXPECT_RGB(colour(row, column, Qt::ForegroundRole), c.text);
    }
    EXPECT_RGB(colour(row, 13, Qt::BackgroundRole), c.statusBackground);
    EXPECT_RGB(colour(row, 13, Qt::ForegroundRole), c.statusText);
  }
}

TEST_F(G7ResultsTableTest, FiguresAreDecimalAligned30PixelsInNAAtTheRightEdgeNamesLeftAndStatusCentred) {
  auto set = std::make_shared<PatchSet>();
  set->addPatch(patchOf("Grey", Types::Gray, 100, lab(50, 1, 1), lab(51, 0, 2)), false);
  panel->setPatchSet(set, true);
  // Alignment and offset belong together: a decimal cell with -30 has its separator 30 pixels in
  // from the right edge, and a text without one, such as "100" or "-", gets the same place.
  const auto placeOf = [&](int column) {
    return std::make_pair(CellAlignment(cell(0, column, CellRoles::Alignment).toInt()),
                          cell(0, column, CellRoles::Offset).toInt());
  };
  EXPECT_EQ(placeOf(0), std::make_pair(CellAlignment::Left, 10));  // under the heading
  EXPECT_EQ(placeOf(1), std::make_pair(CellAlignment::Decimal, -30));  // "100"
  EXPECT_EQ(placeOf(2), std::make_pair(CellAlignment::Decimal, -30));  // "-"
  EXPECT_EQ(placeOf(5), std::make_pair(CellAlignment::Decimal, -30));
  EXPECT_EQ(cell(0, 11).toString(), "N/A");
  EXPECT_EQ(placeOf(11), std::make_pair(CellAlignment::Right, 0));
  EXPECT_EQ(placeOf(13), std::make_pair(CellAlignment::Center, 0));
  // Compared with what Fonts::font returns, not with a literal name, so the check also holds where
  // the system puts another family in place of the one asked for.
  EXPECT_EQ(cell(0, 0, Qt::FontRole).value<QFont>().family(), Fonts::font("Arial Narrow", 14).family());
  EXPECT_EQ(cell(0, 13, Qt::FontRole).value<QFont>().family(), Fonts::font("Arial Narrow", 14).family());
  EXPECT_EQ(cell(0, 4, Qt::FontRole).value<QFont>().family(), Fonts::font("Courier New Bold", 14).family());
}

// The separators of one column, found where the list drew each figure, stand in one pixel column
// 30 left of the column's right edge, and the picture has the separator's dot there.
TEST_F(G7ResultsTableTest, TheDecimalSeparatorsOfAColumnStandInOnePixelColumn) {
  auto set = std::make_shared<PatchSet>();
  // The differences read 1.23, -11.50, 59.97 and 0.00, with one to three characters before the
  // separator. Aligning them left, right or centred by mistake could not put all separators in one
  // place.
  const QList<std::pair<double, double>> lightness = {{50, 51.234}, {50, 38.5}, {20, 79.97}, {50, 50}};
  for (const auto& [aim, read] : lightness)
    set->addPatch(patchOf("P", Types::Spot, 100, lab(aim, 0, 0), lab(read, 0, 0)), false);
  G7PatchList& list = showPerPatchPage(set);
  QWidget& viewport = *list.viewport();

  // The same viewport is drawn twice: into the recorder for the texts and their areas, and into a
  // picture for the pixels. Both use the viewport's coordinates, so a place found in one can be
  // looked up in the other.
  ReadableTexts::TextRecorder recorder(viewport.size());
  viewport.render(&recorder);
  const QImage picture = viewport.grab().toImage();
  const QFontMetricsF metrics(Fonts::font("Courier New Bold", 14));
  const QRect column = list.visualRect(table().index(0, 5));
  // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the edge that
  // the 30 are counted from.
  const int expected = column.right() + 1 - 30;
  int found = 0;
  for (const ReadableTexts::DrawnText& drawn : recorder.texts()) {
    const qsizetype separator = drawn.text.indexOf('.');
    // The recorder holds the texts of all columns; those outside this one or without a separator
    // are passed over.
    if (drawn.area.left() < column.left() || drawn.area.right() > column.right() || separator < 0) continue;
    SCOPED_TRACE(drawn.text.toStdString());
    ++found;
    const double left = drawn.area.left() + metrics.horizontalAdvance(drawn.text.left(separator));
    EXPECT_NEAR(left, expected, 1.0);
    // Through the middle of the dot: ink on the baseline, none in the upper half of the text.
    const int x = qRound(left + metrics.horizontalAdvance('.') / 2);
    // Taken beside the figure in its own row, since the aims of lightness 50 and 20 give rows of
    // different colours.
    const QColor under = picture.pixelColor(column.left() + 2, drawn.area.top());
    int inkAbove = 0, inkBelow = 0;
    for (int y = drawn.area.top(); y <= drawn.area.bottom(); ++y) {
      const bool ink = !near(picture.pixelColor(x, y), under, 40);
      (y < drawn.area.top() + drawn.area.height() / 2 ? inkAbove : inkBelow) += ink ? 1 : 0;
    }
    EXPECT_EQ(inkAbove, 0);
    EXPECT_GT(inkBelow, 0);
  }
  // Without this count the test would pass when no figure was found at all.
  EXPECT_EQ(found, lightness.size());
}

TEST_F(G7ResultsTableTest, FixedColumnsKeepTheirWidthsAndTheOthersShareTheRest) {
  auto set = std::make_shared<PatchSet>();
  set->addPatch(patchOf("P", Types::Spot, 100, lab(50, 0, 0), lab(51, 0, 0)), false);
  G7PatchList& list = showPerPatchPage(set);
  // Each star takes an equal share of what the fixed 150 and 100 leave. Of 1008 pixels 758 remain,
  // 63.17 for each of the twelve columns, so whole-pixel widths cannot all be exact. The tolerance
  // of 1 allows for that, and the total below makes sure that no pixel is lost or added.
  EXPECT_EQ(list.columnWidths(), "150,*,*,*,*,*,*,*,*,*,*,*,*,100");
  EXPECT_EQ(list.columnWidth(0), 150);
  EXPECT_EQ(list.columnWidth(13), 100);
  int total = 0;
  for (int column = 0; column < G7PatchTable::kColumns; ++column) {
    total += list.columnWidth(column);
    if (column > 0 && column < 13) {
      EXPECT_NEAR(list.columnWidth(column), (1008 - 250) / 12.0, 1) << column;
    }
  }
  EXPECT_EQ(total, list.viewport()->width());
  EXPECT_EQ(list.horizontalHeader()->height(), 30);
  EXPECT_EQ(list.verticalHeader()->defaultSectionSize(), 40);

  // Narrowed by the scroll bar once the rows need one.
  for (int i = 0; i < 30; ++i) set->addPatch(patchOf("P", Types::Spot, 100, lab(50, 0, 0), lab(51, 0, 0)), false);
  panel->setPatchSet(set, true);
  // The bar appears once events are handled, so the widths are summed after the wait; before it
  // they could still be those of the full viewport.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.verticalScrollBar()->isVisible(); }));
  total = 0;
  for (int column = 0; column < G7PatchTable::kColumns; ++column) total += list.columnWidth(column);
  EXPECT_EQ(total, list.viewport()->width());
}

TEST_F(G7ResultsTableTest, TheHeaderFollowsTheAppearanceAndTheRowsKeepTheirColours) {
  // Set before the panel is shown, so its first painting is already in the dark appearance.
  Appearance::setDarkModeOverride(true);
  auto set = std::make_shared<PatchSet>();
  set->addPatch(patchOf("P", Types::Spot, 100, lab(80, 0, 0), lab(81, 0, 0)), false);
  G7PatchList& list = showPerPatchPage(set);
  const QImage header = list.horizontalHeader()->grab().toImage();
  EXPECT_RGB(pixelAt(header, 2, 2), rgb(255, 255, 255));
  // "Patch" from 10 in, in near-black.
  const QRect patchHeading = extentOfColour(header, QRect(0, 0, 150, 30), rgb(1, 1, 1), 40);
  ASSERT_FALSE(patchHeading.isNull());
  EXPECT_GE(patchHeading.left(), 10);
  EXPECT_LE(patchHeading.left(), 12);

  const QImage rows = list.viewport()->grab().toImage();
  // Height 20 is the middle of the first row. Its colour is still the simulation of the aim, as
  // the appearance must not change how a patch looks.
  EXPECT_NEAR_RGB(pixelAt(rows, 300, 20), T7NCM::ScreenSimulation(lab(80, 0, 0)));
}
