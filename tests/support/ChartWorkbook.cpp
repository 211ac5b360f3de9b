/*
 * Builds a small workbook in memory and writes it as a zip of four XML parts. Header names and
 * patch texts go into the shared strings first, and the sheet's cells then refer to them by
 * position, so both must keep one order. Numbers are computed from patch, column and condition, so
 * equal settings give equal contents.
 */
#include "support/ChartWorkbook.h"

#include <QList>
#include <QStringList>
#include <utility>

#include "support/ZipFixture.h"

namespace {

// Indexed by condition number, so a chart can have at most 3 conditions.
const char* const kConditions[] = {"M0", "M1", "M2"};

QByteArray escaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

// Column letters have no zero digit, hence the minus one before each division: 25 gives Z, while
// 26 starts as 27, yields A, leaves 1 and yields another A, so AA.
QByteArray columnName(int column) {
  QByteArray name;
  for (int number = column + 1; number > 0; number = (number - 1) / 26) name.prepend(char('A' + (number - 1) % 26));
  return name;
}

// Must follow the order in which write() fills a row and give columns() names: 48 for one
// condition at 10 nm.
QStringList headerNames(const ChartWorkbook& chart) {
  QStringList names{"SampleID", "SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
  for (int c = 0; c < chart.conditions; ++c) {
    const QString condition = QLatin1String(kConditions[c]);
    for (const char* value : {"XYZ_X", "XYZ_Y", "XYZ_Z", "LAB_L", "LAB_A", "LAB_B"})
      names << QLatin1String(value) + QLatin1Char('_') + condition;
    for (int band = 0; band < chart.bands(); ++band)
      names << QStringLiteral("SPECTRAL_NM%1_%2").arg(380 + band * chart.stepNm).arg(condition);
  }
  return names;
}

}  // namespace

void ChartWorkbook::write(const QString& path) const {
  const QStringList header = headerNames(*this);
  QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (const QString& name : header) strings += "<si><t>" + escaped(name) + "</t></si>";
  for (int patch = 1; patch <= patches; ++patch)
    strings += "<si><t>" + QByteArray::number(patch) + "</t></si><si><t>A" + QByteArray::number(patch) + "</t></si>";
  strings += "</sst>";

  QList<QByteArray> names;
  for (int column = 0; column < columns(); ++column) names << columnName(column);
  QByteArray sheet = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
  sheet.reserve(qsizetype(patches + 1) * columns() * 28);
  // With `shared`, the value is an index into the shared texts instead of the number itself.
  const auto cell = [&](int column, const QByteArray& row, const QByteArray& value, bool shared) {
    sheet += "<c r=\"" + names[column] + row + (shared ? "\" t=\"s\"><v>" : "\"><v>") + value + "</v></c>";
  };
  sheet += "<row r=\"1\">";
  for (int column = 0; column < columns(); ++column) cell(column, "1", QByteArray::number(column), true);
  sheet += "</row>";
  for (int patch = 1; patch <= patches; ++patch) {
    const QByteArray row = QByteArray::number(patch + 1);
    sheet += "<row r=\"" + row + "\">";
    // Indexes count from 0, header first: after 48 names, patch 1 has 48 and 49, patch 2 has 50
    // and 51.
    const qsizetype identifier = header.size() + 2 * (patch - 1);
    cell(0, row, QByteArray::number(identifier), true);
    cell(1, row, QByteArray::number(identifier + 1), true);
    // The remainder keeps inks within 0 to 100: patch 40 gets 19, 59, 99 and 38.
    for (int ink = 0; ink < 4; ++ink) cell(2 + ink, row, QByteArray::number((patch * (ink + 3)) % 101), false);
    int column = 6;
    for (int c = 0; c < conditions; ++c) {
      for (int value = 0; value < 6; ++value)
        cell(column++, row, QByteArray::number(((patch * 37 + value * 11 + c) % 9500) / 100.0, 'f', 2), false);
      for (int band = 0; band < bands(); ++band)
        cell(column++, row, QByteArray::number(((patch * 131 + band * 17 + c * 7) % 9973) / 10000.0, 'f', 4), false);
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";

  // The sheet is found through rId1, which must be the same in the workbook part and its
  // relationships.
  writeZip(path, {{"xl/workbook.xml",
                   R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Chart" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
                  {"xl/_rels/workbook.xml.rels",
                   R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
                  {"xl/sharedStrings.xml", strings},
                  {"xl/worksheets/sheet1.xml", sheet}});
}
