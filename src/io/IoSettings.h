#pragma once

#include <QtGlobal>

// Settings of the readers of outside files, held in memory; the application shell sets them
// from the preferences. Workbooks are read on worker threads, so they may be read from any.
namespace IoSettings {

inline constexpr qint64 kDefaultWorkbookCellLimit = 2'000'000;

// The most cells a workbook may hold when it is read (see ExcelReader::CellBudget); a larger
// one is refused.
qint64 workbookCellLimit();
// Only a limit of 1 or more is taken.
void setWorkbookCellLimit(qint64 limit);

// Back to the defaults (tests).
void reset();

}  // namespace IoSettings
