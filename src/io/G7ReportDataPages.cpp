// The data pages: the job's short results table, one row per patch painted in the patch's
// reference and sample colours, pages added as the rows need them and turned on their side.
#include <algorithm>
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
// A long name is set smaller down to this size, still read on a print, and then takes as many
// lines of its cell as it needs, its row growing to hold them.
constexpr double kSmallestNameSize = 4.5;
constexpr double kNameSizeStep = 0.25;
// Between a wrapped name and its band's edges.
constexpr double kNamePadding = 0.4;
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

// The dash of a cell without a value is quieter than the figures, grey, where the fill under it
// leaves the grey readable (4.5:1, as small print needs); on a darker or more vivid patch it
// takes the patch's text colour, black or white, as the figures do.
QColor placeholderOn(const QColor& fill) {
  const QColor grey(110, 110, 110);
  return ColourContrast::ratio(grey, fill) >= 4.5 ? grey : ColourContrast::onPatch(fill);
}

bool onSample(qint64 column) {
  return (column >= kFirstSampleColumn && column <= kLastSampleColumn) || column == kSampleDensityColumn;
}

// Where the columns after the first end: x of column k's right edge.
double columnRight(double nameWidth, double w, qint64 k) { return kMargin + nameWidth + double(k) * w; }

const QString kNameFace = QStringLiteral("Arial Bold");

// The smallest size a name is set at on a page printed at `printScale`, so that it prints at the
// floor or above.
double smallestNameSize(double printScale) { return kSmallestNameSize / std::clamp(printScale, 0.25, 1.0); }

// A patch's name as its cell prints it, in the face set, never under `smallest`: the graphics is
// left at the name's size, and the lines are those at that size.
QStringList nameLines(G7Report::Graphics& g, const QString& name, double width, double smallest) {
  double size = std::max(kFontSize, smallest);
  g.setFontSize(size);
  while (g.TextWidth(name) > width && size > smallest) {
    size = std::max(smallest, size - kNameSizeStep);
    g.setFontSize(size);
  }
  return g.TextWidth(name) <= width ? QStringList{name} : g.WrappedLines(name, width);
}

QString nameOf(const Exporter::Row& row) {
  const auto cell = row.count() > 0 ? row.at(0) : nullptr;
  return cell ? cell->ToString() : QString();
}

// The height of a patch row: one line's, or that of the lines its name takes.
double rowHeight(G7Report::Graphics& g, const Exporter::Row& row, double nameWidth, double h, double smallest) {
  g.setFontName(kNameFace);
  const QStringList lines = nameLines(g, nameOf(row), nameWidth - 2 * kGap, smallest);
  return lines.size() < 2 ? h : std::max(h, double(lines.size()) * g.LineSpacing() + 2 * kNamePadding);
}

// The name whole within its cell: on the row's baseline when it takes one line, else its lines
// from the top of the band down.
void drawName(G7Report::Graphics& g, const QString& name, double y, double bandTop, double nameWidth,
              double smallest) {
  const QStringList lines = nameLines(g, name, nameWidth - 2 * kGap, smallest);
  if (lines.size() < 2) {
    g.DrawText(name, kMargin + kGap, y);
  } else {
    double baseline = bandTop + kNamePadding + g.Ascent();
    for (const QString& line : lines) {
      g.DrawText(line, kMargin + kGap, baseline);
      baseline += g.LineSpacing();
    }
  }
  g.setFontSize(kFontSize);
}

}  // namespace

void G7Report::drawColors(MyDynaPDFMBS* pdf, const QString& devices) {
  if (!pdf) return;
  const PatchSet::PatchList patches = Job->getAllPatches();
  Exporter::Rows rows = Exporter::patchesToRowsSimplified(patches);
  if (rows.isEmpty()) return;
  const Exporter::Row header = rows.takeFirst();

  qint64 pageNumber = 2;
  std::optional<Graphics> page;
  QList<double> rowEdges;  // the lower edges of the rows on the page, header row first; none: no page
  double lowestEdge = 0;
  double w = 0;
  for (qsizetype j = 0; j < rows.size(); ++j) {
    if (rowEdges.isEmpty()) {
      page = getnextDataPage(pdf, pageNumber++, devices);
      w = (page->Width() - 2 * kMargin - kNameWidth) / double(header.count() - 1);
      const qint64 rowsPerPage = qint64(std::floor((page->Height() - kFooterSpace - kHeaderBaseline) / kRowHeight));
      lowestEdge = kHeaderBaseline + kBelowBaseline + double(rowsPerPage) * kRowHeight;
      drawRow(&header, true, *page, kNameWidth, w, kHeaderBaseline, kRowHeight, nullptr);
      rowEdges << kHeaderBaseline + kBelowBaseline;
    }
    const double height = rowHeight(*page, rows.at(j), kNameWidth, kRowHeight, smallestNameSize(PrintScale));
    drawRow(&rows.at(j), false, *page, kNameWidth, w, rowEdges.last() + kRowHeight - kBelowBaseline, height, patches.value(j));
    rowEdges << rowEdges.last() + height;
    // A page takes at least one patch row, and no row that would end below its last one's place.
    const bool lastRow = j + 1 == rows.size();
    if (lastRow || rowEdges.last() + rowHeight(*page, rows.at(j + 1), kNameWidth, kRowHeight, smallestNameSize(PrintScale)) > lowestEdge + 1e-9) {
      drawGrid(*page, rowEdges, kNameWidth, w, kRowHeight, kHeaderBaseline);
      rowEdges.clear();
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
  // The band of a taller row grows downwards from where a row of one line begins.
  const double bandTop = y - kRowHeight + kBelowBaseline;
  QColor referenceText = Qt::black;
  QColor sampleText = Qt::black;
  QColor referenceFill = Qt::white, sampleFill = Qt::white;
  if (!header && patch) {
    if (patch->hasReference()) {
      // The numbers are small print on the patch's own colour: black or white by their contrast
      // on it, as on the screen's tables.
      const QColor fill = T7NCM::ScreenSimulation(patch->ReferenceLab());
      referenceText = ColourContrast::onPatch(fill);
      referenceFill = sampleFill = fill;
      g.FillRect(kMargin, bandTop, g.Width() - 2 * kMargin, h, fill);
    }
    if (const auto sample = patch->getSampleLab()) {
      const QColor fill = T7NCM::ScreenSimulation(sample);
      sampleText = ColourContrast::onPatch(fill);
      sampleFill = fill;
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
      g.setColor(placeholderOn(onSample(k) ? sampleFill : referenceFill));
    } else {
      g.setFontName(k == 0 ? kNameFace : cell->isText() ? QStringLiteral("Arial") : QStringLiteral("Courier New Bold"));
      g.setColor(!patch ? QColor(Qt::black) : onSample(k) ? sampleText : referenceText);
    }
    if (k == 0 && header)
      g.DrawShortenedText(text, kMargin + kGap, y, nameWidth - 2 * kGap);
    else if (k == 0)
      drawName(g, text, y, bandTop, nameWidth, smallestNameSize(PrintScale));
    else if (header)  // the titles end on a whole point
      g.DrawText(text, std::floor(std::floor(kMargin + nameWidth) + double(k) * w - kGap) - g.TextWidth(text), y);
    else
      g.DrawText(text, columnRight(nameWidth, w, k) - kGap - g.TextWidth(text), y);
  }
  g.setColor(Qt::black);
}

void G7Report::drawGrid(Graphics& g, const QList<double>& rowEdges, double nameWidth, double w, double h,
                        double headerBaseline) {
  const double top = headerBaseline - h + kBelowBaseline;
  const double height = rowEdges.last() - top;
  const double right = g.Width() - kMargin;
  g.setColor(black50);
  g.setPenSize(0.5);
  for (int m : kGroupEnds) g.DrawLine(columnRight(nameWidth, w, m), top, columnRight(nameWidth, w, m), top + height);
  g.setPenSize(0.25);
  for (qsizetype j = 1; j + 1 < rowEdges.size(); ++j) g.DrawLine(kMargin, rowEdges.at(j), right, rowEdges.at(j));
  g.setColor(Qt::black);
  g.setPenSize(1);
  g.DrawRect(kMargin, top, nameWidth, height);
  g.setPenSize(2);
  g.DrawRect(kMargin, top, right - kMargin, h);
  g.setPenSize(1);
  g.DrawRect(kMargin, top, right - kMargin, height);
}
