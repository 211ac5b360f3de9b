// Measured jobs in the history: saving them, and keeping them in step with the portal workspace
// they belong to.

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sqlcipher/sqlite3.h>

#include "colour/DensityDE.h"
#include "job_history/HistoryJobKeys.h"
#include "job_history/HistoryJobRows.h"
#include "job_history/HistorySalvage.h"
#include "job_history/HistorySearchSupport.h"
#include "job_history/JobHistory.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "platform/T7NExtensions.h"
#include "platform/WriteFailure.h"
#include "portal_state/QVDPortal.h"
#include "storage/HistoryWrites.h"
#include "storage/T7NApp.h"

namespace T7NApp {

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr qsizetype kMaxPortalNameLength = 160;
constexpr qsizetype kMaxPortalCommentLength = 5000;

// The record as compact JSON text in UTF-8, as it is stored.
QByteArray compactJson(const QJsonObject& record) { return QJsonDocument(record).toJson(QJsonDocument::Compact); }

qsizetype characterCount(const QString& text) { return text.toUcs4().size(); }

bool sameIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Binds the texts to the statement's first placeholders, in order.
void bindTexts(Sqlite::Statement& statement, const QStringList& values) {
  for (qsizetype i = 0; i < values.size(); ++i) statement.bindText(int(i + 1), values.at(i));
}

// The statement with the texts bound to its first placeholders, in order.
Sqlite::Statement prepareWithTexts(Sqlite::Connection& database, const QString& sql, const QStringList& values) {
  Sqlite::Statement statement = database.prepare(sql);
  bindTexts(statement, values);
  return statement;
}

void runWithTexts(Sqlite::Connection& database, const QString& sql, const QStringList& values) {
  prepareWithTexts(database, sql, values).step();
}

// Waits for work on the pool whose failure matters only to a save that asks for its result.
template <class T>
void waitQuietly(QFuture<T>& work) {
  try {
    work.waitForFinished();
  } catch (...) {
    // Raised again where the result is asked for.
  }
}

// Work on the pool over the items in shares, in order: each of at least `leastShare` items, and a
// few a thread, so that a thread slowed by other programs holds up little. A share that no thread
// has taken yet when it is waited for is worked by the waiting thread, so nothing waits on a busy
// pool. Every share is waited for on every way out: the work reads the job's colours, which must
// not be left in use by a save that has already returned.
template <class Result>
class Shares {
public:
  template <class T, class Work>
  Shares(const QList<T>& items, qsizetype leastShare, Work work) {
    constexpr int kSharesPerThread = 4;
    const qsizetype count = items.size();
    const qsizetype shares =
        std::clamp<qsizetype>(count / leastShare, 1, kSharesPerThread * std::max(QThread::idealThreadCount(), 1));
    for (qsizetype share = 0; share < shares && count > 0; ++share) {
      const qsizetype first = count * share / shares, end = count * (share + 1) / shares;
      mStarted.append(QtConcurrent::run(work, items.mid(first, end - first)));
    }
  }
  ~Shares() {
    for (auto& share : mStarted) waitQuietly(share);
  }
  Shares(const Shares&) = delete;
  Shares& operator=(const Shares&) = delete;

  // The shares' results in order; a failure of the work is raised here.
  QList<Result> results() {
    QList<Result> all;
    for (auto& share : mStarted) all.append(share.result());
    return all;
  }

private:
  QList<QFuture<Result>> mStarted;
};

// The patches of a share of a save's writing or reading: one where each carries its density
// curves, tens of kilobytes of numbers that take far longer than a task's start, so that a job of
// the user's size (two dozen patches) is spread over every thread instead of three; else a few,
// whose work alone would not pay for a task of its own.
qsizetype patchesPerShare(bool withCurves) {
  constexpr qsizetype kPlainPatchesPerShare = 8;
  return withCurves ? 1 : kPlainPatchesPerShare;
}

// A patch's record text this long holds its density curves.
constexpr qsizetype kPatchTextWithCurves = 16 * 1024;

// Works out, on the pool, the optimal-density curves that the record keeps and that are neither
// worked out nor under way yet, and waits for those under way: a patch begins its curves when it is
// measured, but a sheet imported at once begins all of them at the save's door, and each takes
// milliseconds. A curve reads only plain values of its patch's colours, which nothing changes
// while the save waits, and each is worked out on one thread. One that fails is left to the
// writing, which raises its error as before.
void workOutCurves(const PatchSet& job) {
  QList<std::shared_ptr<DensityDE>> curves;
  QSet<const DensityDE*> listed;
  for (const auto& patch : job.Strip) {
    if (patch && patch->optimal && !listed.contains(patch->optimal.get())) {
      listed.insert(patch->optimal.get());
      curves.append(patch->optimal);
    }
  }
  const Shares<void> working(curves, 1, [](const QList<std::shared_ptr<DensityDE>>& share) {
    for (const auto& curve : share) {
      try {
        curve->getCurve();
        curve->getDLCurve();
      } catch (...) {
        // Raised again where the record is written.
      }
    }
  });
}

// The job's record text, its patches written on the pool: for a freshly measured sheet they hold
// every patch's density curves, tens of megabytes of numbers that took the window's thread a
// quarter of a second to write. A job that writing would still have to work something out for is
// written here, on one thread, as before.
PatchSet::RecordText writeRecordText(PatchSet& job, const QString& id) {
  if (!job.readyToWritePatchesApart()) return job.toRecordText(true, id, true, true);
  const bool withCurves =
      std::any_of(job.Strip.cbegin(), job.Strip.cend(), [](const auto& patch) { return patch && patch->optimal; });
  Shares<QList<QByteArray>> writing(job.Strip, patchesPerShare(withCurves), [](const PatchSet::PatchList& share) {
    QList<QByteArray> texts;
    texts.reserve(share.size());
    for (const auto& patch : share) texts.append(PatchSet::recordPatchText(*patch, true));
    return texts;
  });
  QList<QByteArray> texts;
  for (const auto& share : writing.results()) texts.append(share);
  return job.toRecordText(id, true, true, std::move(texts));
}

// Decodes the stored copy of a job from its record's texts on worker threads, while the rows go
// in: the header and a share of the patches on each, each patch from its own text, since decoding a
// large job on one thread took longer than everything else the save waits on. Waits for it on every
// way out of the save: the decoding reads the colour engine's state, which must not be left in use
// by a save that has already returned. A share no worker has taken yet is decoded by the thread
// that waits, so the copy never waits on a busy pool. Only the workers' references to the texts
// may outlive the wait, until the workers let go of the finished tasks. Read from the texts, the
// copy is the job as the history gives it back.
class StoredCopy {
public:
  explicit StoredCopy(const PatchSet::RecordText& text)
      : mHeader(QtConcurrent::run([header = text.header] { return QJsonDocument::fromJson(header).object(); })),
        mShares(text.patches, patchesPerShare(averagePatchText(text) >= kPatchTextWithCurves),
                [](const QList<QByteArray>& texts) {
                  PatchSet::PatchList read;
                  read.reserve(texts.size());
                  for (const QByteArray& patch : texts) read.append(PatchSet::readRecordPatch(patch, true));
                  return read;
                }) {}
  ~StoredCopy() { waitQuietly(mHeader); }
  StoredCopy(const StoredCopy&) = delete;
  StoredCopy& operator=(const StoredCopy&) = delete;

  // The copy; a failure of the decoding is raised here.
  PatchSetPtr take() {
    PatchSet::PatchList patches;
    for (const auto& share : mShares.results()) patches.append(share);
    return std::make_shared<PatchSet>(mHeader.result(), patches, true);
  }

private:
  static qsizetype averagePatchText(const PatchSet::RecordText& text) {
    return text.patches.isEmpty() ? 0 : (text.text.size() - text.header.size()) / text.patches.size();
  }

  QFuture<QJsonObject> mHeader;
  Shares<PatchSet::PatchList> mShares;
};

// The workspace and creator recorded in a job's row.
struct Binding {
  QString workspaceID;  // trimmed
  QString creator;      // trimmed, lower-cased
};

// The jobs of a workspace that may travel to the portal, oldest first: with includeUnbound also
// those bound to no workspace.
QString jobsForPortalStatement(bool includeUnbound) {
  const QString condition = includeUnbound
                                ? QStringLiteral("workspace_id = ? or workspace_id is null or trim(workspace_id) = ''")
                                : QStringLiteral("workspace_id = ?");
  // Jobs of one stamp in the order they were saved, whichever index serves the query.
  return QStringLiteral("select data, created_by_user_id from history where %1 order by stamp, rowid").arg(condition);
}

// The job of a stored record as a fixed patch set; nullptr when the record cannot become a job
// with an identifier.
PatchSetPtr jobForPortal(const QString& data) {
  if (data.trimmed().isEmpty()) return nullptr;
  try {
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    if (!document.isObject()) return nullptr;
    const QJsonObject record = document.object();
    auto job = std::make_shared<PatchSet>(&record, true);
    return job->ID.trimmed().isEmpty() ? nullptr : job;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The rows' jobs (columns data and created_by_user_id) that the signed-in account may upload, in
// row order, as fixed patch sets. A row that cannot become a job is left out.
void appendJobsForPortal(Sqlite::Statement& rows, QList<PatchSetPtr>& jobs) {
  while (rows.step()) {
    if (!QVDPortal::HistoryCreatorMayUpload(NormalizedUserID(rows.columnText(1)))) continue;
    if (auto job = jobForPortal(rows.columnText(0))) jobs.append(std::move(job));
  }
}

// The job keys of a workspace's jobs that may travel to the portal, as jobsForPortalStatement
// orders them: by stamp, then in the order they were saved (the keys' rows are written with the
// jobs' rows). A job counts as uploaded only while bound to this workspace and creator (bound
// first, then the workspace condition's value).
QString uploadEntriesStatement(bool includeUnbound) {
  return QStringLiteral(
             "select k.job_id, k.creator, k.portal_job_id is not null and k.portal_record_cached = 1 and "
             "k.workspace_id = ? and k.creator = ? from job_keys k where %1 order by k.stamp, k.rowid")
      .arg(HistoryJobKeys::workspaceCondition(includeUnbound));
}

bool isHistoryWorkspace(const QString& workspaceID) {
  return !workspaceID.isEmpty() && sameIgnoringCase(workspaceID, QVDPortal::HistoryWorkspaceID().trimmed());
}

// What the job's rows hold: the first row's binding, and whether every row holds exactly the
// workspace, creator and e-mail given (a NULL holds none); none without a row. One reading of the
// search's index of the job's columns, which holds all three: the upload and every search of the
// portal's history ask this of every job they bind.
struct StoredBinding {
  Binding first;
  bool holdsGiven = true;
};
std::optional<StoredBinding> storedBinding(Sqlite::Connection& database, const QString& jobID,
                                           const QStringList& given) {
  Sqlite::Statement query = database.prepare(
      QStringLiteral("select workspace_id, created_by_user_id, created_by_email from history where id = ?"));
  query.bindText(1, jobID);
  std::optional<StoredBinding> stored;
  while (query.step()) {
    if (!stored) stored = StoredBinding{{query.columnText(0).trimmed(), NormalizedUserID(query.columnText(1))}};
    for (int column = 0; column < int(given.size()); ++column)
      if (query.isNull(column) || query.columnText(column) != given[column]) stored->holdsGiven = false;
  }
  return stored;
}

// The jobs of the capture ids, in any workspace; none when they are too many to carry the local
// counts over (JobHistory::KeptLocalCounts), which then forget them.
QStringList jobIDsOfCaptures(Sqlite::Connection& database, const QStringList& captureIDs) {
  constexpr qsizetype kMostCaptures = 4;
  if (captureIDs.isEmpty() || captureIDs.size() > kMostCaptures) return {};
  Sqlite::Statement query = database.prepare(
      QStringLiteral("select job_id from job_keys where capture_id in (%1)")
          .arg(QStringList(captureIDs.size(), QStringLiteral("?")).join(QLatin1Char(','))));
  for (qsizetype i = 0; i < captureIDs.size(); ++i) query.bindText(int(i) + 1, captureIDs[i]);
  QStringList jobIDs;
  while (query.step()) jobIDs << query.columnText(0);
  return jobIDs;
}

// Writes upload marks in one transaction. The local pages' counts move by what the jobs that
// `jobIDs` names add or take away; the search page's counts read no upload mark, so they hold
// across it unchanged. The jobs are looked up inside the transaction: a read of the history left
// outside its lock on a worker could be under way when a save begins on the user-interface
// thread, and SQLite fails a write begun while its connection reads at once, without waiting for
// another copy of the program to let go of the file.
template <class JobIDs, class Write>
void writeUploadMarks(Sqlite::Connection& database, JobIDs jobIDs, Write write) {
  std::pair<qint64, qint64> before, after;
  {
    Sqlite::Transaction transaction(database);
    JobHistory::KeptLocalCounts counts(database, jobIDs());
    before = database.changeMark();
    write();
    counts.written();
    after = database.changeMark();
    transaction.commit();
    counts.committed();
    TellUploadMarksWrittenLocked(before, after);
  }
  TellUploadMarksWritten(before, after);
  HistoryJobKeys::renewLocalPagesStatistics(database);
}

// The workspace, creator and creator's e-mail a newly measured job is stored with: those active
// for history, and working offline, when none is active, the workspace last known (the offline
// snapshot's) with the account signed in there, so that the job goes up to it once the portal
// answers. A workspace is recorded only with its creator.
struct NewJobBinding {
  QString workspaceID, creator, email;
};
NewJobBinding newJobBinding() {
  const QString workspaceID =
      QVDPortal::UsingOfflineCache() ? QVDPortal::HistoryWorkspaceID() : QVDPortal::ActiveWorkspaceIDForHistory();
  const QString creator = QVDPortal::AuthenticatedUserID();
  if (workspaceID.isEmpty() || creator.isEmpty()) return {};
  return {workspaceID, creator, QVDPortal::RememberedEmail().trimmed()};
}

// The history's change marks around a save's writes, for the counts kept across it; none when the
// job's identifier was stored already.
using SaveMarks = std::optional<std::pair<std::pair<qint64, qint64>, std::pair<qint64, qint64>>>;

bool isStored(Sqlite::Connection& database, const QString& id) {
  Sqlite::Statement query = database.prepare(QStringLiteral("select 1 from history where id = ?"));
  query.bindText(1, id);
  return query.step();
}

// Writes the job's rows in one transaction and answers the stored copy. A measurement is never
// lost for want of the portal: with no workspace or creator known the job is stored bound to
// none, as a job of the earlier version is, and the upload takes it up for a workspace it owns.
PatchSetPtr insertMeasuredJob(Sqlite::Connection& database, const PatchSetPtr& job, const QString& id,
                              const QByteArray& data, StoredCopy& copy, SaveMarks& marks) {
  Sqlite::Transaction transaction(database);
  JobHistory::KeptLocalCounts counts(database, {id});
  const bool newJob = !isStored(database, id);
  const auto markBefore = database.changeMark();
  const auto [workspaceID, creator, email] = newJobBinding();

  prepareWithTexts(database,
                   QStringLiteral("insert into history (id, title, stamp, comment, workspace_id, created_by_user_id, "
                                  "created_by_email, data) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, NormalizedText(job->Name), job->stamp.toString(kStampFormat), job->Notes, workspaceID, creator,
                    email})
      .bindUtf8Uncopied(8, data)
      .step();
  InsertSearchRows(database, id, *job);
  // The copy is taken before the commit: a save either stores the job and returns it, or
  // stores nothing.
  const PatchSetPtr stored = copy.take();
  counts.written();
  const auto markAfter = database.changeMark();
  transaction.commit();
  counts.committed();
  if (newJob) marks = std::pair(markBefore, markAfter);
  return stored;
}

}  // namespace

namespace {

// What a refused save tells the user, in words of what to do.
QString whySaveFailed(const Sqlite::SqliteException& error) {
  const int system = WriteFailure::last();  // noted by the failed statement, when the system refused
  switch (system) {
  case ENOSPC:
  case EDQUOT:
  case EFBIG: return QStringLiteral("The disk is full. Free some space on it and save again.");
  case EROFS:
  case EACCES:
  case EPERM:
    return QStringLiteral("The job history's file cannot be written. Check that you may write in the program's data "
                          "folder, then save again.");
  default: break;
  }
  switch (error.code()) {
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return QStringLiteral("The job history is busy: another copy of the program, or the check of its pages after "
                          "an unclean end, holds it. Save again in a moment.");
  case SQLITE_FULL: return QStringLiteral("The disk is full. Free some space on it and save again.");
  case SQLITE_READONLY:
    return QStringLiteral("The job history's file cannot be written. Check that you may write in the program's data "
                          "folder, then save again.");
  case SQLITE_CORRUPT:
    return QStringLiteral("The job history is damaged, so this job could not go into it; the measurements stay on "
                          "the sheet. The history is repaired when the program starts again, or sooner when the "
                          "check of its pages after an unclean end finds the damage: save them once the repair "
                          "is told.");
  default:
    return system != 0 ? QStringLiteral("The system said: %1. Save again; if this goes on, restart the program.")
                             .arg(QString::fromLocal8Bit(std::strerror(system)))
                       : QStringLiteral("The job history said: %1").arg(QString::fromUtf8(error.what()));
  }
}

}  // namespace

PatchSetPtr saveMeasuredJob(const PatchSetPtr& job, QString* whyNot) {
  const auto refused = [whyNot](const QString& why) {
    if (whyNot) *whyNot = why;
    return PatchSetPtr();
  };
  if (!job) return nullptr;
  WriteFailure::note(0);  // so that a reason left by an earlier failure is not taken for this one's
  try {
    const QDateTime now = QDateTime::currentDateTime();
    job->stamp = now.addMSecs(-now.time().msec());
    const QString id = T7NExtensions::GUID();
    const auto database = history();
    if (!database) {
      return refused(QStringLiteral("The job history is not open: a new one is being started in place of a damaged "
                                    "one, or it could not be opened at the start. Save again in a moment; if this "
                                    "goes on, quit and start the program again."));
    }

    // The record is written once, as text, straight from the job: writing it a second time as a
    // document to decode the copy from took a third of a large job's save. The text is made
    // before the transaction, so that the file is locked against another copy of the program only
    // while the rows go in; the copy is decoded from the text's parts meanwhile.
    workOutCurves(*job);
    const PatchSet::RecordText text = writeRecordText(*job, id);
    StoredCopy copy(text);
    SaveMarks marks;
    const PatchSetPtr stored = insertMeasuredJob(*database, job, id, text.text, copy, marks);
    if (!stored) return nullptr;
    if (marks) TellNewJobSaved(id, marks->first, marks->second);

    // Only once the history is let go of: the sync's start reads the history, and its worker
    // needs it at once.
    try {
      QVDPortal::BeginContentSync();
    } catch (const std::exception&) {
      // The job is saved; the next sync takes it up.
    }
    return stored;
  } catch (const Sqlite::SqliteException& error) {
    if (error.code() == SQLITE_CORRUPT) {
      if (const auto database = history()) HistorySalvage::noteFoundDamaged(database->file());
    }
    return refused(whySaveFailed(error));
  } catch (const std::exception& error) {
    return refused(QString::fromUtf8(error.what()));
  }
}

bool BindHistoryJobToWorkspace(const QString& jobIDText, const QString& workspaceIDText) {
  try {
    // Found by its identifier through the search's index: the upload binds every job it walks
    // again, and without the index each lookup reads the whole history with the jobs' records.
    const auto database = HistorySearchSupport::searchableHistory();
    if (!database) return false;
    const QString jobID = jobIDText.trimmed();
    const QString workspaceID = workspaceIDText.trimmed();
    const QString creator = NormalizedUserID(QVDPortal::ActiveHistoryCreatorUserID());
    const QString email = QVDPortal::ActiveHistoryCreatorEmail().trimmed();
    if (jobID.isEmpty() || workspaceID.isEmpty() || creator.isEmpty()) return false;

    const auto lock = database->lock();
    const QStringList given{workspaceID, creator, email};
    const auto before = storedBinding(*database, jobID, given);
    if (!before) return false;
    // A job never moves to another workspace or changes creator.
    if (!before->first.workspaceID.isEmpty() && !sameIgnoringCase(before->first.workspaceID, workspaceID)) return false;
    if (!before->first.creator.isEmpty() && !sameIgnoringCase(before->first.creator, creator)) return false;

    // A row that holds these values already is left alone: searching the portal's history binds
    // the page's jobs again each time, and rewriting them would cost a write to disk for each.
    if (before->holdsGiven) return true;
    runWithTexts(*database,
                 QStringLiteral("update history set workspace_id = ?, created_by_user_id = ?, created_by_email = ? "
                                "where id = ?"),
                 {workspaceID, creator, email, jobID});
    const auto after = storedBinding(*database, jobID, given);
    return after && sameIgnoringCase(after->first.workspaceID, workspaceID) &&
           sameIgnoringCase(after->first.creator, creator);
  } catch (const std::exception&) {
    return false;
  }
}

bool UpdateHistoryJobFromPortal(const QString& jobIDText, const QString& workspaceIDText, const QString& creatorText,
                                const QString& jobNameText, const QString& commentText) {
  const auto database = HistorySearchSupport::searchableHistory();
  if (!database) return false;
  const QString jobID = jobIDText.trimmed();
  const QString workspaceID = workspaceIDText.trimmed();
  const QString creator = NormalizedUserID(creatorText);
  const QString jobName = jobNameText.trimmed();
  const QString comment = commentText.trimmed();
  if (jobID.isEmpty() || workspaceID.isEmpty() || creator.isEmpty() || jobName.isEmpty()) return false;
  if (characterCount(jobName) > kMaxPortalNameLength || characterCount(comment) > kMaxPortalCommentLength) return false;
  const QString title = jobName.toLower();

  try {
    const auto lock = database->lock();
    Sqlite::Statement query = database->prepare(QStringLiteral(
        "select title, comment, data, workspace_id, created_by_user_id from history where id = ?"));
    query.bindText(1, jobID);
    if (!query.step()) return true;  // no local copy to bring up to date
    if (!sameIgnoringCase(query.columnText(3).trimmed(), workspaceID) ||
        !sameIgnoringCase(NormalizedUserID(query.columnText(4)), creator))
      return false;
    const QString storedTitle = query.columnText(0);
    const QString storedComment = query.columnText(1);
    const QJsonDocument document = QJsonDocument::fromJson(query.columnText(2).toUtf8());
    query.reset();
    if (!document.isObject()) return false;
    QJsonObject record = document.object();
    if (sameIgnoringCase(storedTitle, title) && sameIgnoringCase(storedComment, comment) &&
        sameIgnoringCase(record.value(QLatin1String("name")).toString(), jobName) &&
        sameIgnoringCase(record.value(QLatin1String("notes")).toString(), comment))
      return true;

    record.insert(QStringLiteral("name"), jobName);
    record.insert(QStringLiteral("notes"), comment);
    Sqlite::Transaction transaction(*database);
    runWithTexts(*database,
              QStringLiteral("update history set title = ?, comment = ?, data = ? where id = ? and workspace_id = ? and "
                             "created_by_user_id = ?"),
              {title, comment, QString::fromUtf8(compactJson(record)), jobID, workspaceID, creator});
    transaction.commit();

    Sqlite::Statement check = database->prepare(QStringLiteral("select title, comment from history where id = ?"));
    check.bindText(1, jobID);
    return check.step() && sameIgnoringCase(check.columnText(0), title) && sameIgnoringCase(check.columnText(1), comment);
  } catch (const std::exception&) {
    return false;
  }
}

QList<PatchSetPtr> HistoryJobsForPortal(const QString& workspaceIDText, bool includeUnbound) {
  QList<PatchSetPtr> jobs;
  try {
    // The upload binds each listed job again by its identifier: the search's indexes serve those
    // lookups, made here, at the run's start, rather than in the middle of an upload.
    const auto database = HistorySearchSupport::searchableHistory();
    const QString workspaceID = workspaceIDText.trimmed();
    if (!database || !isHistoryWorkspace(workspaceID)) return jobs;
    const auto lock = database->lock();
    Sqlite::Statement query = database->prepare(jobsForPortalStatement(includeUnbound));
    query.bindText(1, workspaceID);
    appendJobsForPortal(query, jobs);
  } catch (const std::exception&) {
    // The jobs read so far are the answer.
  }
  return jobs;
}

QList<PortalUploadEntry> HistoryUploadEntries(const QString& workspaceIDText, bool includeUnbound) {
  QList<PortalUploadEntry> entries;
  try {
    const auto database = HistorySearchSupport::searchableHistory();
    const QString workspaceID = NormalizedText(workspaceIDText);
    if (!database || !isHistoryWorkspace(workspaceID)) return entries;
    const QString creator = NormalizedUserID(QVDPortal::ActiveHistoryCreatorUserID());
    const auto lock = database->lock();
    HistoryJobKeys::completeSchema(*database);
    Sqlite::Statement query = database->prepare(uploadEntriesStatement(includeUnbound));
    bindTexts(query, {workspaceID, creator, workspaceID});
    QHash<QString, bool> mayUpload;  // by creator: a history holds few, and thousands of jobs
    while (query.step()) {
      const QString jobID = query.columnText(0).trimmed();
      const QString jobCreator = query.columnText(1);
      auto allowed = mayUpload.constFind(jobCreator);
      if (allowed == mayUpload.constEnd())
        allowed = mayUpload.insert(jobCreator, QVDPortal::HistoryCreatorMayUpload(jobCreator));
      if (jobID.isEmpty() || !allowed.value()) continue;
      entries.append({jobID, !creator.isEmpty() && query.columnInt64(2) == 1});
    }
  } catch (const std::exception&) {
    // The entries read so far are the answer.
  }
  return entries;
}

PatchSetPtr HistoryJobForPortal(const QString& jobIDText) {
  try {
    const auto database = HistorySearchSupport::searchableHistory();
    const QString jobID = jobIDText.trimmed();
    if (!database || jobID.isEmpty()) return nullptr;
    QString data;
    {
      const auto lock = database->lock();
      Sqlite::Statement query =
          database->prepare(QStringLiteral("select data from history where id = ? order by rowid limit 1"));
      query.bindText(1, jobID);
      if (!query.step()) return nullptr;
      data = query.columnText(0);
    }
    // Decoded once the history is let go of: a job of many patches takes a while.
    return jobForPortal(data);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool MarkHistoryJobRecordCached(const QString& jobIDText, const QString& workspaceIDText, const QString& portalJobIDText) {
  try {
    const auto database = history();
    const QString jobID = jobIDText.trimmed();
    const QString workspaceID = NormalizedText(workspaceIDText);
    const QString portalJobID = portalJobIDText.trimmed();
    if (!database || jobID.isEmpty() || workspaceID.isEmpty() || portalJobID.isEmpty()) return false;
    writeUploadMarks(*database, [&] { return QStringList{jobID}; }, [&] {
      // A job already noted is not written again: every later upload run finds it noted. The
      // column is there: the run's listing, which comes first, completed the keys.
      prepareWithTexts(*database,
                       QStringLiteral("update job_keys set portal_job_id = ?, portal_record_cached = 1 where job_id = ? "
                                      "and workspace_id = ? and (portal_job_id is not ? or portal_record_cached is not 1)"),
                       {portalJobID, jobID, workspaceID, portalJobID})
          .step();
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

qint64 MarkHistoryJobsUploaded(const QString& workspaceIDText, const QList<UploadedHistoryJob>& jobs) {
  const auto database = history();
  if (!database) throw RuntimeException(QStringLiteral("No history is open to record the uploaded jobs in."));
  const QString workspaceID = NormalizedText(workspaceIDText);
  // Kept counts of the local pages see the file change and are worked out again.
  Sqlite::Transaction transaction(*database);
  HistoryJobKeys::completeSchema(*database);
  Sqlite::Statement mark = database->prepare(
      QStringLiteral("update job_keys set portal_job_id = ?, portal_record_cached = 1, portal_updated_at = ? "
                     "where job_id = ? and workspace_id = ?"));
  qint64 marked = 0;
  for (const UploadedHistoryJob& job : jobs) {
    mark.bindText(1, job.portalJobID.trimmed()).bindText(2, job.updatedAt.trimmed());
    mark.bindText(3, job.jobID.trimmed()).bindText(4, workspaceID);
    mark.step();
    marked += database->changes();
    mark.reset();
  }
  transaction.commit();
  HistoryJobKeys::renewLocalPagesStatistics(*database);
  return marked;
}

// Of the jobs HistoryJobsForPortal lists with these capture ids, the newest of each: capture id
// -> what `of` takes of it.
template <class Of>
auto newestJobsOfCaptures(const QString& workspaceIDText, bool includeUnbound, const QSet<QString>& captureIDs, Of of) {
  QHash<QString, std::invoke_result_t<Of, const HistoryJobKeys::KeyedJob&>> jobs;
  try {
    const auto database = history();
    const QString workspaceID = workspaceIDText.trimmed();
    if (!database || !isHistoryWorkspace(workspaceID)) return jobs;
    // Oldest first, so that the newest job of a capture id is the one kept.
    for (const auto& job : HistoryJobKeys::jobsOfCaptures(*database, workspaceID, includeUnbound, captureIDs)) {
      if (!job.jobID.trimmed().isEmpty() && QVDPortal::HistoryCreatorMayUpload(job.creator))
        jobs.insert(job.captureID, of(job));
    }
  } catch (const std::exception&) {
    // The jobs found so far are the answer.
  }
  return jobs;
}

HistoryCaptureCopies HistoryCopiesOfCaptures(const QString& workspaceID, bool includeUnbound,
                                             const QSet<QString>& captureIDs) {
  HistoryCaptureCopies copies;
  const auto jobs = newestJobsOfCaptures(workspaceID, includeUnbound, captureIDs, [](const HistoryJobKeys::KeyedJob& job) {
    return std::pair(job.jobID.trimmed(), job.portalRevision);
  });
  for (auto job = jobs.cbegin(); job != jobs.cend(); ++job) {
    copies.jobIDs.insert(job.key(), job->first);
    if (!job->second.isEmpty()) copies.revisions.insert(job.key(), job->second);
  }
  return copies;
}

QHash<QString, QString> HistoryJobIDsForCaptures(const QString& workspaceID, bool includeUnbound,
                                                 const QSet<QString>& captureIDs) {
  return newestJobsOfCaptures(workspaceID, includeUnbound, captureIDs,
                              [](const HistoryJobKeys::KeyedJob& job) { return job.jobID.trimmed(); });
}

QHash<QString, QString> HistoryPortalRevisionsForCaptures(const QString& workspaceID, bool includeUnbound,
                                                          const QSet<QString>& captureIDs) {
  QHash<QString, QString> revisions = newestJobsOfCaptures(
      workspaceID, includeUnbound, captureIDs, [](const HistoryJobKeys::KeyedJob& job) { return job.portalRevision; });
  revisions.removeIf([](const auto& entry) { return entry.value().isEmpty(); });
  return revisions;
}

bool MarkHistoryJobsCurrentOnPortal(const QHash<QString, QString>& revisions) {
  try {
    const auto database = history();
    if (!database) return false;
    if (revisions.isEmpty()) return true;
    // Neither the local pages nor their counts read the change time: no job's counts move, and
    // the counts kept, or on their way, are carried over the write. The content sync marks each
    // job it uploads so: a count of a hundred thousand jobs was otherwise begun again after every
    // upload of a backlog, and the search page's lists stayed empty while the backlog went up.
    writeUploadMarks(*database, [] { return QStringList(); }, [&] {
      // Only a job the portal is known to hold under that id: the mark says which record it agrees with.
      Sqlite::Statement mark = database->prepare(
          QStringLiteral("update job_keys set portal_updated_at = ? where job_id = ? and portal_job_id = ? "
                         "and portal_updated_at is not ?"));
      for (auto entry = revisions.begin(); entry != revisions.end(); ++entry) {
        const qsizetype split = entry.value().indexOf(QChar(0x1f));
        if (split <= 0) continue;
        const QString updatedAt = entry.value().mid(split + 1);
        mark.bindText(1, updatedAt).bindText(2, entry.key().trimmed()).bindText(3, entry.value().left(split));
        mark.bindText(4, updatedAt);
        mark.step();
        mark.reset();
      }
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool MarkHistoryJobsOnPortal(const QString& workspaceIDText, bool includeUnbound,
                             const QHash<QString, QString>& portalJobIDs) {
  try {
    const auto database = history();
    const QString workspaceID = NormalizedText(workspaceIDText);
    if (!database || workspaceID.isEmpty()) return false;
    // An upload marks the one job it sent; a search page's marks are of jobs marked before.
    writeUploadMarks(*database, [&] { return jobIDsOfCaptures(*database, portalJobIDs.keys()); }, [&] {
      Sqlite::Statement mark = database->prepare(
          QStringLiteral("update job_keys set portal_job_id = ? where capture_id = ? and portal_job_id is not ? and %1")
              .arg(HistoryJobKeys::workspaceCondition(includeUnbound).remove(QStringLiteral("k."))));
      for (auto entry = portalJobIDs.begin(); entry != portalJobIDs.end(); ++entry) {
        const QString portalJobID = entry.value().trimmed();
        if (entry.key().isEmpty() || portalJobID.isEmpty()) continue;
        mark.bindText(1, portalJobID).bindText(2, entry.key()).bindText(3, portalJobID).bindText(4, workspaceID);
        mark.step();
        mark.reset();
      }
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

qint64 HistoryJobsNotedOnPortal(const QString& workspaceIDText) {
  try {
    const auto database = history();
    const QString workspaceID = NormalizedText(workspaceIDText);
    if (!database || workspaceID.isEmpty()) return -1;
    const auto lock = database->lock();
    Sqlite::Statement count = database->prepare(
        QStringLiteral("select count(*) from job_keys where workspace_id in (?, '') and portal_job_id is not null"));
    count.bindText(1, workspaceID);
    return count.step() ? count.columnInt64(0) : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace T7NApp
