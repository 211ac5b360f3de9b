#include "io/ExcelReport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <utility>
#include <xlsxwriter.h>

#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMToleranceSet.h"
#include "io/Exporter.h"
#include "model/PatchSet.h"
#include "texts/Translations.h"

namespace {

// Table column k stands in sheet column k + 2, behind the two swatches.
constexpr lxw_col_t kFirstTableColumn = 2;

lxw_color_t sheetColour(const QColor& colour) {
  const lxw_color_t rgb = colour.rgb() & LXW_COLOR_MASK;
  return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;  // the writer takes 0 for "no colour"
}

// One workbook being written; closes (and so frees) it on every way out.
class WorkbookFile {
public:
  explicit WorkbookFile(const QString& path) : mBook(workbook_new(QFile::encodeName(path).constData())) {}
  ~WorkbookFile() {
    if (mBook) workbook_close(mBook);
  }
  WorkbookFile(const WorkbookFile&) = delete;
  WorkbookFile& operator=(const WorkbookFile&) = delete;

  lxw_workbook* get() const { return mBook; }
  // Completes the file; false when the writer could not.
  bool close() { return workbook_close(std::exchange(mBook, nullptr)) == LXW_NO_ERROR; }

private:
  lxw_workbook* mBook;
};

class ResultsSheet {
public:
  ResultsSheet(lxw_workbook* book, const T7NCM::ToleranceSet& tolerances)
      : mBook(book), mSheet(workbook_add_worksheet(book, "Results")), mTolerances(tolerances) {
    mBold = workbook_add_format(book);
    format_set_bold(mBold);
    mNumber = workbook_add_format(book);
    format_set_num_format(mNumber, "###,###,##0.00");
    mHeader = workbook_add_format(book);
    format_set_bold(mHeader);
    format_set_font_size(mHeader, 12);
    format_set_bg_color(mHeader, sheetColour(QColor(240, 240, 255)));
    worksheet_freeze_panes(mSheet, 1, kFirstTableColumn);
  }

  void writeHeader(const Exporter::Row& header) {
    text(0, 0, QStringLiteral("Ref"), mHeader);
    text(0, 1, QStringLiteral("Samp"), mHeader);
    worksheet_set_column(mSheet, 0, 1, 8, nullptr);
    for (qint64 k = 0; k < header.count(); ++k) {
      const auto cell = header.at(k);
      const QString title = cell ? cell->ToString().trimmed() : QString();
      const lxw_col_t column = lxw_col_t(k + kFirstTableColumn);
      worksheet_set_column(mSheet, column, column, title.toLower() == u"name" ? 24 : 10, nullptr);
      text(0, column, title, mHeader);
    }
  }

  // Numbers keep their full value; the sheet shows them with two decimals.
  void writeRow(lxw_row_t sheetRow, const Exporter::Row& row) {
    if (row.count() == 0) return;
    text(sheetRow, 0, QStringLiteral(" "), swatch(row.ReferenceColor));
    text(sheetRow, 1, QStringLiteral(" "), swatch(row.SampleColor));
    for (qint64 k = 0; k < row.count(); ++k) {
      const auto cell = row.at(k);
      const lxw_col_t column = lxw_col_t(k + kFirstTableColumn);
      if (!cell) continue;
      if (cell->isText())
        text(sheetRow, column, cell->value.toString(), nullptr);
      else if (cell->hasNumber())  // a value that is not a number would make the file unreadable
        worksheet_write_number(mSheet, sheetRow, column, cell->value.toDouble(), mNumber);
    }
  }

  // The measurement conditions and tolerances, from the sheet row `top` down.
  void writeConditions(lxw_row_t top) {
    const T7NCM::ToleranceSet& t = mTolerances;
    text(top, 2, Translations::kMeasurementInfo(), mBold);
    pair(top + 1, QStringLiteral("MCond"), T7NCM::MeasurementModeToString(t.defaultMCondition));
    pair(top + 2, QStringLiteral("ill"), t.defaultIll);
    pair(top + 3, QStringLiteral("obs"), t.DefaultObs + QStringLiteral("º"));
    pair(top + 4, QStringLiteral("den status"), t.DefaultDensitystatus);
    text(top + 6, 2, Translations::kTolerance(), mBold);
    pair(top + 7, Translations::kMethod(), T7NCM::DeltaETypeToString(t.DeltaEType));
    number(top + 8, Translations::kSpot(), t.ToleranceSpot);
    number(top + 9, Translations::kSubstrate(), t.ToleranceSubstrate);
    number(top + 10, Translations::kCMY(), t.TolerancePrimary);
    number(top + 11, Translations::kRGB(), t.ToleranceOverpint);
    number(top + 12, Translations::kBlack(), t.ToleranceBlack);
    number(top + 13, Translations::kMaxCMYK(), t.ToleranceAllMax);
    number(top + 14, Translations::kAverageCMYK(), t.toleranceAllAvg);
    text(top + 15, 2, Translations::kGrayTolerances(), mBold);
    number(top + 16, Translations::kMax(), t.ToleranceGrayMax);
    number(top + 17, Translations::kAVG(), t.ToleranceGrayAvg);
    if (!t.CMYKProfileName.trimmed().isEmpty()) {
      text(top + 19, 2, Translations::kReferenceCMYK(), mBold);
      text(top + 19, 3, t.CMYKProfileName, nullptr);
    }
  }

private:
  void text(lxw_row_t row, lxw_col_t column, const QString& value, lxw_format* format) {
    worksheet_write_string(mSheet, row, column, value.toUtf8().constData(), format);
  }
  void pair(lxw_row_t row, const QString& label, const QString& value) {
    text(row, 2, label, nullptr);
    text(row, 3, value, nullptr);
  }
  void number(lxw_row_t row, const QString& label, double value) {
    text(row, 2, label, nullptr);
    worksheet_write_number(mSheet, row, 3, value, nullptr);
  }
  lxw_format* swatch(const QColor& colour) {
    lxw_format* format = workbook_add_format(mBook);
    format_set_bg_color(format, sheetColour(colour));
    return format;
  }

  lxw_workbook* mBook;
  lxw_worksheet* mSheet;
  const T7NCM::ToleranceSet& mTolerances;
  lxw_format* mBold;
  lxw_format* mNumber;
  lxw_format* mHeader;
};

// Moves the finished workbook over the target, replacing an earlier file in one step.
bool replaceTarget(const QString& finished, const QString& target) {
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(finished).constData(), QFile::encodeName(target).constData(), error);
  return !error;
}

}  // namespace

ExcelReport::ExcelReport(const std::shared_ptr<PatchSet>& job, const QString& file) {
  if (!job || file.isEmpty()) return;
  tol = job->getTolerances();
  OutputFile = file;
  const Exporter::Rows rows = Exporter::patchesToRows(job->getAllPatches());
  if (!BuildDocument(rows)) OutputFile.clear();
}

bool ExcelReport::BuildDocument(const Exporter::Rows& rows) {
  if (rows.isEmpty() || OutputFile.isEmpty() || !tol) return false;
  const QFileInfo target(OutputFile);
  QTemporaryFile partial(target.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX").arg(target.fileName())));
  if (!partial.open()) return false;
  partial.close();
  {
    WorkbookFile book(partial.fileName());
    if (!book.get()) return false;
    ResultsSheet sheet(book.get(), *tol);
    sheet.writeHeader(rows.first());
    for (qsizetype i = 1; i < rows.size(); ++i) sheet.writeRow(lxw_row_t(i), rows.at(i));
    sheet.writeConditions(lxw_row_t(rows.size() + 1));
    if (!book.close()) return false;
  }
  // The temporary file was made private to the user; the report is an ordinary document.
  partial.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                         QFileDevice::ReadOther);
  if (!replaceTarget(partial.fileName(), target.absoluteFilePath())) return false;
  partial.setAutoRemove(false);
  return true;
}
