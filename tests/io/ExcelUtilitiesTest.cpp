/*
 * Checks the conversions between the text a workbook stores and typed values: column names and
 * addresses, serial dates, format codes, numbers, flags and palette colours. The cases are tables
 * or lists of inputs with their expected results, and failing ones in loops print the input where
 * it helps. The date tests share a fixture that changes the TZ variable of the whole process
 * before each test and puts it back afterwards, so their results do not hang on the zone of the
 * machine.
 */
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>

#include "io/ExcelUtilities.h"
#include "io/Worksheet.h"
#include "support/TextPrinting.h"

using namespace ExcelReader;
using namespace ExcelReader::ExcelUtilities;

namespace {

TEST(ExcelUtilities, ColumnNamesConvertBothWays) {
  // Column names count in base 26 without a zero digit, so Z is followed by AA and ZZ by AAA: XFD
  // is 24 * 676 + 6 * 26 + 4 = 16384.
  const std::pair<qint64, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},  {52, "AZ"},
                                                  {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (const auto& [number, name] : cases) {
    EXPECT_EQ(GetExcelColumnName(number), name);
    EXPECT_EQ(ExcelColumnNameToNumber(name), number) << name;
  }
  EXPECT_EQ(ExcelColumnNameToNumber("xfd"), 16384);
  EXPECT_EQ(ExcelColumnNameToNumber(""), 0);
  // Characters are not checked to be letters: '1' has code 49 and 'A' 65, so it counts as 49 - 65
  // + 1 = -15.
  EXPECT_EQ(ExcelColumnNameToNumber("1"), -15);
  EXPECT_EQ(GetExcelColumnName(0), "");
  EXPECT_EQ(GetExcelColumnName(-5), "");
  for (qint64 n = 1; n <= 20000; ++n) ASSERT_EQ(ExcelColumnNameToNumber(GetExcelColumnName(n)), n);
  ExcelColumnNameToNumber(QString(40, u'Z'));  // wraps, never overflows (the sanitizer watches)
}

TEST(ExcelUtilities, CellAddressesGiveZeroBasedIndexes) {
  struct Case {
    const char* address;
    quint16 column;
    quint32 row;
  };
  // One is taken off unsigned numbers: row 0 wraps to 4294967295 and a missing column to 65535. An
  // address without digits leaves the caller's row alone, which is why 77 comes back.
  const Case cases[] = {{"B3", 1, 2},      {"b3", 1, 2},     {"AA10", 26, 9}, {"XFD1048576", 16383, 1048575},
                        {"A0", 0, 4294967295u}, {"C", 2, 77},     {"", 65535, 77}};
  for (const Case& c : cases) {
    quint16 column = 0;
    quint32 row = 77;
    Worksheet::CellAddressToIndexes(c.address, column, row);
    EXPECT_EQ(column, c.column) << c.address;
    EXPECT_EQ(row, c.row) << c.address;
  }
}

// Serial dates under a zone whose offset is neither whole hours nor the test default.
class SerialDates : public ::testing::Test {
protected:
  void SetUp() override { setZone("Asia/Kathmandu"); }
  void TearDown() override { setZone(mPrevious); }
  static void setZone(const QByteArray& zone) {
    qputenv("TZ", zone);
    tzset();
  }

private:
  // Read while the fixture is constructed, before SetUp replaces the variable.
  QByteArray mPrevious = qgetenv("TZ");
};

TEST_F(SerialDates, CountDaysOnTheCalendarInBothSystems) {
  // Proves that the zone took effect; without it the cases below could pass under another zone.
  ASSERT_EQ(QDateTime(QDate(2023, 3, 15), QTime(0, 0)).offsetFromUtc(), 5 * 3600 + 45 * 60);
  struct Case {
    const char* serial;
    QDate date1900;
    QDate date1904;
    QTime time;
  };
  // The 1900 system counts a 29 February 1900 that never was: 59 and 60 both give the 28th, and 61
  // gives 1 March. The 1904 system starts at 1 January 1904 and has a real leap day at 59. Text
  // that is no number counts as 0.
  const Case cases[] = {
      {"0", {1899, 12, 31}, {1904, 1, 1}, {0, 0}},        {"1", {1900, 1, 1}, {1904, 1, 2}, {0, 0}},
      {"59", {1900, 2, 28}, {1904, 2, 29}, {0, 0}},       {"60", {1900, 2, 28}, {1904, 3, 1}, {0, 0}},
      {"61", {1900, 3, 1}, {1904, 3, 2}, {0, 0}},         {"45000", {2023, 3, 15}, {2027, 3, 16}, {0, 0}},
      {"45000.25", {2023, 3, 15}, {2027, 3, 16}, {6, 0}}, {"4.500025E4", {2023, 3, 15}, {2027, 3, 16}, {6, 0}},
      {"45000.5", {2023, 3, 15}, {2027, 3, 16}, {12, 0}}, {"0.75", {1899, 12, 31}, {1904, 1, 1}, {18, 0}},
      {"word", {1899, 12, 31}, {1904, 1, 1}, {0, 0}},
  };
  for (const Case& c : cases) {
    for (const bool date1904 : {false, true}) {
      const QDateTime value = ExcelDateToDate(c.serial, date1904);
      ASSERT_TRUE(value.isValid()) << c.serial;
      EXPECT_EQ(value.date(), date1904 ? c.date1904 : c.date1900) << c.serial << " 1904: " << date1904;
      EXPECT_EQ(value.time(), c.time) << c.serial;
      EXPECT_EQ(value.timeSpec(), Qt::LocalTime);
    }
  }
}

TEST_F(SerialDates, GiveNoDateOutsideTheCalendarOfWorkbooks) {
  // 1e999 is too large for a double. The lower limit belongs to the 1900 system: -1 is still a
  // date in the 1904 one.
  for (const char* serial : {"", "-1", "2958466", "1e300", "-1e300", "1e999"})
    EXPECT_FALSE(ExcelDateToDate(serial).isValid()) << serial;
  EXPECT_EQ(ExcelDateToDate("2958465").date(), QDate(9999, 12, 31));
  EXPECT_EQ(ExcelDateToDate("-1", true).date(), QDate(1903, 12, 31));
}

TEST(ExcelUtilities, DateFormatCodesNeedADateTokenOutsideQuotesAndBrackets) {
  for (const char* code : {"yyyy-mm-dd", "d/m/yy", "h:mm AM/PM", "[h]:mm:ss", "[$-407]dd. mmmm yyyy", "mmm-yy"})
    EXPECT_TRUE(IsDateFormatCode(code)) << code;
  // The letters d, y and s do occur here, but quoted, in brackets or after a backslash.
  for (const char* code : {"", "General", "0.00", "0.00E+00", "#,##0 \"days\"", "[Red]#,##0", "\\d0", "_(* #,##0_)",
                           "@", "\"yyyy\"", "[$USD]0.00"})
    EXPECT_FALSE(IsDateFormatCode(code)) << code;
}

TEST(ExcelUtilities, NumbersAndFlagsAsWorkbooksWriteThem) {
  EXPECT_EQ(Number("10.5"), 10.5);
  EXPECT_EQ(Number("&hFF"), 255);
  EXPECT_EQ(Number("x"), 0);
  EXPECT_EQ(Number("2.9abc"), 2.9);
  EXPECT_EQ(Truncated(-2.9), -2);
  // Larger values are held at 2^53, up to which a double represents every whole number.
  EXPECT_EQ(Truncated(1e300), qint64(1) << 53);
  EXPECT_EQ(Truncated(std::nan("")), 0);
  for (const char* text : {"1", "true", "TRUE", "True"}) EXPECT_TRUE(IsTrue(text)) << text;
  for (const char* text : {"", "0", "false", "yes", "on"}) EXPECT_FALSE(IsTrue(text)) << text;
  EXPECT_EQ(HexByte("1F497D", 2), 0x49);
  EXPECT_EQ(HexByte("ABC", 2), 0xC);  // cut short by the end
  EXPECT_EQ(HexByte("ABC", 4), 0);    // beyond the end
  EXPECT_EQ(HexByte("G1", 0), 0);
}

TEST(ExcelUtilities, IndexedPalette) {
  const std::pair<qint64, QRgb> cases[] = {{0, 0x000000}, {8, 0x000000}, {9, 0xFFFFFF},  {10, 0xFF0000},
                                           {46, 0xCC99FF}, {58, 0x003300}, {63, 0x333333}, {64, 0x000000},
                                           {65, 0xFFFFFF}, {66, 0x000000}, {-1, 0x000000}};
  for (const auto& [index, rgb] : cases) EXPECT_EQ(IndexedColor(index), QColor(QRgb(0xFF000000 | rgb))) << index;
}

}  // namespace
