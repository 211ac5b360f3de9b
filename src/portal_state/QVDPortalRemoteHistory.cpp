// The cloud history as the local history search and suggestions see it: the portal jobs of a
// search page, their creators, the creator options and the cloud history values.

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include "model/PatchSet.h"
#include "portal_state/QVDPortalModule.h"

using QVDPortal::Module::userKey;

namespace QVDPortal {

namespace {

// The workspace's job manifest: the one in memory while complete (restored at an offline start),
// else the one the portal cache keeps for the account; none unless it is a complete manifest of
// the workspace.
std::optional<QJsonObject> matchingManifest(PortalState& state, const QString& workspaceID, const QVDCache& cache) {
  std::optional<QJsonObject> manifest = state.PortalJobManifest();
  if (!state.PortalJobManifestComplete() || !manifest || !state.PortalJobManifestMatches(*manifest, workspaceID))
    manifest = cache.LoadJobRecordManifest(state.RememberedEmail(), workspaceID);
  if (!manifest || !state.PortalJobManifestMatches(*manifest, workspaceID)) return std::nullopt;
  return manifest;
}

// Where the cloud history's jobs are read from: the search page, else the job manifest.
std::optional<QJsonObject> historySource(PortalState& state, const std::optional<HistoryPage>& page,
                                         const QString& workspaceID, const QVDCache& cache) {
  if (const HistoryPage* held = Module::matchingPage(state, page, workspaceID)) return held->json();
  return matchingManifest(state, workspaceID, cache);
}

// A visible record of the page or manifest with a capture id, as RemoteHistoryJobs reads it.
struct PageRecord {
  QJsonObject record;
  QString creator;  // normalised
  QString capture;
};

// Display name and e-mail joined when both are there and differ; else whichever is there.
QString creatorLabel(const QString& name, const QString& email) {
  if (!name.isEmpty() && !email.isEmpty() && name.toLower() != email.toLower())
    return name + QStringLiteral(" \u2014 ") + email;
  if (!name.isEmpty()) return name;
  if (!email.isEmpty()) return email;
  return QStringLiteral("Workspace user");
}

// The display name and e-mail address of the record's "creator" when it describes the record's
// creator, each trimmed.
std::optional<QPair<QString, QString>> describedCreator(const QJsonObject& record, const QString& creator) {
  const QJsonValue about = record.value(QLatin1String("creator"));
  if (!about.isObject() || userKey(about.toObject().value(QLatin1String("user_id"))) != creator) return std::nullopt;
  return qMakePair(about.toObject().value(QLatin1String("display_name")).toString().trimmed(),
                   about.toObject().value(QLatin1String("verified_email")).toString().trimmed());
}

// Creator options from the job manifest's records, one per visible creator (the label of its
// last record), in the order of first appearance. Empty when any record cannot be read.
QList<QPair<QString, QString>> manifestCreatorOptions(PortalState& state, const QString& workspaceID,
                                                      const QVDCache& cache) {
  const auto manifest = matchingManifest(state, workspaceID, cache);
  if (!manifest) return {};
  QStringList order;
  QHash<QString, QString> labels;
  for (const QJsonValue& entry : manifest->value(QLatin1String("records")).toArray()) {
    const QJsonObject record = entry.toObject();
    const QString creator = userKey(record.value(QLatin1String("created_by")));
    if (creator.isEmpty() || !state.HistoryCreatorIsVisible(creator)) continue;
    const auto about = describedCreator(record, creator).value_or(QPair<QString, QString>());
    if (!labels.contains(creator)) order << creator;
    labels.insert(creator, creatorLabel(about.first, about.second));
  }
  QList<QPair<QString, QString>> options;
  for (const QString& creator : order) options.append({creator, labels.value(creator)});
  return options;
}

// The visible records of the page with a capture id, in the page's order.
QList<PageRecord> visibleRecords(PortalState& state, const QJsonObject& page) {
  QList<PageRecord> records;
  for (const QJsonValue& entry : page.value(QLatin1String("records")).toArray()) {
    if (!entry.isObject()) continue;
    const QJsonObject record = entry.toObject();
    const QString creator = userKey(record.value(QLatin1String("created_by")));
    if (creator.isEmpty() || !state.HistoryCreatorIsVisible(creator)) continue;
    const QString capture = JobCaptureID(record.value(QLatin1String("capture_id")).toString());
    if (capture.isEmpty()) continue;
    records.append({record, creator, capture});
  }
  return records;
}

// What the local history tells of the records' capture ids (their local jobs, or the revisions
// those were found current with): only those, so that a page costs its own jobs, not the history's.
using LocalLookup = std::function<QHash<QString, QString>(const QString&, bool, const QSet<QString>&)>;
QHash<QString, QString> localOf(const QList<PageRecord>& records, const QString& workspaceID, bool ownedWorkspace,
                                const LocalLookup& lookup) {
  QSet<QString> captures;
  for (const PageRecord& listed : records) captures.insert(listed.capture);
  if (!lookup || captures.isEmpty()) return {};
  return lookup(workspaceID, ownedWorkspace, captures);
}

// What the page's jobs would be decoded from now, with the page's visible records.
Module::PageJobsBasis basisNow(PortalState& state, QJsonObject page, const QString& workspaceID,
                               const QVDWorkspace& workspace, const std::shared_ptr<QVDCache>& cache,
                               const Module::HeldLocalHistory& local, QList<PageRecord>& records) {
  records = visibleRecords(state, page);
  return {.page = std::move(page),
          .workspaceID = workspaceID,
          .ownedWorkspace = workspace.IsOwnedWorkspace(),
          .canViewAllHistory = workspace.CanViewAllHistory,
          .userID = state.AuthenticatedUserID(),
          .email = state.RememberedEmail(),
          .offline = state.UsingOfflineCache(),
          .cache = cache,
          .cacheRevision = cache->Revision(),
          .localHistoryGeneration = local.generation,
          .localCopies = localOf(records, workspaceID, workspace.IsOwnedWorkspace(), local.hooks.JobIDsForCaptures),
          .localRevisions =
              localOf(records, workspaceID, workspace.IsOwnedWorkspace(), local.hooks.PortalRevisionsForCaptures)};
}

// The job of the listed record from its cached full record, when that is the record's current
// full record; nullptr otherwise.
std::shared_ptr<PatchSet> decodeCached(PortalState& state, const Module::PageJobsBasis& basis, const PageRecord& listed,
                                       qint64 patchCount, const QString& cacheKey) {
  const QJsonValue full = basis.cache->LoadJobRecord(basis.email, basis.workspaceID, cacheKey);
  if (!state.JobRecordMatches(full, basis.workspaceID, listed.capture, patchCount, false, {})) return nullptr;
  const QJsonObject fullRecord = full.toObject();
  if (fullRecord.value(QLatin1String("job_id")).toString().trimmed() !=
      listed.record.value(QLatin1String("job_id")).toString().trimmed())
    return nullptr;
  if (userKey(fullRecord.value(QLatin1String("created_by"))) != listed.creator) return nullptr;
  return PatchSetFromPortalJobRecord(fullRecord);
}

// What a decoded job is kept by: everything decodeCached reads, the stored record by its digest.
QString decodedKey(const Module::PageJobsBasis& basis, const PageRecord& listed, qint64 patchCount,
                   const QString& cacheKey, const QByteArray& digest) {
  return QStringList{basis.email, basis.workspaceID, cacheKey, listed.capture, listed.creator,
                     listed.record.value(QLatin1String("job_id")).toString().trimmed(), QString::number(patchCount),
                     QString::fromLatin1(digest.toHex())}
      .join(QChar(0x1f));
}

// The digest of the record's cached file, kept with its stamp: the one taken before while it
// still stands (Module::DecodedJobs), else read from the file. The stamp is taken before the
// reading, so that a file replaced meanwhile leaves a stamp that the next look no longer finds.
QByteArray recordDigest(const Module::PageJobsBasis& basis, const QString& cacheKey, const Module::DecodedJobs& before,
                        Module::DecodedJobs& kept) {
  const QString name = QStringList{basis.email, basis.workspaceID, cacheKey}.join(QChar(0x1f));
  const QVDCache::FileStamp stamp = basis.cache->JobRecordStamp(basis.email, basis.workspaceID, cacheKey);
  if (stamp.size < 0) return {};
  const bool sameCache = before.cache.lock() == basis.cache && before.cacheRevision == basis.cacheRevision;
  const auto found = before.digests.constFind(name);
  QByteArray digest = sameCache && found != before.digests.constEnd() && found->stamp == stamp
                          ? found->digest
                          : basis.cache->JobRecordDigest(basis.email, basis.workspaceID, cacheKey);
  if (!digest.isEmpty()) kept.digests.insert(name, {stamp, digest});
  return digest;
}

// Appends the jobs of the page's records whose full records are cached, binding the signed-in
// user's local jobs to the workspace on the way when asked to. A record whose stored form is
// the one decoded before is not decoded again.
void appendPageJobs(PortalState& state, const Module::PageJobsBasis& basis, const QList<PageRecord>& records,
                    const LocalHistory& local, bool bind, QList<std::shared_ptr<PatchSet>>& jobs) {
  const QHash<QString, QString>& localJobs = basis.localCopies;
  const Module::DecodedJobs decoded = Module::decodedJobs(state);
  Module::DecodedJobs kept{.cache = basis.cache, .cacheRevision = basis.cacheRevision};
  for (const PageRecord& listed : records) {
    const QString localJob = localJobs.value(listed.capture);
    const QJsonValue summary = listed.record.value(QLatin1String("summary_snapshot"));
    if (!summary.isObject()) continue;
    const qint64 patchCount = summary.toObject().value(QLatin1String("patch_count")).toInteger(0);
    // Never decoded, so not worth reading: the search leaves such a job out.
    if (patchCount > kMaxPatches) continue;
    // The signed-in user's job that this computer holds as the portal's record now stands: the
    // browser shows the local copy, and decoding the portal's would only be thrown away.
    const bool ownCopy = !localJob.isEmpty() && listed.creator == basis.userID;
    if (ownCopy && !basis.localRevisions.value(listed.capture).isEmpty() &&
        basis.localRevisions.value(listed.capture) ==
            PortalRevision(listed.record.value(QLatin1String("job_id")).toString(),
                           listed.record.value(QLatin1String("updated_at")).toString())) {
      if (bind && local.BindJobToWorkspace) local.BindJobToWorkspace(localJob, basis.workspaceID);
      continue;
    }
    const QString cacheKey = localJob.isEmpty() ? QString(listed.capture).remove(QLatin1Char('-')) : localJob;
    const QByteArray digest = recordDigest(basis, cacheKey, decoded, kept);
    if (digest.isEmpty()) continue;
    const QString key = decodedKey(basis, listed, patchCount, cacheKey, digest);
    std::shared_ptr<PatchSet> job = decoded.jobs.value(key);
    if (!job) job = decodeCached(state, basis, listed, patchCount, cacheKey);
    if (!job) continue;
    kept.jobs.insert(key, job);
    // The portal holds this job of the signed-in user: its local copy belongs to the workspace.
    if (bind && !localJob.isEmpty() && listed.creator == basis.userID && local.BindJobToWorkspace)
      local.BindJobToWorkspace(localJob, basis.workspaceID);
    jobs.append(job);
  }
  Module::keepDecodedJobs(state, std::move(kept));
}

}  // namespace

QList<std::shared_ptr<PatchSet>> PortalState::RemoteHistoryJobs(const std::optional<HistoryPage>& page) {
  QList<std::shared_ptr<PatchSet>> jobs;
  try {
    const QString workspaceID = HistoryWorkspaceID();
    const auto workspace = SelectedWorkspace();
    const auto cache = Cache();
    if (workspaceID.isEmpty() || !workspace || !cache) return jobs;
    auto source = historySource(*this, page, workspaceID, *cache);
    if (!source) return jobs;

    // Decoding costs far more than a search: the jobs of a page are kept while what they come
    // from stays the same. Of the local history only the page's local copies count, so that a
    // job saved meanwhile, which is none of them, keeps them.
    const Module::HeldLocalHistory local = Module::localHistory(*this);
    QList<PageRecord> records;
    Module::PageJobsBasis basis = basisNow(*this, std::move(*source), workspaceID, *workspace, cache, local, records);
    if (const auto held = Module::heldPageJobs(*this); held && held->basis == basis) return held->jobs;
    appendPageJobs(*this, basis, records, local.hooks, true, jobs);
    // Only a whole page is kept; after a failure the next call tries again.
    Module::holdPageJobs(*this, {std::move(basis), jobs});
  } catch (const std::exception&) {
    // The jobs gathered so far are the answer.
  }
  return jobs;
}

void PortalState::DecodeHistoryPageJobs(const QJsonObject& page) {
  try {
    const QString workspaceID = HistoryWorkspaceID();
    const auto workspace = SelectedWorkspace();
    const auto cache = Cache();
    if (workspaceID.isEmpty() || !workspace || !cache || !HistorySearchPageMatches(page, workspaceID)) return;
    const Module::HeldLocalHistory local = Module::localHistory(*this);
    QList<PageRecord> records;
    const Module::PageJobsBasis basis = basisNow(*this, page, workspaceID, *workspace, cache, local, records);
    QList<std::shared_ptr<PatchSet>> jobs;
    appendPageJobs(*this, basis, records, local.hooks, false, jobs);
  } catch (const std::exception&) {
    // Whatever was not decoded here is decoded when the page's jobs are first asked for.
  }
}

RemoteHistoryCreators::RemoteHistoryCreators(PortalState& state, const std::optional<HistoryPage>& page)
    : mState(state) {
  try {
    const QString workspaceID = state.HistoryWorkspaceID();
    const auto cache = state.Cache();
    if (workspaceID.isEmpty() || !cache) return;
    if (const HistoryPage* held = Module::matchingPage(state, page, workspaceID)) {
      mPage = *held;
    } else if (const auto manifest = matchingManifest(state, workspaceID, *cache)) {
      mManifestRecords = RecordsByCapture(manifest->value(QLatin1String("records")).toArray());
    }
  } catch (const std::exception&) {
    mPage.reset();
    mManifestRecords.clear();  // no creator is known
  }
}

std::optional<QJsonObject> RemoteHistoryCreators::operator()(const QString& jobID) const {
  try {
    const QString capture = JobCaptureID(jobID);
    if (capture.isEmpty()) return std::nullopt;
    const QJsonObject* record = mPage ? mPage->recordOfCapture(capture) : nullptr;
    if (!mPage) {
      const auto found = mManifestRecords.constFind(capture);
      if (found != mManifestRecords.constEnd()) record = &*found;
    }
    if (!record) return std::nullopt;
    const QString creator = userKey(record->value(QLatin1String("created_by")));
    if (creator.isEmpty() || !mState.HistoryCreatorIsVisible(creator)) return std::nullopt;
    QJsonObject result{{QStringLiteral("user_id"), creator}};
    if (const auto about = describedCreator(*record, creator)) {
      result.insert(QStringLiteral("display_name"), about->first);
      result.insert(QStringLiteral("verified_email"), about->second);
    }
    return result;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QList<QPair<QString, QString>> PortalState::VisibleHistoryCreatorOptions(const std::optional<HistoryPage>& page) {
  QList<QPair<QString, QString>> options;
  try {
    const QString workspaceID = HistoryWorkspaceID();
    const auto cache = Cache();
    if (workspaceID.isEmpty() || !cache) return options;
    const QLatin1String kCreatorOptions("creator_options");
    QJsonValue creators;
    if (const std::optional<HistoryValues> values = CloudHistoryValues()) creators = values->value(kCreatorOptions);
    else if (const HistoryPage* held = Module::matchingPage(*this, page, workspaceID))
      creators = held->json().value(kCreatorOptions);
    if (!creators.isArray()) return manifestCreatorOptions(*this, workspaceID, *cache);
    for (const QJsonValue& entry : creators.toArray()) {
      if (!entry.isObject()) continue;
      const QJsonObject creator = entry.toObject();
      const QString user = userKey(creator.value(QLatin1String("user_id")));
      if (user.isEmpty() || !HistoryCreatorIsVisible(user)) continue;
      options.append({user, creatorLabel(creator.value(QLatin1String("display_name")).toString().trimmed(),
                                         creator.value(QLatin1String("verified_email")).toString().trimmed())});
    }
  } catch (const std::exception&) {
  }
  return options;
}

QString PortalState::HistorySuggestionAccessKey() {
  const auto workspace = SelectedWorkspace();
  const QString user = AuthenticatedUserID();
  if (!workspace || HistoryWorkspaceID().isEmpty() || user.isEmpty()) return {};
  const auto flag = [](bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); };
  return QStringList{workspace->ID, user, flag(workspace->IsOwnedWorkspace()), flag(workspace->CanViewAllHistory)}.join(
      QLatin1Char(':'));
}

std::optional<HistoryValues> PortalState::CloudHistoryValues() {
  try {
    const auto data = Module::heldSuggestionData(*this);
    if (!data || !HistorySearchReady()) return std::nullopt;
    const QString key = HistorySuggestionAccessKey();
    if (key.isEmpty() || data->value(QLatin1String("scope")).toString().compare(key, Qt::CaseInsensitive) != 0)
      return std::nullopt;
    return data;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<QJsonObject> PortalState::CloudHistorySuggestionData() {
  const std::optional<HistoryValues> values = CloudHistoryValues();
  return values ? std::optional(values->toJson()) : std::nullopt;
}

}  // namespace QVDPortal
