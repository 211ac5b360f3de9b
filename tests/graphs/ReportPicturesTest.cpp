// The PDF report with the graphs' own pictures installed, in the light and the dark appearance:
// the a*b* plot and the tone-value curves land beside the criteria table, and pages 1 and 2 are
// written as PNG files into the folder named by ORVEL_SCREENSHOTS for review.
#include <poppler-qt6.h>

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

INSTANTIATE_TEST_SUITE_P(Appearances, ReportPicturesTest, ::testing::Bool(), appearanceName);

}  // namespace
