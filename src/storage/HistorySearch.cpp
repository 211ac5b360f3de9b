// The history search: local jobs of the history workspace found through the criterion queries,
// merged with the portal's page of jobs, one entry per capture identifier, oldest first.

#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "model/PatchSet.h"
#include "portal_state/QVDPortal.h"
#include "storage/HistoryJobKeys.h"
#include "storage/HistorySearchSupport.h"
#include "storage/JobHistory.h"

namespace T7NApp {
namespace {

// Search advances its start by this number, so it has to equal the count getList returns from one
// start: a smaller step would bring jobs twice, a larger one would pass over some. For 250 ids the
// starts are 0, 100 and 200.
constexpr qint64 kPageSize = 100;  // getList's page

// Identifiers of the local jobs that satisfy every filled-in criterion; none without one. A
// criterion that leaves no job spares the queries of the rest.
std::optional<QStringList> criterionCandidates(const QString& name, const QString& comment,
                                               const QStringList& colorNames,
                                               const QList<JobHistory::MetadataPair>& metadata, bool wholeName) {
  QStringList ids;
  // Tells an empty list that no criterion has touched yet from one that a criterion has emptied;
  // ids alone looks the same in both cases.
  bool applied = false;
  // The first filled-in criterion sets the list and each later one intersects with it, so a job
  // has to satisfy them all. The query is passed as a function so that it does not run once the
  // list is empty.
  const auto narrow = [&](const std::function<QStringList()>& query) {
    if (applied && ids.isEmpty()) return;
    ids = applied ? JobHistory::crossSectionArrays(ids, query()) : query();
    applied = true;
  };
  if (!name.isEmpty()) narrow([&] { return JobHistory::ListWithName(name); });
  if (!comment.isEmpty()) narrow([&] { return JobHistory::ListWithComments(comment); });
  if (!metadata.isEmpty()) narrow([&] { return JobHistory::ListWithMetadata(metadata); });
  if (!colorNames.isEmpty()) narrow([&] { return JobHistory::ListWithColors(colorNames, wholeName); });
  // No value means unrestricted, which localCandidates turns into every job; an empty list means
  // that criteria were given and nothing satisfies them.
  if (!applied) return std::nullopt;
  return ids;
}

// The local jobs to test: while a portal page is held, those of its capture ids in the workspace
// (the others have local pages of their own); else every job. Narrowed by the criteria.
QStringList localCandidates(const QString& workspace, bool includeUnbound, const QString& name,
                            const QString& comment, const QStringList& colorNames,
                            const QList<JobHistory::MetadataPair>& metadata, bool wholeName) {
  const std::optional<QStringList> matching = criterionCandidates(name, comment, colorNames, metadata, wholeName);
  const std::optional<QSet<QString>> pageCaptures = QVDPortal::HistorySearchPageCaptures();
  // A held page with no captures is still a page: it takes the path below and does not fall back
  // to every job.
  if (!pageCaptures) return matching ? *matching : JobHistory::ListAll();
  // Without a searchable history there are no local candidates, but Search still goes on to the
  // portal's jobs.
  const auto database = HistorySearchSupport::searchableHistory();
  if (!database) return {};
  QStringList ofPage;
  for (const auto& job : HistoryJobKeys::jobsOfCaptures(*database, workspace, includeUnbound, *pageCaptures))
    ofPage << job.jobID;
  return matching ? JobHistory::crossSectionArrays(ofPage, *matching) : ofPage;
}

// The result with its sort keys: each record travels with its key, so the two never part.
// A job without a date sorts before every dated one.
class DatedJobs {
public:
  void append(const JobHistoryPtr& record) {
    // The smallest qint64 stands for a missing date, which puts such a job ahead of any dated one,
    // including those before 1970 with negative seconds.
    const qint64 key =
        record->jobDate.isValid() ? record->jobDate.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    mJobs.emplace_back(key, record);
  }
  const std::vector<std::pair<qint64, JobHistoryPtr>>& jobs() const { return mJobs; }
  // Oldest first; jobs of the same second keep the order they were found in.
  QList<JobHistoryPtr> oldestFirst() {
    // Only the keys are compared: comparing whole pairs would order jobs of the same second by
    // pointer. Since Search appends local jobs first, they precede portal jobs of that second.
    std::stable_sort(mJobs.begin(), mJobs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<JobHistoryPtr> result;
    result.reserve(qsizetype(mJobs.size()));
    for (const auto& job : mJobs) result << job.second;
    return result;
  }

private:
  std::vector<std::pair<qint64, JobHistoryPtr>> mJobs;
};

// The caller passes wanted already normalised; only the job's colours are normalised here. Wanted
// "red" finds "dark red" by part, but not when whole names are asked for.
bool someColorMatches(const QStringList& colors, const QString& wanted, bool wholeName) {
  return std::any_of(colors.begin(), colors.end(), [&](const QString& color) {
    const QString normalized = NormalizedText(color);
    return wholeName ? normalized == wanted : normalized.contains(wanted);
  });
}

// Key and value have to match within one pair, the key in full and the value by part. An empty
// value therefore accepts any pair with that key. Both arguments come in normalised.
bool somePairMatches(const QList<JobHistory::MetadataPair>& pairs, const QString& key, const QString& value) {
  return std::any_of(pairs.begin(), pairs.end(), [&](const JobHistory::MetadataPair& pair) {
    return NormalizedText(pair.first) == key && NormalizedText(pair.second).contains(value);
  });
}

}  // namespace

QList<JobHistoryPtr> JobHistory::Search(const QString& name, const QString& comment, const QStringList& colorNames,
                                        const QList<MetadataPair>& metadata, const OptionalDateConstraint& dates,
                                        bool wholeName, const QString& creator) {
  // Without a workspace nothing is returned, not even the portal's jobs.
  const QString workspace = QVDPortal::HistoryWorkspaceID();
  if (workspace.isEmpty()) return {};
  const bool includeUnbound = QVDPortal::HistoryIncludesUnboundLocalJobs();
  const QString creatorKey = NormalizedUserID(creator);
  const auto creatorWanted = [&](const QString& createdBy) {
    return creatorKey.isEmpty() || NormalizedUserID(createdBy) == creatorKey;
  };

  HistorySearchSupport::CreatorVisibility visible;
  DatedJobs found;
  const QStringList ids = localCandidates(workspace, includeUnbound, name, comment, colorNames, metadata, wholeName);
  // The candidate ids were narrowed by the text criteria but not by date, so the date limits go to
  // getList with each page.
  for (qint64 start = 0; start < ids.size(); start += kPageSize) {
    for (const JobHistoryPtr& record : getList(ids, start, dates)) {
      // Checked for each record because neither ListAll nor the criterion queries are given the
      // workspace.
      const bool inWorkspace = record->workspaceID.compare(workspace, Qt::CaseInsensitive) == 0 ||
                               (includeUnbound && record->workspaceID.isEmpty());
      if (inWorkspace && visible(record->createdByUserID) && creatorWanted(record->createdByUserID))
        found.append(record);
    }
  }

  const QList<PatchSetPtr> portalJobs = QVDPortal::RemoteHistoryJobs();
  QSet<QString> seenCaptures;
  if (!portalJobs.isEmpty()) {
    for (const auto& job : found.jobs()) {
      // Only local jobs that passed the filters above are noted, so a local copy that was left out
      // does not keep the portal's job of the same capture from being tested below.
      const QString capture = QVDPortal::CaptureIDForHistoryJob(job.second->jobID);
      if (!capture.isEmpty()) seenCaptures.insert(capture);
    }
  }
  for (const PatchSetPtr& portalJob : portalJobs) {
    if (!portalJob) continue;
    const QString capture = QVDPortal::CaptureIDForHistoryJob(portalJob->ID);
    // A portal job without a capture id cannot be compared with the local ones and is left out.
    if (capture.isEmpty() || seenCaptures.contains(capture)) continue;
    auto record = std::make_shared<JobHistory>(portalJob);
    const std::optional<QJsonObject> creatorRecord = QVDPortal::RemoteHistoryCreator(portalJob->ID);
    if (!creatorRecord) continue;
    record->createdByUserID = NormalizedUserID(creatorRecord->value(QLatin1String("user_id")).toString());
    record->creatorDisplayName = creatorRecord->value(QLatin1String("display_name")).toString().trimmed();
    record->creatorEmail = creatorRecord->value(QLatin1String("verified_email")).toString().trimmed();
    // Portal jobs did not go through the criterion queries, so the same criteria are tested on the
    // record in memory. The creator fields have to be filled in before this test.
    if (record->createdByUserID.isEmpty() || !visible(record->createdByUserID) ||
        !creatorWanted(record->createdByUserID) ||
        !MatchesSearchItem(record.get(), name, comment, colorNames, metadata, dates, wholeName))
      continue;
    // Noted only once the job is accepted: of several portal jobs with one capture the first that
    // passes is kept, and a rejected one does not block the next.
    seenCaptures.insert(capture);
    found.append(record);
  }
  return found.oldestFirst();
}

// Tests one record against every criterion and stops at the first that fails. A criterion that is
// empty once normalised, or an empty list, restricts nothing; a null record never matches.
bool JobHistory::MatchesSearchItem(const JobHistory* record, const QString& name, const QString& comment,
                                   const QStringList& colorNames, const QList<MetadataPair>& metadata,
                                   const OptionalDateConstraint& dates, bool wholeName) {
  if (!record || !matchesConstraints(record->jobDate, dates)) return false;
  const QString wantedName = NormalizedText(name);
  if (!wantedName.isEmpty() && !NormalizedText(record->JobName).contains(wantedName)) return false;
  const QString wantedComment = NormalizedText(comment);
  if (!wantedComment.isEmpty() && !NormalizedText(record->jobcoment).contains(wantedComment)) return false;
  // Each wanted colour needs a match among the job's colours, though one colour may serve several:
  // by part, "dark red" satisfies both "dark" and "red".
  for (const QString& colorName : colorNames) {
    if (!someColorMatches(record->jobcolors, NormalizedText(colorName), wholeName)) return false;
  }
  for (const MetadataPair& pair : metadata) {
    if (!somePairMatches(record->jobmetadata, NormalizedText(pair.first), NormalizedText(pair.second))) return false;
  }
  return true;
}

}  // namespace T7NApp
