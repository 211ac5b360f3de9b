// The spreadsheet report read back through the program's own workbook reader.
#include <QDir>
#include <QFile>
#include <cmath>
#include <limits>

#include "ReportJobFixture.h"
#include "io/ExcelReport.h"
#include "io/Exporter.h"
#include "io/Row.h"
#include "io/Workbook.h"
#include "io/Worksheet.h"
#include "platform/Errors.h"

namespace {

using ExcelReader::Cell;

class ExcelReportTest : public ReportJobTest {
protected:
  std::shared_ptr<ExcelReader::Worksheet> results(const QString& file) {
    const auto book = ExcelReader::Workbook::Open(file);
    EXPECT_EQ(book->WorksheetCount(), 1);
    const auto sheet = book->Worksheet(0);
    EXPECT_EQ(sheet->Name(), "Results");
    return sheet;
  }
  // The files of the test folder, so a leftover temporary workbook shows.
  QStringList filesIn(const QString& folder) const {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
};

TEST_F(ExcelReportTest, ResultsSheetHoldsHeaderRowsAsNumbersAndTheConditions) {
  const auto set = job(3);
  const QString file = path("out/report.xlsx");
  ASSERT_TRUE(QDir().mkpath(path("out")));
  const ExcelReport report(set, file);
  ASSERT_TRUE(report.written());
  EXPECT_EQ(filesIn(path("out")), QStringList{"report.xlsx"});

  const auto sheet = results(file);
  EXPECT_EQ(sheet->CellValue(0, 0), "Ref");
  EXPECT_EQ(sheet->CellValue(1, 0), "Samp");
  EXPECT_EQ(sheet->CellValue(2, 0), "Name");
  EXPECT_EQ(sheet->CellValue(3, 0), "TV");
  EXPECT_EQ(sheet->CellValue(2 + 85, 0), "Device S/N");
  const auto rows = Exporter::patchesToRows(set->getAllPatches());
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(sheet->CellValue(2, i), QStringLiteral("Patch %1").arg(i));
    const auto deltaE = sheet->Cell(2 + 18, i);
    ASSERT_TRUE(deltaE);
    EXPECT_NE(deltaE->Type, Cell::CellType::Text) << "a number cell, not a text";
    EXPECT_DOUBLE_EQ(deltaE->Value.toDouble(), rows.at(i).at(18)->value.toDouble()) << "full value, not rounded";
    EXPECT_EQ(sheet->CellValue(2 + 21, i), "Pass");
  }
  // Three patches: a blank row 5, the block from row 6 (C6) on.
  EXPECT_FALSE(sheet->Cell(2, 4));
  EXPECT_EQ(sheet->CellValue(2, 5), "Measurement info");
  EXPECT_EQ(sheet->CellValue(2, 6), "MCond");
  EXPECT_EQ(sheet->CellValue(3, 6), "M0");
  EXPECT_EQ(sheet->CellValue(3, 8), QStringLiteral("2º"));
  EXPECT_EQ(sheet->CellValue(2, 11), "Tolerance");
  EXPECT_EQ(sheet->CellValue(3, 12), "CIE2000");
  EXPECT_DOUBLE_EQ(sheet->CellValue(3, 13).toDouble(), 3.0);
  EXPECT_EQ(sheet->CellValue(2, 20), QStringLiteral("Gray ∆wL / ∆wCH ≤"));
  EXPECT_FALSE(sheet->Cell(2, 24)) << "no profile name, no Reference CMYK row";
}

TEST_F(ExcelReportTest, AnEarlierFileIsReplaced) {
  const QString file = path("report.xlsx");
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("not a workbook");
  old.close();
  ASSERT_TRUE(ExcelReport(job(1), file).written());
  EXPECT_EQ(results(file)->CellValue(2, 1), "Patch 1");
}

TEST_F(ExcelReportTest, AFailedWriteLeavesNoFileAndKeepsWhatStoodThere) {
  // A folder that does not exist.
  EXPECT_FALSE(ExcelReport(job(1), path("missing/report.xlsx")).written());
  EXPECT_FALSE(QFile::exists(path("missing/report.xlsx")));
  // A folder of that name cannot be replaced by the workbook.
  ASSERT_TRUE(QDir().mkpath(path("out/taken.xlsx/inside")));
  EXPECT_FALSE(ExcelReport(job(1), path("out/taken.xlsx")).written());
  EXPECT_TRUE(QDir(path("out/taken.xlsx/inside")).exists());
  EXPECT_TRUE(filesIn(path("out")).isEmpty()) << filesIn(path("out")).join(", ").toStdString();
}

TEST_F(ExcelReportTest, NothingHappensWithoutJobOrFileAndAnUnmeasuredPatchRaises) {
  EXPECT_FALSE(ExcelReport(nullptr, path("a.xlsx")).written());
  EXPECT_FALSE(ExcelReport(job(1), {}).written());
  auto set = job(1);
  set->addPatch(spot("Unmeasured", 500, false), false);
  EXPECT_THROW(ExcelReport(set, path("b.xlsx")), NilObjectException);
  EXPECT_FALSE(QFile::exists(path("a.xlsx")));
  EXPECT_FALSE(QFile::exists(path("b.xlsx")));
}

TEST_F(ExcelReportTest, ValuesThatAreNotNumbersLeaveTheirCellsEmpty) {
  ExcelReport report(nullptr, {});
  report.OutputFile = path("odd.xlsx");
  report.tol = std::make_shared<T7NCM::ToleranceSet>();
  Exporter::Row header;
  for (const char* title : {"Name", "A", "B", "C"}) header.add(std::make_shared<Exporter::Cell>(title, Exporter::Cell::Datatypes::Text));
  Exporter::Row row(4);
  row.addAt(std::make_shared<Exporter::Cell>("x", Exporter::Cell::Datatypes::Text), 0);
  row.addAt(std::make_shared<Exporter::Cell>(std::numeric_limits<double>::quiet_NaN(), Exporter::Cell::Datatypes::LabValue), 1);
  row.addAt(std::make_shared<Exporter::Cell>(std::numeric_limits<double>::infinity(), Exporter::Cell::Datatypes::Difference), 2);
  row.addAt(std::make_shared<Exporter::Cell>(1.5, Exporter::Cell::Datatypes::Difference), 3);
  ASSERT_TRUE(report.BuildDocument({header, row}));
  const auto sheet = results(path("odd.xlsx"));
  EXPECT_FALSE(sheet->Cell(3, 1));
  EXPECT_FALSE(sheet->Cell(4, 1));
  EXPECT_EQ(sheet->CellValue(5, 1), "1.5");
}

}  // namespace
