// The workbook reader: any bytes, taken as a workbook file, end in a workbook or in the
// IOException that names the file; nothing else may escape, crash or hang.
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "io/IoSettings.h"
#include "io/Row.h"
#include "io/Workbook.h"
#include "io/Worksheet.h"
#include "platform/Errors.h"

namespace {

// Reads back what a caller would: every cell of every row, found again by its position, and
// every merged area. Gives a count, so that nothing is optimised away.
qsizetype walk(const ExcelReader::Workbook& workbook) {
  qsizetype seen = 0;
  for (quint32 s = 0; s < quint32(workbook.WorksheetCount()); ++s) {
    const auto sheet = workbook.Worksheet(s);
    for (qint64 r = 0; r < sheet->PopulatedRowCount(); ++r) {
      const auto row = sheet->PopulatedRow(quint32(r));
      for (qint64 c = 0; c < row->PopulatedCellCount(); ++c) {
        const auto cell = row->PopulatedCell(quint32(c));
        seen += cell->Value.size() + cell->Formula.size() + cell->StyleRuns.size();
        if (row->Cell(cell->ColumnNumber)) ++seen;
      }
    }
    for (qint64 m = 0; m < sheet->CellMergeInfoRecordCount(); ++m) seen += sheet->CellMergeInfoRecord(m)->LastRow > 0;
  }
  return seen;
}

}  // namespace

ORVEL_FUZZ_TARGET(workbook) {
  // A short limit, so that refusals are reached with inputs of a fuzzer's size.
  IoSettings::setWorkbookCellLimit(4096);
  try {
    const auto workbook = ExcelReader::Workbook::Open(FuzzInput::asFile(data, size, QStringLiteral("fuzz.xlsx")));
    if (workbook && walk(*workbook) < 0) std::abort();
  } catch (const IOException& error) {
    if (!error.message().startsWith(QStringLiteral("The workbook \"fuzz.xlsx\" could not be read: "))) std::abort();
  }
}
