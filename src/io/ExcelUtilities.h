#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

// Conversions the workbook reader shares: numbers and flags as a workbook writes them,
// column letters, serial dates and colours.
namespace ExcelReader::ExcelUtilities {

// The number at the start of text, hexadecimal after "&h", the full stop as decimal point
// whatever the locale; 0 when the text does not start with a number.
double Number(QStringView text);
inline double Number(const QString& text) { return Number(QStringView(text)); }
// Truncated toward zero and held within ±2^53, so that index arithmetic on it never
// overflows; NaN gives 0.
qint64 Truncated(double value);
// An xsd:boolean flag: "1" or "true" in any letter case.
bool IsTrue(QStringView text);
inline bool IsTrue(const QString& text) { return IsTrue(QStringView(text)); }
// The hexadecimal byte of up to two digits at position; 0 when none starts there.
int HexByte(const QString& text, qsizetype position);

// "A" is 1, "Z" 26, "AA" 27; empty text is 0. Every character counts by its code minus 64.
qint64 ExcelColumnNameToNumber(QStringView name);
inline qint64 ExcelColumnNameToNumber(const QString& name) { return ExcelColumnNameToNumber(QStringView(name)); }
// 1 is "A", 27 "AA"; empty for 0 and below.
QString GetExcelColumnName(qint64 number);

// The local date and time of a serial: days since 31 December 1899 with the year 1900 counted
// as a leap year as the 1900 date system does, and a fraction for the time of day. In the
// 1904 date system serials start 1,462 days later. Invalid for empty text and for serials
// before the system's first day or after 31 December 9999.
QDateTime ExcelDateToDate(const QString& serial, bool date1904 = false);
// Whether a number format code shows a date or a time: a y, m, d, h or s outside quoted
// text, brackets and escaped characters.
bool IsDateFormatCode(const QString& code);

// Hue in degrees from 0 to 360, saturation and lightness from 0 to 1.
void RgbToHsl(const QColor& colour, double& hue, double& saturation, double& lightness);
QColor HslToRgb(double hue, double saturation, double lightness);
double SetColor(double upper, double lower, double huePosition);
// The default palette of indexed colours, 64 system foreground (black) and 65 system
// background (white); black for any other index.
QColor IndexedColor(qint64 index);

}  // namespace ExcelReader::ExcelUtilities
