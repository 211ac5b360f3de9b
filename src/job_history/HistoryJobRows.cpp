#include "job_history/HistoryJobRows.h"

#include <algorithm>
#include <iterator>

#include "job_history/HistoryStore.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"

namespace T7NApp {

namespace {

// Inserts a job's rows into the table (its name and columns, the job's column first), each row
// the job's identifier and the row's texts, in order, many rows to a statement. The colour and
// metadata tables have triggers that keep the suggestion counts, so each insert statement
// journals the pages it changes, to be undone should a trigger fail, and the history enciphers
// every page it journals: a statement a row journaled the same pages again for every patch,
// nearly doubling the pages a 500-patch save enciphered.
void insertJobRows(Sqlite::Connection& database, const QString& tableAndColumns, const QString& jobID,
                   const QList<QStringList>& rows) {
  constexpr qsizetype kMostPlaceholders = 999;  // SQLite's limit unless it was built with another
  if (rows.isEmpty()) return;
  const qsizetype perRow = rows.first().size();
  const qsizetype rowsAtOnce = (kMostPlaceholders - 1) / std::max<qsizetype>(perRow, 1);
  for (qsizetype start = 0; start < rows.size(); start += rowsAtOnce) {
    const QList<QStringList> share = rows.mid(start, rowsAtOnce);
    QStringList tuples;
    int placeholder = 2;
    for (const QStringList& row : share) {
      QStringList values{QStringLiteral("?1")};
      for (qsizetype i = 0; i < row.size(); ++i) values.append(QStringLiteral("?%1").arg(placeholder++));
      tuples.append(QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    Sqlite::Statement insert = database.prepare(QStringLiteral("insert into %1 values %2")
                                                    .arg(tableAndColumns, tuples.join(QStringLiteral(", "))));
    insert.bindText(1, jobID);
    placeholder = 2;
    for (const QStringList& row : share) {
      for (const QString& value : row) insert.bindText(placeholder++, value);
    }
    insert.step();
  }
}

}  // namespace

void InsertSearchRows(Sqlite::Connection& database, const QString& jobID, const PatchSet& job) {
  QList<QStringList> metadata;
  for (const auto& [key, value] : job.getMetadata()) metadata.append({NormalizedText(key), NormalizedText(value)});
  insertJobRows(database, QStringLiteral("metadata (job_id, key, value)"), jobID, metadata);
  QList<QStringList> colors;
  for (qint64 i = 0; i < job.count(); ++i) {
    const auto patch = job.getPatchAtIdx(i);
    if (patch) colors.append({patch->Title.trimmed()});
  }
  insertJobRows(database, QStringLiteral("colors (job_id, color)"), jobID, colors);
}

namespace {

// Rows read at a time when every job's are read, the history free for others between them: a
// share takes a few milliseconds.
constexpr int kRowsAtATime = 16384;

// Moves with another program's commits only, not with this program's writes.
qint64 dataVersion(Sqlite::Connection& database) { return database.changeMark().first; }

// The entries of rows that come job by job, each job's rows one after another: its entry is looked
// up once for the run of its rows rather than for every row. A row of another job between two of
// one job's begins a new run, whether that other job has an entry or not.
template <class Entry>
class RowsByJob {
public:
  using Lookup = std::function<Entry*(const QByteArray& jobID)>;
  explicit RowsByJob(Lookup lookup) : mLookup(std::move(lookup)) {}

  // The entry of the row's job, none where the lookup gives none; `newRun`, when given, tells
  // whether the row begins a run of that job's rows.
  Entry* of(QByteArrayView jobID, bool* newRun = nullptr) {
    const bool starts = !mStarted || jobID != QByteArrayView(mJobID);
    if (newRun) *newRun = starts;
    if (starts) {
      mStarted = true;
      mJobID = jobID.toByteArray();
      mEntry = mLookup(mJobID);  // valid until the next job's entry is made
    }
    return mEntry;
  }

private:
  Lookup mLookup;
  bool mStarted = false;
  QByteArray mJobID;
  Entry* mEntry = nullptr;
};

// The entries of the jobs by their ids, each made as its first row comes.
template <class Entry>
RowsByJob<Entry> rowsInto(QHash<QString, Entry>& entries) {
  return RowsByJob<Entry>([&entries](const QByteArray& jobID) { return &entries[QString::fromUtf8(jobID)]; });
}

}  // namespace

Sqlite::Statement JobsStatement(Sqlite::Connection& database, const QString& text, const QStringList& jobIDs) {
  Sqlite::Statement query = database.prepare(text.arg(QStringList(jobIDs.size(), QStringLiteral("?")).join(QLatin1Char(','))));
  for (qsizetype i = 0; i < jobIDs.size(); ++i) query.bindText(int(i) + 1, jobIDs.at(i));
  return query;
}

QString SharedTexts::find(QByteArrayView utf8, QHash<QByteArray, QString>& texts, bool trim) {
  const auto found = texts.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
  if (found != texts.constEnd()) return *found;
  const QString text = QString::fromUtf8(utf8);
  return *texts.insert(utf8.toByteArray(), trim ? text.trimmed() : text);
}

JobRows ReadJobRows(Sqlite::Connection& database, const QStringList& jobIDs, SharedTexts& texts) {
  JobRows rows;
  if (jobIDs.isEmpty()) return rows;
  Sqlite::Statement colorRows = JobsStatement(
      database, QStringLiteral("select job_id, color from colors where job_id in (%1) order by rowid"), jobIDs);
  for (auto job = rowsInto(rows.colors); colorRows.step();) {
    const QString color = texts.trimmed(colorRows.columnUtf8(1));
    QStringList& colors = *job.of(colorRows.columnUtf8(0));
    if (!color.isEmpty()) colors.append(color);
  }
  Sqlite::Statement metadataRows = JobsStatement(
      database, QStringLiteral("select job_id, key, value from metadata where job_id in (%1) order by rowid"), jobIDs);
  for (auto job = rowsInto(rows.metadata); metadataRows.step();)
    job.of(metadataRows.columnUtf8(0))->append({texts(metadataRows.columnUtf8(1)), texts(metadataRows.columnUtf8(2))});
  return rows;
}

std::shared_ptr<const HistoryJobRows> HistoryJobRows::read(Sqlite::Connection& database,
                                                           const std::function<void()>& beforeEachShare) {
  auto rows = std::make_shared<HistoryJobRows>();
  {
    const auto lock = database.lock();
    rows->mDataVersion = dataVersion(database);
  }
  // The records' places by the identifiers' index, which holds them in a few thousand pages; the
  // table itself spreads them over many more.
  QByteArray lastID;
  for (;;) {
    if (beforeEachShare) beforeEachShare();
    const auto lock = database.lockAfterOthers();
    if (dataVersion(database) != rows->mDataVersion) return nullptr;
    Sqlite::Statement share = database.prepare(
        QStringLiteral("select id, rowid from history where id > ? order by id limit %1").arg(kRowsAtATime));
    share.bindText(1, QString::fromUtf8(lastID));
    int count = 0;
    for (; share.step(); ++count) {
      const QByteArrayView id = share.columnUtf8(0);
      Job job;
      job.record = share.columnInt64(1);
      job.idStart = quint32(rows->mJobIDs.size());
      job.idLength = quint32(id.size());
      rows->mJobIDs.append(id);
      rows->mJobs.push_back(job);
      lastID = id.toByteArray();
    }
    if (count < kRowsAtATime) break;
  }
  // The index gives them in byte order unless the file was made with another collation; two
  // records of one id keep the order they came in, the later standing for the id.
  const auto byID = [&rows](const Job& a, const Job& b) { return rows->idOf(a) < rows->idOf(b); };
  if (!std::is_sorted(rows->mJobs.begin(), rows->mJobs.end(), byID))
    std::stable_sort(rows->mJobs.begin(), rows->mJobs.end(), byID);
  const bool colorsRead = rows->readTable(
      database, QStringLiteral("select rowid, job_id, color from colors where rowid > ? order by rowid limit %1"),
      beforeEachShare, [&](Job& job, bool newRun, const Sqlite::Statement& row) {
        if (newRun && job.hasColorRows) job.scattered = true;
        if (!job.hasColorRows) {
          job.hasColorRows = true;
          job.colorStart = qint32(rows->mColors.size());
        }
        const quint32 color = rows->textNumber(row.columnUtf8(2), true);
        if (rows->mTexts.at(color).isEmpty()) return;
        rows->mColors.append(color);
        ++job.colorCount;
      });
  const bool metadataRead =
      colorsRead &&
      rows->readTable(database,
                      QStringLiteral("select rowid, job_id, key, value from metadata where rowid > ? order by rowid limit %1"),
                      beforeEachShare, [&](Job& job, bool newRun, const Sqlite::Statement& row) {
                        if (newRun && job.fieldCount > 0) job.scattered = true;
                        if (job.fieldCount == 0) job.fieldStart = qint32(rows->mFields.size());
                        rows->mFields.append({rows->textNumber(row.columnUtf8(2), false),
                                              rows->textNumber(row.columnUtf8(3), false)});
                        ++job.fieldCount;
                      });
  if (!metadataRead) return nullptr;
  rows->mTextNumbers.clear();
  rows->mTrimmedNumbers.clear();
  rows->mPlainNumbers.clear();
  rows->mColors.squeeze();
  rows->mFields.squeeze();
  return rows;
}

const HistoryJobRows::Job* HistoryJobRows::find(QByteArrayView jobID) const {
  const auto after = std::upper_bound(mJobs.begin(), mJobs.end(), jobID,
                                      [this](QByteArrayView id, const Job& job) { return id < idOf(job); });
  if (after == mJobs.begin() || idOf(*std::prev(after)) != jobID) return nullptr;
  return &*std::prev(after);
}

template <class TakeRow>
bool HistoryJobRows::readTable(Sqlite::Connection& database, const QString& query,
                               const std::function<void()>& beforeEachShare, TakeRow takeRow) {
  // A job's run of rows may go on into the next share; the rows of a job whose record the
  // history does not hold are never read from here, and are passed over.
  RowsByJob<Job> jobs([this](const QByteArray& jobID) { return find(jobID); });
  for (qint64 lastRow = -1;;) {
    if (beforeEachShare) beforeEachShare();
    const auto lock = database.lockAfterOthers();
    if (dataVersion(database) != mDataVersion) return false;
    Sqlite::Statement share = database.prepare(query.arg(kRowsAtATime));
    share.bindInt64(1, lastRow);
    int count = 0;
    for (; share.step(); ++count) {
      lastRow = share.columnInt64(0);
      bool newRun = false;
      if (Job* job = jobs.of(share.columnUtf8(1), &newRun)) takeRow(*job, newRun, share);
    }
    if (count < kRowsAtATime) return true;
  }
}

quint32 HistoryJobRows::textNumber(const QString& text) {
  const auto found = mTextNumbers.constFind(text);
  if (found != mTextNumbers.constEnd()) return *found;
  mTexts.append(text);
  return *mTextNumbers.insert(text, quint32(mTexts.size() - 1));
}

quint32 HistoryJobRows::textNumber(QByteArrayView utf8, bool trim) {
  QHash<QByteArray, quint32>& numbers = trim ? mTrimmedNumbers : mPlainNumbers;
  const auto found = numbers.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
  if (found != numbers.constEnd()) return *found;
  const QString text = QString::fromUtf8(utf8);
  return *numbers.insert(utf8.toByteArray(), textNumber(trim ? text.trimmed() : text));
}

JobRows HistoryJobRows::rowsOf(Sqlite::Connection& database, const QStringList& jobIDs, SharedTexts& texts) const {
  if (dataVersion(database) != mDataVersion) return ReadJobRows(database, jobIDs, texts);
  JobRows rows;
  QStringList unread;
  for (const QString& jobID : jobIDs) {
    const Job* found = find(jobID.toUtf8());
    if (!found || found->scattered) {
      unread.append(jobID);
      continue;
    }
    rows.records.insert(jobID, found->record);
    if (found->hasColorRows) {
      QStringList& colors = rows.colors[jobID];
      for (qint32 i = 0; i < found->colorCount; ++i) colors.append(mTexts.at(mColors.at(found->colorStart + i)));
    }
    if (found->fieldCount > 0) {
      auto& fields = rows.metadata[jobID];
      for (qint32 i = 0; i < found->fieldCount; ++i) {
        const auto& [key, value] = mFields.at(found->fieldStart + i);
        fields.append({mTexts.at(key), mTexts.at(value)});
      }
    }
  }
  JobRows read = ReadJobRows(database, unread, texts);
  rows.colors.insert(read.colors);
  rows.metadata.insert(read.metadata);
  return rows;
}

}  // namespace T7NApp
