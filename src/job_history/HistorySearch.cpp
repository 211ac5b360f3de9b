// The history search: local jobs of the history workspace found through the criterion queries,
// merged with the portal's page of jobs, one entry per capture identifier, oldest first.

#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "job_history/HistoryJobKeys.h"
#include "job_history/HistorySearchSupport.h"
#include "job_history/JobHistory.h"
#include "model/PatchSet.h"
#include "portal_state/QVDPortal.h"

namespace T7NApp {
namespace {

constexpr qint64 kPageSize = 100;  // getList's page

// Identifiers of the local jobs that satisfy every filled-in criterion; none without one. A
// criterion that leaves no job spares the queries of the rest.
std::optional<QStringList> criterionCandidates(QVDPortal::PortalState& portal,
                                               const JobHistory::SearchCriteria& criteria) {
  QStringList ids;
  bool applied = false;
  const auto narrow = [&](const std::function<QStringList()>& query) {
    if (applied && ids.isEmpty()) return;
    ids = applied ? JobHistory::crossSectionArrays(ids, query()) : query();
    applied = true;
  };
  if (!criteria.name.isEmpty()) narrow([&] { return JobHistory::ListWithName(portal, criteria.name); });
  if (!criteria.comment.isEmpty()) narrow([&] { return JobHistory::ListWithComments(portal, criteria.comment); });
  if (!criteria.metadata.isEmpty()) narrow([&] { return JobHistory::ListWithMetadata(portal, criteria.metadata); });
  if (!criteria.colorNames.isEmpty())
    narrow([&] { return JobHistory::ListWithColors(portal, criteria.colorNames, criteria.wholeName); });
  if (!applied) return std::nullopt;
  return ids;
}

// The local jobs to test: with a portal page, those of its capture ids in the workspace
// (the others have local pages of their own); else every job. Narrowed by the criteria: the few
// jobs of a page by their own rows, read for all of them at once, with the rule the criterion
// queries apply, since those queries read every job of the history.
QStringList localCandidates(QVDPortal::PortalState& portal, const QString& workspace, bool includeUnbound,
                            const JobHistory::SearchCriteria& criteria, const PortalPage& page) {
  const std::optional<QSet<QString>> pageCaptures = portal.HistorySearchPageCaptures(page);
  if (!pageCaptures) {
    const std::optional<QStringList> matching = criterionCandidates(portal, criteria);
    return matching ? *matching : JobHistory::ListAll(portal);
  }
  const auto database = HistorySearchSupport::searchableHistory(portal);
  if (!database) return {};
  const bool anyCriterion = !criteria.name.isEmpty() || !criteria.comment.isEmpty() || !criteria.metadata.isEmpty() ||
                            !criteria.colorNames.isEmpty();
  QStringList ofPage;
  for (const auto& job : HistoryJobKeys::jobsOfCaptures(*database, workspace, includeUnbound, *pageCaptures))
    ofPage << job.jobID;
  if (!anyCriterion) return ofPage;
  QSet<QString> matching;
  for (qint64 start = 0; start < ofPage.size(); start += kPageSize) {
    for (const JobHistoryPtr& record : JobHistory::getList(portal, ofPage, start, std::nullopt, true))
      if (JobHistory::MatchesSearchItem(record.get(), criteria)) matching.insert(record->jobID);
  }
  QStringList matched;
  for (const QString& jobID : ofPage)
    if (matching.contains(jobID)) matched << jobID;
  return matched;
}

// The result with its sort keys: each record travels with its key, so the two never part.
// A job without a date sorts before every dated one.
class DatedJobs {
public:
  void append(const JobHistoryPtr& record) {
    const qint64 key =
        record->jobDate.isValid() ? record->jobDate.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    mJobs.emplace_back(key, record);
  }
  const std::vector<std::pair<qint64, JobHistoryPtr>>& jobs() const { return mJobs; }
  // Oldest first; jobs of the same second keep the order they were found in.
  QList<JobHistoryPtr> oldestFirst() {
    std::stable_sort(mJobs.begin(), mJobs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<JobHistoryPtr> result;
    result.reserve(qsizetype(mJobs.size()));
    for (const auto& job : mJobs) result << job.second;
    return result;
  }

private:
  std::vector<std::pair<qint64, JobHistoryPtr>> mJobs;
};

// A colour criterion as the local search's SQL matches it: among the record's colour names.
bool someColorMatches(const QStringList& colors, const QString& wanted, bool wholeName) {
  return !HistorySearchSupport::colorNamesMatching(colors, wanted, wholeName).isEmpty();
}

// A pair as the local search's SQL matches one: its key equal, its value containing the value.
bool somePairMatches(const QList<JobHistory::MetadataPair>& pairs, const QString& key, const QString& value) {
  const QString wantedKey = NormalizedText(key);
  const HistorySearchSupport::LikePattern wantedValue(HistorySearchSupport::containsPattern(value));
  return std::any_of(pairs.begin(), pairs.end(), [&](const JobHistory::MetadataPair& pair) {
    return NormalizedText(pair.first) == wantedKey && wantedValue.matches(pair.second);
  });
}

// Whether the text contains the criterion as the local search's SQL reads it; an empty one
// always does.
bool containsCriterion(const QString& text, const QString& criterion) {
  return criterion.isEmpty() || HistorySearchSupport::LikePattern(HistorySearchSupport::containsPattern(criterion)).matches(text);
}

}  // namespace

QList<JobHistoryPtr> JobHistory::Search(QVDPortal::PortalState& portal, const HistoryQuery& query,
                                        const PortalPage& page) {
  const SearchCriteria& criteria = query.criteria;
  const QString workspace = portal.HistoryWorkspaceID();
  if (workspace.isEmpty()) return {};
  const bool includeUnbound = portal.HistoryIncludesUnboundLocalJobs();
  const QString creatorKey = NormalizedUserID(criteria.creator);
  const auto creatorWanted = [&](const QString& createdBy) {
    return creatorKey.isEmpty() || NormalizedUserID(createdBy) == creatorKey;
  };

  HistorySearchSupport::CreatorVisibility visible(portal);
  DatedJobs found;
  const QStringList ids = localCandidates(portal, workspace, includeUnbound, criteria, page);
  for (qint64 start = 0; start < ids.size(); start += kPageSize) {
    for (const JobHistoryPtr& record : getList(portal, ids, start, criteria.dates)) {
      const bool inWorkspace = record->workspaceID.compare(workspace, Qt::CaseInsensitive) == 0 ||
                               (includeUnbound && record->workspaceID.isEmpty());
      if (inWorkspace && visible(record->createdByUserID) && creatorWanted(record->createdByUserID))
        found.append(record);
    }
  }

  const QList<PatchSetPtr> portalJobs = portal.RemoteHistoryJobs(page);
  if (portalJobs.isEmpty()) return found.oldestFirst();
  const QVDPortal::RemoteHistoryCreators creatorOf(portal, page);
  QSet<QString> seenCaptures;
  for (const auto& job : found.jobs()) {
    const QString capture = QVDPortal::CaptureIDForHistoryJob(job.second->jobID);
    if (!capture.isEmpty()) seenCaptures.insert(capture);
  }
  for (const PatchSetPtr& portalJob : portalJobs) {
    if (!portalJob) continue;
    const QString capture = QVDPortal::CaptureIDForHistoryJob(portalJob->ID);
    if (capture.isEmpty() || seenCaptures.contains(capture)) continue;
    auto record = std::make_shared<JobHistory>(portalJob, workspace);
    const std::optional<QJsonObject> creatorRecord = creatorOf(portalJob->ID);
    if (!creatorRecord) continue;
    record->createdByUserID = NormalizedUserID(creatorRecord->value(QLatin1String("user_id")).toString());
    record->creatorDisplayName = creatorRecord->value(QLatin1String("display_name")).toString().trimmed();
    record->creatorEmail = creatorRecord->value(QLatin1String("verified_email")).toString().trimmed();
    if (record->createdByUserID.isEmpty() || !visible(record->createdByUserID) ||
        !creatorWanted(record->createdByUserID) ||
        !MatchesSearchItem(record.get(), criteria))
      continue;
    seenCaptures.insert(capture);
    found.append(record);
  }
  return found.oldestFirst();
}

bool JobHistory::MatchesSearchItem(const JobHistory* record, const SearchCriteria& criteria) {
  if (!record || !matchesConstraints(record->jobDate, criteria.dates)) return false;
  if (!containsCriterion(record->JobName, NormalizedText(criteria.name))) return false;
  if (!containsCriterion(record->jobcoment, NormalizedText(criteria.comment))) return false;
  for (const QString& colorName : criteria.colorNames) {
    if (!someColorMatches(record->jobcolors, colorName, criteria.wholeName)) return false;
  }
  for (const auto& [key, value] : criteria.metadata) {
    if (!somePairMatches(record->jobmetadata, key, value)) return false;
  }
  return true;
}

}  // namespace T7NApp
