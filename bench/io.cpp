// Reading and writing the colour interchange formats at the sizes real files reach.
#include <benchmark/benchmark.h>

#include <QStringList>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "io/AdobeColor.h"
#include "io/CGATSReader.h"
#include "io/CxF3.h"
#include "io/CxF3Writer.h"

namespace {

// Each band steps through hundredths: seed 1, band 2 gives (37 + 22) % 100 = 59, so 0.05 + 0.9 *
// 0.59 = 0.581. Values stay between 0.05 and 0.941, and the curves repeat after 100 seeds.
QList<double> reflectances(int seed) {
  QList<double> values;
  for (int b = 0; b < 36; ++b) values << 0.05 + 0.9 * ((seed * 37 + b * 11) % 100) / 100.0;
  return values;
}

// An IT8.7/4-sized chart: 1,617 samples with CMYK and 36 spectral bands.
QByteArray cgatsChart() {
  QStringList columns = {"SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
  // 380 to 730 in steps of 10 is 36 columns, one for each value reflectances() returns; change
  // both together. With the five columns before them a row has 41 fields.
  for (int nm = 380; nm <= 730; nm += 10) columns << QStringLiteral("SPECTRAL_NM%1").arg(nm);
  QStringList lines = {"CGATS.17", "LGOROWLENGTH 33", "BEGIN_DATA_FORMAT", columns.join(u'\t'), "END_DATA_FORMAT", "BEGIN_DATA"};
  for (int i = 0; i < 1617; ++i) {
    // The fields follow the order of the columns above. Cyan and the spectrum both repeat every
    // 100 rows, so only the sample number is unique: the last row has number 1617 and cyan 16.
    QStringList fields = {QString::number(i + 1), QString::number(i % 100), "0", "40", "10"};
    for (double value : reflectances(i)) fields << QString::number(value, 'f', 4);
    lines << fields.join(u'\t');
  }
  lines << "END_DATA";
  return lines.join(u'\n').toUtf8();
}

// Names are unique, while spectra recur after 100 colours, each in an object of its own.
QList<std::shared_ptr<CMColor>> spectra(int count) {
  QList<std::shared_ptr<CMColor>> colours;
  for (int i = 0; i < count; ++i) {
    auto colour = std::make_shared<cmSpectral>(reflectances(i), QStringLiteral("M1"));
    colour->name = QStringLiteral("Colour %1").arg(i);
    colour->DeviceName = QStringLiteral("Spectro");
    colours << colour;
  }
  return colours;
}

AdobeColor swatches(int count) {
  AdobeColor file;
  for (int i = 0; i < count; ++i) {
    AdobeColorBlock block;
    block.Name = QStringLiteral("Swatch %1").arg(i);
    block.values = {double(i % 100), -20.5, 30.25, 0};
    file.ColorBlocks << block;
  }
  return file;
}

// The chart is built once, outside the timed loop. A new reader in each pass makes the text be
// parsed again and gives ToLab() fresh spectra to convert.
void CGATSReadAndConvertToLab(benchmark::State& state) {
  const QByteArray chart = cgatsChart();
  for (auto _ : state) {
    const CGATSReader reader(chart, QStringLiteral("chart.txt"));
    for (const auto& spectrum : reader.ValuesS) benchmark::DoNotOptimize(spectrum->ToLab());
  }
}
BENCHMARK(CGATSReadAndConvertToLab)->Unit(benchmark::kMillisecond);

// The reading alone, without the conversion to Lab.
void CGATSRead(benchmark::State& state) {
  const QByteArray chart = cgatsChart();
  // The temporary reader dies at the end of the statement, so its destruction is timed too.
  for (auto _ : state) benchmark::DoNotOptimize(CGATSReader(chart, QStringLiteral("chart.txt")).ValuesS.size());
}
BENCHMARK(CGATSRead)->Unit(benchmark::kMillisecond);

// The colours are shared by all passes, but each pass fills a new writer, so no output builds up
// from one to the next.
void CxF3Write5000(benchmark::State& state) {
  const auto colours = spectra(5000);
  for (auto _ : state) {
    CxF3Writer writer;
    writer.create(colours, true);
    benchmark::DoNotOptimize(writer.bytes());
  }
}
BENCHMARK(CxF3Write5000)->Unit(benchmark::kMillisecond);

// The input comes from CxF3Writer, so a change in what it writes also changes what is measured
// here.
void CxF3Read5000(benchmark::State& state) {
  CxF3Writer writer;
  writer.create(spectra(5000), true);
  const QByteArray file = writer.bytes();
  for (auto _ : state) benchmark::DoNotOptimize(CxF3::ImportCxF(file, QStringLiteral("library.cxf")));
}
BENCHMARK(CxF3Read5000)->Unit(benchmark::kMillisecond);

void ASEWrite10000(benchmark::State& state) {
  const AdobeColor file = swatches(10000);
  for (auto _ : state) benchmark::DoNotOptimize(file.bytes(AdobeFormats::ASE));
}
BENCHMARK(ASEWrite10000)->Unit(benchmark::kMillisecond);

// The swatches are encoded once before the loop; only decoding them is timed.
void ASERead10000(benchmark::State& state) {
  const QByteArray bytes = swatches(10000).bytes(AdobeFormats::ASE);
  for (auto _ : state) benchmark::DoNotOptimize(AdobeColor(bytes, QStringLiteral("library.ase")).ColorBlocks.size());
}
BENCHMARK(ASERead10000)->Unit(benchmark::kMillisecond);

}  // namespace

// This defines main(), so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
