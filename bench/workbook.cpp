// Opening a workbook of rows of ten cells, half of them shared strings, half numbers.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "io/Workbook.h"
#include "io/Worksheet.h"
#include "support/ZipFixture.h"

namespace {

constexpr int kColumns = 10;

QString writeWorkbook(const QTemporaryDir& folder, int rows) {
  QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (int i = 0; i < 1000; ++i) strings += "<si><t>Patch " + QByteArray::number(i) + "</t></si>";
  strings += "</sst>";
  QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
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
  sheet += "</sheetData></worksheet>";
  const QString path = folder.filePath(QStringLiteral("rows-%1.xlsx").arg(rows));
  writeZip(path,
           {{"xl/workbook.xml",
             R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Data" r:id="rId1"/></sheets></workbook>)"},
            {"xl/_rels/workbook.xml.rels",
             R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
            {"xl/sharedStrings.xml", strings},
            {"xl/styles.xml", R"(<styleSheet><cellXfs><xf/><xf numFmtId="2" applyNumberFormat="1"/></cellXfs></styleSheet>)"},
            {"xl/worksheets/sheet1.xml", sheet}});
  return path;
}

void OpenWorkbook(benchmark::State& state) {
  const QTemporaryDir folder;
  const int rows = int(state.range(0));
  const QString path = writeWorkbook(folder, rows);
  for (auto _ : state) {
    const auto workbook = ExcelReader::Workbook::Open(path);
    benchmark::DoNotOptimize(workbook->Worksheet(0)->PopulatedRowCount());
  }
  state.counters["cells"] = double(rows) * kColumns;
}

BENCHMARK(OpenWorkbook)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
