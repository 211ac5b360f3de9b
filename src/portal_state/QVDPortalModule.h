#pragma once

#include <QHash>
#include <QJsonObject>
#include <optional>

#include "portal_state/QVDPortal.h"

// What the module's own source files share beyond the public operations.
namespace QVDPortal::Module {

std::optional<HistoryValues> heldSuggestionData(PortalState& state);

// The installed hooks with the count of installations, so that what was derived through earlier
// hooks (another history connection) is never taken for theirs.
struct HeldLocalHistory {
  LocalHistory hooks;
  qint64 generation = 0;
};
HeldLocalHistory localHistory(PortalState& state);

// Everything RemoteHistoryJobs reads besides the records themselves: its decoded jobs hold while
// all of it is equal. The visibility of creators follows from the account and the rights.
struct PageJobsBasis {
  QJsonObject page;
  QString workspaceID;
  bool ownedWorkspace = false;
  bool canViewAllHistory = false;
  QString userID;
  QString email;
  bool offline = false;  // binding needs the account online
  std::shared_ptr<QVDCache> cache;
  qint64 cacheRevision = 0;
  qint64 localHistoryGeneration = 0;
  QHash<QString, QString> localCopies;  // the page's capture ids -> their local jobs
  QHash<QString, QString> localRevisions;  // the page's capture ids -> their local jobs' PortalRevision
  bool operator==(const PageJobsBasis&) const = default;
};
// The last page's jobs as last decoded, with what they were decoded from.
struct PageJobs {
  PageJobsBasis basis;
  QList<std::shared_ptr<PatchSet>> jobs;
};
std::optional<PageJobs> heldPageJobs(PortalState& state);
void holdPageJobs(PortalState& state, PageJobs jobs);
// The jobs decoded for the last page, by what they were decoded from (the account, the
// workspace, the listed record and the digest of its cached full record): a job whose stored
// record stays the same is not decoded again when other things change. Beside them the digests
// of their record files, each with the file's stamp when it was read: reading a file to take
// its digest costs more than the rest of a page turn, and the search on the user's thread asks
// for the same files that its worker has just decoded. A digest stands only for the cache it was
// read through, at the revision it then had (a write of this program changes the revision) and
// while its file keeps its stamp (a write of another copy changes that).
struct DecodedJobs {
  struct Digest {
    QVDCache::FileStamp stamp;
    QByteArray digest;
  };
  QHash<QString, std::shared_ptr<PatchSet>> jobs;
  std::weak_ptr<QVDCache> cache;
  qint64 cacheRevision = 0;
  QHash<QString, Digest> digests;  // by account e-mail, workspace and cache key
};
DecodedJobs decodedJobs(PortalState& state);
void keepDecodedJobs(PortalState& state, DecodedJobs jobs);

// The page when it is a valid page of the workspace; nullptr otherwise.
const HistoryPage* matchingPage(PortalState& state, const std::optional<HistoryPage>& page, const QString& workspaceID);

// Whether one record of a search page or a job manifest (its search form) is a visible job of
// the workspace with a platform, a job id not among those seen so far (added to them), a capture
// id and patches.
bool listedJobFits(PortalState& state, const QJsonValue& entry, const QString& workspaceID, QSet<QString>& seenJobs);

// The installed workspace-library calls, as a copy.
WorkspaceLibraryCalls workspaceLibraryCalls(PortalState& state);
// Marks a reconciliation of the portal libraries as running: false when one runs already.
bool startReconciling(PortalState& state);
void endReconciling(PortalState& state);

// Equal as the portal compares texts: trimmed, letter case ignored.
inline bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }
// A user id as compared: trimmed and lower-cased.
inline QString userKey(const QJsonValue& value) { return value.toString().trimmed().toLower(); }

}  // namespace QVDPortal::Module
