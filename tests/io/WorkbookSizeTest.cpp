// How much a workbook may hold: its cells are bounded by a setting, empty cells are not kept,
// and the parts held whole are bounded by their elements.
#include "WorkbookFixture.h"
#include "io/IoSettings.h"
#include "io/Row.h"
#include "io/Worksheet.h"
#include "io/XmlHelper.h"

using namespace ExcelReader;

namespace {

const QString kPrefix = "The workbook \"book.xlsx\" could not be read: ";
const QString kPastSix = " takes the workbook past 6 cells, the most a workbook may hold here (rows, columns, merged "
                         "areas, links, shared texts and text runs count). Split its data over smaller workbooks, or "
                         "raise the setting \u201Cworkbookcelllimit\u201D.";

using WorkbookSizeTest = WorkbookTest;

QByteArray repeated(const char* element, int count) { return QByteArray(element).repeated(count); }

TEST_F(WorkbookSizeTest, CellsRowsAndRunsCountAgainstTheSetting) {
  IoSettings::setWorkbookCellLimit(6);
  struct Case {
    const char* what;
    Parts parts;
    QString refusedBy;  // empty: read
  };
  const QByteArray sevenRuns = "<sst><si>" + repeated("<r><t>x</t></r>", 7) + "</si></sst>";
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
      {"runs of a shared string", oneSheet(sheetOf(""), {{"xl/sharedStrings.xml", sevenRuns}}), "xl/sharedStrings.xml"},
      {"plain shared strings",
       oneSheet(sheetOf(""), {{"xl/sharedStrings.xml", "<sst>" + repeated("<si><t>x</t></si>", 7) + "</sst>"}}),
       "xl/sharedStrings.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.refusedBy.isEmpty()) {
      EXPECT_EQ(failure(c.parts).toStdString(), (kPrefix + c.refusedBy + kPastSix).toStdString());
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

TEST_F(WorkbookSizeTest, PartsReadWholeAreBoundedByTheirElements) {
  const QByteArray styles = "<styleSheet><cellXfs>" + repeated("<xf/>", XmlDocument::kElementLimit) + "</cellXfs></styleSheet>";
  EXPECT_EQ(failure(oneSheet(sheetOf(""), {{"xl/styles.xml", styles}})),
            kPrefix + "xl/styles.xml holds more than 250,000 elements, more than a part of its kind may hold here (line 1).");
}

}  // namespace
