#include "io/G7Report.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "colour/T7NCMGrading.h"
#include "io/Exporter.h"
#include "io/OEMControl.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/SafeFile.h"
#include "texts/Translations.h"

namespace {

// A US Letter sheet; data pages are the sheet turned on its side.
const QSizeF kSheet(612, 792);
const QSizeF kDataPage = kSheet.transposed();

// Data-page table: a 90-point name column from the left margin, the other 20 columns sharing
// the rest of the width.
constexpr double kMargin = 36;
constexpr double kNameWidth = 90;
constexpr double kColumnWidth = (792 - 2 * kMargin - kNameWidth) / 20;  // 31.5
constexpr double kHeaderBaseline = 110;
constexpr double kRowHeight = 11;
constexpr qsizetype kRowsPerPage = 39;
// The table's groups are divided after these columns: tint, process CMYK, reference, sample,
// densities, colour difference.
constexpr int kGroupEnds[] = {1, 5, 10, 15, 17, 18};

double columnEdge(double k) { return kMargin + kNameWidth + k * kColumnWidth; }

void addTableRow(MyDynaPDFMBS::Page& page, const Exporter::Row& row, double baseline, const QFont& font) {
  for (qint64 k = 0; k < row.count(); ++k) {
    const auto cell = row.at(k);
    if (!cell) continue;
    if (k == 0)
      page.texts << MyDynaPDFMBS::Text{{kMargin + 5, baseline}, cell->ToString(), font, false, kNameWidth - 10};
    else  // numbers end 5 points inside their column, on a whole point
      page.texts << MyDynaPDFMBS::Text{{std::floor(columnEdge(k) - 5), baseline}, cell->ToString(), font, true, 0};
  }
}

void addGrid(MyDynaPDFMBS::Page& page, qsizetype patchRows) {
  const double top = kHeaderBaseline - kRowHeight + 2;
  const double bottom = kHeaderBaseline + patchRows * kRowHeight + 3;
  const double right = columnEdge(20);
  page.lines << QLineF(kMargin, top, right, top) << QLineF(kMargin, top + kRowHeight, right, top + kRowHeight)
             << QLineF(kMargin, bottom, right, bottom) << QLineF(kMargin, top, kMargin, bottom)
             << QLineF(right, top, right, bottom);
  for (int k : kGroupEnds) page.lines << QLineF(columnEdge(k), top, columnEdge(k), bottom);
  page.lines << QLineF(columnEdge(0), top, columnEdge(0), bottom);
}

QString dateText(const QDateTime& stamp) {
  return stamp.isValid() ? stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : Translations::kDateNotRecorded();
}

void addSummaryPage(MyDynaPDFMBS& document, const PatchSet& job) {
  MyDynaPDFMBS::Page& page = document.addPage(kSheet);
  const QFont label = Fonts::font(QStringLiteral("Arial Bold"), 11);
  const QFont value = Fonts::font(QStringLiteral("Arial"), 11);
  page.texts << MyDynaPDFMBS::Text{{kMargin, 60}, OEMControl::GetAppTitle(), Fonts::font(QStringLiteral("Arial Bold"), 18)};
  const QList<std::pair<QString, QString>> facts = {
      {Translations::kJobName(), job.Name},
      {Translations::kDate(), dateText(job.stamp)},
      {Translations::kOverallResults(), T7NCM::DEResultToString(job.getOveralStatus())},
  };
  double baseline = 100;
  for (const auto& [name, text] : facts) {
    page.texts << MyDynaPDFMBS::Text{{kMargin, baseline}, name + u':', label}
               << MyDynaPDFMBS::Text{{kMargin + 120, baseline}, text, value, false, kSheet.width() - 2 * kMargin - 120};
    baseline += 18;
  }
}

void addDataPages(MyDynaPDFMBS& document, const PatchSet& job) {
  const Exporter::Rows table = Exporter::patchesToRowsSimplified(job.getAllPatches());
  const QFont headerFont = Fonts::font(QStringLiteral("Arial Bold"), 6);
  const QFont rowFont = Fonts::font(QStringLiteral("Arial"), 6);
  const QFont titleFont = Fonts::font(QStringLiteral("Arial Bold"), 12);
  for (qsizetype first = 1; first < table.size(); first += kRowsPerPage) {
    MyDynaPDFMBS::Page& page = document.addPage(kDataPage);
    page.texts << MyDynaPDFMBS::Text{{kMargin, 60}, job.Name, titleFont, false, kDataPage.width() - 2 * kMargin};
    addTableRow(page, table.first(), kHeaderBaseline, headerFont);
    const qsizetype rows = std::min(kRowsPerPage, table.size() - first);
    for (qsizetype j = 0; j < rows; ++j)
      addTableRow(page, table.at(first + j), kHeaderBaseline + (j + 1) * kRowHeight, rowFont);
    addGrid(page, rows);
  }
}

void writeFile(const QString& file, const QByteArray& pdf) {
  QString reason;
  if (!SafeFile::write(file, pdf, &reason))
    throw IOException(QStringLiteral("The report could not be written to %1: %2").arg(file, reason));
}

}  // namespace

std::shared_ptr<MyDynaPDFMBS> G7Report::GetReportPDF(const QString& file) const {
  if (!Job || !Job->complete()) return nullptr;
  auto document = std::make_shared<MyDynaPDFMBS>();
  addSummaryPage(*document, *Job);
  addDataPages(*document, *Job);
  if (!file.isEmpty()) writeFile(file, document->PDF());
  return document;
}

bool G7Report::BuildReport(const QString& file) const {
  if (file.isEmpty()) return false;
  try {
    return GetReportPDF(file) != nullptr;
  } catch (const IOException&) {
    return false;
  }
}
