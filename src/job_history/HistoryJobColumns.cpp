#include "job_history/HistoryJobColumns.h"

#include <QStringList>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace T7NApp::HistoryJobColumns {
namespace {

const QStringList kColumns{QStringLiteral("id"),         QStringLiteral("stamp"),
                           QStringLiteral("title"),      QStringLiteral("comment"),
                           QStringLiteral("workspace_id"), QStringLiteral("created_by_user_id"),
                           QStringLiteral("created_by_email")};

QString table() { return QString::fromLatin1(kTable); }
QString columnList() { return kColumns.join(QStringLiteral(", ")); }
QString prefixed(const QString& row) {
  QStringList values;
  for (const QString& column : kColumns) values << row + column;
  return values.join(QStringLiteral(", "));
}

// The declared types are the history's, so that a value copied as text is stored as the history
// stored it (a stamp given as a number stays a number).
QStringList schemaStatements() {
  QStringList assignments;
  for (const QString& column : kColumns) assignments << QStringLiteral("%1 = new.%1").arg(column);
  return {
      QStringLiteral("create index if not exists job_columns_id on %1 (id, workspace_id, created_by_user_id)").arg(table()),
      QStringLiteral("create trigger if not exists job_columns_insert after insert on history begin "
                     "insert or replace into %1 (job_row, %2) values (new.rowid, %3); end")
          .arg(table(), columnList(), prefixed(QStringLiteral("new."))),
      QStringLiteral("create trigger if not exists job_columns_update after update of %2 on history begin "
                     "update %1 set job_row = new.rowid, %3 where job_row = old.rowid; end")
          .arg(table(), columnList(), assignments.join(QStringLiteral(", "))),
      QStringLiteral("create trigger if not exists job_columns_delete after delete on history begin "
                     "delete from %1 where job_row = old.rowid; end")
          .arg(table()),
  };
}

QString tableStatement() {
  return QStringLiteral("create table if not exists %1 (job_row integer primary key, id text, stamp datetime, "
                        "title text, comment text, workspace_id text, created_by_user_id text, created_by_email text)")
      .arg(table());
}

QString readStatement(const QString& condition) {
  return QStringLiteral("select rowid, %1 from history %2").arg(columnList(), condition);
}

qint64 numberOf(Sqlite::Connection& database, const QString& sql) {
  Sqlite::Statement query = database.prepare(sql);
  return query.step() ? query.columnInt64(0) : 0;
}

// The rows of one range of rowids, packed as they were read: the rowid, then each column as its
// length (-1 for NULL) and its UTF-8 bytes. About a hundred bytes a job.
struct RowRange {
  qint64 first = 0;
  qint64 last = 0;
  QByteArray rows;
  qint64 count = 0;
};

template <typename T>
void append(QByteArray& into, T value) {
  into.append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <typename T>
T take(const char*& from) {
  T value;
  std::memcpy(&value, from, sizeof value);
  from += sizeof value;
  return value;
}

// The history read on several connections at once, a range of rowids at a time: each connection
// reads and deciphers the pages of its own jobs' records, which one connection alone took most
// of a minute for at 100,000 jobs. The upgrading connection holds the write lock and has not
// changed the history, so every reader sees the rows it will keep.
class ParallelRead {
public:
  // A reader to a core: the deciphering, not the disk, sets the pace when the file sits in the
  // system's cache, as a file read at every start mostly does.
  static constexpr int kMostReaders = 16;
  static constexpr qint64 kRowsPerRange = 256;

  ParallelRead(const Source& source, int pageSize, qint64 firstRow, qint64 lastRow, qint64 rows)
      : mSource(source), mPageSize(pageSize), mTotal(rows) {
    const qint64 span = lastRow - firstRow + 1;
    const qint64 wanted = std::clamp<qint64>(rows / kRowsPerRange, 1, 4096);
    const qint64 width = std::max<qint64>(1, (span + wanted - 1) / wanted);
    for (qint64 first = firstRow; first <= lastRow; first += width)
      mRanges.push_back({first, std::min(lastRow, first + width - 1), {}, 0});
  }

  // False when a reader failed (the file would not open beside the upgrading connection, a
  // statement failed): the caller reads on its own connection instead.
  bool run(const ReadProgress& progress) {
    const int readers = int(std::min<qsizetype>(std::clamp(QThread::idealThreadCount(), 1, kMostReaders),
                                                qsizetype(mRanges.size())));
    mRunning = readers;
    std::vector<std::thread> threads;
    threads.reserve(readers);
    for (int i = 0; i < readers; ++i) threads.emplace_back([this] { readRanges(); });
    {
      // The progress is told on the upgrading thread, as the rest of the upgrade's is.
      std::unique_lock<std::mutex> lock(mMutex);
      while (!mEnded.wait_for(lock, std::chrono::milliseconds(50), [this] { return mRunning == 0; })) {
        lock.unlock();
        if (progress && mTotal > 0) progress(std::min(1.0, double(mRowsRead.load()) / double(mTotal)));
        lock.lock();
      }
    }
    for (std::thread& thread : threads) thread.join();
    return !mFailed && mRowsRead.load() == mTotal;
  }

  // Writes the rows read in rowid order, giving back each range's memory as it goes.
  void write(Sqlite::Connection& database) {
    Sqlite::Statement insert = database.prepare(
        QStringLiteral("insert into %1 (job_row, %2) values (?%3)")
            .arg(table(), columnList(), QStringLiteral(", ?").repeated(kColumns.size())));
    for (RowRange& range : mRanges) {
      const char* at = range.rows.constData();
      for (qint64 n = 0; n < range.count; ++n) {
        insert.reset();
        insert.bindInt64(1, take<qint64>(at));
        for (int column = 0; column < kColumns.size(); ++column) {
          const auto length = take<qint32>(at);
          if (length < 0) {
            insert.bindNull(column + 2);
            continue;
          }
          insert.bindUtf8(column + 2, QByteArray(at, length));
          at += length;
        }
        insert.step();
      }
      range.rows = QByteArray();
    }
  }

private:
  void readRanges() {
    try {
      Sqlite::Connection reader(mSource.file, mSource.key, Sqlite::Connection::OpenMode::ReadOnly,
                                Sqlite::Connection::Origin::Ours, mPageSize);
      // Every page of a record is read once: a small cache keeps the readers' memory small.
      reader.exec(QStringLiteral("PRAGMA cache_size=-512"));
      Sqlite::Statement rows = reader.prepare(readStatement(QStringLiteral("where rowid between ? and ? order by rowid")));
      for (std::size_t next; !mFailed && (next = mNext++) < mRanges.size();) {
        RowRange& range = mRanges[next];
        rows.reset();
        rows.bindInt64(1, range.first).bindInt64(2, range.last);
        while (rows.step()) {
          append<qint64>(range.rows, rows.columnInt64(0));
          for (int column = 1; column <= kColumns.size(); ++column) {
            if (rows.isNull(column)) {
              append<qint32>(range.rows, -1);
              continue;
            }
            const QByteArrayView text = rows.columnUtf8(column);
            append<qint32>(range.rows, qint32(text.size()));
            range.rows.append(text);
          }
          ++range.count;
          ++mRowsRead;
        }
      }
    } catch (const std::exception&) {
      mFailed = true;
    }
    {
      std::lock_guard<std::mutex> lock(mMutex);
      --mRunning;
    }
    mEnded.notify_all();
  }

  const Source mSource;
  const int mPageSize;
  const qint64 mTotal;
  std::vector<RowRange> mRanges;
  std::atomic<std::size_t> mNext{0};
  std::atomic<qint64> mRowsRead{0};
  std::atomic<bool> mFailed{false};
  std::mutex mMutex;
  std::condition_variable mEnded;
  int mRunning = 0;
};

// The read on the connection itself, told as the pages it reads come to the file's pages.
void readOnTheConnection(Sqlite::Connection& database, const ReadProgress& progress) {
  const qint64 pages = numberOf(database, QStringLiteral("PRAGMA page_count"));
  if (progress && pages > 0) {
    const qint64 before = database.pagesRead();
    constexpr int kInstructionsBetween = 100000;
    database.setProgressHandler(kInstructionsBetween, [&database, &progress, pages, before] {
      progress(std::min(1.0, double(database.pagesRead() - before) / double(pages)));
    });
  }
  try {
    database.exec(QStringLiteral("insert into %1 (job_row, %2) %3").arg(table(), columnList(), readStatement({})));
  } catch (...) {
    database.setProgressHandler(0, {});
    throw;
  }
  database.setProgressHandler(0, {});
}

}  // namespace

bool present(Sqlite::Connection& database) { return database.tableNames().contains(table(), Qt::CaseInsensitive); }

void create(Sqlite::Connection& database, const Source& source, const ReadProgress& progress) {
  if (present(database)) return;
  // The rows before the index and the triggers: an index made over the rows sorts them once.
  database.exec(tableStatement());
  bool read = false;
  if (!source.file.isEmpty()) {
    Sqlite::Statement bounds =
        database.prepare(QStringLiteral("select min(rowid), max(rowid), count(*) from history"));
    if (bounds.step() && bounds.columnInt64(2) > 0) {
      ParallelRead parallel(source, database.cipherPageSize(), bounds.columnInt64(0), bounds.columnInt64(1),
                            bounds.columnInt64(2));
      if (parallel.run(progress)) {
        parallel.write(database);
        read = true;
      }
    }
  }
  if (!read) readOnTheConnection(database, progress);
  if (progress) progress(1.0);
  for (const QString& statement : schemaStatements()) database.exec(statement);
}

bool rowsMissing(Sqlite::Connection& database) {
  // A row added past the triggers has a rowid above every other; one taken away changes the count.
  return present(database) &&
         numberOf(database, QStringLiteral("select (select count(*) from history) <> (select count(*) from %1) or "
                                           "coalesce((select max(rowid) from history), 0) <> "
                                           "coalesce((select max(job_row) from %1), 0)")
                                .arg(table())) != 0;
}

void fillMissing(Sqlite::Connection& database) {
  if (!present(database)) return;
  database.exec(QStringLiteral("delete from %1 where job_row not in (select rowid from history)").arg(table()));
  database.exec(QStringLiteral("insert into %1 (job_row, %2) %3")
                    .arg(table(), columnList(),
                         readStatement(QStringLiteral("where rowid not in (select job_row from %1)").arg(table()))));
}

}  // namespace T7NApp::HistoryJobColumns
