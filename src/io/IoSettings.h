#pragma once

#include <QtGlobal>

// Settings of the readers of outside files, held in memory; the application shell sets them
// from the preferences. Workbooks are read on worker threads, so they may be read from any.
namespace IoSettings {

// Enough for a chart's measurements as they are exported: 2,033 patches with three measurement
// conditions and spectra in 5 nm steps. Reading a cell takes about two microseconds and a
// quarter of a kilobyte, so a workbook of this many opens within two seconds and 300 MB (the
// workbook benchmark), and a larger one is refused there.
inline constexpr qint64 kDefaultWorkbookCellLimit = 800'000;
// The preference that sets the limit, named in the refusal.
inline constexpr const char* kWorkbookCellLimitSetting = "workbookcelllimit";

// The most cells a workbook may hold when it is read (see ExcelReader::CellBudget); a larger
// one is refused.
qint64 workbookCellLimit();
// Only a limit of 1 or more is taken.
void setWorkbookCellLimit(qint64 limit);

// Back to the defaults (tests).
void reset();

}  // namespace IoSettings
