// Saving measured jobs into the history: the record written once as text, the patches worked
// out in shares on the pool, the rows in one transaction and, when refused, what to do about it.
// Binding jobs to the portal workspace is in T7NAppJobBinding.cpp, the upload's side in
// T7NAppJobUploads.cpp.

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>
#include <sqlcipher/sqlite3.h>

#include "colour/DensityDE.h"
#include "job_history/HistoryJobRows.h"
#include "job_history/HistorySalvage.h"
#include "job_history/JobHistory.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/WorkPool.h"
#include "platform/T7NExtensions.h"
#include "platform/WriteFailure.h"
#include "portal_state/QVDPortal.h"
#include "storage/HistoryWrites.h"
#include "storage/T7NApp.h"
#include "storage/T7NAppJobsSupport.h"

namespace T7NApp {

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The share'th of `shares` runs the items are cut into, in order.
template <class T>
QList<T> shareOf(const QList<T>& items, qsizetype share, qsizetype shares) {
  const qsizetype count = items.size(), first = count * share / shares, end = count * (share + 1) / shares;
  return items.mid(first, end - first);
}

// The patches of a share of a save's writing or reading: one where each carries its density
// curves, tens of kilobytes of numbers that take far longer than handing a share over, so that a
// job of the user's size (two dozen patches) is spread over every helper; else a few, whose work
// alone would not pay for being handed over.
qsizetype patchesPerShare(bool withCurves) {
  constexpr qsizetype kPlainPatchesPerShare = 8;
  return withCurves ? 1 : kPlainPatchesPerShare;
}

// The shares a save's writing or reading of its patches is cut into. A record of plain patches
// (some 190 KB at the user's two dozen) is written and read on the saving thread alone: split, it
// saved no faster. One whose patches carry their curves is split from the user's size up: a
// freshly measured 24-patch job is a megabyte of text, and on a machine with half its processors
// busy its writing and decoding on the saving thread alone took 31 ms of that thread's time and
// left the save at 65-70 ms; split, 18 ms and 45-57 ms (the benchmark SaveSplitOrNot). A patch
// writes some 8 KB of text, 42 KB with its curves.
qsizetype sharesOfPatches(qsizetype patches, bool withCurves) {
  constexpr qsizetype kLeastPlainTextToSplit = 1024 * 1024, kLeastTextWithCurvesToSplit = 512 * 1024;
  const qsizetype text = patches * (withCurves ? 42 : 8) * 1024;
  if (patches == 0) return 0;
  if (text < (withCurves ? kLeastTextWithCurvesToSplit : kLeastPlainTextToSplit)) return 1;
  return std::max<qsizetype>(patches / patchesPerShare(withCurves), 1);
}

// Work on the store's pool over the items in shares, in order, while the thread that made it
// goes on: helpers take the shares one by one as they come free, so that a thread slowed by other
// programs holds up little, and the thread that waits works the shares no helper took, so nothing
// waits on a busy pool. Work of one share is left to the thread that waits. Every share is waited
// for on every way out: the work reads the job's colours, which must not be left in use by a save
// that has already returned.
template <class Result>
class StartedShares {
public:
  template <class T, class Work>
  StartedShares(WorkPool* pool, const QList<T>& items, qsizetype shares, Work work, int mostHelpers)
      : mResults(size_t(shares)) {
    auto share = [items, shares, work = std::move(work), results = mResults.data()](qsizetype i) {
      results[i] = work(shareOf(items, i, shares));
    };
    mStarted = shares > 1 ? WorkPool::startOn(pool, shares, std::move(share), mostHelpers)
                          : WorkPool::Shares::onWaiting(shares, std::move(share));
  }
  StartedShares(const StartedShares&) = delete;
  StartedShares& operator=(const StartedShares&) = delete;

  // The shares' results in order; a failure of the work is raised here.
  std::vector<Result> results() {
    mStarted.wait();
    return std::move(mResults);
  }

private:
  std::vector<Result> mResults;  // each share's own place, filled by its thread
  WorkPool::Shares mStarted;  // after the results: waited for before they go
};

// A patch's record text this long holds its density curves.
constexpr qsizetype kPatchTextWithCurves = 16 * 1024;

// Works out, on the pool, the optimal-density curves that the record keeps and that are neither
// worked out nor under way yet, and waits for those under way: a patch begins its curves when it is
// measured, but a sheet imported at once begins all of them at the save's door, and each takes
// milliseconds. A curve reads only plain values of its patch's colours, which nothing changes
// while the save waits, and each is worked out on one thread. One that fails is left to the
// writing, which raises its error as before.
void workOutCurves(WorkPool* pool, const PatchSet& job) {
  QList<std::shared_ptr<DensityDE>> curves;
  QSet<const DensityDE*> listed;
  for (const auto& patch : job.Strip) {
    if (patch && patch->optimal && !listed.contains(patch->optimal.get())) {
      listed.insert(patch->optimal.get());
      curves.append(patch->optimal);
    }
  }
  WorkPool::runOn(pool, curves.size(), [&curves](qsizetype i) {
    try {
      curves[i]->getCurve();
      curves[i]->getDLCurve();
    } catch (...) {
      // Raised again where the record is written.
    }
  });
}

// The job's record text, its patches written on the pool: for a freshly measured sheet they hold
// every patch's density curves, tens of megabytes of numbers that took the window's thread a
// quarter of a second to write. A job that writing would still have to work something out for is
// written here, on one thread, as before.
PatchSet::RecordText writeRecordText(WorkPool* pool, PatchSet& job, const QString& id) {
  if (!job.readyToWritePatchesApart()) return job.toRecordText(true, id, true, true);
  const bool withCurves =
      std::any_of(job.Strip.cbegin(), job.Strip.cend(), [](const auto& patch) { return patch && patch->optimal; });
  const qsizetype shares = sharesOfPatches(job.Strip.size(), withCurves);
  std::vector<QList<QByteArray>> written(static_cast<size_t>(shares));  // each share's own place
  WorkPool::runOn(pool, shares, [&](qsizetype share) {
    QList<QByteArray>& texts = written[size_t(share)];
    const PatchSet::PatchList patches = shareOf(job.Strip, share, shares);
    texts.reserve(patches.size());
    for (const auto& patch : patches) texts.append(PatchSet::recordPatchText(*patch, true));
  });
  QList<QByteArray> texts;
  for (const auto& share : written) texts.append(share);
  return job.toRecordText(id, true, true, std::move(texts));
}

// The most helpers the stored copy is decoded on. Decoding is mostly making small blocks of
// memory, and the program keeps the allocator to four pools for all its threads: on every thread of
// the pool the decoders waited on one another and on the saving thread, which the copy was to
// spare, and a 500-patch job's record went in a fifth slower beside them, its copy still not done
// after. Four decode it in the time the record takes to go in.
constexpr int kDecodingThreads = 4;

// Decodes the stored copy of a job from its record's texts on worker threads, while the rows go
// in: the header and a share of the patches on each, each patch from its own text, since decoding a
// large job on one thread took longer than everything else the save waits on. Waits for it on every
// way out of the save: the decoding reads the colour engine's state, which must not be left in use
// by a save that has already returned. A share no helper has taken yet is decoded by the thread
// that waits, so the copy never waits on a busy pool. Read from the texts, the copy is the job as
// the history gives it back.
class StoredCopy {
public:
  StoredCopy(WorkPool* pool, const PatchSet::RecordText& text)
      : mHeaderRead(startHeader(pool, text)),
        mShares(
            pool, text.patches, sharesOfPatches(text.patches.size(), averagePatchText(text) >= kPatchTextWithCurves),
            [](const QList<QByteArray>& texts) {
              PatchSet::PatchList read;
              read.reserve(texts.size());
              for (const QByteArray& patch : texts) read.append(PatchSet::readRecordPatch(patch, true));
              return read;
            },
            kDecodingThreads) {}
  StoredCopy(const StoredCopy&) = delete;
  StoredCopy& operator=(const StoredCopy&) = delete;

  // The copy; a failure of the decoding is raised here.
  PatchSetPtr take() {
    PatchSet::PatchList patches;
    for (const auto& share : mShares.results()) patches.append(share);
    mHeaderRead.wait();
    return std::make_shared<PatchSet>(mHeader, patches, true);
  }

private:
  // The header's decoding, beside the patches' when they are split.
  WorkPool::Shares startHeader(WorkPool* pool, const PatchSet::RecordText& text) {
    auto decode = [this, header = text.header](qsizetype) { mHeader = QJsonDocument::fromJson(header).object(); };
    return sharesOfPatches(text.patches.size(), averagePatchText(text) >= kPatchTextWithCurves) > 1
               ? WorkPool::startOn(pool, 1, std::move(decode), 1)
               : WorkPool::Shares::onWaiting(1, std::move(decode));
  }
  static qsizetype averagePatchText(const PatchSet::RecordText& text) {
    return text.patches.isEmpty() ? 0 : (text.text.size() - text.header.size()) / text.patches.size();
  }

  QJsonObject mHeader;  // before its reading, which is waited for before it goes
  WorkPool::Shares mHeaderRead;
  StartedShares<PatchSet::PatchList> mShares;
};

// The workspace, creator and creator's e-mail a newly measured job is stored with: those active
// for history, and working offline, when none is active, the workspace last known (the offline
// snapshot's) with the account signed in there, so that the job goes up to it once the portal
// answers. A workspace is recorded only with its creator.
struct NewJobBinding {
  QString workspaceID, creator, email;
};
NewJobBinding newJobBinding(QVDPortal::PortalState& portal) {
  const QString workspaceID =
      portal.UsingOfflineCache() ? portal.HistoryWorkspaceID() : portal.ActiveWorkspaceIDForHistory();
  const QString creator = portal.AuthenticatedUserID();
  if (workspaceID.isEmpty() || creator.isEmpty()) return {};
  return {workspaceID, creator, portal.RememberedEmail().trimmed()};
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
PatchSetPtr insertMeasuredJob(QVDPortal::PortalState& portal, Sqlite::Connection& database, const PatchSetPtr& job,
                              const QString& id, const QByteArray& data, StoredCopy& copy, SaveMarks& marks) {
  Sqlite::Transaction transaction(database);
  JobHistory::KeptLocalCounts counts(database, {id});
  const bool newJob = !isStored(database, id);
  const auto markBefore = database.changeMark();
  const auto [workspaceID, creator, email] = newJobBinding(portal);

  prepareWithTexts(database,
                   QStringLiteral("insert into history (id, title, stamp, comment, workspace_id, created_by_user_id, "
                                  "created_by_email, data) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, NormalizedText(job->Name), job->stamp.toString(kStampFormat), job->Notes, workspaceID, creator,
                    email})
      .bindUtf8Uncopied(8, data)
      .step();
  // The copy is taken before the commit: a save either stores the job and returns it, or
  // stores nothing. It is waited for before the search rows go in: their statements and triggers
  // allocate thousands of small blocks, and the copy's decoding, still under way on every thread
  // of the pool, shares the allocator's few pools with this thread, so that a 500-patch job's rows
  // took five times as long beside it.
  const PatchSetPtr stored = copy.take();
  InsertSearchRows(database, id, *job);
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

PatchSetPtr JobStore::saveMeasuredJob(const PatchSetPtr& job, QString* whyNot) {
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
    workOutCurves(mWork, *job);
    const PatchSet::RecordText text = writeRecordText(mWork, *job, id);
    StoredCopy copy(mWork, text);
    SaveMarks marks;
    const PatchSetPtr stored = insertMeasuredJob(mPortal, *database, job, id, text.text, copy, marks);
    if (!stored) return nullptr;
    if (marks) TellNewJobSaved(mPortal, id, marks->first, marks->second);

    // Only once the history is let go of: the sync that hears of the save reads the history, and
    // its worker needs it at once.
    try {
      tellSaved();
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

}  // namespace T7NApp