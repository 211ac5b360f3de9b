// The job store's history: the store itself, opening the history at start-up and starting a
// new one in place of a damaged file.

#include "job_store/JobStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "colour/T7NCMProfiles.h"
#include "colour_bar_store/ColorBarStore.h"
#include "job_history/HistoryJobKeys.h"
#include "job_history/HistorySalvage.h"
#include "platform/Errors.h"
#include "portal_state/QVDPortal.h"
#include "preferences/Preferences.h"
#include "preferences/StorageSettings.h"

namespace {

const QString kHistoryFile = QLatin1String(T7NApp::kHistoryFileName);
const QString kEarlierHistoryFile = QStringLiteral("hisory.db");
constexpr qint64 kPageCacheMegabytes = 10;

// The application data folder; start-up fixes it before the stores start.
QString applicationDataFolder() {
  const QString folder = T7NCM::systemFolder();
  if (folder.isEmpty()) throw NilObjectException(QStringLiteral("The application data folder has not been set up."));
  return folder;
}

// Earlier versions kept the history under a misspelt name; take such a file over unless a
// history already exists. A failed rename leaves the old file alone and a new history is made.
QString historyFileIn(const QDir& folder) {
  const QString file = folder.filePath(kHistoryFile);
  const QString earlier = folder.filePath(kEarlierHistoryFile);
  if (!QFileInfo::exists(file) && QFileInfo::exists(earlier)) QFile::rename(earlier, file);
  return file;
}

// Files written before the column "title" existed may still lack it.
void ensureTitleColumn(Sqlite::Connection& history) {
  QStringList columns;
  try {
    columns = history.columnNames(QStringLiteral("history"));
  } catch (const Sqlite::SqliteException&) {
    return;  // no list of columns: nothing to compare with
  }
  if (columns.isEmpty() || columns.contains(QStringLiteral("title"), Qt::CaseInsensitive)) return;
  history.tryExec(QStringLiteral("ALTER TABLE history add column title text"));
}

// The portal reaches the local history through these, so that it need not depend on the job store;
// the engine and the store's operations read the database through the state.
void offerHistoryToPortal(QVDPortal::PortalState& portal, std::shared_ptr<Sqlite::Connection> database) {
  QVDPortal::LocalHistory local;
  if (database) {
    local.database = std::move(database);
    local.JobIDsForCaptures = [&portal](const QString& workspaceID, bool includeUnbound,
                                        const QSet<QString>& captureIDs) {
      return T7NApp::HistoryJobIDsForCaptures(portal, workspaceID, includeUnbound, captureIDs);
    };
    local.PortalRevisionsForCaptures = [&portal](const QString& workspaceID, bool includeUnbound,
                                                 const QSet<QString>& captureIDs) {
      return T7NApp::HistoryPortalRevisionsForCaptures(portal, workspaceID, includeUnbound, captureIDs);
    };
    local.BindJobToWorkspace = [&portal](const QString& jobID, const QString& workspaceID) {
      return T7NApp::BindHistoryJobToWorkspace(portal, jobID, workspaceID);
    };
  }
  portal.setLocalHistory(std::move(local));
}

}  // namespace

namespace T7NApp {

JobStore::JobStore(QVDPortal::PortalState& portal, WorkPool* work) : mPortal(portal), mWork(work) {}

// The state outlives the store: it must not go on finding this history through hooks that no
// longer serve it, nor keep the file open.
JobStore::~JobStore() { offerHistoryToPortal(mPortal, nullptr); }

std::shared_ptr<Sqlite::Connection> JobStore::history() const { return T7NApp::history(mPortal); }

void JobStore::setHistory(std::shared_ptr<Sqlite::Connection> database) {
  offerHistoryToPortal(mPortal, std::move(database));
}

QString HistoryFileIn(const QString& folder) { return historyFileIn(QDir(folder)); }

namespace {

// Whether the opened history (nullptr: it did not open) is damaged, as far as the open checks.
bool damagedAtOpen(const std::shared_ptr<Sqlite::Connection>& database, const QString& file, const QString& key,
                   bool closedCleanly, bool journalNotWhole, HistoryCheck check, HistoryRecovery* recovery) {
  if (database && check == HistoryCheck::Behind && !closedCleanly) {
    if (HistorySalvage::isCutShort(*database)) return true;
    if (recovery) {
      recovery->pendingCheck = std::make_shared<std::atomic<bool>>(false);
      recovery->pendingCheckExtent =
          journalNotWhole ? HistorySalvage::CheckExtent::EveryPage : HistorySalvage::CheckExtent::WhatACrashLeaves;
    }
    return false;
  }
  if (check == HistoryCheck::KnownDamaged) return true;
  return (!database || !closedCleanly) && HistorySalvage::isDamaged(database, file, key);
}


// The damaged file put aside and a new history made in its place: nullptr when the file cannot
// be moved or the new one made.
std::shared_ptr<Sqlite::Connection> newHistoryInPlaceOf(const QString& file, const QString& key,
                                                        HistoryRecovery* recovery) {
  const QString aside = HistorySalvage::keepAside(file);
  if (aside.isEmpty()) return nullptr;
  if (recovery) recovery->damagedFile = aside;
  return HistoryDB().GetDatabase(file, key, HistoryDB::kVersion);
}

void copyJobsOfDamaged(const QString& aside, const QString& key, Sqlite::Connection& into, HistoryRecovery* recovery,
                       const HistorySalvage::SalvageProgress& progress = {}) {
  try {
    const HistorySalvage::Salvaged salvaged = HistorySalvage::copyReadableJobs(aside, key, into, progress);
    if (recovery) {
      recovery->recoveredJobs = salvaged.recovered;
      recovery->lostJobs = salvaged.lost;
      recovery->lostJobsOnPortal = salvaged.lostOnPortal;
      recovery->lostJobsUntold = salvaged.lostUntold;
      recovery->jobCountRead = salvaged.countRead;
    }
  } catch (const Sqlite::SqliteException& error) {
    qWarning().noquote() << "The jobs of the damaged history could not be copied:" << error.what();
  }
}

// The opened history tuned and completed for use, its close to be noted.
std::shared_ptr<Sqlite::Connection> readyForUse(std::shared_ptr<Sqlite::Connection> database, const QString& file,
                                                bool closedCleanly, HistoryRecovery* recovery) {
  // A history made before keeps the 1 KiB pages it was made with; the log tells which it has.
  qInfo().noquote() << QStringLiteral("The job history %1 has %2-byte cipher pages.").arg(file).arg(database->cipherPageSize());
  SQLiteHelper::Optimize(database.get(), kPageCacheMegabytes);
  const auto lock = database->lock();
  ensureTitleColumn(*database);
  // A job that came in without its key, however it did, is keyed before anything searches. Only
  // a file changed since this program's last clean close can hold one: a run that ended unclean,
  // another program, an older version or a salvage wrote it.
  HistoryJobKeys::fillMissing(*database, !closedCleanly);
  // Opened, the file's salt is sound: kept, so that a head destroyed later does not take the
  // rest of the file with it.
  HistorySalvage::noteSalt(file);
  // A check still to come keeps the close from being noted until it found the file sound.
  return HistorySalvage::closingNoted(std::move(database), file, recovery ? recovery->pendingCheck : nullptr);
}

}  // namespace

std::shared_ptr<Sqlite::Connection> OpenHistoryDatabase(const QString& folder, const HistoryProgress& progress,
                                                        HistoryRecovery* recovery, HistoryCheck check, WorkPool* pool) {
  const QString file = historyFileIn(QDir(folder));
  const QString key = StorageSettings::historyDatabaseKey();
  // A history this open makes holds nothing a crash could have left unfinished: the first start
  // checks nothing and tells of no check.
  const bool madeByThisOpen = !QFileInfo::exists(file);
  const bool closedCleanly = HistorySalvage::unchangedSinceClosed(file) || madeByThisOpen;
  // Before the open, which plays a cut-off transaction's journal back and removes it.
  const bool journalNotWhole =
      !closedCleanly && HistorySalvage::cutOffTransaction(file) == HistorySalvage::CutOffTransaction::PartlyRestorable;
  HistoryDB schema(pool);
  schema.Progress = progress;
  auto database = schema.GetDatabase(file, key, HistoryDB::kVersion);
  if (damagedAtOpen(database, file, key, closedCleanly, journalNotWhole, check, recovery)) {
    // Jobs saved into a damaged file would be lost with it: they go into a new one.
    database.reset();
    HistoryRecovery found;
    if (recovery) {
      found.pendingCheck = recovery->pendingCheck;
      found.pendingCheckExtent = recovery->pendingCheckExtent;
      found.salvageLater = recovery->salvageLater;
    }
    database = newHistoryInPlaceOf(file, key, &found);
    if (database && !found.salvageLater) copyJobsOfDamaged(found.damagedFile, key, *database, &found);
    if (recovery) *recovery = found;
  }
  if (!database) return nullptr;
  return readyForUse(std::move(database), file, closedCleanly, recovery);
}

std::shared_ptr<Sqlite::Connection> StartNewHistory(const QString& folder, HistoryRecovery& recovery) {
  const QString file = historyFileIn(QDir(folder));
  auto database = newHistoryInPlaceOf(file, StorageSettings::historyDatabaseKey(), &recovery);
  if (!database) return nullptr;
  return readyForUse(std::move(database), file, true, nullptr);
}

void RecoverDamagedJobs(Sqlite::Connection& history, HistoryRecovery& recovery,
                        const HistorySalvage::SalvageProgress& progress) {
  if (recovery.damagedFile.isEmpty()) return;
  copyJobsOfDamaged(recovery.damagedFile, StorageSettings::historyDatabaseKey(), history, &recovery, progress);
  const auto lock = history.lock();
  HistoryJobKeys::fillMissing(history);
}

void init(JobStore& jobs, ColorBarRegistry& colorBars) {
  loadShortcut();
  const QString folder = applicationDataFolder();
  setColorBars(OpenColorBarDatabase(folder));
  LoadColorBars(colorBars);
  jobs.setHistory(OpenHistoryDatabase(folder));
}

}  // namespace T7NApp
