// The collection of the cloud history values, on its own worker: every QC job of the history
// workspace, page by page, reduced to its colour names and metadata fields for the history
// browser's suggestions. Values of unchanged jobs are taken over from the previous collection,
// those of the user's own jobs held here unchanged are read from the local history, records that
// the cache holds unchanged are read from there, and only the rest is fetched. Opening the search
// page again reads the first page alone while it shows the values held current.

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <deque>
#include <optional>
#include <span>
#include <stdexcept>

#include "history_values/HistorySuggestions.h"
#include "history_values/QVDPortalHistoryValueRecords.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "history_values/QVDPortalKeptHistoryValues.h"
#include "history_values/HistoryValuesSession.h"
#include "history_values/SearchFirst.h"
#include "job_history/HistoryJobRows.h"
#include "platform/FreedMemory.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalJobRecordBudget.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalWorker.h"
#include "job_store/JobStore.h"

namespace QVDPortal {

namespace {

using namespace ValueRecords;
using namespace ValuesKept;

using LocalValues = QHash<QString, T7NApp::LocalJobValues>;  // by capture id

constexpr qint64 kValuesPage = 500;
constexpr qsizetype kCacheBatch = 128;  // cached records read ahead at once
constexpr qint64 kProgressEveryMs = 250;
// Room made ahead for the values of at most this many jobs: ten times the largest history the
// program is measured with.
constexpr qint64 kMostJobsMadeRoomFor = 1'000'000;
const QString kChanged = QStringLiteral("History changed while its values were loading. Reload to retry.");
const QString kInvalidValues = QStringLiteral("The Portal returned invalid history values.");
const QString kInvalidRecord = QStringLiteral("The Portal returned an invalid history record.");

class Collection {
public:
  Collection(HistoryValuesSession& session, QVDPortalWorker& worker, KeptValues& kept)
      : mSession(session), mWorker(worker), mWorkspaceID(worker.HistorySuggestionWorkspaceID), mCache(worker.State.Cache()), mClient(CreateAPIClient(worker.Client)),
        mPageClient(mClient), mKept(kept) {
    mProgressTold.start();
  }
  // A page still on its way holds the page client: a collection that stops waits for it.
  ~Collection() { settleAhead(); }
  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;

  // The values held before, where the first page shows them current; else none, and the values
  // collected are handed over by collected().
  std::optional<HistoryValues> run() {
    QJsonObject result{{QStringLiteral("scope"), mWorker.HistorySuggestionScope},
                       {QStringLiteral("workspace_id"), mWorkspaceID}};
    qint64 offset = 0;
    do {
      Fetched page = nextPage(offset);
      const QJsonObject& answer = *page.answer;
      if (offset == 0) takePreviousValues();
      if (offset == 0 && mWorker.HistorySuggestionReach == ReloadReach::FirstPageWhileUnchanged && heldValuesStand(answer)) {
        checkCurrent();
        mTookHeldValues = true;
        return mPreviousValues;
      }
      if (offset == 0 && answer.value(QLatin1String("creator_options")).isArray())
        result.insert(QStringLiteral("creator_options"), answer.value(QLatin1String("creator_options")));
      const QJsonArray records = answer.value(QLatin1String("records")).toArray();
      // The next page is asked for while this one's jobs are taken: a hundred thousand jobs are
      // two hundred pages, and each answer otherwise adds the portal's time to the collection's.
      if (offset + records.size() < mTotal) askAhead(offset + records.size());
      takePage(page.listed ? std::move(*page.listed) : listedRecords(records), page.local);
      if (offset == 0) {
        // The total is the portal's word: room is made for no more jobs than a history reaches,
        // and past that the lists grow as the pages come.
        const qint64 promised = std::min(mTotal, kMostJobsMadeRoomFor);
        mValues.reserveFor(promised);
        mTaken.reserveFor(promised);
      }
      offset += records.size();
    } while (offset < mTotal);
    checkCurrent();
    result.insert(QStringLiteral("total"), mTotal);
    if (mLeftOutCount > 0) {
      result.insert(kLeftOut, mLeftOut);
      result.insert(kLeftOutCount, mLeftOutCount);
    }
    if (mFirstNoted >= 0) result.insert(kNotedOnPortal, mFirstNoted + mUploadedSinceFirst);
    mMembers = std::move(result);
    return std::nullopt;
  }

  // The jobs' values as they were collected, with the members beside them, to be finished once
  // the collection is let go of: finishing makes their lists to measure, copying most of them, and
  // beside what the collection read it raised the collection's peak by some 10 MB at a hundred
  // thousand jobs.
  struct Collected {
    HistoryValues::Builder values;
    QJsonObject members;
  };
  Collected collected() && { return {std::move(mValues), std::move(mMembers)}; }

  // Whether the result is the previous values, taken whole.
  bool tookHeldValues() const { return mTookHeldValues; }
  // This program's upload marks when the first page and the latest were read.
  ValuesUploadMarks uploadMarks() const { return {mFirstUploadMark, mLatestUploadMark}; }

private:
  void takePreviousValues() {
    mKept.take();
    mPreviousValues = mWorker.HistorySuggestionPrevious.value_or(HistoryValues());
  }

  void checkCurrent() const {
    if (mWorker.isInterruptionRequested() || !HistorySuggestionRequestIsCurrent(mSession, &mWorker)) throw NoLongerCurrent{};
  }

  // A page of the portal's answer, with the mark of this program's upload notes taken with it,
  // and for the first page the history's count of its jobs noted on the portal.
  struct Fetched {
    qint64 offset = -1;
    qint64 uploadMark = 0;
    qint64 notedOnPortal = -1;
    std::optional<QJsonObject> answer;
    QString message;  // why there is no answer
    // For a page asked for ahead: its records, and the values its jobs take from the local
    // history, read while the page before was taken.
    std::optional<QList<Listed>> listed;
    std::optional<LocalValues> local;
  };

  // The page's records from the one at `start`, as many as a batch takes.
  static std::span<const Listed> batchAt(const QList<Listed>& listed, qsizetype start) {
    return {listed.constData() + start, size_t(std::min(kCacheBatch, listed.size() - start))};
  }

  static QList<Listed> listedRecords(const QJsonArray& records) {
    QList<Listed> listed;
    listed.reserve(records.size());
    for (const QJsonValue& record : records) listed.append(listedOf(record.toObject()));
    return listed;
  }

  // Asks for the page at the offset, on any thread. No upload is noted while the page is on its
  // way, so that the mark stands for the page.
  static Fetched fetch(HistoryValuesSession& session, QVDAPIClient& client, const QString& workspaceID, qint64 offset) {
    PortalState& state = session.portal();
    Fetched fetched;
    fetched.offset = offset;
    // The portal answers the operator's search first.
    HistoryValuesWork::GiveWayToTheSearch(state);
    const auto uploadsWait = state.HoldJobUploadNotes();
    fetched.uploadMark = state.JobUploadMark();
    if (offset == 0) fetched.notedOnPortal = session.notedOnPortal().now(state, workspaceID);
    fetched.answer = client.Get(QStringLiteral("/v1/workspaces/") + segment(workspaceID) +
                                    QStringLiteral("/qc-jobs?limit=%1&offset=%2").arg(kValuesPage).arg(offset),
                                fetched.message);
    return fetched;
  }

  // Asks for the page at the offset on other threads, and for the one after it, so that the
  // portal's pages, their jobs' local values and the taking of the page before go on side by
  // side: one after the other, at a hundred thousand jobs, they added up to most of the
  // collection. The pages come through the page client one after another, each with the mark
  // of its own upload notes. The local values of a page are read once it is in and those of the
  // page before are read, by the rows read ahead so far and the previous values' places, which do
  // not change while they are read: the history's reading then goes on from page to page while
  // the collection takes them, where a page's reading that waited for the collection to reach it
  // left the history idle for a third of the collection. The page after is asked for at the
  // offset a full page gives; any other is asked for anew.
  void askAhead(qint64 offset) {
    previousPlaces();
    // A page asked for at another offset is let go of once it is in, which frees the page client.
    if (!mPagesAhead.empty() && mPagesAhead.front().offset != offset) settleAhead();
    for (qint64 at = offset; at <= offset + kValuesPage && at < mTotal; at += kValuesPage) {
      if (mPagesAhead.empty() || mPagesAhead.back().offset < at) {
        QFuture<Fetched> before = mPagesAhead.empty() ? QFuture<Fetched>() : mPagesAhead.back().fetched;
        mPagesAhead.push_back({at, fetchAfter(before, at), {}});
      }
    }
    // Until the first page has shown whether the rows are read ahead, the page after waits to be
    // read by them.
    const qsizetype toRead = mRowsAheadAsked ? qsizetype(mPagesAhead.size()) : 1;
    QFuture<Fetched> readBefore;
    for (qsizetype i = 0; i < toRead; ++i) {
      PageAhead& ahead = mPagesAhead[size_t(i)];
      if (!ahead.read.isValid()) ahead.read = readAfter(readBefore, ahead.fetched);
      readBefore = ahead.read;
    }
  }

  // The page once it is in, with its local values read once those of the page before are.
  QFuture<Fetched> readAfter(QFuture<Fetched> before, QFuture<Fetched> fetched) {
    return QtConcurrent::run([this, before, fetched, rows = mRowsAhead]() mutable {
      Fetched page = fetched.result();
      if (before.isValid()) before.waitForFinished();
      if (page.answer) readLocalValues(page, rows.get());
      return page;
    });
  }

  // The page at the offset, fetched on another thread once the fetch before it, if any, is done.
  QFuture<Fetched> fetchAfter(QFuture<Fetched> before, qint64 offset) {
    return QtConcurrent::run([this, before, offset]() mutable {
      if (before.isValid()) before.waitForFinished();
      return fetch(mSession, mPageClient, mWorkspaceID, offset);
    });
  }

  // The page's records and their local values, batch by batch as the collection takes them.
  void readLocalValues(Fetched& page, const T7NApp::HistoryJobRows* rows) {
    page.listed = listedRecords(page.answer->value(QLatin1String("records")).toArray());
    LocalValues local;
    for (qsizetype start = 0; start < page.listed->size() && !mWorker.isInterruptionRequested(); start += kCacheBatch) {
      local.insert(localValuesOf(currentLocalJobs(batchAt(*page.listed, start)), rows));
    }
    // A page read in part is read again, should the collection still go on.
    if (!mWorker.isInterruptionRequested()) page.local = std::move(local);
  }

  // Waits for the pages on their way, which hold the page client, and lets go of them.
  void settleAhead() {
    for (PageAhead& ahead : mPagesAhead) {
      ahead.read.waitForFinished();
      ahead.fetched.waitForFinished();
    }
    mPagesAhead.clear();
  }

  // The page at the offset: the one asked for ahead where it is that one, else asked for now.
  Fetched pageAt(qint64 offset) {
    if (!mPagesAhead.empty() && mPagesAhead.front().offset == offset) {
      PageAhead ahead = std::move(mPagesAhead.front());
      mPagesAhead.pop_front();
      return ahead.read.isValid() ? ahead.read.result() : ahead.fetched.result();
    }
    settleAhead();
    checkCurrent();
    return fetch(mSession, mPageClient, mWorkspaceID, offset);
  }

  // The page at the offset, held to the page rule and to the first page's total. This program's
  // uploads go on meanwhile, and each adds one to the total: the mark of their notes, taken with
  // the page, says by how much it may have grown. Any other change is someone else's.
  Fetched nextPage(qint64 offset) {
    Fetched fetched = pageAt(offset);
    checkCurrent();
    if (!fetched.answer) throw Refused{fetched.message};
    const QJsonObject& answer = *fetched.answer;
    const qint64 uploadMark = fetched.uploadMark;
    const qint64 total = answer.value(QLatin1String("total")).toInteger(-1);
    QJsonObject page{{QStringLiteral("workspace_id"), mWorkspaceID},
                     {QStringLiteral("offset"), offset},
                     {QStringLiteral("limit"), kValuesPage},
                     {QStringLiteral("total"), total}};
    if (answer.contains(QLatin1String("records"))) page.insert(QStringLiteral("records"), answer.value(QLatin1String("records")));
    if (!mWorker.State.HistorySearchPageMatches(page, mWorkspaceID)) throw Refused{kInvalidValues};
    if (mFirstTotal < 0) {
      mFirstTotal = total;
      mFirstUploadMark = uploadMark;
      mFirstNoted = fetched.notedOnPortal;
    }
    mUploadedSinceFirst = uploadMark - mFirstUploadMark;
    mLatestUploadMark = uploadMark;
    mTotal = total;
    const qint64 count = page.value(QLatin1String("records")).toArray().size();
    if (total != mFirstTotal + mUploadedSinceFirst || count > kValuesPage || (count == 0 && offset < total))
      throw Refused{kChanged};
    return fetched;
  }

  // The page's records in order. Their cached records, and their local values where they were not
  // read with the page, are read batch by batch, each just before its jobs are taken, so that a
  // page of large records is never held in memory all at once.
  void takePage(const QList<Listed>& listed, const std::optional<LocalValues>& readAhead) {
    mBudget.emplace();
    // The rows are read ahead once a page shows that the values take local jobs, for the pages
    // after it.
    if (readAhead && !readAhead->isEmpty()) readRowsAheadOnce();
    for (qsizetype start = 0; start < listed.size(); start += kCacheBatch) {
      const std::span<const Listed> batch = batchAt(listed, start);
      HistoryValuesWork::GiveWayToTheSearch(mWorker.State, [this] { return mWorker.isInterruptionRequested(); });
      if (readAhead) {
        mLocal = *readAhead;
      } else {
        const QHash<QString, QString> current = currentLocalJobs(batch);
        if (!current.isEmpty()) readRowsAheadOnce();
        mLocal = localValuesOf(current, mRowsAhead.get());
      }
      mCached = cachedRecordsOf(batch);
      for (const Listed& job : batch) take(job);
    }
  }

  // A job taken already, met again: a job uploaded from here to a place before the pages read so
  // far pushes the jobs after it one place on, so the first of the next page is the last one
  // taken. It is passed over while there are no more of them than such uploads; anything else
  // met twice means the history changed. The upload itself is left out, and the local history
  // counts it instead.
  bool takenAlready(const Listed& listed) {
    const qsizetype taken = mTaken.find(listed.jobID);
    if (taken < 0 && !mTaken.holdsCapture(listed.capture)) return false;
    const bool same = taken >= 0 && sameText(mTaken.capture(taken), listed.capture) &&
                      sameText(mTaken.updatedAt(taken), listed.updatedAt) && mTaken.creator(taken) == listed.creator;
    if (!same || ++mPushedOn > mUploadedSinceFirst) throw Refused{kChanged};
    return true;
  }

  // One page record: its values, reused, read from the local history or the cache, or fetched.
  void take(const Listed& listed) {
    checkCurrent();
    if (takenAlready(listed)) return;
    mTaken.insert(listed);
    const auto local = mLocal.constFind(listed.capture);
    if (const auto previous = unchangedPrevious(listed)) mValues.append(mPreviousValues, *previous);
    else if (local != mLocal.constEnd()) mValues.append(valuesOf(listed, local->colors, local->fields));
    else if (const auto record = fullRecord(listed)) mValues.append(valuesOf(listed, *record));
    const qint64 done = ++mJobsTaken;
    // Each progress is drawn on the search page: told no more often than it can be read.
    if (done == mTotal || mProgressTold.hasExpired(kProgressEveryMs)) {
      mWorker.AddUserInterfaceUpdate({{"suggestion_completed", done}, {"suggestion_total", mTotal}});
      mProgressTold.start();
    }
  }

  // Whether the previous collection's job at the place is the listed one with its change time,
  // capture and creator.
  bool samePrevious(qsizetype place, const Listed& listed) const {
    const HistoryValues::Job previous = mPreviousValues.job(place);
    return sameText(mPreviousValues.text(previous.jobID), listed.jobID) &&
           sameText(mPreviousValues.text(previous.updatedAt), listed.updatedAt) &&
           sameText(mPreviousValues.text(previous.captureID), listed.capture) &&
           sameText(mPreviousValues.text(previous.createdBy), listed.creator);
  }

  // Where the previous collection's values hold the job, while its change time, capture and
  // creator stay. Read on the page's thread as well, once the places are made.
  std::optional<qsizetype> unchangedPrevious(const Listed& listed) {
    const QHash<QString, qsizetype>& previous = previousPlaces();
    const auto found = previous.constFind(key(listed.jobID));
    if (found == previous.constEnd() || !samePrevious(*found, listed)) return std::nullopt;
    return *found;
  }

  // The previous values' places by job id, made when a job is first looked up: values taken whole
  // from the first page need none, and at a hundred thousand jobs it takes a tenth of a second.
  // Values that do not have the collection's shape are not taken over: their jobs are read again.
  const QHash<QString, qsizetype>& previousPlaces() {
    if (!mPrevious) {
      mPrevious.emplace();
      mPrevious->reserve(mPreviousValues.jobCount());
      for (qsizetype job = 0; job < mPreviousValues.jobCount(); ++job)
        mPrevious->insert(key(mPreviousValues.text(mPreviousValues.job(job).jobID).toString()), job);
    }
    return *mPrevious;
  }

  // How many jobs went up from here since the values held were collected: by this run's upload
  // marks, or for values an earlier run kept by the history's notes of its jobs on the portal,
  // which a backlog going up across runs moves on. Negative when it cannot be told.
  qint64 uploadedSincePrevious() const {
    const ValuesUploadMarks& previousMarks = mWorker.HistorySuggestionPreviousUploadMarks;
    if (!previousMarks.earlierRun) return mFirstUploadMark - previousMarks.latestPage;
    const qint64 noted = mPreviousValues.value(kNotedOnPortal).toInteger(-1);
    return noted < 0 || mFirstNoted < 0 ? -1 : mFirstNoted - noted;
  }

  // The first page's jobs that may have gone up from here since the values held were collected or
  // while they were: those this run noted, and for values an earlier run kept, every one the
  // history holds.
  QSet<QString> capturesUploadedSincePrevious(const QJsonArray& records) const {
    const ValuesUploadMarks& previousMarks = mWorker.HistorySuggestionPreviousUploadMarks;
    QSet<QString> uploaded;
    for (const QString& jobID : mWorker.State.JobsUploadedAfter(previousMarks.firstPage))
      uploaded.insert(JobCaptureID(jobID));
    if (previousMarks.earlierRun) {
      QSet<QString> captures;
      for (const QJsonValue& record : records) captures.insert(listedOf(record.toObject()).capture);
      for (const QString& capture :
           T7NApp::HistoryJobIDsForCaptures(mWorker.State, mWorkspaceID, mIncludeUnbound, captures).keys())
        uploaded.insert(capture);
    }
    return uploaded;
  }

  // Whether the first page shows the values held current: the same creators, the same total but
  // for the jobs uploaded from here since, and its other jobs, the portal's newest, the first of
  // the values held in the same order, each unchanged. A job changed further back is read at the
  // next reload that reads every page.
  bool heldValuesStand(const QJsonObject& page) const {
    const qint64 total = page.value(QLatin1String("total")).toInteger(-1);
    const QJsonArray records = page.value(QLatin1String("records")).toArray();
    const qint64 uploadedSince = uploadedSincePrevious();
    if (!mPreviousValues.isCompact() || uploadedSince < 0 ||
        mPreviousValues.value(QLatin1String("total")).toInteger(-2) + uploadedSince != total ||
        records.size() != std::min(total, kValuesPage) ||
        mPreviousValues.value(QLatin1String("creator_options")) != page.value(QLatin1String("creator_options")))
      return false;
    std::optional<QSet<QString>> uploaded;  // looked up at the first job that is not the next held
    QSet<QString> passedOver;
    qsizetype place = 0;
    for (const QJsonValue& record : records) {
      const Listed listed = listedOf(record.toObject());
      if (place < mPreviousValues.jobCount() && samePrevious(place, listed)) {
        ++place;
        continue;
      }
      if (!uploaded) uploaded = capturesUploadedSincePrevious(records);
      if (!uploaded->contains(listed.capture)) return false;
      passedOver.insert(listed.capture);
    }
    // A job the history holds may also be one the values hold, changed since: not an upload.
    return !mWorker.HistorySuggestionPreviousUploadMarks.earlierRun || !previousHoldAny(passedOver);
  }

  bool previousHoldAny(const QSet<QString>& captures) const {
    if (captures.isEmpty()) return false;
    for (qsizetype job = 0; job < mPreviousValues.jobCount(); ++job) {
      if (captures.contains(mPreviousValues.text(mPreviousValues.job(job).captureID).toString())) return true;
    }
    return false;
  }

  // The key the job's full record is cached under: the local job's id when the job is one of
  // this computer's, else its capture id without hyphens.
  QString cacheKeyOf(const Listed& listed) const {
    const QString local = mLocalSources.value(listed.capture);
    return local.isEmpty() ? QString(listed.capture).remove(QLatin1Char('-')) : local;
  }

  // The signed-in user's own jobs held here whose values are not taken over: those the portal's
  // record is the one the local job was last found current with, as the search finds it, so that
  // the local job stands for the record as it does in the browser. Neither a cached copy nor the
  // record is needed for them. Local job id -> capture id.
  QHash<QString, QString> currentLocalJobs(std::span<const Listed> jobs) {
    QSet<QString> captures;
    for (const Listed& listed : jobs) {
      if (!listed.creator.isEmpty() && listed.creator == mUser && !unchangedPrevious(listed))
        captures.insert(listed.capture);
    }
    if (captures.isEmpty()) return {};
    const T7NApp::HistoryCaptureCopies held =
        T7NApp::HistoryCopiesOfCaptures(mWorker.State, mWorkspaceID, mIncludeUnbound, captures);
    QHash<QString, QString> current;  // local job id -> capture id
    for (const Listed& listed : jobs) {
      const QString revision = PortalRevision(listed.jobID, listed.updatedAt);
      if (captures.contains(listed.capture) && held.jobIDs.contains(listed.capture) && !revision.isEmpty() &&
          held.revisions.value(listed.capture) == revision)
        current.insert(held.jobIDs.value(listed.capture), listed.capture);
    }
    return current;
  }

  // The values of those jobs, by capture id, read by the rows read ahead where there are any.
  LocalValues localValuesOf(const QHash<QString, QString>& current, const T7NApp::HistoryJobRows* rows) const {
    if (current.isEmpty()) return {};
    const LocalValues read = T7NApp::HistoryLocalJobValues(mWorker.State, current.keys(), rows);
    LocalValues values;
    for (auto job = read.cbegin(); job != read.cend(); ++job) values.insert(current.value(job.key()), *job);
    return values;
  }

  // Every job's rows, read once on the collection's own thread when the values will take most
  // of the history's jobs from here. Read beside the pages' local values, which then go by the
  // tables' indexes, the two took longer than one after the other.
  void readRowsAheadOnce() {
    if (std::exchange(mRowsAheadAsked, true)) return;
    mRowsAhead = T7NApp::HistoryJobRowsAheadFor(mWorker.State, std::max<qint64>(0, mFirstNoted - mPreviousValues.jobCount()));
  }

  // The cached records of the jobs whose values are neither taken over nor read here, by cache
  // key. Each is a file to decipher and parse, and a page holds hundreds: they are read side by
  // side. The cache is files only and may be read from any thread. The keys name the local jobs
  // of those jobs' capture ids, looked up for them alone (kept for fullRecord).
  QHash<QString, QJsonValue> cachedRecordsOf(std::span<const Listed> jobs) {
    QList<const Listed*> wanted;
    QSet<QString> captures;
    for (const Listed& listed : jobs) {
      if (unchangedPrevious(listed) || mLocal.contains(listed.capture)) continue;
      wanted.append(&listed);
      captures.insert(listed.capture);
    }
    mLocalSources =
        captures.isEmpty() ? QHash<QString, QString>() : T7NApp::HistorySuggestionLocalSources(mWorker.State, captures);
    QStringList keys;
    for (const Listed* listed : wanted) keys.append(cacheKeyOf(*listed));
    const auto cache = mCache;
    const QString email = mWorker.HistorySuggestionEmail;
    const QString workspaceID = mWorkspaceID;
    const QList<QJsonValue> loaded = QtConcurrent::blockingMapped(keys, [cache, email, workspaceID](const QString& cacheKey) {
      return cache->LoadJobRecord(email, workspaceID, cacheKey);
    });
    QHash<QString, QJsonValue> cached;
    for (qsizetype i = 0; i < keys.size(); ++i) cached.insert(keys.at(i), loaded.at(i));
    return cached;
  }

  bool usable(const QJsonValue& record, const Listed& listed) const {
    return mWorker.State.JobRecordMatches(record, mWorkspaceID, listed.capture, listed.patchCount, false, {}) &&
           sameJob(record.toObject(), listed);
  }

  // The job's full record: the cached one while it is the page record's job unchanged, else the
  // portal's (which is not cached here: the search and the upload keep the cache), fetched within
  // the page's budget as the history search fetches. None for a job left out, which is named.
  std::optional<QJsonObject> fullRecord(const Listed& listed) {
    const QJsonValue cached = mCached.value(cacheKeyOf(listed));
    if (usable(cached, listed)) return cached.toObject();
    if (const auto why = mBudget->before(listed.patchCount); why != JobRecordBudget::LeftOut::None) {
      leaveOut(why, listed);
      return std::nullopt;
    }
    checkCurrent();
    QString message;
    const auto answer = mClient.Get(QStringLiteral("/v1/workspaces/") + segment(mWorkspaceID) + QStringLiteral("/qc-jobs/") +
                                        segment(listed.jobID),
                                    mBudget->boundFor(listed.patchCount), message);
    if (const auto why = mBudget->after(mClient, listed.patchCount); why != JobRecordBudget::LeftOut::None) {
      leaveOut(why, listed);
      return std::nullopt;
    }
    if (!answer) throw Refused{message};
    checkCurrent();
    const QJsonValue fetched = answer->value(QLatin1String("record"));
    if (!mWorker.State.JobRecordMatches(fetched, mWorkspaceID, listed.capture, listed.patchCount, false, {}))
      throw Refused{kInvalidRecord};
    if (!sameJob(fetched.toObject(), listed)) throw Refused{kChanged};
    return fetched.toObject();
  }

  // Names the job left out of the values, and why, for the status the collection ends with.
  void leaveOut(JobRecordBudget::LeftOut why, const Listed& listed) {
    if (++mLeftOutCount > kMostLeftOutNamed) return;
    const QString job = NamedQCJob(listed.name, listed.jobID, listed.capture);
    switch (why) {
    case JobRecordBudget::LeftOut::TooManyPatches:
      mLeftOut.append(QStringLiteral("%1 holds %2 patches, more than the %3 a QC job may have.")
                          .arg(job)
                          .arg(listed.patchCount)
                          .arg(kMaxPatches));
      break;
    case JobRecordBudget::LeftOut::RecordTooLarge:
      mLeftOut.append(QStringLiteral("%1: the portal's record of it is larger than a QC job of %2 patches may be.")
                          .arg(job)
                          .arg(listed.patchCount));
      break;
    default:
      mLeftOut.append(QStringLiteral("%1: with it, the records of one page of %2 jobs would take more than the %3 MB "
                                     "the values may fetch. Raise the setting \u201C%4\u201D to include it.")
                          .arg(job)
                          .arg(kValuesPage)
                          .arg(JobRecordBudget::PageMegabytes())
                          .arg(QLatin1String(kHistorySearchFetchLimitSetting)));
    }
  }

  static HistoryValues::JobTexts valuesOf(const Listed& listed, const QStringList& colors,
                                          const QList<QPair<QString, QString>>& fields) {
    return {listed.jobID, listed.capture, listed.creator, listed.updatedAt, colors, fields};
  }
  static HistoryValues::JobTexts valuesOf(const Listed& listed, const QJsonObject& record) {
    const QJsonObject snapshot = record.value(QLatin1String("job_snapshot")).toObject();
    return valuesOf(listed, colorsOf(snapshot), fieldsOf(snapshot));
  }

  HistoryValuesSession& mSession;  // of the worker's portal state
  QVDPortalWorker& mWorker;
  const QString mWorkspaceID;
  const std::shared_ptr<QVDCache> mCache;
  QVDAPIClient mClient;      // the full records'
  QVDAPIClient mPageClient;  // the pages'
  // A page asked for while the one before is taken: fetched, and its local values read.
  struct PageAhead {
    qint64 offset = -1;
    QFuture<Fetched> fetched;
    QFuture<Fetched> read;  // none until it is asked to be read
  };
  std::deque<PageAhead> mPagesAhead;  // the next page, and the one after it
  KeptValues& mKept;
  HistoryValues mPreviousValues;  // from the first page on
  const QString mUser = mWorker.State.AuthenticatedUserID().trimmed().toLower();
  const bool mIncludeUnbound = mWorker.State.HistoryIncludesUnboundLocalJobs();
  std::optional<QHash<QString, qsizetype>> mPrevious;  // their places by job id, letter case aside
  TakenJobs mTaken;
  qint64 mFirstTotal = -1;
  qint64 mFirstUploadMark = 0;
  qint64 mFirstNoted = -1;  // the history's jobs noted on the portal, with the first page
  qint64 mLatestUploadMark = 0;
  qint64 mUploadedSinceFirst = 0;  // this program's uploads between the first page and the latest
  qint64 mTotal = -1;              // the latest page's
  qint64 mPushedOn = 0;            // jobs met again, pushed on by those uploads
  bool mTookHeldValues = false;
  HistoryValues::Builder mValues;
  QJsonObject mMembers;  // the collected values', once every page is taken
  QElapsedTimer mProgressTold;  // since the progress was last told, or the collection began
  std::shared_ptr<const T7NApp::HistoryJobRows> mRowsAhead;  // none: each batch's jobs are read on their own
  bool mRowsAheadAsked = false;
  LocalValues mLocal;                              // the current batch's local values, by capture id
  QHash<QString, QJsonValue> mCached;              // the current batch's cached records, by cache key
  QHash<QString, QString> mLocalSources;           // the current batch's local job ids, by capture id
  std::optional<JobRecordBudget> mBudget;          // the current page's
  qint64 mJobsTaken = 0;                           // with those left out
  QJsonArray mLeftOut;                             // the notes of the first jobs left out
  qint64 mLeftOutCount = 0;
};

}  // namespace

bool RunHistorySuggestions(HistoryValuesSession& session, QVDPortalWorker& worker, QString& message) {
  message.clear();
  try {
    const std::shared_ptr<QVDCache> cache = worker.State.Cache();
    if (!HistorySuggestionRequestIsCurrent(session, &worker) || !cache) return false;
    KeptValues keptValues(session, worker, cache);
    HistoryValues values;
    bool tookHeldValues = false;
    std::optional<Collection::Collected> collected;
    {
      // What the collection read to make the values (the jobs met, the history's rows read
      // ahead, the previous values' places), tens of megabytes at a hundred thousand jobs, is let
      // go of before the values are finished, counted and kept, rather than held beside them.
      Collection collection(session, worker, keptValues);
      std::optional<HistoryValues> held = collection.run();
      tookHeldValues = collection.tookHeldValues();
      worker.HistorySuggestionUploadMarks =
          tookHeldValues ? worker.HistorySuggestionPreviousUploadMarks : collection.uploadMarks();
      if (held) values = std::move(*held);
      else collected = std::move(collection).collected();
    }
    // Handed back now, not after the values are counted and kept: the allocator keeps what a
    // collection of every page let go of, and the keeping would peak on top of it.
    if (!tookHeldValues) FreedMemory::returnNow();
    if (collected) values = std::move(collected->values).finish(std::move(collected->members));
    const bool kept = keptValues.take();
    worker.HistorySuggestionResult = values;
    // Kept values taken whole are new to the lists all the same.
    worker.HistorySuggestionUnchanged = tookHeldValues && !kept;
    // Let go of here rather than with the worker, which the user-interface thread deletes.
    worker.HistorySuggestionPrevious.reset();
    if (worker.HistorySuggestionUnchanged) return true;
    worker.HistorySuggestionCounts = keptValues.countsAhead(tookHeldValues);
    if (!worker.HistorySuggestionCounts)
      worker.HistorySuggestionCounts = T7NApp::CountPortalHistoryValues(session, values);
    // Kept for the next run once they are counted, not while: at a hundred thousand jobs each
    // holds tens of megabytes while it runs, and side by side their peaks added up. Values that
    // cannot be kept are read again next time.
    if (!tookHeldValues) cache->SaveHistoryValues(worker.HistorySuggestionEmail, worker.HistorySuggestionWorkspaceID, values);
    return true;
  } catch (const NoLongerCurrent&) {
    // A collection stopped on its way (its values cleared, its workspace left) ends unheard: its
    // end never reaches the user-interface thread, which hands back what a finished one let go
    // of, and the next collection, started at once, would peak on top of what this one read.
    FreedMemory::returnNow();
    return false;
  } catch (const Refused& refused) {
    message = refused.message;
    return false;
  } catch (const std::exception& failure) {
    message = QStringLiteral("Cloud history values could not be loaded: ") + QString::fromUtf8(failure.what());
    return false;
  }
}

}  // namespace QVDPortal
