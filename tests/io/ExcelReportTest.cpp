// The spreadsheet report read back through the program's own workbook reader.
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "ReportJobFixture.h"
#include "io/ExcelReport.h"
#include "io/Exporter.h"
#include "io/Row.h"
#include "io/Workbook.h"
#include "io/Worksheet.h"
#include "io/ZipPackage.h"
#include "platform/Errors.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"

namespace {

using ExcelReader::Cell;

class ExcelReportTest : public ReportJobTest {
protected:
  // Uses EXPECT rather than ASSERT because ASSERT returns without a value and so works in void
  // functions only.
  std::shared_ptr<ExcelReader::Worksheet> results(const QString& file) {
    const auto book = ExcelReader::Workbook::Open(file);
    EXPECT_EQ(book->WorksheetCount(), 1);
    const auto sheet = book->Worksheet(0);
    EXPECT_EQ(sheet->Name(), "Results");
    return sheet;
  }
  // The files of the test folder, so a leftover temporary workbook shows.
  QStringList filesIn(const QString& folder) const {
    // Hidden files are included so that a temporary file whose name starts with a dot is seen.
    // Folders are not listed.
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
  // CellValue takes the column first, then the row, both from 0. The two swatches fill columns 0
  // and 1, so column n of the table stands in sheet column 2 + n, here 85 in column 87.
  EXPECT_EQ(sheet->CellValue(2 + 85, 0), "Device S/N");
  // Row 0 holds the titles, so patch i is in rows[i], the same index as its row in the sheet.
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

// A part of a workbook file as it stands in the package.
QByteArray partOf(const QString& file, const QString& name) {
  ExcelReader::ZipPackage package(file);
  const auto part = package.open(name);
  EXPECT_TRUE(part) << qPrintable(name);
  // The content arrives in pieces, and an empty piece marks the end. A missing part fails the test
  // but still returns, with empty content.
  QByteArray content;
  if (part)
    for (QByteArray piece = part->next(); !piece.isEmpty(); piece = part->next()) content += piece;
  return content;
}

// The attributes of each element of that name in an XML part, in document order.
QList<QXmlStreamAttributes> elementsOf(const QByteArray& xml, const QString& name) {
  QList<QXmlStreamAttributes> found;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd())
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name) found << reader.attributes();
  return found;
}

TEST_F(ExcelReportTest, UnzippedSheetHasItsPanesWidthsFillsAndFormats) {
  const auto set = job(3);
  // A tolerance set of its own changes two things against the first test: the observer becomes 10
  // and there is a profile name, with blanks at both ends to show whether it is trimmed.
  auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
  tolerances->DefaultObs = QStringLiteral("10");
  tolerances->CMYKProfileName = QStringLiteral(" Coated FOGRA39 ");
  set->setTolerances(tolerances);
  const QString file = path("report.xlsx");
  ASSERT_TRUE(ExcelReport(set, file).written());

  const QByteArray xml = partOf(file, QStringLiteral("xl/worksheets/sheet1.xml"));
  const auto panes = elementsOf(xml, QStringLiteral("pane"));
  ASSERT_EQ(panes.size(), 1);
  // The two swatch columns and the header row stay in view, so the part that scrolls starts at the
  // third column and second row, C2.
  EXPECT_EQ(panes.first().value("xSplit"), u"2");
  EXPECT_EQ(panes.first().value("ySplit"), u"1");
  EXPECT_EQ(panes.first().value("topLeftCell"), u"C2");
  EXPECT_EQ(panes.first().value("state"), u"frozen");
  // The writer adds its padding to the width given: whole widths 8, 24 for "Name", else 10.
  std::map<int, int> widths;
  // One col element can stand for a run of columns from min to max, counted from 1, so it is
  // spread over them. Rounding down drops the padding.
  for (const auto& column : elementsOf(xml, QStringLiteral("col")))
    for (int k = column.value("min").toInt(); k <= column.value("max").toInt(); ++k)
      widths[k] = int(std::floor(column.value("width").toDouble()));
  // Two swatch columns and the table's 86, whose last index is 85.
  ASSERT_EQ(widths.size(), 2u + 86u);
  EXPECT_EQ(widths[1], 8);
  EXPECT_EQ(widths[2], 8);
  EXPECT_EQ(widths[3], 24);
  for (int k = 4; k <= 88; ++k) EXPECT_EQ(widths[k], 10) << k;
  EXPECT_TRUE(partOf(file, QStringLiteral("xl/sharedStrings.xml")).contains("<t>10\xC2\xBA</t>")) << "10º";

  const auto sheet = results(file);
  // Gives null both for a cell that is absent and for one without a format, so callers check the
  // result before they use it.
  const auto formatAt = [&](int column, int row) {
    const auto cell = sheet->Cell(column, row);
    return cell ? cell->Format : nullptr;
  };
  const auto header = formatAt(0, 0);
  ASSERT_TRUE(header && header->Fill);
  EXPECT_TRUE(header->FontBold);
  EXPECT_EQ(header->FontSize, 12);
  EXPECT_EQ(header->Fill->ForegroundColor, QColor(240, 240, 255));
  // Compares the format pointers, not their contents: cells of one style must share one format
  // object.
  EXPECT_EQ(formatAt(40, 0), header) << "every header cell alike";
  const auto rows = Exporter::patchesToRows(set->getAllPatches());
  for (int i = 1; i <= 3; ++i) {
    // The rows are made again from the same job, so the fills are checked against the colours the
    // exporter works out and not against fixed ones.
    for (const auto& [column, colour] : {std::pair{0, rows.at(i).ReferenceColor}, std::pair{1, rows.at(i).SampleColor}}) {
      const auto swatch = formatAt(column, i);
      ASSERT_TRUE(swatch && swatch->Fill) << column << "/" << i;
      EXPECT_EQ(swatch->Fill->ForegroundColor, colour) << column << "/" << i;
      EXPECT_EQ(sheet->CellValue(column, i), " ");
    }
    ASSERT_TRUE(formatAt(2 + 6, i));
    // The format only rounds what is displayed to two decimals; the first test checks that a cell
    // keeps its full value.
    EXPECT_EQ(formatAt(2 + 6, i)->FormatCode, "###,###,##0.00");
    // A cell without any format counts as plain too, here and for MCond below.
    EXPECT_FALSE(formatAt(2, i) && formatAt(2, i)->FontBold) << "names are plain text";
  }
  EXPECT_TRUE(formatAt(2, 5)->FontBold) << "Measurement info";
  EXPECT_FALSE(formatAt(2, 6) && formatAt(2, 6)->FontBold) << "MCond";
  // This row exists because the set now has a profile name; in the first test, without one, the
  // same place is empty.
  EXPECT_EQ(sheet->CellValue(2, 24), "Reference CMYK");
  EXPECT_TRUE(formatAt(2, 24)->FontBold);
  EXPECT_EQ(sheet->CellValue(3, 24), " Coated FOGRA39 ") << "written untrimmed";
}

TEST_F(ExcelReportTest, AnEarlierFileIsReplaced) {
  const QString file = path("report.xlsx");
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // The old content is no workbook, so the report has to replace it without being able to read it
  // as one.
  old.write("not a workbook");
  old.close();
  ASSERT_TRUE(ExcelReport(job(1), file).written());
  EXPECT_EQ(results(file)->CellValue(2, 1), "Patch 1");
}

TEST_F(ExcelReportTest, ATargetThatCannotBeWrittenLeavesNoFile) {
  // A folder that does not exist.
  EXPECT_FALSE(ExcelReport(job(1), path("missing/report.xlsx")).written());
  EXPECT_FALSE(QFile::exists(path("missing/report.xlsx")));
  // A folder of that name cannot be replaced by the workbook.
  ASSERT_TRUE(QDir().mkpath(path("out/taken.xlsx/inside")));
  EXPECT_FALSE(ExcelReport(job(1), path("out/taken.xlsx")).written());
  EXPECT_TRUE(QDir(path("out/taken.xlsx/inside")).exists());
  // The folder taken.xlsx is not counted, since filesIn lists files only. Anything found would be
  // a temporary workbook left behind by the failed replacement.
  EXPECT_TRUE(filesIn(path("out")).isEmpty()) << filesIn(path("out")).join(", ").toStdString();
}

// What keeps a second workbook from being written over the first.
enum class Obstacle { ReadOnlyFolder, FullFileSystem, FileSizeLimit, OverlongName };

// These become the child's exit code, the only thing the parent learns, so they must stay small
// and distinct. The message in the test below repeats 3, 4 and 5 as plain numbers and has to
// change with them.
enum ChildResult { kPassed = 0, kNoObstacle = 2, kFirstWriteFailed = 3, kReportedSuccess = 4, kOldFileChanged = 5 };

// A file that cannot be opened gives the same empty result as an empty one. Compared with the
// first workbook's bytes, either counts as changed.
QByteArray contentOf(const QString& file) {
  QFile input(file);
  return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

// Only a child process sees its mounts, so the folder is confined there. Root passes any
// permission, so a folder is made read-only by a read-only mount of its own.
bool intoOwnMounts() {
  // A new mount namespace can still pass its mounts on to the one it was copied from. Making
  // everything below "/" private stops that, so the later mounts stay with the child.
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool makeReadOnly(const QByteArray& folder) {
  if (getuid() != 0) return chmod(folder.constData(), 0555) == 0;
  // It takes two steps because a first bind mount ignores the read-only flag: the folder is bound
  // onto itself to become a mount, and that mount is then remounted read-only.
  return intoOwnMounts() && mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// A file system of 32 KiB: room for a workbook of one patch (8 KB), not for one of sixty (47 KB).
bool mountSmallFileSystem(const QByteArray& folder) {
  // Mounting needs root; for other users this returns false and the case is skipped.
  return getuid() == 0 && intoOwnMounts() && mount("tmpfs", folder.constData(), "tmpfs", 0, "size=32k") == 0;
}

class ExcelReportObstacleTest : public ExcelReportTest, public ::testing::WithParamInterface<Obstacle> {
protected:
  // Runs in the child: a first workbook, then a second in its place with the obstacle up: a
  // larger one for the small file system, one whose name no cell can hold.
  ChildResult replaceWithObstacle(Obstacle obstacle, const QString& folder) {
    const QByteArray folderName = QFile::encodeName(folder);
    // This obstacle must be up before the first workbook is written, because a mount hides
    // whatever the folder held before. The others come after it, as the first write has to
    // succeed.
    if (obstacle == Obstacle::FullFileSystem && !mountSmallFileSystem(folderName)) return kNoObstacle;
    const QString file = QDir(folder).filePath(QStringLiteral("report.xlsx"));
    if (!ExcelReport(job(1), file).written()) return kFirstWriteFailed;
    const QByteArray old = contentOf(file);
    auto second = job(obstacle == Obstacle::FullFileSystem ? 60 : 1);
    // An Excel cell holds at most 32767 characters, so this title is one too long.
    if (obstacle == Obstacle::OverlongName) second->getPatchAtIdx(0)->Title = QString(32768, u'x');
    // Made read-only only now; earlier, the first workbook could not have been written either.
    if (obstacle == Obstacle::ReadOnlyFolder && !makeReadOnly(folderName)) return kNoObstacle;
    bool written = false;
    {
      // The limit is set in one case only and ends with this block, before the files are read
      // back. Its 4096 bytes are less than a workbook of one patch needs.
      std::optional<FileSizeLimit> limit;
      if (obstacle == Obstacle::FileSizeLimit) limit.emplace(4096);
      written = ExcelReport(second, file).written();
    }
    // Unlike the mounts, which end with the child, a changed permission would outlast it, and
    // without write permission the files in the folder could not be deleted by a user other than
    // root.
    if (getuid() != 0) chmod(folderName.constData(), 0755);
    if (written) return kReportedSuccess;
    // Two things must hold after the failure: the first workbook is the same byte for byte, and no
    // other file, such as a partly written one, lies beside it.
    return contentOf(file) == old && filesIn(folder) == QStringList{"report.xlsx"} ? kPassed : kOldFileChanged;
  }
};

TEST_P(ExcelReportObstacleTest, AFailedWriteAnswersFalseAndKeepsTheOldWorkbook) {
  const QString folder = path("out");
  ASSERT_TRUE(QDir().mkpath(folder));
  // The obstacle is put up in a child process, so that its mounts and its file size limit cannot
  // affect the tests that follow.
  const int result = exitCodeOf(startChild([&] { return replaceWithObstacle(GetParam(), folder); }));
  // Being unable to set up the obstacle says nothing about the report, so the case is skipped and
  // not failed.
  if (result == kNoObstacle) GTEST_SKIP() << "the folder cannot be confined here";
  EXPECT_EQ(result, kPassed) << "3: first write failed, 4: write reported success, 5: old file changed";
}

std::string obstacleName(const ::testing::TestParamInfo<Obstacle>& info) {
  // Indexed by the enum's value, so the names must keep the order of Obstacle, and a new obstacle
  // needs an entry here. GoogleTest accepts only letters, digits and underscores in such names.
  static const char* const names[] = {"ReadOnlyFolder", "FullFileSystem", "FileSizeLimit", "OverlongName"};
  return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Obstacles, ExcelReportObstacleTest,
                         ::testing::Values(Obstacle::ReadOnlyFolder, Obstacle::FullFileSystem, Obstacle::FileSizeLimit,
                                           Obstacle::OverlongName),
                         obstacleName);

TEST_F(ExcelReportTest, NothingHappensWithoutJobOrFileAndAnUnmeasuredPatchRaises) {
  EXPECT_FALSE(ExcelReport(nullptr, path("a.xlsx")).written());
  EXPECT_FALSE(ExcelReport(job(1), {}).written());
  auto set = job(1);
  set->addPatch(spot("Unmeasured", 500, false), false);
  // The exception comes out of the constructor itself, unlike the failures above, which are told
  // by written(). No file may exist afterwards.
  EXPECT_THROW(ExcelReport(set, path("b.xlsx")), NilObjectException);
  EXPECT_FALSE(QFile::exists(path("a.xlsx")));
  EXPECT_FALSE(QFile::exists(path("b.xlsx")));
}

TEST_F(ExcelReportTest, ValuesAndTolerancesThatAreNotNumbersLeaveTheirCellsEmpty) {
  // Without a job and a file the constructor writes nothing, as the test before shows, so the
  // fields can be set by hand and BuildDocument called with rows of the test's own.
  ExcelReport report(nullptr, {});
  report.OutputFile = path("odd.xlsx");
  report.tol = std::make_shared<T7NCM::ToleranceSet>();
  report.tol->ToleranceSpot = std::numeric_limits<double>::quiet_NaN();
  Exporter::Row header;
  for (const char* title : {"Name", "A", "B", "C"}) header.add(std::make_shared<Exporter::Cell>(title, Exporter::Cell::Datatypes::Text));
  // Created with four places that addAt fills by index, whereas the header starts empty and grows
  // with each add.
  Exporter::Row row(4);
  row.addAt(std::make_shared<Exporter::Cell>("x", Exporter::Cell::Datatypes::Text), 0);
  row.addAt(std::make_shared<Exporter::Cell>(std::numeric_limits<double>::quiet_NaN(), Exporter::Cell::Datatypes::LabValue), 1);
  row.addAt(std::make_shared<Exporter::Cell>(std::numeric_limits<double>::infinity(), Exporter::Cell::Datatypes::Difference), 2);
  row.addAt(std::make_shared<Exporter::Cell>(1.5, Exporter::Cell::Datatypes::Difference), 3);
  ASSERT_TRUE(report.BuildDocument({header, row}));
  const auto sheet = results(path("odd.xlsx"));
  // A, the first column after Name, is sheet column 3. The NaN there and the infinity in column 4
  // give no cell at all, while the 1.5 after them keeps its place in column 5.
  EXPECT_FALSE(sheet->Cell(3, 1));
  EXPECT_FALSE(sheet->Cell(4, 1));
  EXPECT_EQ(sheet->CellValue(5, 1), "1.5");
  // Two table rows: the spot tolerance stands in row 2 + 9.
  EXPECT_EQ(sheet->CellValue(2, 11), "Spot");
  EXPECT_FALSE(sheet->Cell(3, 11));
  EXPECT_EQ(sheet->CellValue(2, 12), "Substrate");
  // The missing spot value leaves its title in place and does not move the rows below it.
  EXPECT_TRUE(sheet->Cell(3, 12));
}

}  // namespace
