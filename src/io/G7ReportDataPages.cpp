// The data pages: the job's short results table, one row per patch painted in the patch's
// reference and sample colours, pages added as the rows need them and turned on their side.
#include <cmath>

#include "colour/CMLab.h"
#include "colour/ColourContrast.h"
#include "colour/T7NCMScreen.h"
#include "io/Exporter.h"
#include "io/G7Report.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"

namespace {

constexpr double kMargin = 36;
constexpr double kNameWidth = 90;
constexpr double kHeaderBaseline = 110;
constexpr double kRowHeight = 11;
// Kept free under the table for the footer.
constexpr double kFooterSpace = 68;
constexpr double kFontSize = 6;
// Between a right-aligned value and its column's edge, and before the name.
constexpr double kGap = 5;
// From a row's baseline down to the lower edge of its band.
constexpr double kBelowBaseline = 3;
// The table's groups are divided after these columns: tint, process CMYK, reference, sample,
// densities, colour difference.
constexpr int kGroupEnds[] = {1, 5, 10, 15, 17, 18};
// Columns on the sample's colour: its L*a*b*C*h and its density.
constexpr int kFirstSampleColumn = 11;
constexpr int kLastSampleColumn = 15;
constexpr int kSampleDensityColumn = 17;

bool onSample(qint64 column) {
  return (column >= kFirstSampleColumn && column <= kLastSampleColumn) || column == kSampleDensityColumn;
}

// Where the columns after the first end: x of column k's right edge.
double columnRight(double nameWidth, double w, qint64 k) { return kMargin + nameWidth + double(k) * w; }

}  // namespace

void G7Report::drawColors(MyDynaPDFMBS* pdf, const QString& devices) {
  if (!pdf) return;
  const PatchSet::PatchList patches = Job->getAllPatches();
  Exporter::Rows rows = Exporter::patchesToRowsSimplified(patches);
  if (rows.isEmpty()) return;
  const Exporter::Row header = rows.takeFirst();

  qint64 pageNumber = 2;
  std::optional<Graphics> page;
  qint64 rowsOnPage = 0;
  qint64 rowsPerPage = 0;
  double w = 0;
  double baseline = kHeaderBaseline;
  for (qsizetype j = 0; j < rows.size(); ++j) {
    if (rowsOnPage == 0) {
      page = getnextDataPage(pdf, pageNumber++, devices);
      w = (page->Width() - 2 * kMargin - kNameWidth) / double(header.count() - 1);
      rowsPerPage = qint64(std::floor((page->Height() - kFooterSpace - kHeaderBaseline) / kRowHeight));
      drawRow(&header, true, *page, kNameWidth, w, kHeaderBaseline, kRowHeight, nullptr);
      rowsOnPage = 1;
      baseline = kHeaderBaseline + kRowHeight;
    }
    drawRow(&rows.at(j), false, *page, kNameWidth, w, baseline, kRowHeight, patches.value(j));
    ++rowsOnPage;
    baseline += kRowHeight;
    if (rowsOnPage > rowsPerPage || j + 1 == rows.size()) {
      drawGrid(*page, rowsOnPage, kNameWidth, w, kRowHeight, kHeaderBaseline);
      rowsOnPage = 0;
    }
  }
  for (qint64 number = 2; number <= pdf->GetPageCount(); ++number) pdf->SetOrientationEx(number, -90);
}

std::optional<G7Report::Graphics> G7Report::getnextDataPage(MyDynaPDFMBS* pdf, qint64 pageNumber,
                                                            const QString& devices) {
  if (!pdf) return std::nullopt;
  pdf->Append();
  pdf->SetPageWidth(thePageheight);
  pdf->SetPageHeight(thePageWidth);
  Graphics g = pdf->PageGraphics();
  drawNumbersBackground(g, pageNumber, devices);
  return g;
}

void G7Report::drawRow(const Exporter::Row* row, bool header, Graphics& g, double nameWidth, double w, double y,
                       double h, const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  if (!row) return;
  const double bandTop = y - h + kBelowBaseline;
  QColor referenceText = Qt::black;
  QColor sampleText = Qt::black;
  if (!header && patch) {
    if (patch->hasReference()) {
      // The numbers are small print on the patch's own colour: black or white by their contrast
      // on it, as on the screen's tables.
      const QColor fill = T7NCM::ScreenSimulation(patch->ReferenceLab());
      referenceText = ColourContrast::onPatch(fill);
      g.FillRect(kMargin, bandTop, g.Width() - 2 * kMargin, h, fill);
    }
    if (const auto sample = patch->getSampleLab()) {
      const QColor fill = T7NCM::ScreenSimulation(sample);
      sampleText = ColourContrast::onPatch(fill);
      g.FillRect(columnRight(nameWidth, w, kFirstSampleColumn - 1), bandTop, 5 * w, h, fill);
      g.FillRect(columnRight(nameWidth, w, kSampleDensityColumn - 1), bandTop, w, h, fill);
    }
  }

  g.setFontSize(kFontSize);
  for (qint64 k = 0; k < row->count(); ++k) {
    const auto cell = row->at(k);
    QString text = cell ? cell->ToString() : QString();
    if (header) {
      g.setFontName(QStringLiteral("Arial Bold"));
    } else if (text.isEmpty()) {  // absent, or a figure that is not a number
      text = QStringLiteral("-");
      g.setFontName(QStringLiteral("Arial"));
      g.setColor(black50);
    } else {
      g.setFontName(k == 0 ? QStringLiteral("Arial Bold") : cell->isText() ? QStringLiteral("Arial") : QStringLiteral("Courier New Bold"));
      g.setColor(!patch ? QColor(Qt::black) : onSample(k) ? sampleText : referenceText);
    }
    if (k == 0 && header)
      g.DrawShortenedText(text, kMargin + kGap, y, nameWidth - 2 * kGap);
    else if (k == 0)
      g.DrawText(text, kMargin + kGap, y);
    else if (header)  // the titles end on a whole point
      g.DrawText(text, std::floor(std::floor(kMargin + nameWidth) + double(k) * w - kGap) - g.TextWidth(text), y);
    else
      g.DrawText(text, columnRight(nameWidth, w, k) - kGap - g.TextWidth(text), y);
  }
  g.setColor(Qt::black);
}

void G7Report::drawGrid(Graphics& g, qint64 rows, double nameWidth, double w, double h, double headerBaseline) {
  const double top = headerBaseline - h + kBelowBaseline;
  const double height = double(rows) * h;
  const double right = g.Width() - kMargin;
  g.setColor(black50);
  g.setPenSize(0.5);
  for (int m : kGroupEnds) g.DrawLine(columnRight(nameWidth, w, m), top, columnRight(nameWidth, w, m), top + height);
  g.setPenSize(0.25);
  for (qint64 j = 2; j < rows; ++j) g.DrawLine(kMargin, top + double(j) * h, right, top + double(j) * h);
  g.setColor(Qt::black);
  g.setPenSize(1);
  g.DrawRect(kMargin, top, nameWidth, height);
  g.setPenSize(2);
  g.DrawRect(kMargin, top, right - kMargin, h);
  g.setPenSize(1);
  g.DrawRect(kMargin, top, right - kMargin, height);
}
