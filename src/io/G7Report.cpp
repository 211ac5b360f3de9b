// The report's build: the document, the summary page's source and geometry, the order of the
// drawing steps, the instruments line and the two pictures.
#include "io/G7Report.h"

#include <QFileInfo>
#include <cmath>

#include "colour/cmSpectral.h"
#include "io/ReportTemplateFile.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "platform/ProcessState.h"
#include "texts/Translations.h"

namespace {

const QSizeF kLetter(612, 792);
// The side the picture painters draw for; a picture of more pixels is the same drawing scaled.
constexpr int kPictureSide = 576;
// Pictures go onto the page at no more than this many pixels per inch: a file is for the
// screen and the office printer, the document that is printed at once for the best printers.
constexpr int kFileResolution = 300;
constexpr int kPrintResolution = 600;

struct PicturePainters {
  G7Report::JobPainter abPlot;
  G7Report::JobPainter toneValueCurves;
  WorkPool* pool = nullptr;
};

PicturePainters& painters() {
  static PicturePainters installed;
  return installed;
}
// A pool handed with the painters may go with the application that handed it.
const ProcessState::OnReset kForgetThePainters([] { painters() = {}; });

// One instrument as the data pages name it.
QString describe(const cmSpectral& sample) {
  QString text = sample.DeviceName + QStringLiteral(" (") + sample.DeviceSN + QStringLiteral("), ") +
                 Translations::kAperture() + QStringLiteral(": ") + T7NCM::ApertureToString(sample.aperture);
  if (sample.DeviceName.trimmed().toLower().contains(QLatin1String("exact")))
    text += QStringLiteral(", NetProfiler: ") + sample.NetProfilerStatus.trimmed();
  return text;
}

// A band of a picture painted in bands is no shorter than this many rows: a halo or a line
// across a band's edge is drawn for each band it falls on.
constexpr int kFewestBandRows = 192;

// A square transparent picture of the drawing, dense enough for `resolution` pixels per inch on
// a square of `points` a side. Given a pool, its bands are painted at once, each by a painter of
// its own whose drawing is cut at the band's edges: the plot at print resolution, painted on one
// thread, was the longest step of a report. Each band's painter maps the drawing onto the same
// pixels as one painter of the whole picture; only where Qt cuts an antialiased line at a band's
// edge may a pixel of its rim come out a level or two (of 255) lighter or darker.
QImage paintedPicture(const G7Report::PictureDrawing& drawing, double points, int resolution, WorkPool* pool) {
  const int pixels = std::max(kPictureSide, int(std::ceil(points / 72 * resolution)));
  QImage picture(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  uchar* const rows = picture.bits();  // taken here: bits() on a band's thread would detach
  const qsizetype bands = WorkPool::sharesOn(pool, pixels, kFewestBandRows);
  WorkPool::runOn(pool, bands, [&](qsizetype share) {
    const int top = int(share * pixels / bands);
    const int bottom = int((share + 1) * pixels / bands);
    QImage band(rows + qsizetype(top) * picture.bytesPerLine(), pixels, bottom - top, picture.bytesPerLine(),
                picture.format());
    band.fill(Qt::transparent);
    QPainter graphics(&band);
    graphics.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    graphics.translate(0, -top);
    graphics.scale(double(pixels) / kPictureSide, double(pixels) / kPictureSide);
    drawing(graphics, kPictureSide);
  });
  return picture;
}

// The picture the painter makes of the job, begun on the pool, or painted when first waited for
// without one; none when there is no job or painter, or the job gives the painter nothing to show.
// Only the document printed at once is painted in bands: a file's picture, of a quarter of the
// pixels, is no longer than the pages' layout beside it and keeps every pixel of one painter.
MyDynaPDFMBS::PendingPicture startPicture(const G7Report::JobPainter& painter, const std::shared_ptr<PatchSet>& job,
                                          double points, int resolution, WorkPool* pool) {
  if (!job || !painter) return {};
  G7Report::PictureDrawing drawing = painter(job);
  if (!drawing) return {};
  WorkPool* const bands = resolution == kPrintResolution ? pool : nullptr;
  return MyDynaPDFMBS::PendingPicture(pool, [drawing = std::move(drawing), points, resolution, bands] {
    return paintedPicture(drawing, points, resolution, bands);
  });
}

}  // namespace

void G7Report::setPicturePainters(JobPainter abPlot, JobPainter toneValueCurves, WorkPool* pool) {
  painters() = {std::move(abPlot), std::move(toneValueCurves), pool};
}

// The plot, the most costly drawing of a report, is painted while the pages are laid out.
G7Report::Picture G7Report::getCHPic(bool withToneCurves, int resolution) const {
  return startPicture(painters().abPlot, Job, pictureSide(withToneCurves), resolution, painters().pool);
}
// The curves read the theme's colours, which belong to this thread: painted here, when the
// summary page is.
G7Report::Picture G7Report::getDotGainPIC(int resolution) const {
  return startPicture(painters().toneValueCurves, Job, pictureSide(true), resolution, nullptr);
}

std::shared_ptr<MyDynaPDFMBS> G7Report::GetReportPDF(const QString& file) { return buildThePDF(file); }

bool G7Report::BuildReport(const QString& file) {
  if (file.isEmpty()) return false;
  try {
    return buildThePDF(file) != nullptr;
  } catch (const IOException&) {
    return false;
  }
}

QString G7Report::deviceText() const {
  QStringList devices;
  for (const auto& patch : Job->getAllPatches()) {
    const auto sample = patch->SampleValue();
    if (!sample) continue;
    const QString description = describe(*sample);
    if (!devices.contains(description)) devices << description;
  }
  return devices.join(QStringLiteral(", ")).trimmed();
}

std::shared_ptr<MyDynaPDFMBS> G7Report::buildThePDF(const QString& file) {
  if (!Job || !Job->complete()) return nullptr;
  const QString devices = deviceText();
  const int resolution = file.isEmpty() ? kPrintResolution : kFileResolution;
  const Picture toneCurves = getDotGainPIC(resolution);
  const Picture abPlot = getCHPic(toneCurves.valid(), resolution);

  auto pdf = std::make_shared<MyDynaPDFMBS>(painters().pool);
  pdf->CreateNewPDF(file);
  pdf->SetResolution(resolution);
  addSummaryPage(*pdf);
  Graphics g = pdf->PageGraphics();
  setGeometry(g.Width());
  if (!Custom) DrawTemplate(g);
  drawSummary(*pdf, g, abPlot, toneCurves);
  drawColors(pdf.get(), devices);

  QString reason;
  if (!pdf->CloseFile(&reason))
    throw IOException(QStringLiteral("The report could not be written to %1: %2").arg(file, reason));
  return pdf;
}

// The first page of the user's template when it can be read and placed, else a US Letter page
// for the built-in one. A template that fails gives the built-in one without a word: the report
// is still wanted, and the settings window is where the template is chosen.
void G7Report::addSummaryPage(MyDynaPDFMBS& pdf) {
  Custom = false;
  const QString templateFile = T7NApp::getReportTemplate();
  pdf.Append();
  if (!templateFile.isEmpty() && QFileInfo(templateFile).isReadable() && pdf.OpenImportFile(templateFile)) {
    pdf.Template = pdf.ImportPage(1);
    if (pdf.Template >= 0) {
      const double width = pdf.GetTemplWidth(pdf.Template);
      const double height = pdf.GetTemplHeight(pdf.Template);
      pdf.SetPageWidth(width);
      pdf.SetPageHeight(height);
      thePageWidth = width;
      thePageheight = height;
      pdf.PageGraphics();
      pdf.PlaceTemplateEx(pdf.Template, 0, 0, width, height);
      Custom = true;
    }
  }
  if (Custom) return;
  pdf.SetPageWidth(kLetter.width());
  pdf.SetPageHeight(kLetter.height());
  thePageWidth = kLetter.width();
  thePageheight = kLetter.height();
}

void G7Report::setGeometry(double width) {
  DataRightMargin = width - 223;
  ToleranceColumnLeft = width - 436;
  ValueColumnRight = ToleranceColumnLeft + 127;
  ResultColumnCenter = ValueColumnRight + 66;
  black50 = QColor(110, 110, 110);
}

void G7Report::drawSummary(MyDynaPDFMBS& pdf, Graphics& g, const Picture& abPlot, const Picture& toneCurves) {
  drawHeaderAndFooter(g);
  drawCriteriaNames(g);
  drawResultPictures(pdf, abPlot, toneCurves);
  drawOverallResult(g);
  drawCriteriaCells(g);
  drawSpotResults(g);
  drawComments(g);
  drawMetadata(g, toneCurves.valid());
}
