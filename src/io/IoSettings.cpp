/*
 * Keeps the workbook cell limit in one atomic, so threads can read it while another sets it.
 */
#include "io/IoSettings.h"

#include <atomic>

#include "platform/ProcessState.h"

namespace IoSettings {
namespace {

std::atomic<qint64> gWorkbookCellLimit = kDefaultWorkbookCellLimit;

}  // namespace

qint64 workbookCellLimit() { return gWorkbookCellLimit; }

void setWorkbookCellLimit(qint64 limit) {
  // A limit of 0 is dropped silently and the previous one stays.
  if (limit >= 1) gWorkbookCellLimit = limit;
}

void reset() { gWorkbookCellLimit = kDefaultWorkbookCellLimit; }
const ProcessState::OnReset kResetWithTheProcess(&reset);

}  // namespace IoSettings
