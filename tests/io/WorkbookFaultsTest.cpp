// Bad workbooks end in one IOException that names the file, the part and the problem.
#include <QFile>

#include "WorkbookFixture.h"
#include "io/Row.h"
#include "io/Worksheet.h"
#include "io/ZipPackage.h"

using namespace ExcelReader;

namespace {

// Carries the bare file name that open() uses by default, without its folder, so one prefix serves
// all cases that build their package through failure(). The missing.xlsx check spells out its own
// text because the name differs.
const QString kPrefix = "The workbook \"book.xlsx\" could not be read: ";

// Opens and closes the same number of elements, so the XML stays well-formed and depth is the one
// thing left to object to.
QByteArray nested(int depth) { return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth); }

TEST_F(WorkbookTest, FaultsOfThePartsNameThePartAndTheProblem) {
  struct Case {
    const char* what;
    Parts parts;
    QString message;
  };
  // Indexes are tried at both ends of the range: with two cell formats 0 and 1 exist, so 2 fails,
  // and so does shared string -1. A cell without "r" is still named by its derived position, A1.
  // In the entity case each level repeats the one before ten times, so &e; stands for 10,000
  // copies of &a;.
  const Case cases[] = {
      {"not well-formed", oneSheet(xml("<worksheet>\n<sheetData>\n<row></sheetData></worksheet>")),
       "xl/worksheets/sheet1.xml is not well-formed XML (line 4)."},
      {"no element", oneSheet(""), "xl/worksheets/sheet1.xml is not well-formed XML (line 1)."},
      {"too deep", oneSheet(xml(nested(300))), "xl/worksheets/sheet1.xml nests its elements more than 256 deep (line 2)."},
      {"shared string beyond the table",
       oneSheet(sheetOf(R"(<sheetData><row r="2"><c r="B2" t="s"><v>5</v></c></row></sheetData>)")),
       "xl/worksheets/sheet1.xml: cell B2 refers to shared string 5, but the workbook has 0."},
      {"negative shared string",
       oneSheet(sheetOf(R"(<sheetData><row r="1"><c t="s"><v>-1</v></c></row></sheetData>)"),
                {{"xl/sharedStrings.xml", xml("<sst><si><t>a</t></si></sst>")}}),
       "xl/worksheets/sheet1.xml: cell A1 refers to shared string -1, but the workbook has 1."},
      {"cell format beyond the list",
       oneSheet(sheetOf(R"(<sheetData><row r="1"><c r="C1" s="2"><v>1</v></c></row></sheetData>)"),
                {{"xl/styles.xml", xml("<styleSheet><cellXfs><xf/><xf/></cellXfs></styleSheet>")}}),
       "xl/worksheets/sheet1.xml: cell C1 refers to cell format 2, but the workbook has 2."},
      {"negative fill", oneSheet(sheetOf(""), {{"xl/styles.xml", xml(R"(<styleSheet><cellXfs><xf fillId="-1"/></cellXfs></styleSheet>)")}}),
       "xl/styles.xml gives cell format 0 the fill -1, which does not exist."},
      {"negative font",
       oneSheet(sheetOf(""), {{"xl/styles.xml", xml(R"(<styleSheet><fonts><font/></fonts><cellXfs><xf/><xf applyFont="1" fontId="-2"/></cellXfs></styleSheet>)")}}),
       "xl/styles.xml gives cell format 1 the font -2, which does not exist."},
      {"theme without colours",
       oneSheet(sheetOf(""), {{"xl/theme/theme1.xml", xml(R"(<a:theme xmlns:a="urn:a"><a:themeElements/></a:theme>)")}}),
       "xl/theme/theme1.xml has theme elements without a colour scheme."},
      {"case twins", oneSheet(sheetOf(""), {{"XL/Worksheets/Sheet1.XML", sheetOf("")}}),
       "the package holds more than one part named xl/worksheets/sheet1.xml."},
      {"undefined entity", oneSheet(xml("<worksheet><sheetData>&nothing;</sheetData></worksheet>")),
       "xl/worksheets/sheet1.xml is not well-formed XML (line 2)."},
      {"billion laughs",
       oneSheet(xml(R"(<!DOCTYPE w [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">]>
<worksheet><sheetData><row><c t="inlineStr"><is><t>&e;</t></is></c></row></sheetData></worksheet>)")),
       "xl/worksheets/sheet1.xml is not well-formed XML (line 5)."},
  };
  // A package that opens makes failure() return empty text, which matches no message here, so an
  // accepted fault fails its case too. The label tells apart cases that share this one line.
  for (const Case& c : cases) EXPECT_EQ(failure(c.parts).toStdString(), (kPrefix + c.message).toStdString()) << c.what;
}

// An empty path gives a null workbook, while a file that is missing or is no package throws.
TEST_F(WorkbookTest, FilesThatAreNoPackage) {
  EXPECT_EQ(Workbook::Open(""), nullptr);
  QFile text(path("book.xlsx"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("Name;Value\nA;1\n");
  // Closing flushes the buffered text to disk before the reader opens the same path.
  text.close();
  try {
    Workbook::Open(path("book.xlsx"));
    // FAIL() leaves the whole test at once, so the missing-file check below runs only when this
    // open has thrown.
    FAIL() << "a text file opened";
  } catch (const IOException& error) {
    EXPECT_TRUE(error.message().startsWith(kPrefix + "the file is not a ZIP package")) << error.message().toStdString();
  }
  try {
    Workbook::Open(path("missing.xlsx"));
    FAIL() << "a missing file opened";
  } catch (const IOException& error) {
    EXPECT_TRUE(error.message().startsWith("The workbook \"missing.xlsx\" could not be read: the file cannot be opened"))
        << error.message().toStdString();
  }
}

// The file behind the entity really exists, so an empty result cannot come from a failed lookup.
// The brackets show that the text around the reference survives: "[&x;]" reads as "[]", whereas an
// undeclared entity is a fault.
TEST_F(WorkbookTest, ExternalEntitiesAreNeverRead) {
  QFile secret(path("secret.txt"));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("SECRET");
  secret.close();
  const QByteArray entity = "<!DOCTYPE w [<!ENTITY x SYSTEM \"file://" + path("secret.txt").toUtf8() + "\">]>";
  const auto workbook =
      open(oneSheet(xml(entity + R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>[&x;]</t></is></c></row></sheetData></worksheet>)")));
  EXPECT_EQ(workbook->Worksheet(0)->CellValue(0, 0), "[]");
}

TEST_F(WorkbookTest, PartsPastTheInflationBoundsFail) {
  // Blanks deflate a thousandfold, so the package stays small while its parts do not.
  const auto blanks = [](qint64 count) {
    // sheetOf() takes a C string and stops at the first zero byte; blanks contain none, so the
    // full count arrives. The temporary array lives until the call has returned.
    return sheetOf(("<sheetData>" + QByteArray(count, ' ') + "</sheetData>").constData());
  };
  // The blanks alone exceed the part limit by one byte, before the tags around them are counted.
  const QByteArray huge = blanks(ZipPackage::kPartLimit + 1);
  EXPECT_EQ(failure(oneSheet(huge)),
            kPrefix + "xl/worksheets/sheet1.xml inflates to more than 64 MiB, more than a workbook part may hold here.");

  // Five sheets of 60 MiB each: 300 MiB inflated in all.
  const QByteArray sixtyMiB = blanks(60 << 20);
  QByteArray sheets, relationships;
  Parts parts;
  for (int i = 1; i <= 5; ++i) {
    const QByteArray n = QByteArray::number(i);
    sheets += "<sheet r:id=\"rId" + n + "\"/>";
    relationships += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    // QByteArray shares its data implicitly, so the five entries refer to one 60 MiB buffer in
    // memory.
    parts.append({"xl/worksheets/sheet" + n + ".xml", sixtyMiB});
  }
  parts.append({"xl/workbook.xml", xml("<workbook xmlns:r=\"urn:r\"><sheets>" + sheets + "</sheets></workbook>")});
  parts.append({"xl/_rels/workbook.xml.rels", xml("<Relationships>" + relationships + "</Relationships>")});
  EXPECT_EQ(failure(parts), kPrefix + "its parts inflate to more than 256 MiB in all, more than a workbook may hold here.");
}

TEST_F(WorkbookTest, MissingPartsLeaveDefaults) {
  const auto empty = open({{"docProps/app.xml", xml("<Properties/>")}});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->WorksheetCount(), 0);
  EXPECT_EQ(empty->Worksheet(0), nullptr);
  EXPECT_EQ(empty->ThemeColors(), QList<QColor>(12, QColor(Qt::black)));
  EXPECT_TRUE(empty->SharedStrings().isEmpty());
  EXPECT_TRUE(empty->Styles().isEmpty());

  Parts noRelationships = oneSheet(sheetOf(""));
  // Relies on the order in oneSheet(): entry 1 is the relationships part and entry 0 the workbook
  // part, which the next statement replaces.
  noRelationships.removeAt(1);
  noRelationships[0].second =
      xml(R"(<workbook><definedNames><definedName name="A">Sheet1!$A$1</definedName></definedNames></workbook>)");
  const auto names = open(noRelationships);
  EXPECT_EQ(names->WorksheetCount(), 0);
  EXPECT_EQ(names->DefinedNames().size(), 1);

  const auto sheetOnly = open(oneSheet(sheetOf("")).mid(0, 2));  // the sheet part itself is missing
  // The relationship resolves but its target does not exist. The sheet stays listed under its name
  // from the workbook part, with a black tab.
  ASSERT_EQ(sheetOnly->WorksheetCount(), 1);
  EXPECT_EQ(sheetOnly->Worksheet(0)->Name(), "Sheet1");
  EXPECT_EQ(sheetOnly->Worksheet(0)->TabColor(), QColor(Qt::black));
}

// A1:XFD1048576 spans 16384 x 1048576 positions, about 17 billion, so marking has to go by the
// five cells present and not by the positions in an area.
TEST_F(WorkbookTest, MergedAreasMarkOnlyTheCellsPresentAndTheLastAreaWins) {
  const auto workbook = open(oneSheet(sheetOf(R"(
<sheetData>
  <row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="XFD1"><v>3</v></c></row>
  <row r="1048576"><c r="A1048576"><v>4</v></c><c r="C1048576"><v>5</v></c></row>
</sheetData>
<mergeCells>
  <mergeCell ref="A1:XFD1048576"/>
  <mergeCell ref="B1:C1048576"/>
  <mergeCell ref="XFD1:A1"/>
  <mergeCell ref="A1:XFD1048576"/>
  <mergeCell ref="C1:C1048576"/>
  <mergeCell ref="$A$1:$B$2"/>
  <mergeCell ref=""/>
</mergeCells>)")));
  const auto sheet = workbook->Worksheet(0);
  // Backwards, "$" and empty references keep their records too, so record indexes follow the order
  // of the mergeCell elements.
  ASSERT_EQ(sheet->CellMergeInfoRecordCount(), 7);
  // Records are compared by pointer, which tells areas 0 and 3 apart although both cover the same
  // rectangle.
  const auto area = [&](int i) { return sheet->CellMergeInfoRecord(i); };
  // Area 5 also names A1, but its "$" reference marks nothing, so area 3 remains the last one to
  // count.
  EXPECT_EQ(sheet->Cell(0, 0)->MergeInfo, area(3));
  EXPECT_EQ(sheet->Cell(1, 0)->MergeInfo, area(3));
  EXPECT_EQ(sheet->Cell(16383, 0)->MergeInfo, area(3));
  EXPECT_EQ(sheet->Cell(0, 1048575)->MergeInfo, area(3));
  // C1048576 lies in areas 0, 1, 3 and 4, and the last of them wins. Arguments are column first,
  // then row, both from zero.
  EXPECT_EQ(sheet->Cell(2, 1048575)->MergeInfo, area(4));
  EXPECT_EQ(area(2)->FirstColumn, 16383);  // kept, though it runs backwards
}

}  // namespace
