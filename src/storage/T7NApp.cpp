// The storage module's state, its start-up and its shared services.

#include "storage/T7NApp.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "job_history/HistoryJobKeys.h"
#include "job_history/HistorySalvage.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "platform/ModalQuestions.h"
#include "platform/PendingFiles.h"
#include "platform/ProcessState.h"
#include "portal_state/QVDPortal.h"
#include "storage/StorageSettings.h"
#include "storage/T7NAppJobsSupport.h"
#include "storage/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kShortcutKey = QStringLiteral("shortcut");
const QString kColorBarFile = QLatin1String(T7NApp::kColorBarFileName);
const QString kHistoryFile = QLatin1String(T7NApp::kHistoryFileName);
const QString kEarlierHistoryFile = QStringLiteral("hisory.db");
constexpr qint64 kPageCacheMegabytes = 10;

struct ModuleState {
  std::shared_ptr<Sqlite::Connection> colorBars;
  QString shortcut;
  T7NDictionary* preferences = nullptr;
  T7NApp::MessageWindow messageWindow;
  std::function<void()> saveListener;
  QSet<QString> unsavedTold;  // settings files whose failed write the user has been told of
};

ModuleState& module() {
  static ModuleState state;
  return state;
}

// The application data folder; start-up fixes it before the storage module starts.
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

// The portal reaches the local history through these, so that it need not depend on storage;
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

std::shared_ptr<Sqlite::Connection> ColorBars() { return module().colorBars; }
QString Shortcut() { return module().shortcut; }
void setShortcut(const QString& shortcut) { module().shortcut = shortcut; }
T7NDictionary* Preferences() { return module().preferences; }
void setPreferences(T7NDictionary* preferences) { module().preferences = preferences; }

void setColorBars(std::shared_ptr<Sqlite::Connection> database) { module().colorBars = std::move(database); }

void reset() { module() = ModuleState{}; }
const ProcessState::OnReset kResetWithTheProcess(&reset);

void loadShortcut() {
  T7NDictionary* preferences = Preferences();
  if (!preferences) throw NilObjectException(QStringLiteral("The preferences have not been opened."));
  setShortcut(preferences->value(kShortcutKey).toString());
}

std::shared_ptr<Sqlite::Connection> OpenColorBarDatabase(const QString& folder, ColorBarRecovery* recovery) {
  const QString file = QDir(folder).filePath(kColorBarFile);
  const QString key = StorageSettings::colorBarDatabaseKey();
  auto database = ColorBarDB().GetDatabase(file, key, ColorBarDB::kVersion);
  // Bars saved into a damaged file would be lost with it, and a read of a damaged page is
  // refused at any later statement: the file goes aside now. One that another key or another
  // copy of the program keeps from opening is left alone.
  if (HistorySalvage::isDamaged(database, file, key)) {
    database.reset();
    const QString aside = HistorySalvage::keepAside(file);
    if (aside.isEmpty()) return nullptr;
    database = ColorBarDB().GetDatabase(file, key, ColorBarDB::kVersion);
    ColorBarRecovery found{aside, 0};
    if (database) {
      try {
        found.recoveredBars = CopyReadableColorBars(aside, key, *database);
      } catch (const Sqlite::SqliteException& error) {
        qWarning().noquote() << "The colour bars of the damaged file could not be copied:" << error.what();
      }
    }
    if (recovery) *recovery = found;
  }
  SQLiteHelper::Optimize(database.get(), kPageCacheMegabytes);
  return database;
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
                                                        HistoryRecovery* recovery, HistoryCheck check) {
  const QString file = historyFileIn(QDir(folder));
  const QString key = StorageSettings::historyDatabaseKey();
  const bool closedCleanly = HistorySalvage::unchangedSinceClosed(file);
  // Before the open, which plays a cut-off transaction's journal back and removes it.
  const bool journalNotWhole =
      !closedCleanly && HistorySalvage::cutOffTransaction(file) == HistorySalvage::CutOffTransaction::PartlyRestorable;
  HistoryDB schema;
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

bool save() {
  const auto tolerances = T7NCM::defaultTolerance();
  const bool tolerancesSaved = !tolerances || tolerances->save();
  T7NDictionary* preferences = Preferences();
  if (!preferences) throw NilObjectException(QStringLiteral("The preferences have not been opened."));
  preferences->insert(kShortcutKey, Shortcut());
  return preferences->save() && tolerancesSaved;
}

void TellUnsavedSettings(const QString& what, const QString& file, bool saved) {
  if (saved) {
    module().unsavedTold.remove(file);
    return;
  }
  if (module().unsavedTold.contains(file)) return;
  module().unsavedTold.insert(file);
  // Written later by a retry, the file is saved as surely as by a save that succeeds: the next
  // full disk is told again.
  PendingFiles::setWrittenListener([](const QString& written) { module().unsavedTold.remove(written); });
  T7NMessageBox(Translations::kSettings(),
                QStringLiteral("%1 could not be saved to \"%2\". Check that the disk has room; until then your changes "
                               "hold only until the program ends.")
                    .arg(what, file));
}

void T7NMessageBox(const QString& title, const QString& message, const QString& linkText, const QString& linkAddress) {
  ModalQuestions::Question question;
  question.kind = QStringLiteral("message");
  question.title = title;
  question.text = message;
  question.choices = {Translations::kOK()};
  if (const MessageWindow window = module().messageWindow) {
    question.showModal = [=] {
      window(title, message, linkText, linkAddress);
      return QVariant(0);
    };
  }
  ModalQuestions::ask(question);
}

void setMessageWindow(MessageWindow window) { module().messageWindow = std::move(window); }

void tellColorBarListChanged(const ColorBarRegistry& colorBars) {
  if (const auto listener = colorBars.listener) listener();
}

void setSaveListener(std::function<void()> listener) { module().saveListener = std::move(listener); }

void tellSaved() {
  // A copy: the listener may set another while it runs.
  if (const auto listener = module().saveListener) listener();
}

}  // namespace T7NApp
