// The PDF report read back with Poppler: pages, their sizes and the text on each.
#include <QFile>
#include <QRegularExpression>
#include <poppler-qt6.h>

#include "ReportJobFixture.h"
#include "io/G7Report.h"
#include "platform/Errors.h"

namespace {

class G7ReportTest : public ReportJobTest {
protected:
  static std::unique_ptr<Poppler::Document> load(const QByteArray& pdf) {
    auto document = Poppler::Document::loadFromData(pdf);
    EXPECT_TRUE(document);
    return document;
  }
  static QByteArray readAll(const QString& file) {
    QFile stored(file);
    return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
  }
  static QString pageText(const Poppler::Document& document, int index) { return document.page(index)->text(QRectF()); }
  // The patch names on a page, in order.
  static QStringList patchNames(const QString& text) {
    QStringList names;
    for (const auto& match : QRegularExpression(QStringLiteral("Patch \\d+")).globalMatch(text)) names << match.captured();
    return names;
  }
};

TEST_F(G7ReportTest, A120PatchJobHasASummaryPageAndFourDataPagesWithEveryPatchOnce) {
  auto set = job(120, QStringLiteral("Press 4 run"));
  set->stamp = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3));
  const QString file = path("report.pdf");
  const auto report = G7Report(set).GetReportPDF(file);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->GetPageCount(), 5);

  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const auto document = load(written.readAll());
  ASSERT_EQ(document->numPages(), 5);

  const QString summary = pageText(*document, 0);
  for (const char* expected : {"Vexo Orvel 2", "Job name:", "Press 4 run", "Date:", "2026-03-07 09:05", "Overall results:"})
    EXPECT_TRUE(summary.contains(QString::fromUtf8(expected))) << expected;
  EXPECT_EQ(document->page(0)->pageSizeF(), QSizeF(612, 792));

  QStringList all;
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(document->page(i)->pageSizeF(), QSizeF(792, 612)) << i;
    const QString text = pageText(*document, i);
    EXPECT_TRUE(text.contains(QStringLiteral("Samp L*"))) << "header row on page " << i;
    EXPECT_TRUE(text.contains(QStringLiteral("Press 4 run")));
    const QStringList names = patchNames(text);
    EXPECT_EQ(names.size(), i < 4 ? 39 : 3) << i;
    all << names;
  }
  QStringList expected;
  for (int i = 1; i <= 120; ++i) expected << QStringLiteral("Patch %1").arg(i);
  EXPECT_EQ(all, expected);
}

TEST_F(G7ReportTest, InMemoryReportWritesNoFileAndRendersPagesForPrinting) {
  const auto report = G7Report(job(2)).GetReportPDF();
  ASSERT_TRUE(report);
  EXPECT_TRUE(QDir(root()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(load(report->PDF())->numPages(), 2);
  const QImage page = report->RenderPagePicture(2, 396, 306);
  ASSERT_EQ(page.size(), QSize(396, 306));
  int dark = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
  EXPECT_GT(dark, 100) << "text and grid are drawn";
  EXPECT_TRUE(report->RenderPagePicture(3, 100, 100).isNull());
  EXPECT_TRUE(report->RenderPagePicture(0, 100, 100).isNull());
}

TEST_F(G7ReportTest, NoReportWithoutJobOrWithAnUnmeasuredPatch) {
  EXPECT_FALSE(G7Report(nullptr).GetReportPDF(path("a.pdf")));
  auto set = job(2);
  set->addPatch(spot("Unmeasured", 500, false), false);
  EXPECT_FALSE(G7Report(set).GetReportPDF(path("b.pdf")));
  EXPECT_FALSE(G7Report(std::make_shared<PatchSet>()).GetReportPDF(path("c.pdf")));
  EXPECT_TRUE(QDir(root()).entryList(QDir::Files).isEmpty());
}

TEST_F(G7ReportTest, AFileThatCannotBeWrittenRaisesIOException) {
  EXPECT_THROW(G7Report(job(1)).GetReportPDF(path("missing/report.pdf")), IOException);
}

TEST_F(G7ReportTest, BuildReportAnswersWhetherThisBuildWroteTheFile) {
  const QString file = path("report.pdf");
  EXPECT_TRUE(G7Report(job(1)).BuildReport(file));
  const QByteArray written = readAll(file);
  EXPECT_TRUE(written.startsWith("%PDF"));

  auto unmeasured = job(1);
  unmeasured->addPatch(spot("Unmeasured", 500, false), false);
  EXPECT_FALSE(G7Report(unmeasured).BuildReport(file));
  EXPECT_FALSE(G7Report(job(1)).BuildReport(path("missing/report.pdf")));
  EXPECT_EQ(readAll(file), written) << "the older report stays as it was";
}

}  // namespace
