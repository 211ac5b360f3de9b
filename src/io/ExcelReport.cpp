#include "io/ExcelReport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cmath>
#include <utility>
#include <xlsxwriter.h>

#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMToleranceSet.h"
#include "io/Exporter.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"
#include "texts/Translations.h"

namespace {

// Table column k stands in sheet column k + 2, behind the two swatches.
constexpr lxw_col_t kFirstTableColumn = 2;

// Every call of the writer that can fail is checked: a cell it refused (a text beyond a cell's
// 32,767 characters, a row beyond the sheet's last) would otherwise be missing from a workbook
// that passes for complete.
void check(lxw_error error) {
  if (error != LXW_NO_ERROR) throw IOException(QString::fromUtf8(lxw_strerror(error)));
}

template <typename T>
T* made(T* object) {
  if (!object) throw IOException(QStringLiteral("The workbook writer could not make a part of the workbook."));
  return object;
}

lxw_color_t sheetColour(const QColor& colour) {
  const lxw_color_t rgb = colour.rgb() & LXW_COLOR_MASK;
  return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;  // the writer takes 0 for "no colour"
}

// One workbook being written; closes (and so frees) it on every way out.
class WorkbookFile {
public:
  explicit WorkbookFile(const QString& path) : mBook(made(workbook_new(QFile::encodeName(path).constData()))) {}
  ~WorkbookFile() {
    if (mBook) workbook_close(mBook);
  }
  WorkbookFile(const WorkbookFile&) = delete;
  WorkbookFile& operator=(const WorkbookFile&) = delete;

  lxw_workbook* get() const { return mBook; }
  // Completes the file.
  void close() { check(workbook_close(std::exchange(mBook, nullptr))); }

private:
  lxw_workbook* mBook;
};

class ResultsSheet {
public:
  ResultsSheet(lxw_workbook* book, const T7NCM::ToleranceSet& tolerances)
      : mBook(book), mSheet(made(workbook_add_worksheet(book, "Results"))), mTolerances(tolerances) {
    mBold = made(workbook_add_format(book));
    format_set_bold(mBold);
    mNumber = made(workbook_add_format(book));
    format_set_num_format(mNumber, "###,###,##0.00");
    mHeader = made(workbook_add_format(book));
    format_set_bold(mHeader);
    format_set_font_size(mHeader, 12);
    format_set_bg_color(mHeader, sheetColour(QColor(240, 240, 255)));
    worksheet_freeze_panes(mSheet, 1, kFirstTableColumn);
  }

  // Every header position holds a text cell: an empty one is a fault of the table.
  void writeHeader(const Exporter::Row& header) {
    text(0, 0, QStringLiteral("Ref"), mHeader);
    text(0, 1, QStringLiteral("Samp"), mHeader);
    check(worksheet_set_column(mSheet, 0, 1, 8, nullptr));
    for (qint64 k = 0; k < header.count(); ++k) {
      const auto cell = header.at(k);
      if (!cell) throw NilObjectException(QStringLiteral("Column %1 of the results table has no header.").arg(k));
      const QString title = cell->ToString().trimmed();
      const lxw_col_t column = lxw_col_t(k + kFirstTableColumn);
      check(worksheet_set_column(mSheet, column, column, title.toLower() == u"name" ? 24 : 10, nullptr));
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
        check(worksheet_write_number(mSheet, sheetRow, column, cell->value.toDouble(), mNumber));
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
    check(worksheet_write_string(mSheet, row, column, value.toUtf8().constData(), format));
  }
  void pair(lxw_row_t row, const QString& label, const QString& value) {
    text(row, 2, label, nullptr);
    text(row, 3, value, nullptr);
  }
  // A tolerance that is not a number stays blank, as such values do in the table.
  void number(lxw_row_t row, const QString& label, double value) {
    text(row, 2, label, nullptr);
    if (std::isfinite(value)) check(worksheet_write_number(mSheet, row, 3, value, nullptr));
  }
  lxw_format* swatch(const QColor& colour) {
    lxw_format* format = made(workbook_add_format(mBook));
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

// The workbook of the table, written through a scratch file: the writer needs a file to pack.
QByteArray workbookBytes(const Exporter::Rows& rows, const T7NCM::ToleranceSet& tolerances) {
  QTemporaryFile scratch(QDir::temp().filePath(QStringLiteral("orvel-workbook-XXXXXX.xlsx")));
  if (!scratch.open()) throw IOException(scratch.errorString());
  {
    WorkbookFile book(scratch.fileName());
    ResultsSheet sheet(book.get(), tolerances);
    sheet.writeHeader(rows.first());
    for (qsizetype i = 1; i < rows.size(); ++i) sheet.writeRow(lxw_row_t(i), rows.at(i));
    sheet.writeConditions(lxw_row_t(rows.size() + 1));
    book.close();
  }
  // The writer opened the file afresh by its name: read back what it put there.
  QFile written(scratch.fileName());
  if (!written.open(QIODevice::ReadOnly)) throw IOException(written.errorString());
  return written.readAll();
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
  try {
    return SafeFile::write(OutputFile, workbookBytes(rows, *tol));
  } catch (const RuntimeException&) {
    return false;
  }
}
