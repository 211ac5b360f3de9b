#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "job_history/HistoryStore.h"
#include "portal_state/QVDPortal.h"

namespace T7NApp {

// Limits jobs by their date. Moments are compared as whole seconds since 1970, so the time of day
// counts.
struct DateConstraint {
  QDateTime start;       // the reference moment; invalid: none
  QDateTime end;         // valid: the range start..end, both ends included
  qint64 direction = 0;  // without an end: > 0 strictly after start, < 0 strictly before, 0 any

  static DateConstraint Range(const QDateTime& start, const QDateTime& end) { return {start, end, 0}; }
  static DateConstraint After(const QDateTime& start) { return {start, {}, 1}; }
  static DateConstraint Before(const QDateTime& start) { return {start, {}, -1}; }
};
// No constraint accepts every job.
using OptionalDateConstraint = std::optional<DateConstraint>;

// What a history search looks for; empty texts and lists leave their criterion out.
struct HistorySearchCriteria {
  QString name;
  QString comment;
  QStringList colorNames;
  QList<QPair<QString, QString>> metadata;  // key, value
  OptionalDateConstraint dates;
  bool wholeName = false;  // colour names equal rather than contained
  QString creator;         // a user id; empty: every creator the user may see
};

// One history search as the browser asks for it, of the portal's pages and of the local pages
// that follow them: its criteria, the history workspace it was asked in and the page wanted.
struct HistoryQuery {
  HistorySearchCriteria criteria;
  QString workspaceID;
  qint64 offset = 0;
  qint64 limit = QVDPortal::kHistoryPageSize;

  HistoryQuery atOffset(qint64 pageOffset) const {
    HistoryQuery query = *this;
    query.offset = pageOffset;
    return query;
  }
};

// The portal's page that the search of the history workspace returned and the browser shows;
// none before a page arrived or once other jobs are shown. The search and the local pages read
// the portal's jobs, creators and counts of the page from it.
using PortalPage = std::optional<QVDPortal::HistoryPage>;

class JobHistory;
using JobHistoryPtr = std::shared_ptr<JobHistory>;

// One saved measured job as the history browser lists it: the short columns of its history row
// (or the fields of a portal job), optionally its colour names and metadata, and its patch set,
// decoded from the row's JSON only when first asked for. The shared operations find, load and
// search such records in the history database and merge them with the portal's page of jobs.
//
// Records are made and used on the user-interface thread. Every database operation holds the
// history connection's lock for its whole run; none shows a message, failures shorten the result.
class JobHistory {
public:
  using MetadataPair = QPair<QString, QString>;  // key, value

  JobHistory() = default;
  // A record of a portal job: its fields, colour names and metadata from the patch set, which it
  // holds as its job; bound to the given workspace, the history workspace the job was found in.
  // No patch set: NilObjectException.
  JobHistory(const PatchSetPtr& job, const QString& workspaceID);

  // The patch set: the one held, else decoded from the job's history row (marked fixed, given
  // jobDate when it has no stamp) and held from then on; nullptr when it cannot be loaded, in
  // which case the next read tries again.
  PatchSetPtr job();
  // Holds the patch set as the job (nullptr: none held); nothing else happens.
  void setJob(const PatchSetPtr& job) {
    mjob = job;
    mDecodedHere = false;
  }
  // Lets go of a patch set decoded from the history row, which job() decodes again when next
  // asked: a decoded job of many patches takes far more memory than its row. One given to the
  // record (a portal job's) is all there is of it and stays.
  void releaseDecodedJob() {
    if (!mDecodedHere) return;
    mjob.reset();
    mDecodedHere = false;
  }
  bool holdsJob() const { return bool(mjob); }

  // --- Creators -------------------------------------------------------------------------------

  // The text that names the creator under the job; never empty.
  QString CreatorLabel(QVDPortal::PortalState& portal) const;
  // The creator filter's choices, the signed-in user first; empty when nobody is signed in.
  static QList<CreatorOption> CreatorOptions(QVDPortal::PortalState& portal, const PortalPage& page);

  // --- Search (HistorySearch.cpp) ---------------------------------------------------------------

  using SearchCriteria = HistorySearchCriteria;

  // The jobs of the history workspace matching every filled-in criterion of the query, oldest
  // first (its offset and page size are the page's, which gives the portal's jobs): local
  // jobs the user may see that belong beside the portal page (with a page, those of its capture
  // ids: the others have local pages of their own), then the page's portal jobs not already
  // listed (one entry per capture id, the local job first). Jobs without a date come first.
  // Empty without a history workspace.
  //
  // Local jobs are found in the database, portal jobs tested in memory (MatchesSearchItem), both
  // by the same rule: name, comment and colour names are contains patterns ("%" any run, "_" any
  // one character, also when typed), metadata keys must match whole and values contain; letter
  // case is ignored for all of Unicode.
  static QList<JobHistoryPtr> Search(QVDPortal::PortalState& portal, const HistoryQuery& query, const PortalPage& page);
  // Whether the record satisfies every criterion but the creator: its date, name and comment
  // containing theirs, every colour name matching one of its colours (equal with wholeName, else
  // contained) and every pair one of its pairs (key equal, value contained). No record: false.
  static bool MatchesSearchItem(const JobHistory* record, const SearchCriteria& criteria);

  // --- Local pages (HistoryLocalPages.cpp) -------------------------------------------------------
  // The local jobs of the history workspace that the portal does not hold (MarkHistoryJobsOnPortal)
  // follow the portal's pages in pages of their own. Each call is one indexed query; no job is
  // decoded and nothing of the portal's cache is read. The history workspace and the rights are
  // those of the portal state given. Database errors are raised.

  // At most the query's limit of those jobs matching its criteria as Search matches local jobs,
  // from the query's offset among them in date order (oldest first, undated first), without
  // details. The jobs uploaded since the page was asked for count among them until the next
  // page (JobsUploadedSincePage).
  static QList<JobHistoryPtr> LocalOnlyPage(QVDPortal::PortalState& portal, const HistoryQuery& query,
                                            const PortalPage& page);
  // How many of those jobs match the query's criteria.
  static qint64 LocalOnlyCount(QVDPortal::PortalState& portal, const HistoryQuery& query, const PortalPage& page);
  // Counts those jobs on the calling thread and remembers the count while the history stays as it
  // is, so that LocalOnlyCount only reads it: the portal's search counts on its worker, since at a
  // hundred thousand jobs the count reads the keys for longer than a window may stand still.
  static void CountLocalOnlyAhead(QVDPortal::PortalState& portal, const SearchCriteria& criteria);
  // Whether LocalOnlyCount would read the count remembered rather than count.
  static bool LocalOnlyCountKnown(QVDPortal::PortalState& portal, const SearchCriteria& criteria);
  // The same for every local job of the history workspace, whether the portal holds it or not:
  // what a search shows while the portal cannot be asked.
  static QList<JobHistoryPtr> LocalPage(QVDPortal::PortalState& portal, const HistoryQuery& query);
  static qint64 LocalCount(QVDPortal::PortalState& portal, const SearchCriteria& criteria);

  // Keeps the counts of the local pages, which are remembered while the history stays as it is,
  // across a write of this program that changes the rows of the given jobs and nothing else (a
  // save, an upload noted; no job for a write of nothing the counts read): each count moves by
  // what those jobs add or take away instead of being forgotten, so that the first search after a
  // save need not walk every job again. Made inside the write's transaction, before its first
  // write; written() after the writes, committed() after the commit. Any other change of the file
  // meanwhile, by this program or another, forgets the counts as before. Database errors are
  // raised.
  class KeptLocalCounts {
  public:
    KeptLocalCounts(Sqlite::Connection& database, QStringList jobIDs);
    void written();
    void committed();

  private:
    Sqlite::Connection& mDatabase;
    QStringList mJobIDs;
    std::optional<std::pair<qint64, qint64>> mMarkBefore;  // none: no count to keep
    QHash<QString, qint64> mMatchingBefore, mMatchingAfter;  // by the count's key
    std::pair<qint64, qint64> mMarkAfter{-1, -1};
  };

  // --- Criterion queries (HistoryCriteria.cpp) --------------------------------------------------
  // Identifiers of local jobs of the history of the portal state's job store; empty when it has
  // no history database or a query fails.

  // Every job, newest first.
  static QStringList ListAll(QVDPortal::PortalState& portal);
  // Jobs whose title contains the name, newest first.
  static QStringList ListWithName(QVDPortal::PortalState& portal, const QString& name);
  // Jobs whose comment contains the text, newest first.
  static QStringList ListWithComments(QVDPortal::PortalState& portal, const QString& comment);
  // Jobs with a matching colour for every name, each once. An empty list gives no job.
  static QStringList ListWithColors(QVDPortal::PortalState& portal, const QStringList& colorNames, bool wholeName);
  // Jobs with a matching metadata pair for every pair, each once. An empty list gives no job.
  static QStringList ListWithMetadata(QVDPortal::PortalState& portal, const QList<MetadataPair>& pairs);
  // The elements of the first list that also occur in the second, in the first list's order.
  static QStringList crossSectionArrays(const QStringList& first, const QStringList& second);

  // --- Loading records (JobHistory.cpp) ---------------------------------------------------------

  // Records of at most 100 identifiers from position start, newest first, without the jobs
  // outside the dates; with details also their metadata and colours. A negative start:
  // OutOfBoundsException. Each record decodes its job from the history of the state's store.
  static QList<JobHistoryPtr> getList(QVDPortal::PortalState& portal, const QStringList& ids, qint64 start,
                                      const OptionalDateConstraint& dates, bool details = false);
  // The record of the job, or nullptr (blank identifier, no such job, outside the dates).
  static JobHistoryPtr GetHistoryRowByID(QVDPortal::PortalState& portal, const QString& id, bool details,
                                         const OptionalDateConstraint& dates);
  // Records of the rows still to come in the statement (columns id, title, comment, stamp,
  // workspace_id, created_by_user_id, created_by_email) of the state's history, in row order,
  // without the rows outside the dates; with details also their metadata and colours. A failure
  // part-way keeps the records made so far.
  static QList<JobHistoryPtr> RowSetToJobHistory(QVDPortal::PortalState& portal, Sqlite::Statement* rows, bool details,
                                                 const OptionalDateConstraint& dates);
  // Appends each job's metadata pairs and colour names, in stored order, to its records' lists.
  static void populateJobHistoryItems(QVDPortal::PortalState& portal, const QList<JobHistoryPtr>& records);
  // Whether the moment satisfies the constraint; a missing moment or constraint always does.
  // A direction other than 0 without a start: NilObjectException.
  static bool matchesConstraints(const QDateTime& moment, const OptionalDateConstraint& dates);

  // --- Fields -----------------------------------------------------------------------------------

  QString createdByUserID;     // trimmed, lower-case
  QString creatorDisplayName;  // portal jobs only
  QString creatorEmail;        // trimmed, letter case kept
  QStringList jobcolors;
  QString jobcoment;
  QDateTime jobDate;  // invalid: none
  QString jobID;
  QList<MetadataPair> jobmetadata;
  QString JobName;
  QString workspaceID;  // trimmed; empty: bound to no workspace

private:
  PatchSetPtr mjob;
  bool mDecodedHere = false;  // mjob was decoded from the history row
  // The state whose store's history the row was read from, and job() decodes from; none for a
  // record made otherwise. The state outlives the records made for it.
  QVDPortal::PortalState* mPortal = nullptr;
};

}  // namespace T7NApp
