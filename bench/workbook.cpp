// Opening workbooks: rows of ten cells, half of them shared strings, half numbers; the largest
// workbook the default cell limit accepts, rows as wide as a chart's export with three
// measurement conditions at 5 nm, which must open within 2 s and 300 MB, and the same with one
// cell more, refused; and a small hostile file whose sheet inflates to the part limit in empty
// cells, which must be refused (or read) quickly and in little memory. Each reports the reader's
// peak resident memory.
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "io/IoSettings.h"
#include "io/Workbook.h"
#include "io/Worksheet.h"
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

// Rows of numbers, each cell with its reference as writers give it, that take the workbook to
// `counted` of its cell limit: its one sheet and each row count as one besides the cells, the
// last row shorter where the count ends.
QString writeFullWorkbook(const QTemporaryDir& folder, qint64 counted) {
  constexpr int kWide = 237;
  QByteArray sheet = kSheetStart;
  sheet.reserve(counted * 24);
  for (qint64 left = counted - 1, r = 1; left > 0; ++r) {
    const QByteArray row = QByteArray::number(r);
    sheet += "<row r=\"" + row + "\">";
    --left;
    for (int c = 0; c < kWide && left > 0; ++c, --left)
      sheet += "<c r=\"" + columnName(c) + row + "\"><v>" + QByteArray::number(((r * 131 + c * 17) % 9973) / 10000.0, 'f', 4) + "</v></c>";
    sheet += "</row>";
  }
  sheet += kSheetEnd;
  const QString path = folder.filePath(QStringLiteral("full-%1.xlsx").arg(counted));
  writeZip(path, {{"xl/workbook.xml", kWorkbookPart},
                  {"xl/_rels/workbook.xml.rels", kRelationships},
                  {"xl/worksheets/sheet1.xml", sheet}});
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

// Arg 0: the largest workbook accepted; 1: one cell more.
void OpenWorkbookAtTheCellLimit(benchmark::State& state) {
  const QTemporaryDir folder;
  const QString path = writeFullWorkbook(folder, IoSettings::kDefaultWorkbookCellLimit + state.range(0));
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
  state.counters["cells"] = double(IoSettings::kDefaultWorkbookCellLimit + state.range(0));
  state.counters["refused"] = refused;
  state.counters["peak_MiB"] = peakMemoryMiB();
}

void OpenHostileWorkbook(benchmark::State& state) {
  const QTemporaryDir folder;
  const QString path = writeHostileWorkbook(folder);
  resetPeakMemory();
  bool refused = false;
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(ExcelReader::Workbook::Open(path));
    } catch (const IOException&) {
      refused = true;
    }
  }
  state.counters["file_KB"] = double(QFile(path).size()) / 1000;
  state.counters["refused"] = refused;
  state.counters["peak_MiB"] = peakMemoryMiB();
}

BENCHMARK(OpenWorkbook)->Arg(10'000)->Arg(70'000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenWorkbookAtTheCellLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenHostileWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
