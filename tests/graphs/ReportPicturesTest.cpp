// The PDF report with the graphs' own pictures installed, in the light and the dark appearance:
// the a*b* plot and the tone-value curves land beside the criteria table, and pages 1 and 2 are
// written as PNG files into the folder named by ORVEL_SCREENSHOTS for review.
#include <QTemporaryDir>
#include <poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "graphs/ReportPictures.h"
#include "io/G7Report.h"
#include "support/GraphsTestSupport.h"
#include "support/ScreenshotsFixture.h"
#include "support/TestWorkPool.h"

namespace {

class ReportPicturesTest : public ScreenshotsOf<GraphsTest> {
protected:
  void TearDown() override {
    G7Report::setPicturePainters({}, {}, nullptr);
    ScreenshotsOf<GraphsTest>::TearDown();
  }

  // Paper, the cyan, magenta and yellow solids with their tints, and a spot orange, every patch
  // measured a little off its aim.
  std::shared_ptr<PatchSet> measuredJob(bool withTints) const {
    auto set = std::make_shared<PatchSet>();
    auto substrate = substratePatch();
    substrate->setReferenceValue(paper());
    set->addPatch(substrate, false);
    set->setMeasurement(substrate, paper(-0.02));
    for (qint64 channel = 0; channel < 3; ++channel) {
      for (const double tint : withTints ? QList<double>{100, 75, 50, 25} : QList<double>{100}) {
        auto patch = processPatch(channel, tint);
        set->addPatch(patch, false);
        set->setMeasurement(patch, ink(channel, tint / 100 * 1.08));
      }
    }
    auto spot = spotPatch(QStringLiteral("Orange"));
    set->addPatch(spot, false);
    set->setMeasurement(spot, orange(1.1));
    set->Name = QStringLiteral("Press 4");
    set->Notes = QStringLiteral("Morning run on coated stock.");
    set->setMetadata({{QStringLiteral("Press"), QStringLiteral("KBA 5")}, {QStringLiteral("Stock"), QStringLiteral("Gloss 135")}});
    return set;
  }

  // Pixels that are neither white nor near it, in a box of the page given in points.
  static int inked(const QImage& page, const QRectF& box, double pixelsPerPoint) {
    const QRect pixels(QPoint(int(box.left() * pixelsPerPoint), int(box.top() * pixelsPerPoint)),
                       QPoint(int(box.right() * pixelsPerPoint), int(box.bottom() * pixelsPerPoint)));
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
      for (int x = pixels.left(); x <= pixels.right(); ++x) count += QColor(page.pixel(x, y)).lightness() < 235;
    return count;
  }
};

TEST_P(ReportPicturesTest, ThePlotAndTheCurvesStandBesideTheTable) {
  ReportPictures::install(&testWorkPool());
  const auto report = G7Report(measuredJob(true)).GetReportPDF();
  ASSERT_TRUE(report);
  const auto document = Poppler::Document::loadFromData(report->PDF());
  ASSERT_TRUE(document);
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  const QImage summary = document->page(0)->renderToImage(144, 144);
  // Each picture fills most of its 80-point square; the gap between them stays white.
  EXPECT_GT(inked(summary, QRectF(409, 227, 78, 78), 2), 78 * 78 * 4 / 2) << "a*b* plot";
  EXPECT_GT(inked(summary, QRectF(494, 227, 78, 78), 2), 78 * 78 * 4 / 20) << "tone-value curves";
  EXPECT_EQ(inked(summary, QRectF(489, 230, 3, 70), 2), 0);
  savePicture(summary, "report-summary");
  savePicture(document->page(1)->renderToImage(144, 144), "report-data");
}

TEST_P(ReportPicturesTest, WithoutTintsThePlotStandsAloneAndLarger) {
  ReportPictures::install(&testWorkPool());
  const auto document = Poppler::Document::loadFromData(G7Report(measuredJob(false)).GetReportPDF()->PDF());
  const QImage summary = document->page(0)->renderToImage(72, 72);
  EXPECT_GT(inked(summary, QRectF(409, 227, 168, 168), 1), 168 * 168 / 2);
}

// The plot of the document that is printed is painted in bands, each on a thread of the pool: it
// shows what the plot painted whole on the report's thread (no pool) shows, no band's edge
// cutting an outline, a halo or the faded plane; only the rims of antialiased lines may differ
// by a level or two. A file's plot is painted whole either way, and its picture is the same to
// the byte.
TEST_P(ReportPicturesTest, ThePlotPaintedInBandsShowsThePlotPaintedWhole) {
  const auto job = measuredJob(false);
  const auto reportWith = [&](WorkPool* pool, const QString& file = {}) {
    ReportPictures::install(pool);
    return G7Report(job).GetReportPDF(file);
  };
  // The plot's square on the summary page as the printing path paints it, at print resolution.
  constexpr double kPixelsAPoint = 600 / 72.0;
  const auto printedPlot = [&](const MyDynaPDFMBS& report) {
    const QRectF square(408, 226, 172, 172);
    QImage picture((square.size() * kPixelsAPoint).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.scale(kPixelsAPoint, kPixelsAPoint);
    painter.translate(-square.topLeft());
    report.Repaint(1, painter);
    return picture;
  };
  const auto inBands = reportWith(&testWorkPool());
  const auto whole = reportWith(nullptr);
  ASSERT_TRUE(inBands && whole);
  const QImage banded = printedPlot(*inBands), painted = printedPlot(*whole);
  int differing = 0, widest = 0;
  for (int y = 0; y < painted.height(); ++y) {
    for (int x = 0; x < painted.width(); ++x) {
      const QRgb a = banded.pixel(x, y), b = painted.pixel(x, y);
      const int step =
          std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      differing += step > 0;
      widest = std::max(widest, step);
    }
  }
  EXPECT_LE(widest, 2);
  EXPECT_LT(differing, painted.width() * painted.height() / 1000);
  EXPECT_GT(inked(painted, QRectF(2, 2, 166, 166), kPixelsAPoint), 166 * 166 * kPixelsAPoint * kPixelsAPoint / 2);

  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("report.pdf"));
  const auto plotInFile = [&](WorkPool* pool) {
    const auto report = reportWith(pool, file);
    EXPECT_TRUE(report);
    if (!report) return std::string();
    QPDF pdf;
    pdf.processMemoryFile("report", report->PDF().constData(), size_t(report->PDF().size()));
    auto images = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getImages();
    EXPECT_EQ(images.size(), 1u);
    if (images.empty()) return std::string();
    const auto data = images.begin()->second.getRawStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  };
  const std::string fileWhole = plotInFile(nullptr);
  ASSERT_FALSE(fileWhole.empty());
  EXPECT_TRUE(plotInFile(&testWorkPool()) == fileWhole) << "a file's plot differs with the pool";
}

INSTANTIATE_TEST_SUITE_P(Appearances, ReportPicturesTest, ::testing::Bool(), appearanceName);

}  // namespace
