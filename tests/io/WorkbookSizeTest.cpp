// How much a workbook may hold: its cells are bounded by a setting, empty cells are not kept,
// and the parts held whole are bounded by their elements.
#include "WorkbookFixture.h"
#include "io/IoSettings.h"
#include "support/ChartWorkbook.h"
#include "io/Row.h"
#include "io/Worksheet.h"
#include "io/XmlHelper.h"

using namespace ExcelReader;

namespace {

const QString kPrefix = "The workbook \"book.xlsx\" could not be read: ";
const QString kPastSeventeen = " takes the workbook past 17 cells, the most a workbook may hold here (sheets, rows, columns, "
                          "merged areas, links, shared texts, text runs and the elements of relationships, styles and "
                          "names count). Split its data over smaller workbooks, or raise the setting "
                          "\u201Cworkbookcelllimit\u201D.";

using WorkbookSizeTest = WorkbookTest;

QByteArray repeated(const char* element, int count) { return QByteArray(element).repeated(count); }

TEST_F(WorkbookSizeTest, CellsRowsAndRunsCountAgainstTheSetting) {
  // The sheet counts as one, and each of the five elements of the workbook part and its
  // relationships as two: six are left for the sheet's content. The shared texts come first.
  IoSettings::setWorkbookCellLimit(17);
  struct Case {
    const char* what;
    Parts parts;
    QString refusedBy;  // empty: read
  };
  const QByteArray eighteenRuns = "<sst><si>" + repeated("<r><t>x</t></r>", 17) + "</si></sst>";
  const Case cases[] = {
      {"one row of five cells, four of them empty",
       oneSheet(sheetOf(R"(<sheetData><row r="1"><c/><c r="B1" t="n"/><c r="C1"><v>7</v></c><c/><c/></row></sheetData>)"))},
      {"one row of six empty cells", oneSheet(sheetOf("<sheetData><row>" + repeated("<c/>", 6) + "</row></sheetData>")),
       "the sheet \"Sheet1\""},
      {"seven empty rows", oneSheet(sheetOf("<sheetData>" + repeated("<row/>", 7) + "</sheetData>")), "the sheet \"Sheet1\""},
      {"columns and merged areas",
       oneSheet(sheetOf("<cols>" + repeated("<col/>", 3) + "</cols><mergeCells>" + repeated(R"(<mergeCell ref="A1:B2"/>)", 4) +
                        "</mergeCells>")),
       "the sheet \"Sheet1\""},
      {"links", oneSheet(sheetOf("<hyperlinks>" + repeated(R"(<hyperlink ref="A1" location="B2"/>)", 7) + "</hyperlinks>")),
       "the sheet \"Sheet1\""},
      {"runs of an inline string",
       oneSheet(sheetOf("<sheetData><row><c t=\"inlineStr\"><is>" + repeated("<r><t>x</t></r>", 5) + "</is></c></row></sheetData>")),
       "the sheet \"Sheet1\""},
      {"runs of a shared string", oneSheet(sheetOf(""), {{"xl/sharedStrings.xml", eighteenRuns}}), "xl/sharedStrings.xml"},
      {"plain shared strings",
       oneSheet(sheetOf(""), {{"xl/sharedStrings.xml", "<sst>" + repeated("<si><t>x</t></si>", 18) + "</sst>"}}),
       "xl/sharedStrings.xml"},
      {"shared strings beside the package's own elements",
       oneSheet(sheetOf(""), {{"xl/sharedStrings.xml", "<sst>" + repeated("<si><t>x</t></si>", 14) + "</sst>"}}),
       "xl/_rels/workbook.xml.rels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.refusedBy.isEmpty()) {
      EXPECT_EQ(failure(c.parts).toStdString(), (kPrefix + c.refusedBy + kPastSeventeen).toStdString());
      continue;
    }
    const auto workbook = open(c.parts);
    const auto row = workbook->Worksheet(0)->PopulatedRow(0);
    ASSERT_EQ(row->PopulatedCellCount(), 1);  // the empty cells are not kept
    EXPECT_EQ(row->PopulatedCell(0)->ColumnNumber, 2);
    EXPECT_EQ(row->CellValue(2), "7");
    EXPECT_EQ(row->Cell(1), nullptr);
  }
  // The limit holds for each workbook afresh.
  EXPECT_TRUE(failure(cases[0].parts).isEmpty());
}

// The measurement exports of the charts a press room reads, at the sizes their software writes.
TEST_F(WorkbookSizeTest, ChartExportsOpenWithinTheDefaultLimit) {
  const ChartWorkbook charts[] = {
      {.patches = 1485, .conditions = 1, .stepNm = 10}, {.patches = 2033, .conditions = 1, .stepNm = 10},
      {.patches = 1617, .conditions = 1, .stepNm = 5},  {.patches = 1617, .conditions = 3, .stepNm = 10},
      {.patches = 2033, .conditions = 3, .stepNm = 5},
  };
  for (const ChartWorkbook& chart : charts) {
    SCOPED_TRACE(QStringLiteral("%1 patches, %2 conditions, %3 nm").arg(chart.patches).arg(chart.conditions).arg(chart.stepNm).toStdString());
    chart.write(path("chart.xlsx"));
    const auto workbook = Workbook::Open(path("chart.xlsx"));
    const auto sheet = workbook->Worksheet(0);
    ASSERT_EQ(sheet->PopulatedRowCount(), chart.patches + 1);
    const auto last = sheet->PopulatedRow(quint32(chart.patches));
    EXPECT_EQ(last->PopulatedCellCount(), chart.columns());
    EXPECT_EQ(last->CellValue(1), QStringLiteral("A%1").arg(chart.patches));
    EXPECT_EQ(sheet->CellValue(chart.columns() - 1, 0), QStringLiteral("SPECTRAL_NM730_M%1").arg(chart.conditions - 1));
  }
}

// At the limit a workbook opens; one cell more is refused, naming the setting that would let it.
TEST_F(WorkbookSizeTest, OneCellPastTheLimitIsRefused) {
  const ChartWorkbook chart{.patches = 40, .conditions = 1, .stepNm = 10};
  chart.write(path("chart.xlsx"));
  IoSettings::setWorkbookCellLimit(chart.counted());
  EXPECT_NO_THROW(Workbook::Open(path("chart.xlsx")));
  IoSettings::setWorkbookCellLimit(chart.counted() - 1);
  try {
    Workbook::Open(path("chart.xlsx"));
    ADD_FAILURE() << "a workbook past its limit opened";
  } catch (const IOException& error) {
    EXPECT_TRUE(error.message().endsWith("raise the setting \u201Cworkbookcelllimit\u201D.")) << error.message().toStdString();
  }
}

// A workbook may name one sheet part many times: the part is read once, every listed sheet
// counts toward the cells, and the list itself is bounded.
TEST_F(WorkbookSizeTest, ASheetPartListedManyTimesIsReadOnce) {
  const auto workbookListing = [](int times) {
    QByteArray sheets;
    for (int i = 0; i < times; ++i) sheets += "<sheet name=\"S" + QByteArray::number(i) + "\" r:id=\"rId1\"/>";
    return Parts{{"xl/workbook.xml", xml("<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                           "relationships\"><sheets>" + sheets + "</sheets></workbook>")},
                 {"xl/_rels/workbook.xml.rels",
                  xml(R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)")},
                 {"xl/worksheets/sheet1.xml", sheetOf(R"(<sheetData><row r="2"><c r="B2"><v>5</v></c></row></sheetData>)")}};
  };
  IoSettings::setWorkbookCellLimit(46);
  const struct {
    const char* what;
    int times;
    QString refusal;  // empty: opens
  } cases[] = {
      // Each listing counts three times, twice as an element of the workbook part and once as a
      // sheet: 12 listings take 36 of the 46, the two relationships' elements and the two around
      // the list 8, the row and its cell the rest.
      {"listed twelve times", 12, {}},
      {"listed past the cells", 13, kPrefix + "the sheet \"S10\" takes the workbook past 46 cells"},
      {"listed past the cells within the workbook part", 20, kPrefix + "xl/workbook.xml takes the workbook past 46 cells"},
      {"listed past the sheets a workbook may hold", int(Workbook::kSheetLimit) + 1,
       kPrefix + "xl/workbook.xml lists more than 4,096 sheets, more than a workbook may hold here."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.times > 1000) IoSettings::setWorkbookCellLimit(1'000'000);
    if (!c.refusal.isEmpty()) {
      EXPECT_TRUE(failure(workbookListing(c.times)).startsWith(c.refusal)) << failure(workbookListing(c.times)).toStdString();
      continue;
    }
    const auto workbook = open(workbookListing(c.times));
    ASSERT_EQ(workbook->WorksheetCount(), c.times);
    EXPECT_EQ(workbook->Worksheet(9)->Name(), "S9");
    EXPECT_EQ(workbook->Worksheet(9)->CellValue(1, 1), "5");
    EXPECT_EQ(workbook->Worksheet(9)->PopulatedRow(0)->Cell(1)->Value, "5");
  }
}

TEST_F(WorkbookSizeTest, PartsReadWholeAreBoundedByTheirElements) {
  const QByteArray styles = "<styleSheet><cellXfs>" + repeated("<xf/>", XmlDocument::kElementLimit) + "</cellXfs></styleSheet>";
  EXPECT_EQ(failure(oneSheet(sheetOf(""), {{"xl/styles.xml", styles}})),
            kPrefix + "xl/styles.xml holds more than 250,000 elements, more than a part of its kind may hold here (line 1).");
}

}  // namespace
