#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "colour/T7NCMTypes.h"
#include "io/MyDynaPDFMBS.h"

class ColorBarPatchDefinition;
class PatchSet;
namespace Exporter {
class Row;
}

// The PDF report of one measured job: a summary page (the user's report template, or the
// built-in one, with the overall result, the criteria table, the spot-colour tally, the a*b*
// plot and tone-value curves, comments and metadata), followed by data pages with one coloured
// row per patch, turned on their side. A report object serves one request.
class G7Report {
public:
  using Graphics = MyDynaPDFMBS::Graphics;
  // Paints a picture into the square of side `side` from the painter's origin.
  using PictureDrawing = std::function<void(QPainter& painter, double side)>;
  // Reads what the picture of the job shows and answers its drawing; an empty drawing when the
  // job gives nothing to show. It is called on the report's thread, and its drawing may be
  // painted on another while the pages are laid out: the drawing keeps what it needs and reads
  // nothing the job or this thread shares. A drawing painted on the pool is painted in bands on
  // several threads at once, each cut at its band's edges, so it changes nothing while it paints.
  using JobPainter = std::function<PictureDrawing(const std::shared_ptr<PatchSet>& job)>;

  // The painters of the a*b* plot and of the tone-value curves. They live with the graphs, above
  // this library; the shell installs them at start. Without them the report has no pictures.
  // The plot is painted on `pool`, and the pictures are encoded there; the curves, whose colours
  // follow the theme, are painted on the report's own thread. Without a pool, everything is.
  static void setPicturePainters(JobPainter abPlot, JobPainter toneValueCurves, WorkPool* pool);

  explicit G7Report(const std::shared_ptr<PatchSet>& job) : Job(job) {}

  // The scale at which the pages will print, below 1 on a sheet smaller than the page: the data
  // pages then set names no smaller than prints at the floor size. Set before a build.
  double PrintScale = 1;

  // The finished report; nullptr without a job or when a patch is not measured. With a file the
  // report is also written there, replacing an older one only once complete; a failed write
  // raises IOException. Without one nothing is written and the document is held in memory.
  std::shared_ptr<MyDynaPDFMBS> GetReportPDF(const QString& file = {});
  // Writes the report to the file: true only when this build wrote it. An incomplete job or a
  // failed write answers false and leaves an older file at the path as it was.
  bool BuildReport(const QString& file);

  // Where the report prints over the first page of the user's template, for a page of that size,
  // in points from its top left corner. A template's own design keeps out of them: the band
  // across the top (kTemplateBand), the side margins (kPageMargin) and the strip under the footer
  // (kTemplateFoot) are the template's. The template guidelines shipped with the program show them.
  struct TemplateZone {
    QString name;
    QRectF area;
  };
  static QList<TemplateZone> templateZones(const QSizeF& page);
  static constexpr double kPageMargin = 36;
  static constexpr double kTemplateBand = 110;  // from the top edge
  static constexpr double kTemplateFoot = 32;   // from the bottom edge

  // Set by each build, read by its drawing steps (points; W is the summary page's width).
  QColor black50;
  bool Custom = false;            // the summary page is the user's template
  double DataRightMargin = 0;     // W - 223
  std::shared_ptr<PatchSet> Job;
  double ResultColumnCenter = 0;  // W - 243
  double thePageheight = 0;
  double thePageWidth = 0;
  double ToleranceColumnLeft = 0;  // W - 436
  double ValueColumnRight = 0;     // W - 309

private:
  using Columns = QList<double>;  // criterion left, value right, result centre

  std::shared_ptr<MyDynaPDFMBS> buildThePDF(const QString& file);
  QString deviceText() const;
  void addSummaryPage(MyDynaPDFMBS& pdf);
  void setGeometry(double width);
  using Picture = MyDynaPDFMBS::PendingPicture;
  void drawSummary(MyDynaPDFMBS& pdf, Graphics& g, const Picture& abPlot, const Picture& toneCurves);

  // Summary page (G7ReportSummary.cpp).
  void drawHeaderAndFooter(Graphics& g);
  void drawResultPictures(MyDynaPDFMBS& pdf, const Picture& abPlot, const Picture& toneCurves) const;
  void drawOverallResult(Graphics& g);
  void drawComments(Graphics& g);
  void drawMetadata(Graphics& g, bool withToneCurves);

  // Criteria table (G7ReportCriteria.cpp).
  static QString BuildCriteriaString(const QString& label, double tolerance);
  void drawCriteriaNames(Graphics& g);
  void drawCriteriaCells(Graphics& g);
  void drawSpotResults(Graphics& g);
  void DrawDataLine(Graphics& g, const QString& criterion, double value, T7NCM::DEResults result,
                    const Columns& columns, double y);
  void DrawLine(Graphics& g, double y, double rightX);
  void DrawGrayLine(Graphics& g, double y, double rightX);

  // Page furniture (G7ReportFurniture.cpp).
  void DrawTemplate(Graphics& g);
  void drawNumbersBackground(Graphics& g, qint64 pageNumber, const QString& devices);
  void drawPageNumber(qint64 pageNumber, Graphics& g);

  // Data pages (G7ReportDataPages.cpp).
  void drawColors(MyDynaPDFMBS* pdf, const QString& devices);
  std::optional<Graphics> getnextDataPage(MyDynaPDFMBS* pdf, qint64 pageNumber, const QString& devices);
  void drawRow(const Exporter::Row* row, bool header, Graphics& g, double nameWidth, double w, double y, double h,
               const std::shared_ptr<ColorBarPatchDefinition>& patch);
  // The lower edge of each row drawn on the page, header row first.
  void drawGrid(Graphics& g, const QList<double>& rowEdges, double nameWidth, double w, double h,
                double headerBaseline);

  // The side of the pictures on the summary page in points: the a*b* plot alone is larger.
  static double pictureSide(bool withToneCurves) { return withToneCurves ? 80 : 170; }
  // Square pictures of at least 576 pixels, and of `resolution` pixels per inch at their side on
  // the page, begun here and finished when waited for; none (not valid) without a job, a
  // painter or (tone values) a curve.
  Picture getCHPic(bool withToneCurves, int resolution) const;
  Picture getDotGainPIC(int resolution) const;
};
