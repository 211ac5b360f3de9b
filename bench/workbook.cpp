// Opening workbooks: rows of ten cells, half of them shared strings, half numbers; the largest
// workbook the default cell limit accepts, rows as wide as a chart's export with three
// measurement conditions at 5 nm, which must open within 2 s and 300 MB, and the same with one
// cell more, refused; and a small hostile file whose sheet inflates to the part limit in empty
// cells, which must be refused (or read) quickly and in little memory; and the shapes a fuzzer
// found, one sheet part of empty rows listed hundreds of times and a sheet beside a quarter of a
// million relationships, cell formats and names, each as found and at the largest of its kind
// that is accepted, all within 2 s and 300 MB. Each reports the reader's peak resident memory.
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "io/IoSettings.h"
#include "io/Workbook.h"
#include "io/Worksheet.h"
#include "io/XmlHelper.h"
#include "io/ZipPackage.h"
#include "platform/Errors.h"
#include "support/ZipFixture.h"

namespace {

constexpr int kColumns = 10;

const QByteArray kWorkbookPart =
    R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Data" r:id="rId1"/></sheets></workbook>)";
const QByteArray kRelationships =
    R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)";
const QByteArray kSheetStart = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
const QByteArray kSheetEnd = "</sheetData></worksheet>";

QString writeWorkbook(const QTemporaryDir& folder, int rows) {
  QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (int i = 0; i < 1000; ++i) strings += "<si><t>Patch " + QByteArray::number(i) + "</t></si>";
  strings += "</sst>";
  QByteArray sheet = kSheetStart;
  sheet.reserve(rows * 400);
  for (int r = 1; r <= rows; ++r) {
    const QByteArray row = QByteArray::number(r);
    sheet += "<row r=\"" + row + "\">";
    for (int c = 0; c < kColumns; ++c) {
      const QByteArray reference = QByteArray(1, char('A' + c)) + row;
      if (c % 2 == 0)
        sheet += "<c r=\"" + reference + "\" t=\"s\"><v>" + QByteArray::number((r * kColumns + c) % 1000) + "</v></c>";
      else
        sheet += "<c r=\"" + reference + "\" s=\"1\"><v>" + QByteArray::number(r * 0.25 + c, 'g', 17) + "</v></c>";
    }
    sheet += "</row>";
  }
  sheet += kSheetEnd;
  const QString path = folder.filePath(QStringLiteral("rows-%1.xlsx").arg(rows));
  writeZip(path, {{"xl/workbook.xml", kWorkbookPart},
                  {"xl/_rels/workbook.xml.rels", kRelationships},
                  {"xl/sharedStrings.xml", strings},
                  {"xl/styles.xml", R"(<styleSheet><cellXfs><xf/><xf numFmtId="2" applyNumberFormat="1"/></cellXfs></styleSheet>)"},
                  {"xl/worksheets/sheet1.xml", sheet}});
  return path;
}

QByteArray columnName(int column) {
  QByteArray name;
  for (int number = column + 1; number > 0; number = (number - 1) / 26) name.prepend(char('A' + (number - 1) % 26));
  return name;
}

// Two for each of the five elements of kWorkbookPart and kRelationships, and one for the sheet
// they list: what the reader counts of a one-sheet workbook besides the sheet's content.
constexpr qint64 kOneSheetCounted = 11;

// Rows of numbers, each cell with its reference as writers give it, that the reader counts as
// `counted`: each row counts as one besides its cells, the last row shorter where the count ends.
QByteArray sheetOfNumbers(qint64 counted) {
  constexpr int kWide = 237;
  QByteArray sheet = kSheetStart;
  sheet.reserve(counted * 24);
  for (qint64 left = counted, r = 1; left > 0; ++r) {
    const QByteArray row = QByteArray::number(r);
    sheet += "<row r=\"" + row + "\">";
    --left;
    for (int c = 0; c < kWide && left > 0; ++c, --left)
      sheet += "<c r=\"" + columnName(c) + row + "\"><v>" + QByteArray::number(((r * 131 + c * 17) % 9973) / 10000.0, 'f', 4) + "</v></c>";
    sheet += "</row>";
  }
  return sheet + kSheetEnd;
}

// A workbook that takes `counted` of the cell limit: its sheet of numbers and what the one-sheet
// package counts besides.
QString writeFullWorkbook(const QTemporaryDir& folder, qint64 counted) {
  const QString path = folder.filePath(QStringLiteral("full-%1.xlsx").arg(counted));
  writeZip(path, {{"xl/workbook.xml", kWorkbookPart},
                  {"xl/_rels/workbook.xml.rels", kRelationships},
                  {"xl/worksheets/sheet1.xml", sheetOfNumbers(counted - kOneSheetCounted)}});
  return path;
}

QByteArray numbered(const char* before, qint64 count, const char* after) {
  QByteArray text;
  for (qint64 i = 0; i < count; ++i) text += before + QByteArray::number(i) + after;
  return text;
}

// One sheet part of `rows` empty rows listed `listings` times.
QString writeRepeatedListing(const QTemporaryDir& folder, int listings, qint64 rows) {
  const QString path = folder.filePath(QStringLiteral("listed-%1-%2.xlsx").arg(listings).arg(rows));
  writeZip(path, {{"xl/workbook.xml", R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)" +
                                          numbered("<sheet name=\"S", listings, "\" r:id=\"rId1\"/>") + "</sheets></workbook>"},
                  {"xl/_rels/workbook.xml.rels", kRelationships},
                  {"xl/worksheets/sheet1.xml", kSheetStart + QByteArray("<row/>").repeated(rows) + kSheetEnd}});
  return path;
}

// A sheet of numbers counted as `sheetCounted` beside `relationships` relationships (the sheet's
// among them), `formats` cell formats and `names` defined names.
QString writeManyParts(const QTemporaryDir& folder, qint64 relationships, qint64 formats, qint64 names, qint64 sheetCounted) {
  const QString path = folder.filePath(QStringLiteral("parts-%1.xlsx").arg(sheetCounted));
  writeZip(path, {{"xl/workbook.xml", R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><definedNames>)" +
                                          numbered("<definedName name=\"N", names, "\">Data!$A$1</definedName>") +
                                          R"(</definedNames><sheets><sheet name="Data" r:id="rId1"/></sheets></workbook>)"},
                  {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)" +
                                                     numbered("<Relationship Id=\"other", relationships - 1, "\" Target=\"other.xml\"/>") +
                                                     "</Relationships>"},
                  {"xl/styles.xml", "<styleSheet><cellXfs>" + QByteArray("<xf/>").repeated(formats) + "</cellXfs></styleSheet>"},
                  {"xl/worksheets/sheet1.xml", sheetOfNumbers(sheetCounted)}});
  return path;
}

// One row of empty cells ("<c/>") up to the part limit: 66 KB deflated, 64 MiB inflated.
QString writeHostileWorkbook(const QTemporaryDir& folder) {
  const QByteArray rowStart = "<row r=\"1\">", rowEnd = "</row>";
  const qint64 cells = (ExcelReader::ZipPackage::kPartLimit - kSheetStart.size() - kSheetEnd.size() - rowStart.size() -
                        rowEnd.size()) / 4;
  const QString path = folder.filePath(QStringLiteral("hostile.xlsx"));
  writeZip(path, {{"xl/workbook.xml", kWorkbookPart},
                  {"xl/_rels/workbook.xml.rels", kRelationships},
                  {"xl/worksheets/sheet1.xml", kSheetStart + rowStart + QByteArray("<c/>").repeated(cells) + rowEnd + kSheetEnd}});
  return path;
}

// Linux keeps a high-water mark of resident memory that can be started afresh, so that the
// fixture's own memory does not count.
void resetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

double peakMemoryMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

void OpenWorkbook(benchmark::State& state) {
  const QTemporaryDir folder;
  const int rows = int(state.range(0));
  const QString path = writeWorkbook(folder, rows);
  resetPeakMemory();
  for (auto _ : state) {
    const auto workbook = ExcelReader::Workbook::Open(path);
    benchmark::DoNotOptimize(workbook->Worksheet(0)->PopulatedRowCount());
  }
  state.counters["cells"] = double(rows) * kColumns;
  state.counters["peak_MiB"] = peakMemoryMiB();
}

// Opens the workbook once per iteration, noting whether it was refused and its peak memory.
void openEach(benchmark::State& state, const QString& path) {
  resetPeakMemory();
  bool refused = false;
  for (auto _ : state) {
    try {
      const auto workbook = ExcelReader::Workbook::Open(path);
      benchmark::DoNotOptimize(workbook->Worksheet(0)->PopulatedRowCount());
    } catch (const IOException&) {
      refused = true;
    }
  }
  state.counters["file_KB"] = double(QFile(path).size()) / 1000;
  state.counters["refused"] = refused;
  state.counters["peak_MiB"] = peakMemoryMiB();
}

// Arg 0: the largest workbook accepted; 1: one cell more.
void OpenWorkbookAtTheCellLimit(benchmark::State& state) {
  const QTemporaryDir folder;
  openEach(state, writeFullWorkbook(folder, IoSettings::kDefaultWorkbookCellLimit + state.range(0)));
  state.counters["cells"] = double(IoSettings::kDefaultWorkbookCellLimit + state.range(0));
}

void OpenHostileWorkbook(benchmark::State& state) {
  const QTemporaryDir folder;
  openEach(state, writeHostileWorkbook(folder));
}

// Arg 0: how often the part is listed; arg 1: 0 for the 799,600 rows found, 1 for the most rows
// accepted beside that many listings (each counts twice as an element of the workbook part and
// once as a sheet, beside the four elements around them, two each).
void OpenRepeatedListing(benchmark::State& state) {
  const QTemporaryDir folder;
  const int listings = int(state.range(0));
  const qint64 rows = state.range(1) == 0 ? 799'600 : IoSettings::kDefaultWorkbookCellLimit - 8 - 3LL * listings;
  openEach(state, writeRepeatedListing(folder, listings, rows));
  state.counters["rows"] = double(rows);
}

// Arg 0: 0 for the workbook found, 249,991 relationships, 249,990 cell formats and 249,980 names
// beside a sheet at the cell limit as a one-sheet workbook took it; 1 for the three parts in equal
// shares as large as they are accepted beside a small sheet; 2 for the costliest two of them, as
// many relationships as their part may hold and the names as many as are accepted beside them.
void OpenManyParts(benchmark::State& state) {
  const QTemporaryDir folder;
  const qint64 limit = IoSettings::kDefaultWorkbookCellLimit;
  constexpr qint64 kSheet = 1000;  // a few rows of numbers
  // Two for each element: the styles' two around the formats, the relationships' root, the
  // workbook part's four besides the names; and one for the listed sheet.
  const qint64 around = 2 * (2 + 1 + 4) + 1;
  qint64 relationships = 249'991, formats = 249'990, names = 249'980, sheet = limit - kOneSheetCounted;
  if (state.range(0) == 1) {
    relationships = formats = names = (limit - around - kSheet) / 6;
    sheet = limit - around - 6 * relationships;
  } else if (state.range(0) == 2) {
    relationships = ExcelReader::XmlDocument::kElementLimit - 1;  // and the root
    formats = 0;
    names = (limit - around - kSheet) / 2 - relationships;
    sheet = limit - around - 2 * (relationships + names);
  }
  openEach(state, writeManyParts(folder, relationships, formats, names, sheet));
  state.counters["parts_elements"] = double(relationships + formats + names);
  state.counters["sheet_counted"] = double(sheet);
}

BENCHMARK(OpenWorkbook)->Arg(10'000)->Arg(70'000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenWorkbookAtTheCellLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenHostileWorkbook)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenRepeatedListing)->Args({400, 0})->Args({400, 1})->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(OpenManyParts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
