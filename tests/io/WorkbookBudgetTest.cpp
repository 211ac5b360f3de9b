// One budget for the whole workbook: a sheet part listed again costs no copy of what it holds,
// the elements of every part count together, and memory that runs out while a workbook is read
// ends in the reader's own refusal.
#include "CountedAllocations.h"
#include "WorkbookFixture.h"
#include "io/IoSettings.h"
#include "io/Row.h"
#include "io/Worksheet.h"

using namespace ExcelReader;

namespace {

const QString kPrefix = "The workbook \"book.xlsx\" could not be read: ";
const char* const kWorkbookStart =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

QByteArray numbered(const char* before, int count, const char* after) {
  QByteArray text;
  for (int i = 0; i < count; ++i) text += before + QByteArray::number(i) + after;
  return text;
}

// One sheet part of `rows` empty rows and a last row with the value 5 in B, listed `times`.
Parts listedSheet(int rows, int times) {
  const QByteArray last = QByteArray::number(rows + 1);
  return {{"xl/workbook.xml", QByteArray(kWorkbookStart) + "<sheets>" + numbered("<sheet name=\"S", times, "\" r:id=\"rId1\"/>") +
                                  "</sheets></workbook>"},
          {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
          {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + QByteArray("<row/>").repeated(rows) + "<row r=\"" + last +
                                           "\"><c r=\"B" + last + "\"><v>5</v></c></row></sheetData></worksheet>"}};
}

using WorkbookBudgetTest = WorkbookTest;

TEST_F(WorkbookBudgetTest, ASheetPartListedAgainCostsNoCopyOfItsRows) {
  IoSettings::setWorkbookCellLimit(1'000'000);
  constexpr int kRows = 20'000;
  const auto bytesToOpen = [&](int times) {
    writeZip(path("book.xlsx"), listedSheet(kRows, times));
    const std::size_t before = CountedAllocations::bytesAsked();
    const auto workbook = Workbook::Open(path("book.xlsx"));
    const std::size_t asked = CountedAllocations::bytesAsked() - before;
    EXPECT_EQ(workbook->WorksheetCount(), times);
    const auto sheet = workbook->Worksheet(quint32(times - 1));
    EXPECT_EQ(sheet->Name(), QStringLiteral("S%1").arg(times - 1));
    EXPECT_EQ(sheet->PopulatedRowCount(), kRows + 1);
    EXPECT_EQ(sheet->CellValue(1, kRows), "5");
    EXPECT_EQ(sheet->PopulatedRow(kRows)->Cell(1), workbook->Worksheet(0)->Cell(1, kRows)) << "the same cell, not a copy";
    return asked;
  };
  const std::size_t once = bytesToOpen(1);
  const std::size_t often = bytesToOpen(201);
  // A listing costs its sheet's name and its element of the workbook part, a few hundred bytes;
  // a copy of the rows' index would cost eight bytes a row.
  EXPECT_LT((often - once) / 200, std::size_t(2048)) << once << " bytes for one listing, " << often << " for 201";
}

// A workbook of `relationships` relationships (the sheet's among them), `formats` cell formats,
// `names` defined names and a sheet of one cell with `links` links, each with its relationship.
Parts manyParts(int relationships, int formats, int names, int links) {
  Parts parts = {
      {"xl/workbook.xml", QByteArray(kWorkbookStart) + "<definedNames>" +
                              numbered("<definedName name=\"N", names, "\">Sheet1!$A$1</definedName>") +
                              "</definedNames><sheets><sheet name=\"Sheet1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)" +
                                         numbered("<Relationship Id=\"other", relationships - 1, "\" Target=\"other.xml\"/>") +
                                         "</Relationships>"},
      {"xl/styles.xml", "<styleSheet><cellXfs>" + QByteArray("<xf/>").repeated(formats) + "</cellXfs></styleSheet>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData><row r=\"1\">"
       "<c r=\"A1\"><v>1</v></c></row></sheetData><hyperlinks>" +
           numbered("<hyperlink ref=\"A1\" r:id=\"link", std::min(links, 1), "\"/>") + "</hyperlinks></worksheet>"},
  };
  if (links > 0)
    parts.append({"xl/worksheets/_rels/sheet1.xml.rels",
                  "<Relationships>" +
                      numbered("<Relationship Id=\"link", links,
                               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
                               "Target=\"https://example.com/\"/>") +
                      "</Relationships>"});
  return parts;
}

TEST_F(WorkbookBudgetTest, TheElementsOfEveryPartCountTogether) {
  IoSettings::setWorkbookCellLimit(1000);
  const struct {
    const char* what;
    int relationships, formats, names, links;
    QString refusedBy;  // empty: opens
  } cases[] = {
      // Each element of these parts counts as two cells.
      {"relationships alone", 300, 0, 0, 0, {}},
      {"cell formats alone", 1, 300, 0, 0, {}},
      {"names alone", 1, 0, 300, 0, {}},
      {"the sheet's relationships alone", 1, 0, 0, 300, {}},
      // The styles come before the workbook's relationships, the names after them.
      {"cell formats and relationships", 300, 300, 0, 0, "xl/_rels/workbook.xml.rels"},
      {"cell formats and names", 1, 300, 300, 0, "xl/workbook.xml"},
      {"names and the sheet's relationships", 1, 0, 300, 300, "xl/worksheets/_rels/sheet1.xml.rels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Parts parts = manyParts(c.relationships, c.formats, c.names, c.links);
    if (!c.refusedBy.isEmpty()) {
      EXPECT_TRUE(failure(parts).startsWith(kPrefix + c.refusedBy + " takes the workbook past 1,000 cells"))
          << failure(parts).toStdString();
      continue;
    }
    const auto workbook = open(parts);
    EXPECT_EQ(workbook->Styles().size(), c.formats);
    EXPECT_EQ(workbook->DefinedNames().size(), c.names);
    const auto cell = workbook->Worksheet(0)->Cell(0, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->Value, "1");
    EXPECT_EQ(bool(cell->Hyperlink), c.links > 0);
  }
}

// A computer that cannot give the reader the memory a large sheet's index takes: the reader gives
// the workbook up with a reason the user can act on, and no std::bad_alloc leaves it. With the
// memory there, the same workbook opens.
TEST_F(WorkbookBudgetTest, MemoryThatRunsOutEndsInTheReadersRefusal) {
  IoSettings::setWorkbookCellLimit(1'000'000);
  writeZip(path("book.xlsx"), listedSheet(100'000, 3));
  const QString file = path("book.xlsx");  // made before any refusal: only the reader's requests count
  CountedAllocations::refuseRequestsOf(256 * 1024);
  try {
    Workbook::Open(file);
    ADD_FAILURE() << "a workbook opened short of the memory it asked for";
  } catch (const IOException& error) {
    EXPECT_EQ(error.message(), kPrefix + "it needs more memory than this computer could give it now. Close other "
                                         "programs and open it again, or split its data over smaller workbooks.");
  }
  const std::size_t refusals = CountedAllocations::refused();
  CountedAllocations::refuseRequestsOf(0);
  EXPECT_GT(refusals, 0u);
  EXPECT_EQ(Workbook::Open(file)->Worksheet(2)->CellValue(1, 100'000), "5");
}

}  // namespace
