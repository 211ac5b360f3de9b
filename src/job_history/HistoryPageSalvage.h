#pragma once

#include "job_history/HistorySalvage.h"
#include "database/Sqlite.h"
#include "database/SqlitePages.h"

namespace HistorySalvage {

// Copies every job of the damaged file whose record still reads, page by page: the jobs of the
// history's tree as far as it reads, then those of its leaves that the tree no longer reaches (a
// damaged page cut them off, or the schema itself did not read). Each job comes with its metadata
// and colour rows, made again from its record where their tables did not read whole, and with
// what was known of its copy on the portal. Written in short transactions, so that jobs saved
// into the new history meanwhile wait little; a failure to write raises, the jobs copied before
// it staying. `progress` is told how far it is after each transaction.
Salvaged copyReadablePages(const SqlitePages::File& pages, Sqlite::Connection& into,
                           const SalvageProgress& progress = {});

}  // namespace HistorySalvage
