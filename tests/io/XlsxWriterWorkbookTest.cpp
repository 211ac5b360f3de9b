// A workbook written by libxlsxwriter, a writer that lays parts out as the office suites do.
#include <xlsxwriter.h>

#include "WorkbookFixture.h"
#include "io/Row.h"
#include "io/Worksheet.h"

using namespace ExcelReader;

namespace {

// Both tests take their workbook from this one helper, so the two files hold the same content and
// differ only in how the library was told to store it.
class XlsxWriterWorkbook : public WorkbookTest {
protected:
  // Returns void because the ASSERT macros inside need it; what they end on failure is this
  // function, not the test that called it.
  void writeWorkbook(const QString& file, bool constantMemory) {
    lxw_workbook_options options = {};
    // In constant memory mode the library flushes a row as soon as a later one is begun and cannot
    // go back to it. The calls below therefore fill the first sheet strictly from row 0 down to
    // row 6; a cell added out of that order would be lost in the streamed file.
    options.constant_memory = constantMemory;
    lxw_workbook* book = workbook_new_opt(file.toUtf8().constData(), &options);
    ASSERT_NE(book, nullptr);
    lxw_worksheet* data = workbook_add_worksheet(book, "Data ✓");
    lxw_worksheet* second = workbook_add_worksheet(book, "Second");

    lxw_format* heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_italic(heading);
    format_set_underline(heading, LXW_UNDERLINE_SINGLE);
    format_set_font_name(heading, "Liberation Sans");
    format_set_font_size(heading, 14);
    format_set_font_color(heading, 0xFF0000);
    format_set_pattern(heading, LXW_PATTERN_SOLID);
    format_set_bg_color(heading, 0xFFFF00);
    // One call sets all four sides, as does the colour after it, which is why the reading test
    // checks each side for the same style and blue.
    format_set_border(heading, LXW_BORDER_DASHED);
    format_set_border_color(heading, 0x0000FF);
    format_set_align(heading, LXW_ALIGN_CENTER);
    // Horizontal and vertical alignment are kept apart in the format, so this second call adds to
    // the first instead of replacing it.
    format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(heading);
    lxw_format* isoDate = workbook_add_format(book);
    format_set_num_format(isoDate, "yyyy-mm-dd hh:mm");
    lxw_format* shortDate = workbook_add_format(book);
    // Picks a built-in number format by its index, so no format code is given, unlike isoDate. The
    // reader has to know the index as a date: it reports Date here and CustomDate for isoDate.
    format_set_num_format_index(shortDate, 14);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00 \"EUR\"");
    lxw_format* boldRun = workbook_add_format(book);
    format_set_bold(boldRun);

    // The writer takes the row before the column, the reader the column before the row, both from
    // zero: "Größe" goes in at (0, 1) and is read back with CellValue(1, 0).
    worksheet_write_string(data, 0, 0, "Name", heading);
    worksheet_write_string(data, 0, 1, "Größe", heading);
    worksheet_write_number(data, 1, 0, 1.5, nullptr);
    worksheet_write_number(data, 1, 1, 45000.25, isoDate);
    worksheet_write_number(data, 1, 2, 45000, shortDate);
    worksheet_write_number(data, 1, 3, 12.5, money);
    // The library computes nothing, so the result is handed over with the formula: A2 holds 1.5,
    // and 1.5 * 2 = 3.
    worksheet_write_formula_num(data, 1, 4, "=A2*2", nullptr, 3);
    lxw_rich_string_tuple bold = {boldRun, const_cast<char*>("bold ")};
    lxw_rich_string_tuple plain = {nullptr, const_cast<char*>("plain")};
    // The list of runs ends with a null pointer, and the library wants at least two runs. A run
    // with a null format takes the default font.
    lxw_rich_string_tuple* rich[] = {&bold, &plain, nullptr};
    worksheet_write_rich_string(data, 2, 0, rich, nullptr);
    // The text goes into the first cell, and the rest of the area is filled with blank cells
    // carrying the format. Without a format the library would skip those blanks, and the reading
    // test would find no cell at column 2, row 4.
    worksheet_merge_range(data, 3, 0, 4, 2, "merged", boldRun);
    worksheet_write_url(data, 5, 0, "https://example.org/", nullptr);
    // The "internal:" prefix makes this a link to a place in the workbook; the prefix itself is
    // not part of the target that is read back.
    worksheet_write_url(data, 5, 1, "internal:Second!A1", nullptr);
    lxw_row_col_options hidden = {};
    hidden.hidden = 1;
    // The row's options are set before its cell is written, while row 6 is still open for change
    // in either mode.
    worksheet_set_row_opt(data, 6, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
    worksheet_write_string(data, 6, 0, "hidden", nullptr);
    worksheet_set_column(data, 0, 0, 20, nullptr);
    worksheet_set_tab_color(data, 0x00B050);
    worksheet_write_string(second, 0, 0, "second", nullptr);
    // $D$2 is the cell at row 1, column 3, the amount in the money format. The sheet's name is
    // quoted because it holds a blank.
    workbook_define_name(book, "Price", "='Data ✓'!$D$2");
    // The file is put together only here, and the call also frees the book with its sheets and
    // formats, so none of the pointers above may be used after it.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  }
};

TEST_F(XlsxWriterWorkbook, ReadsEverythingTheWriterWrote) {
  writeWorkbook(path("written.xlsx"), false);
  const auto workbook = Workbook::Open(path("written.xlsx"));
  ASSERT_TRUE(workbook);
  ASSERT_EQ(workbook->WorksheetCount(), 2);
  const auto data = workbook->Worksheet(0);
  EXPECT_EQ(data->Name(), "Data ✓");
  EXPECT_EQ(data->TabColor(), QColor(0x00, 0xB0, 0x50));
  EXPECT_EQ(workbook->Worksheet(1)->CellValue(0, 0), "second");

  const auto name = data->Cell(0, 0);
  EXPECT_EQ(name->Type, Cell::CellType::Text);
  EXPECT_EQ(name->Value, "Name");
  const Format& heading = *name->Format;
  EXPECT_TRUE(heading.FontBold);
  EXPECT_TRUE(heading.FontItalic);
  EXPECT_TRUE(heading.FontUnderline);
  EXPECT_EQ(heading.FontName, "Liberation Sans");
  EXPECT_EQ(heading.FontSize, 14);
  EXPECT_EQ(heading.ForegroundColor, QColor(255, 0, 0));
  EXPECT_EQ(heading.Fill->Pattern, Fill::PatternValues::Solid);
  // In a solid fill the colour that shows is the foreground one, so the writer stores the yellow
  // given as background colour there.
  EXPECT_EQ(heading.Fill->ForegroundColor, QColor(255, 255, 0));
  for (const auto& side : {heading.BorderLeft, heading.BorderRight, heading.BorderTop, heading.BorderBottom}) {
    ASSERT_TRUE(side);
    EXPECT_EQ(side->Style, Border::BorderStyleValues::Dashed);
    EXPECT_EQ(side->BorderColor, QColor(0, 0, 255));
  }
  EXPECT_EQ(heading.HorizontalAlignment, Format::HorizontalAlignmentValues::Center);
  EXPECT_EQ(heading.VerticalAlignment, Format::VerticalAlignmentValues::Center);
  EXPECT_TRUE(heading.AlignmentWrapText);
  EXPECT_EQ(data->CellValue(1, 0), "Größe");

  EXPECT_EQ(data->CellValue(0, 1), "1.5");
  EXPECT_EQ(data->Cell(0, 1)->Type, Cell::CellType::General);
  const auto stamp = data->Cell(1, 1);
  EXPECT_EQ(stamp->Type, Cell::CellType::CustomDate);
  // Day 45000 of the 1900 date system is 15 March 2023, and the fraction .25 is a quarter of a
  // day, 6:00. The next cell has no fraction and so reads as midnight.
  EXPECT_EQ(stamp->DateValue, QDateTime(QDate(2023, 3, 15), QTime(6, 0)));
  EXPECT_EQ(stamp->Format->FormatCode, "yyyy-mm-dd hh:mm");
  const auto day = data->Cell(2, 1);
  EXPECT_EQ(day->Type, Cell::CellType::Date);
  EXPECT_EQ(day->DateValue, QDateTime(QDate(2023, 3, 15), QTime(0, 0)));
  EXPECT_EQ(data->Cell(3, 1)->Type, Cell::CellType::General);  // a custom format without a date
  EXPECT_FALSE(data->Cell(3, 1)->DateValue.isValid());
  EXPECT_EQ(data->Cell(4, 1)->Formula, "A2*2");
  EXPECT_EQ(data->Cell(4, 1)->Value, "3");

  const auto rich = data->Cell(0, 2);
  EXPECT_EQ(rich->Value, "bold plain");
  ASSERT_EQ(rich->StyleRuns.size(), 2);
  EXPECT_TRUE(rich->StyleRuns[0].Bold);
  EXPECT_FALSE(rich->StyleRuns[1].Bold);

  const auto merged = data->Cell(0, 3)->MergeInfo;
  ASSERT_TRUE(merged);
  // Columns 0 to 2 and rows 3 to 4, each corner with its column first, where the writer was given
  // the rows first.
  EXPECT_EQ(std::tuple(merged->FirstColumn, merged->FirstRow, merged->LastColumn, merged->LastRow),
            std::tuple(quint16(0), quint32(3), quint16(2), quint32(4)));
  ASSERT_TRUE(data->Cell(2, 4));  // a blank cell the writer fills in
  EXPECT_EQ(data->Cell(2, 4)->MergeInfo, merged);
  EXPECT_EQ(data->CellValue(0, 3), "merged");

  const auto web = data->Cell(0, 5)->Hyperlink;
  ASSERT_TRUE(web);
  EXPECT_EQ(web->Target, "https://example.org/");
  EXPECT_FALSE(web->IsDocumentLink);
  const auto inside = data->Cell(1, 5)->Hyperlink;
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->Target, "Second!A1");
  EXPECT_TRUE(inside->IsDocumentLink);

  EXPECT_TRUE(data->PopulatedRow(6)->Hidden());
  // 20 characters of 7 pixels and 5 pixels of padding make 145; 145 / 7 * 256 cut to a whole
  // number is 5302, and 5302 / 256 is exactly this value, so an exact comparison holds.
  EXPECT_EQ(data->Column(0).Width(), 20.7109375);  // the writer stores the width with its padding
  ASSERT_EQ(workbook->DefinedNames().size(), 1);
  const auto price = data->Cell(3, 1)->DefinedName(data);
  ASSERT_TRUE(price);
  EXPECT_EQ(price->Name, "Price");
}

// Strings stored in the cells themselves must read as Text just like shared ones, down to the last
// row, which is hidden but still has its value.
TEST_F(XlsxWriterWorkbook, ConstantMemoryModeWritesInlineStrings) {
  writeWorkbook(path("streamed.xlsx"), true);
  const auto workbook = Workbook::Open(path("streamed.xlsx"));
  const auto data = workbook->Worksheet(0);
  EXPECT_TRUE(workbook->SharedStrings().isEmpty());
  EXPECT_EQ(data->Cell(1, 0)->Type, Cell::CellType::Text);
  EXPECT_EQ(data->CellValue(1, 0), "Größe");
  EXPECT_EQ(data->CellValue(0, 6), "hidden");
}

}  // namespace
