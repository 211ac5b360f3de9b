// The schema of "history.db" and the steps that bring an older file to the current version.

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <memory>

#include "job_history/HistoryJobColumns.h"
#include "job_history/HistoryJobKeys.h"
#include "job_history/HistorySearchSupport.h"
#include "job_history/HistoryStore.h"
#include "job_history/HistoryUsage.h"
#include "platform/FreedMemory.h"

namespace T7NApp {

namespace {

const QString kMetadataTable = QStringLiteral("create table if not exists metadata (job_id text, key text, value text)");
const QString kColorsTable = QStringLiteral("create table if not exists colors (job_id, color text)");

const QStringList kCreateStatements = {
    QStringLiteral("create table history (id text, stamp datetime, title text, comment text, data text, "
                   "workspace_id text, created_by_user_id text, created_by_email text)"),
    kMetadataTable,
    kColorsTable,
    QStringLiteral("create index job_comment on history (comment)"),
    QStringLiteral("create index job_workspace on history (workspace_id)"),
    QStringLiteral("create index job_workspace_creator on history (workspace_id, created_by_user_id)"),
    QStringLiteral("create index job_metadata_key on metadata (key)"),
    QStringLiteral("create index job_metadata_value on metadata (value)"),
    QStringLiteral("create index job_metadata on metadata (key, value)"),
};

// The columns of table history, trimmed and lower-cased. A failed listing raises.
QStringList historyColumns(Sqlite::Connection& database) {
  QStringList columns;
  for (const QString& column : database.columnNames(QStringLiteral("history"))) columns << NormalizedText(column);
  return columns;
}

// Adds the column unless the table has it; false when the statement fails.
bool addMissingColumn(Sqlite::Connection& database, const QStringList& columns, const QString& name) {
  if (columns.contains(name)) return true;
  return database.tryExec(QStringLiteral("ALTER TABLE history add column %1 text").arg(name));
}

// The job's name from its record: trimmed and lower-cased; empty when there is none to use.
QString titleFromRecord(const QString& data) {
  if (data.trimmed().isEmpty()) return {};
  const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
  if (!document.isObject()) return {};
  return NormalizedText(document.object().value(QLatin1String("name")).toString());
}

// Version 1 to 2: a title column filled from each job's name. Every row is read before the
// first update; a row without a usable name keeps the title it had.
qint64 nameTitles(Sqlite::Connection& database) {
  if (!addMissingColumn(database, historyColumns(database), QStringLiteral("title"))) return -1;
  QStringList ids;
  QStringList titles;
  Sqlite::Statement rows = database.prepare(QStringLiteral("select id, data from history"));
  while (rows.step()) {
    const QString title = titleFromRecord(rows.columnText(1));
    if (title.isEmpty()) continue;
    ids << rows.columnText(0);
    titles << title;
  }
  for (qsizetype i = 0; i < ids.size(); ++i) {
    try {
      database.prepare(QStringLiteral("update history set title = ? where id = ?"))
          .bindText(1, titles.at(i))
          .bindText(2, ids.at(i))
          .step();
    } catch (const Sqlite::SqliteException&) {
      // That row keeps its title; the others are still named.
    }
  }
  return 2;
}

// Version 2 to 3: the workspace a job belongs to.
qint64 addWorkspaceColumn(Sqlite::Connection& database) {
  if (!addMissingColumn(database, historyColumns(database), QStringLiteral("workspace_id"))) return -1;
  if (!database.tryExec(QStringLiteral("create index if not exists job_workspace on history (workspace_id)"))) return -1;
  return 3;
}

// Version 3 to 4: the portal account that created a job.
qint64 addCreatorColumns(Sqlite::Connection& database) {
  const QStringList columns = historyColumns(database);
  if (!addMissingColumn(database, columns, QStringLiteral("created_by_user_id"))) return -1;
  if (!addMissingColumn(database, columns, QStringLiteral("created_by_email"))) return -1;
  if (!database.tryExec(QStringLiteral(
          "create index if not exists job_workspace_creator on history (workspace_id, created_by_user_id)")))
    return -1;
  return 4;
}

}  // namespace

// How far the steps from the file's version to the current one have come, told in thousandths
// of their work. Each part is weighed by its share of the steps' time at a large history; the
// read of every job's record, the largest part, tells how far it is as the rows are read. Parts
// a file does not need (an index it has) are passed at once.
class HistoryUpgradeProgress {
public:
  // The weights of the parts, from the time each took at 100,000 jobs of 24 patches on 16 cores,
  // half of them busy with other work.
  static constexpr int kRecordsRead = 516;  // the jobs' own columns read out of their rows
  static constexpr int kJobKeys = 82;
  static constexpr int kUsage = 63;
  static constexpr int kIndexes[HistorySearchSupport::kIndexCount] = {19, 19, 19, 19, 139, 86, 11, 20};
  static constexpr int kStatistics = 7;
  static constexpr int kWhole = 1000;

  HistoryUpgradeProgress(HistoryProgress tell, qint64 fromVersion) : mTell(std::move(tell)) {
    // From version 5 on, the job keys are there: the rest is weighed up to the whole.
    mScale = fromVersion >= 5 ? double(kWhole) / (kWhole - kJobKeys) : 1.0;
    told(0);
  }

  void passed(int weight) { told(mReached += weight); }

  // Reading the jobs' own columns out of their rows, told by the share read; counted once, also
  // when a later step finds them read.
  void recordsRead(double share) {
    if (!mRecordsRead) told(mReached + int(share * kRecordsRead));
  }
  void recordsEnd() {
    if (mRecordsRead) return;
    mRecordsRead = true;
    passed(kRecordsRead);
  }

private:
  void told(int reached) {
    const int thousandths = std::min(kWhole, int(reached * mScale));
    if (!mTell || thousandths == mLastTold) return;
    mLastTold = thousandths;
    mTell(thousandths, kWhole);
  }

  HistoryProgress mTell;
  double mScale = 1.0;
  int mReached = 0;
  bool mRecordsRead = false;
  int mLastTold = -1;
};

namespace {

// The jobs' own columns read out of their rows, which reads every job's record, told as it reads.
// A file an earlier version of the program made searchable keeps the index of them it has.
void addJobColumns(Sqlite::Connection& database, const HistoryJobColumns::Source& source,
                   HistoryUpgradeProgress* progress) {
  if (!HistorySearchSupport::hasJobColumns(database)) {
    HistoryJobColumns::create(database, source, [progress](double share) {
      if (progress) progress->recordsRead(share);
    });
  }
  if (progress) progress->recordsEnd();
}

// Version 4 to 5: the job keys, so that a job is found by its capture id and the local pages are
// read without the jobs' records. Columns an older file may lack are added first, since the
// triggers and the jobs' own columns name them. The step rewrites no row of the history. It
// reads the jobs' own columns out of their rows, the one part of the upgrade that reads the
// jobs' records, and the job keys from those: the records are read once for both steps, and a
// quit after this step keeps that read done.
qint64 addJobKeys(Sqlite::Connection& database, const HistoryJobColumns::Source& source,
                  HistoryUpgradeProgress* progress) {
  const QStringList columns = historyColumns(database);
  for (const char* column : {"title", "comment", "workspace_id", "created_by_user_id", "created_by_email"}) {
    if (!addMissingColumn(database, columns, QString::fromLatin1(column))) return -1;
  }
  // A column added just now is not in the file yet for other connections: the columns are then
  // read on this one.
  const bool added = historyColumns(database).size() != columns.size();
  addJobColumns(database, added ? HistoryJobColumns::Source{} : source, progress);
  HistoryJobKeys::create(database);
  if (progress) progress->passed(HistoryUpgradeProgress::kJobKeys);
  return 5;
}

// The usage tables, the search's indexes and the planner's statistics of the narrow tables, told
// part by part. The jobs' own columns go first: they let the usage tables be filled without
// reading the jobs' records. The usage tables come before the indexes: while the step has
// written nothing yet, their counts are read on connections of their own beside this one, which
// the indexes' writing of the file would keep out.
void addSearchSchema(Sqlite::Connection& database, const HistoryJobColumns::Source& source,
                     HistoryUpgradeProgress* progress) {
  // Columns read in this step are not in the file yet for other connections: the counts are
  // then read on this one.
  const bool columnsThere = HistorySearchSupport::hasJobColumns(database);
  addJobColumns(database, source, progress);  // at once when the step before read them
  HistoryUsage::create(database, columnsThere ? source : HistoryJobColumns::Source{});
  if (progress) progress->passed(HistoryUpgradeProgress::kUsage);
  // What the reads on the pool let go of stays with the helpers' pools of memory until handed
  // back; the colour indexes' sorts, the upgrade's largest hold, come on top of it. Handed back
  // first, the upgrade of 100,000 jobs stays within its memory.
  FreedMemory::returnNow();
  int index = 0;
  HistorySearchSupport::createIndexes(database, [&] {
    if (progress) progress->passed(HistoryUpgradeProgress::kIndexes[index]);
    ++index;
  });
  HistoryJobKeys::analyze(database);
  if (progress) progress->passed(HistoryUpgradeProgress::kStatistics);
}

// Version 5 to 6: what makes searching a large history fast. The step rewrites no row of the
// history, and an older copy of the program keeps every new table in step through its triggers.
qint64 addUsage(Sqlite::Connection& database, const HistoryJobColumns::Source& source,
                HistoryUpgradeProgress* progress) {
  // The usage tables' triggers name both tables, which a file from before the first version may
  // lack.
  database.exec(kMetadataTable);
  database.exec(kColorsTable);
  addSearchSchema(database, source, progress);
  return 6;
}

}  // namespace

HistoryDB::HistoryDB(WorkPool* pool) : mPool(pool) {
  CreateTables = [this](Sqlite::Connection& database) { return Event_CreateTables(database); };
  AddInitialData = [this](Sqlite::Connection& database) { return Event_AddInitialData(database); };
  Update = [this](Sqlite::Connection& database, qint64 version) { return Event_Update(database, version); };
  connect(this, &SQLiteHelper::Error, this, &HistoryDB::Event_Error);
  // A job's record runs to megabytes, and SQLCipher enciphers and checks each page on its own:
  // at 4 KiB a page a large save costs about half of what it does at 1 KiB.
  setNewFilePages(Sqlite::Connection::kLargePages);
  keepJournalFile();
}

bool HistoryDB::Event_AddInitialData(Sqlite::Connection&) { return true; }

bool HistoryDB::Event_CreateTables(Sqlite::Connection& database) {
  for (const QString& statement : kCreateStatements) database.exec(statement);
  addJobColumns(database, {}, nullptr);
  HistoryJobKeys::create(database);
  addSearchSchema(database, {}, nullptr);
  return true;
}

void HistoryDB::Event_Error(SQLiteHelper::SQLErrorType) {}

HistoryDB::~HistoryDB() = default;

std::shared_ptr<Sqlite::Connection> HistoryDB::GetDatabase(const QString& file, const QString& key, qint64 version) {
  // The upgrade reads the history on connections of its own, which need the file and its key.
  mOpening = {file, key.trimmed().isEmpty() ? QString() : key, mPool};
  auto database = SQLiteHelper::GetDatabase(file, key, version);
  mOpening = {};
  return database;
}

qint64 HistoryDB::Event_Update(Sqlite::Connection& database, qint64 currentVersion) {
  // The steps told are those that read the jobs: from version 4 on.
  if (!mUpgrade && currentVersion >= 4) mUpgrade = std::make_unique<HistoryUpgradeProgress>(Progress, currentVersion);
  switch (currentVersion) {
    case 1: return nameTitles(database);
    case 2: return addWorkspaceColumn(database);
    case 3: return addCreatorColumns(database);
    case 4: return addJobKeys(database, mOpening, mUpgrade.get());
    case 5: return addUsage(database, mOpening, mUpgrade.get());
    case 6: return 6;
    default: return -1;
  }
}

}  // namespace T7NApp
