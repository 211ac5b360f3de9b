#pragma once

// The rows a job of the history keeps beside its record: its colour rows, its metadata rows and
// the place of its record, as the values of local jobs are read from them. Read for a few jobs
// through the tables' indexes, or for every job at once, table by table in the rows' order: a
// job read through the indexes has its index entries and its rows read from pages of their own,
// which at a hundred thousand jobs takes several times as long as reading every table once.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "database/Sqlite.h"

class PatchSet;

namespace T7NApp {

// Writes the rows a job keeps beside its record, as a save writes them: a metadata row for each
// pair, key and value trimmed and lower-cased, and a colour row for each patch, its name trimmed.
// Database errors are raised.
void InsertSearchRows(Sqlite::Connection& database, const QString& jobID, const PatchSet& job);

// Texts read row after row, each distinct one converted once and then shared: a hundred thousand
// jobs name the same few colours, keys and values again and again.
class SharedTexts {
public:
  QString operator()(QByteArrayView utf8) { return find(utf8, mTexts, false); }
  QString trimmed(QByteArrayView utf8) { return find(utf8, mTrimmed, true); }

private:
  static QString find(QByteArrayView utf8, QHash<QByteArray, QString>& texts, bool trim);

  QHash<QByteArray, QString> mTexts;
  QHash<QByteArray, QString> mTrimmed;
};

// The rows of some jobs, by job id.
struct JobRows {
  // Each job that has colour rows: their colour names trimmed, in the rows' order, blank ones left
  // out.
  QHash<QString, QStringList> colors;
  // Each job that has metadata rows: their keys and values as stored (lower-cased).
  QHash<QString, QList<std::pair<QString, QString>>> metadata;
  // The rowid of each job's record where it is known; the others are looked up by their ids.
  QHash<QString, qint64> records;
};

// A statement whose text has "%1" where a list of as many parameters as there are jobs goes, with
// the job ids bound to them.
Sqlite::Statement JobsStatement(Sqlite::Connection& database, const QString& text, const QStringList& jobIDs);

// Of those jobs, read job by job through the tables' indexes. The caller holds the history's lock.
// Database errors are raised.
JobRows ReadJobRows(Sqlite::Connection& database, const QStringList& jobIDs, SharedTexts& texts);

// The rows of every job of the history, read ahead. A job's rows do not change once it is saved,
// so they stand for the jobs saved before the reading while no other program writes the file; a
// job saved since is read job by job.
class HistoryJobRows {
public:
  // Read in shares, the history let go of between them, `beforeEachShare` (when given) called
  // before each is taken. None when the history cannot be read or another program wrote it
  // meanwhile.
  static std::shared_ptr<const HistoryJobRows> read(Sqlite::Connection& database,
                                                    const std::function<void()>& beforeEachShare = {});

  // The rows of those jobs: from those read ahead while no other program has written the history
  // since, the others read job by job. The caller holds the history's lock. Database errors are
  // raised.
  JobRows rowsOf(Sqlite::Connection& database, const QStringList& jobIDs, SharedTexts& texts) const;

private:
  // Where one job's rows lie in the lists below.
  struct Job {
    qint64 record = -1;  // the rowid of its record
    qint32 colorStart = 0;
    qint32 colorCount = 0;  // of non-blank colour names
    qint32 fieldStart = 0;
    qint32 fieldCount = 0;
    bool hasColorRows = false;
    bool scattered = false;  // its rows do not lie in one run: read job by job
    quint32 idStart = 0;     // where its id lies in mJobIDs
    quint32 idLength = 0;
  };
  QByteArrayView idOf(const Job& job) const { return QByteArrayView(mJobIDs).sliced(job.idStart, job.idLength); }
  // The job of the history's records with the id (the last of them, should two share it); none
  // for a job whose record the history does not hold.
  const Job* find(QByteArrayView jobID) const;
  Job* find(QByteArrayView jobID) { return const_cast<Job*>(std::as_const(*this).find(jobID)); }
  // One table's rows, share by share, each given to takeRow with its job; false when another
  // program wrote the file meanwhile.
  template <class TakeRow>
  bool readTable(Sqlite::Connection& database, const QString& query, const std::function<void()>& beforeEachShare,
                 TakeRow takeRow);
  quint32 textNumber(const QString& text);
  // The number of a row's text from its bytes, trimmed or as they stand: the rows repeat a few
  // texts millions of times, whose bytes are looked up once rather than made a text each time.
  quint32 textNumber(QByteArrayView utf8, bool trim);

  qint64 mDataVersion = -1;
  // Every job of the history's records by its id in UTF-8, in byte order, the ids in one block:
  // held in a table by their ids, each id a block of its own, a hundred thousand jobs ended their
  // values' collection some 9 MB larger.
  std::vector<Job> mJobs;
  QByteArray mJobIDs;  // their ids, one after another
  QList<quint32> mColors;        // text numbers, job by job
  QList<std::pair<quint32, quint32>> mFields;
  QStringList mTexts;
  QHash<QString, quint32> mTextNumbers;  // while the rows are read
  QHash<QByteArray, quint32> mTrimmedNumbers, mPlainNumbers;  // the same, by the rows' bytes
};

}  // namespace T7NApp
