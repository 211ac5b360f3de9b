// A workbook written the way other programs write them: "true" flags, absolute and ".."
// relationship targets, hyperlink theme colours, the 1904 date system, inline and rich strings,
// a chart sheet, UTF-8 names, empty and missing rows, names on quoted sheets.
#include "WorkbookFixture.h"
#include "io/Row.h"
#include "io/Worksheet.h"

using namespace ExcelReader;

namespace {

// "Lost" points at rId9, which has no relationship, so that sheet is dropped and the later ones
// move up: Chart1 gets index 1 and O'Neil index 2. Chart1 asks for "RID2" and must still find
// "rId2". Price and Again name the same cell, with the sheet name in different case.
const char* kWorkbook = R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<workbookPr date1904="true"/>
<sheets>
  <sheet name="Données ✓" sheetId="1" r:id="rId1"/>
  <sheet name="Lost" sheetId="2" r:id="rId9"/>
  <sheet name="Chart1" sheetId="3" r:id="RID2"/>
  <sheet name="O'Neil" sheetId="4" r:id="rId3"/>
</sheets>
<definedNames>
  <definedName name="Price">'O''Neil'!$D$4</definedName>
  <definedName name="Block">'My Sheet'!$A$1:$B$2</definedName>
  <definedName name="Whole">Sheet1!$A:$A</definedName>
  <definedName name="Rows">Sheet1!$1:$3</definedName>
  <definedName name="Areas">Sheet1!$A$1:$B$2,Sheet1!$D$1</definedName>
  <definedName name="Plain">Sheet1!A1</definedName>
  <definedName name="Half">0.5</definedName>
  <definedName name="Empty"/>
  <definedName name="Again">'o''neil'!$D$4</definedName>
</definedNames>
</workbook>)";

// Three ways to write a target. A leading slash counts from the package root, the second is
// relative to xl/, and the third needs its ".." resolved and "%20" decoded to reach the part
// "xl/worksheets/sheet 2.xml".
const char* kWorkbookRelationships = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/../worksheets/sheet%202.xml"/>
</Relationships>)";

// The elements stand in the order dark 1, light 1, dark 2, light 2, but the theme slots swap each
// pair: slot 0 is light 1 and slot 1 is dark 1. From accent 1 in slot 4 up to the followed link in
// slot 11, file order and slots agree.
const char* kTheme = R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office"><a:themeElements>
<a:clrScheme name="Office">
  <a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>
  <a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>
  <a:dk2><a:srgbClr val="1F497D"/></a:dk2>
  <a:lt2><a:srgbClr val="EEECE1"/></a:lt2>
  <a:accent1><a:srgbClr val="4472C4"/></a:accent1>
  <a:accent2><a:srgbClr val="ED7D31"/></a:accent2>
  <a:accent3><a:srgbClr val="A5A5A5"/></a:accent3>
  <a:accent4><a:srgbClr val="FFC000"/></a:accent4>
  <a:accent5><a:srgbClr val="5B9BD5"/></a:accent5>
  <a:accent6><a:srgbClr val="70AD47"/></a:accent6>
  <a:hlink><a:srgbClr val="0563C1"/></a:hlink>
  <a:folHlink><a:srgbClr val="954F72"/></a:folHlink>
</a:clrScheme></a:themeElements></a:theme>)";

// Fonts, fills, borders and formats refer to each other by position from zero, and the tests use
// the same positions. Append new entries at the end, as one put in between shifts the ids in
// cellXfs, the "s" attributes in kSheet and the indexes in the tests.
const char* kStyles = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/><numFmt numFmtId="165" formatCode="0.00&quot; d&quot;"/></numFmts>
<fonts>
  <font><sz val="11"/><name val="Calibri"/></font>
  <font><b val="true"/><i val="false"/><u val="none"/><sz val="12.5"/><color theme="10"/><name val="Liberation Sans"/></font>
  <font><b/><i/><u val="double"/><color theme="12"/></font>
</fonts>
<fills>
  <fill><patternFill patternType="none"/></fill>
  <fill><patternFill patternType="gray125"/></fill>
  <fill><patternFill patternType="SOLID"><fgColor theme="4" tint="-0.5"/><bgColor indexed="64"/></patternFill></fill>
  <fill><gradientFill degree="90"><stop position="0"><color theme="0"/></stop></gradientFill></fill>
  <fill/>
  <fill><patternFill patternType="darkGrid"><fgColor rgb="8000FF00"/></patternFill></fill>
</fills>
<borders>
  <border><left/><right/><top/><bottom/><diagonal/></border>
  <border><left style="dashed"><color rgb="FFFF0000"/></left><right style="none"><color rgb="FFFF0000"/></right>
    <top style="thin"><color auto="true" rgb="FF00FF00"/></top><bottom style="slantDashDot"><color theme="11"/></bottom>
    <diagonal style="unknownStyle"/></border>
</borders>
<cellXfs>
  <xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>
  <xf numFmtId="0" fontId="1" fillId="2" borderId="1" applyFont="true" applyBorder="TRUE" applyAlignment="true" applyFill="true">
    <alignment horizontal="CENTER" vertical="center" wrapText="true" indent="2" textRotation="255"/></xf>
  <xf numFmtId="14" fontId="2" fillId="5" borderId="1" applyNumberFormat="true"/>
  <xf numFmtId="164" fontId="0" fillId="3" borderId="0" applyNumberFormat="1"/>
  <xf numFmtId="165" fontId="0" fillId="4" borderId="0" applyNumberFormat="1"/>
  <xf numFmtId="46" fontId="0" fillId="9" borderId="9" applyNumberFormat="1" applyBorder="1" applyAlignment="1"><alignment horizontal="right" indent="3"/></xf>
  <xf numFmtId="14" fontId="0" fillId="0" borderId="0"/>
</cellXfs>
</styleSheet>)";

// Cells refer to these entries by position, so the empty ones at 2 and 5 must keep their places.
// The phonetic text in entry 0 is no part of its value, which stays "Hello".
const char* kSharedStrings = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="7" uniqueCount="7">
<si><t>Hello</t><rPh sb="0" eb="1"><t>ハ</t></rPh></si>
<si><r><rPr><b/><sz val="10.5"/><color theme="1"/><rFont val="Liberation Serif"/></rPr><t>A</t></r><!-- a comment --><r><t xml:space="preserve"> B</t></r></si>
<si><t/></si>
<si><t xml:space="preserve"> </t></si>
<si><t>Grüße ✓
zwei</t></si>
<si/>
<si><r><rPr><b val="0"/><i/></rPr><t>x</t></r></si>
</sst>)";

// Merged areas appear both before and after the rows, so marking cells cannot depend on the rows
// having been read first. The last two cells of row 1 and the last row carry no "r" and take the
// position after their predecessor: G1, H1 and row 5.
const char* kSheet = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheetPr><tabColor theme="11"/></sheetPr>
<sheetFormatPr defaultRowHeight="15.75"/>
<cols><col min="2" max="5" width="12.5" customWidth="true" hidden="1"/><col min="6" max="6" width="3"/></cols>
<mergeCells count="1"><mergeCell ref="E1:F1"/></mergeCells>
<sheetData>
  <row r="1" spans="1:8">
    <c r="A1" s="1" t="s"><v>1</v></c>
    <c r="B1" s="2"><v>45000</v></c>
    <c r="C1" s="3"><v>4.500025E4</v></c>
    <c r="D1" s="4" t="n"><v>3.5</v></c>
    <c r="E1" t="inlineStr"><is><t>inline ✓</t></is></c>
    <c r="F1" t="inlineStr"><is><r><rPr><i/></rPr><t>ri</t></r><r><t>ch</t></r></is></c>
    <c><f>SUM(B1:D1)</f><v>45003.5</v></c>
    <c s="5"><v>0.75</v></c>
  </row>
  <row r="3" hidden="true"><c r="A3" t="s" s="2"><v>4</v></c><c r="B3" t="b"><v>1</v></c><c r="C3" t="s"><v>5</v></c></row>
  <row r="4"/>
  <row><c t="s"><v>3</v></c><c s="6"><v>45000</v></c></row>
</sheetData>
<mergeCells><mergeCell ref="A3"/><mergeCell ref="C1:B1"/></mergeCells>
<hyperlinks>
  <hyperlink ref="A1" r:id="rId1" location="Ignored!A1"/>
  <hyperlink ref="B1" location="'O''Neil'!D4"/>
  <hyperlink ref="A3" r:id="rId7" location="Lost!A1"/>
  <hyperlink ref="A1:B1" location="Range!A1"/>
</hyperlinks>
</worksheet>)";

// Relationship ids belong to the part that owns them, so this rId1 has nothing to do with rId1 of
// the workbook. The type is written in unusual case and the link must resolve all the same.
const char* kSheetRelationships = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="HTTP://schemas.openxmlformats.org/officeDocument/2006/relationships/HYPERLINK" Target="https://example.org/a?b=1" TargetMode="External"/>
</Relationships>)";

// GoogleTest makes a new fixture object for each test, so a test may release mWorkbook without
// disturbing the others.
class QuirksWorkbook : public WorkbookTest {
protected:
  // The base set-up comes first because open() writes the package to a path that the base class
  // provides.
  void SetUp() override {
    WorkbookTest::SetUp();
    mWorkbook = open({{"[Content_Types].xml", xml("<Types/>")},
                      {"xl/workbook.xml", xml(kWorkbook)},
                      {"xl/_rels/workbook.xml.rels", xml(kWorkbookRelationships)},
                      {"xl/theme/theme1.xml", xml(kTheme)},
                      {"xl/styles.xml", xml(kStyles)},
                      {"xl/sharedStrings.xml", xml(kSharedStrings)},
                      {"xl/worksheets/sheet1.xml", xml(kSheet)},
                      {"xl/worksheets/_rels/sheet1.xml.rels", xml(kSheetRelationships)},
                      {"xl/chartsheets/sheet1.xml",
                       xml(R"(<chartsheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetPr><tabColor rgb="FF00FF00"/></sheetPr><drawing/></chartsheet>)")},
                      {"xl/worksheets/sheet 2.xml", sheetOf(R"(<sheetData><row r="4"><c r="D4"><v>9.5</v></c></row></sheetData>)")}},
                     "Quirks ✓.xlsx");
    // A fatal failure in SetUp() keeps the test body from running, so the tests can use mWorkbook
    // and mSheet without checking them again.
    ASSERT_TRUE(mWorkbook);
    ASSERT_EQ(mWorkbook->WorksheetCount(), 3);
    mSheet = mWorkbook->Worksheet(0);
  }

  // Holds the workbook alive. A sheet does not: once this pointer is reset, Owner() of a sheet
  // still held returns null.
  std::shared_ptr<Workbook> mWorkbook;
  std::shared_ptr<Worksheet> mSheet;
};

TEST_F(QuirksWorkbook, SheetsResolveByPackageRulesAndKeepTheirOrder) {
  EXPECT_EQ(mSheet->Name(), "Données ✓");
  EXPECT_EQ(mWorkbook->Worksheet(1)->Name(), "Chart1");  // a chart sheet reads as a sheet without rows
  EXPECT_EQ(mWorkbook->Worksheet(1)->PopulatedRowCount(), 0);
  EXPECT_EQ(mWorkbook->Worksheet(1)->TabColor(), QColor(0, 255, 0));
  EXPECT_EQ(mWorkbook->Worksheet(2)->Name(), "O'Neil");
  EXPECT_EQ(mWorkbook->Worksheet(2)->CellValue(3, 3), "9.5");
  // A sheet index past the end gives null, unlike PopulatedRow(), which throws.
  EXPECT_EQ(mWorkbook->Worksheet(3), nullptr);
  EXPECT_EQ(mSheet->Owner(), mWorkbook);
}

TEST_F(QuirksWorkbook, ThemeHasTwelveSlotsAndTintsLighten) {
  const QList<QColor>& theme = mWorkbook->ThemeColors();
  ASSERT_EQ(theme.size(), 12);
  // Slots 0 to 3 hold light 1, dark 1, light 2 and dark 2, each pair swapped against the order in
  // kTheme.
  EXPECT_EQ(theme[0], QColor(255, 255, 255));
  EXPECT_EQ(theme[1], QColor(0, 0, 0));
  EXPECT_EQ(theme[2], QColor(0xEE, 0xEC, 0xE1));
  EXPECT_EQ(theme[3], QColor(31, 73, 125));
  EXPECT_EQ(theme[10], QColor(0x05, 0x63, 0xC1));
  EXPECT_EQ(theme[11], QColor(0x95, 0x4F, 0x72));
  EXPECT_EQ(mSheet->TabColor(), theme[11]);
}

TEST_F(QuirksWorkbook, FlagsReadAsXmlBooleans) {
  // The reference points into an object owned by the workbook's list, so it must not outlive
  // mWorkbook.
  const Format& format = *mWorkbook->Styles()[1];
  EXPECT_TRUE(format.ApplyFont);
  EXPECT_TRUE(format.ApplyBorder);
  EXPECT_TRUE(format.ApplyAlignment);
  EXPECT_TRUE(format.FontBold);
  EXPECT_FALSE(format.FontItalic);
  // The element <u> is present, but its value "none" switches underlining off; presence alone is
  // not enough.
  EXPECT_FALSE(format.FontUnderline);
  EXPECT_EQ(format.FontSize, 12.5f);
  EXPECT_EQ(format.FontName, "Liberation Sans");
  EXPECT_EQ(format.ForegroundColor, QColor(0x05, 0x63, 0xC1));  // hyperlink theme colour 10
  EXPECT_EQ(format.HorizontalAlignment, Format::HorizontalAlignmentValues::Center);
  EXPECT_EQ(format.Indent, 0);  // indents belong to left and right alignment
  EXPECT_EQ(format.VerticalAlignment, Format::VerticalAlignmentValues::Center);
  EXPECT_TRUE(format.AlignmentWrapText);
  EXPECT_EQ(format.AlignmentTextRotation, 255);
}

TEST_F(QuirksWorkbook, FontsFillsAndBordersOfTheFormats) {
  const QList<std::shared_ptr<const Format>>& styles = mWorkbook->Styles();
  ASSERT_EQ(styles.size(), 7);
  const Format& plain = *styles[0];
  EXPECT_FALSE(plain.ApplyFont);
  EXPECT_TRUE(plain.FontName.isEmpty());
  // Equality of these shared pointers means the same object, not merely equal contents.
  EXPECT_EQ(plain.BorderLeft, plain.BorderDiagonal);  // the one no-border object
  EXPECT_EQ(plain.BorderLeft, styles[3]->BorderTop);
  EXPECT_EQ(plain.BorderLeft->Style, Border::BorderStyleValues::None);

  const Format& bordered = *styles[1];
  EXPECT_EQ(bordered.BorderLeft->Style, Border::BorderStyleValues::Dashed);
  EXPECT_EQ(bordered.BorderLeft->BorderColor, QColor(255, 0, 0));
  EXPECT_EQ(bordered.BorderRight, plain.BorderLeft);  // "none" is no border, colour or not
  EXPECT_EQ(bordered.BorderTop->Style, Border::BorderStyleValues::Thin);
  EXPECT_EQ(bordered.BorderTop->BorderColor, QColor(Qt::black));  // automatic colour
  EXPECT_EQ(bordered.BorderBottom->Style, Border::BorderStyleValues::SlantDashDot);
  EXPECT_EQ(bordered.BorderBottom->BorderColor, QColor(0x95, 0x4F, 0x72));
  // A style name the reader does not know becomes a thin line, so the side still shows as
  // bordered.
  EXPECT_EQ(bordered.BorderDiagonal->Style, Border::BorderStyleValues::Thin);

  // The gradient and the empty fill each occupy an entry. If either were skipped, fillId 4 and 5
  // would reach the wrong fill.
  ASSERT_EQ(mWorkbook->Fills().size(), 6);
  const Fill& solid = *bordered.Fill;
  EXPECT_EQ(solid.Pattern, Fill::PatternValues::Solid);
  // The tint works on lightness, not on the channels; halving 4472C4 channel by channel would give
  // (34, 57, 98). Lightness (196 + 68) / 2 = 132 becomes 66. At unchanged saturation the spread is
  // 128 / 246 x 132 = 68.7, which puts the highest channel at 100.3 and the lowest at 31.7, cut to
  // 100 and 31.
  EXPECT_EQ(solid.ForegroundColor, QColor(31, 56, 100));  // accent 1 darkened by half
  EXPECT_EQ(solid.BackgroundColor, QColor(Qt::black));
  // Tells a background that was given, here one that reads as black, from one left out, as in the
  // darkGrid fill below.
  EXPECT_TRUE(solid.HasBackgroundColor);
  EXPECT_EQ(mWorkbook->Fills()[1]->Pattern, Fill::PatternValues::Gray125);
  EXPECT_FALSE(styles[3]->Fill->IsSupported);  // the gradient's placeholder
  EXPECT_TRUE(styles[4]->Fill->IsSupported);   // an empty fill keeps its place
  EXPECT_EQ(styles[4]->Fill->Pattern, Fill::PatternValues::None);
  const Format& dated = *styles[2];
  // Format 2 has no applyFill, yet its fill is in force; font and border without their flags are
  // not, as the last two checks on this format show.
  EXPECT_EQ(dated.Fill->Pattern, Fill::PatternValues::DarkGrid);
  // The file puts alpha first: 80 is 128, then 00 FF 00. QColor takes alpha last.
  EXPECT_EQ(dated.Fill->ForegroundColor, QColor(0, 255, 0, 128));
  EXPECT_FALSE(dated.Fill->HasBackgroundColor);
  EXPECT_FALSE(dated.FontBold);  // no applyFont
  EXPECT_EQ(dated.BorderLeft, plain.BorderLeft);

  const Format& time = *styles[5];
  // An id past the end leaves the pointer null, while a negative id makes the whole workbook fail
  // to open. Code that uses Fill or a border side must therefore expect null, which differs from
  // the shared no-border object.
  EXPECT_EQ(time.Fill, nullptr);        // fill 9 is past the end
  EXPECT_EQ(time.BorderLeft, nullptr);  // border 9 too: the sides stay unset
  EXPECT_EQ(time.HorizontalAlignment, Format::HorizontalAlignmentValues::Right);
  // Right alignment keeps its indent of 3, whereas the centred format 1 reads its indent of 2 as
  // 0.
  EXPECT_EQ(time.Indent, 3);
  // The backslashes of the format code are kept as written in the file; the doubling is C++
  // escaping.
  EXPECT_EQ(styles[3]->FormatCode, "yyyy\\-mm\\-dd");
}

TEST_F(QuirksWorkbook, SharedStringsWithRunsAndWhitespace) {
  const QStringList& strings = mWorkbook->SharedStrings();
  // Runs are joined into one value, "A" and " B" to "A B", and the line break inside entry 4
  // survives.
  EXPECT_EQ(strings, QStringList({"Hello", "A B", "", " ", "Grüße ✓\nzwei", "", "x"}));
  const std::shared_ptr<Cell> a1 = mSheet->Cell(0, 0);
  ASSERT_TRUE(a1);
  EXPECT_EQ(a1->Type, Cell::CellType::Text);
  EXPECT_EQ(a1->Value, "A B");
  ASSERT_EQ(a1->StyleRuns.size(), 2);
  const ExcelReader::Run& bold = a1->StyleRuns[0];
  EXPECT_TRUE(bold.Bold);
  EXPECT_FALSE(bold.Italic);
  // A run holds a whole font size, so 10.5 reads as 10, while the font of a cell format keeps its
  // fraction (12.5).
  EXPECT_EQ(bold.FontSize, 10);
  EXPECT_EQ(bold.FontName, "Liberation Serif");
  // Theme colour 1 is slot 1 after the swap, dark 1, hence black.
  EXPECT_EQ(bold.TextColor, QColor(Qt::black));
  EXPECT_EQ(a1->StyleRuns[1].Text, " B");
  // The second run has no properties of its own; size 0 means that none was given.
  EXPECT_EQ(a1->StyleRuns[1].FontSize, 0);
  const std::shared_ptr<Cell> c3 = mSheet->Cell(2, 2);
  EXPECT_EQ(c3->Value, "");
  EXPECT_TRUE(c3->StyleRuns.isEmpty());
}

// Built-in number formats 14 and 46 make a cell Date, a declared code with date tokens makes it
// CustomDate, and both fill DateValue. Value keeps the text of the file beside it.
TEST_F(QuirksWorkbook, CellsOfEveryKind) {
  const std::shared_ptr<Cell> date = mSheet->Cell(1, 0);
  EXPECT_EQ(date->Type, Cell::CellType::Date);
  EXPECT_EQ(date->Value, "45000");
  // Counted from 1 January 1904 as day 0: 44926 days reach 1 January 2027 and the remaining 74
  // lead to 16 March. The 1900 system would end 1462 days earlier.
  EXPECT_EQ(date->DateValue, QDateTime(QDate(2027, 3, 16), QTime(0, 0)));  // 1904 date system
  const std::shared_ptr<Cell> custom = mSheet->Cell(2, 0);
  EXPECT_EQ(custom->Type, Cell::CellType::CustomDate);
  // 4.500025E4 is 45000.25, and a quarter of a day is 6:00.
  EXPECT_EQ(custom->DateValue, QDateTime(QDate(2027, 3, 16), QTime(6, 0)));
  // The "d" in this format code stands inside quotes, so it is literal text and must not turn 3.5
  // into a date.
  const std::shared_ptr<Cell> number = mSheet->Cell(3, 0);  // a custom format without a date token
  EXPECT_EQ(number->Type, Cell::CellType::Number);
  EXPECT_FALSE(number->DateValue.isValid());
  EXPECT_EQ(number->Format, mWorkbook->Styles()[4]);
  EXPECT_EQ(mSheet->CellValue(4, 0), "inline ✓");
  const std::shared_ptr<Cell> rich = mSheet->Cell(5, 0);
  EXPECT_EQ(rich->Value, "rich");
  ASSERT_EQ(rich->StyleRuns.size(), 2);
  EXPECT_TRUE(rich->StyleRuns[0].Italic);
  // F1 is column 5, so the cell that follows it without a reference lands in column 6.
  const std::shared_ptr<Cell> formula = mSheet->Cell(6, 0);  // no "r": after the cell before
  ASSERT_TRUE(formula);
  EXPECT_EQ(formula->Formula, "SUM(B1:D1)");
  EXPECT_EQ(formula->Value, "45003.5");
  EXPECT_EQ(formula->Type, Cell::CellType::General);
  const std::shared_ptr<Cell> time = mSheet->Cell(7, 0);
  EXPECT_EQ(time->Type, Cell::CellType::Date);
  // The serial 0.75 has no whole days, so the date stays at day 0 of the 1904 system, and three
  // quarters of a day make 18:00.
  EXPECT_EQ(time->DateValue, QDateTime(QDate(1904, 1, 1), QTime(18, 0)));

  const std::shared_ptr<Cell> text = mSheet->Cell(0, 2);  // text keeps its type under a date format
  EXPECT_EQ(text->Type, Cell::CellType::Text);
  EXPECT_EQ(text->Value, "Grüße ✓\nzwei");
  EXPECT_FALSE(text->DateValue.isValid());
  // A boolean cell has no type of its own here: it reads as General with the raw "1".
  EXPECT_EQ(mSheet->Cell(1, 2)->Type, Cell::CellType::General);
  EXPECT_EQ(mSheet->CellValue(1, 2), "1");
}

TEST_F(QuirksWorkbook, RowsEmptyMissingAndUnnumbered) {
  // PopulatedRow() counts the row elements of the file, RowNumber() the position in the sheet from
  // zero. Row 3 is therefore populated row 1 with number 2.
  EXPECT_EQ(mSheet->PopulatedRowCount(), 4);
  EXPECT_EQ(mSheet->PopulatedRow(0)->PopulatedCellCount(), 8);
  EXPECT_FALSE(mSheet->PopulatedRow(0)->Hidden());
  const std::shared_ptr<Row> third = mSheet->PopulatedRow(1);
  EXPECT_EQ(third->RowNumber(), 2);
  EXPECT_TRUE(third->Hidden());
  // An empty row element still counts as a populated row, with no cells.
  EXPECT_EQ(mSheet->PopulatedRow(2)->PopulatedCellCount(), 0);
  const std::shared_ptr<Row> fifth = mSheet->PopulatedRow(3);  // no "r": after the row before
  EXPECT_EQ(fifth->RowNumber(), 4);
  EXPECT_EQ(fifth->CellValue(0), " ");
  EXPECT_EQ(fifth->Cell(1)->Type, Cell::CellType::General);  // a date format that does not apply
  EXPECT_EQ(fifth->PopulatedCell(1)->RowNumber, 4);
  // Row 2 has no element, so looking up a cell there gives null. Populated indexes past the end
  // throw instead.
  EXPECT_EQ(mSheet->Cell(0, 1), nullptr);
  EXPECT_THROW(mSheet->PopulatedRow(4), OutOfBoundsException);
  EXPECT_THROW(fifth->PopulatedCell(2), OutOfBoundsException);
  EXPECT_EQ(mSheet->DefaultRowHeight(), 15.75);
  // Column() indexes the col elements, not the sheet's columns: index 0 is the record for columns
  // 2 to 5 and index 1 the one for column 6. An index outside the list, even -1, yields default
  // values and does not throw.
  EXPECT_TRUE(mSheet->Column(0).HasCustomWidth());
  EXPECT_TRUE(mSheet->Column(0).Hidden());
  EXPECT_EQ(mSheet->Column(0).Width(), 12.5);
  EXPECT_EQ(mSheet->Column(1).Width(), 3);
  EXPECT_EQ(mSheet->Column(2).Width(), 0);
  EXPECT_EQ(mSheet->Column(-1).HasCustomWidth(), false);
}

TEST_F(QuirksWorkbook, MergedAreasAndHyperlinks) {
  // One area from the block before the rows and two from the block after them make a single list.
  ASSERT_EQ(mSheet->CellMergeInfoRecordCount(), 3);
  const std::shared_ptr<const CellMergeInfo> first = mSheet->CellMergeInfoRecord(0);
  EXPECT_EQ(mSheet->Cell(4, 0)->MergeInfo, first);  // listed before the rows, still marked
  EXPECT_EQ(mSheet->Cell(5, 0)->MergeInfo, first);
  EXPECT_EQ(mSheet->Cell(0, 2)->MergeInfo, mSheet->CellMergeInfoRecord(1));  // "A3": one cell
  EXPECT_EQ(mSheet->CellMergeInfoRecord(1)->LastColumn, 0);
  EXPECT_EQ(mSheet->Cell(1, 0)->MergeInfo, nullptr);  // C1:B1 runs backwards and marks nothing
  EXPECT_EQ(mSheet->Cell(2, 0)->MergeInfo, nullptr);

  const std::shared_ptr<const Hyperlink> external = mSheet->Cell(0, 0)->Hyperlink;
  ASSERT_TRUE(external);
  // With both a relationship and a location, the relationship decides. The later link on A1:B1
  // changes neither of the two cells.
  EXPECT_EQ(external->Target, "https://example.org/a?b=1");
  EXPECT_FALSE(external->IsDocumentLink);
  const std::shared_ptr<const Hyperlink> inside = mSheet->Cell(1, 0)->Hyperlink;
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->Target, "'O''Neil'!D4");
  EXPECT_TRUE(inside->IsDocumentLink);
  // A3 also has a location, but it does not step in for the missing relationship, so the cell has
  // no link at all.
  EXPECT_EQ(mSheet->Cell(0, 2)->Hyperlink, nullptr);  // its relationship is missing
}

// Coordinates count from zero and -1 marks a part not given: $D$4 becomes 3, 3 and Sheet1!$A:$A
// has no rows. Of several areas the first is kept, a reference without "$" gets no coordinates,
// and text without "!" ends up whole in the sheet name, as 0.5 does.
TEST_F(QuirksWorkbook, DefinedNamesParseSheetsAndRectangles) {
  struct Expected {
    const char* name;
    const char* sheet;
    qint64 fromColumn, fromRow, toColumn, toRow;
  };
  // The -16 and -14 of "Rows" come from character codes: "1" is 49 and "3" is 51, while column A
  // starts at 65. Sheet names lose their quotes and doubled apostrophes but keep their case, and
  // need not belong to a sheet of the workbook.
  const Expected expected[] = {
      {"Price", "O'Neil", 3, 3, 3, 3},   {"Block", "My Sheet", 0, 0, 1, 1}, {"Whole", "Sheet1", 0, -1, 0, -1},
      {"Rows", "Sheet1", -16, -1, -14, -1},{"Areas", "Sheet1", 0, 0, 1, 1},   {"Plain", "Sheet1", -1, -1, -1, -1},
      {"Half", "0.5", -1, -1, -1, -1},   {"Empty", "", -1, -1, -1, -1},      {"Again", "o'neil", 3, 3, 3, 3},
  };
  // A whole-row reference has no column letters: its row numbers count as letters, and every
  // coordinate comes out negative, marking no single cell.
  const QList<DefinedName>& names = mWorkbook->DefinedNames();
  // Must be fatal, since the loop takes its bound from names and uses it to index expected.
  ASSERT_EQ(names.size(), qsizetype(std::size(expected)));
  for (qsizetype i = 0; i < names.size(); ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(names[i].Name, e.name);
    EXPECT_EQ(names[i].Worksheet, e.sheet) << e.name;
    // Comparing tuples shows all four coordinates at once when one is wrong.
    EXPECT_EQ(std::tuple(names[i].FromColumn, names[i].FromRow, names[i].ToColumn, names[i].ToRow),
              std::tuple(e.fromColumn, e.fromRow, e.toColumn, e.toRow))
        << e.name;
  }
  // The raw text keeps its quotes and dollar signs. This reads through a reference into the
  // workbook, so it has to come before the reset below.
  EXPECT_EQ(names[0].RawReference, "'O''Neil'!$D$4");

  const std::shared_ptr<Worksheet> oneil = mWorkbook->Worksheet(2);
  const std::shared_ptr<Cell> d4 = oneil->Cell(3, 3);
  ASSERT_TRUE(d4->DefinedName(oneil));
  // Again matches this cell too, despite the case of its sheet name, but the earlier entry in the
  // list wins.
  EXPECT_EQ(d4->DefinedName(oneil)->Name, "Price");  // the first of two names for the cell
  // The sheet passed in decides the match, so D4 of another sheet, or of none, has no name.
  EXPECT_FALSE(d4->DefinedName(mSheet));
  EXPECT_FALSE(d4->DefinedName(nullptr));
  // After this, names refers to freed memory and must not be used. The cell and the sheet stay
  // valid through their own shared pointers, but names live in the workbook, so the lookup finds
  // nothing.
  mWorkbook.reset();
  EXPECT_FALSE(d4->DefinedName(oneil));  // the workbook is gone; the sheet still reads
  EXPECT_EQ(oneil->Owner(), nullptr);
  EXPECT_EQ(oneil->CellValue(3, 3), "9.5");
}

}  // namespace
