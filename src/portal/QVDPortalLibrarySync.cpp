// The sync steps of portal libraries, one unit of work per call on the general worker: a
// catalogue library's file for one measurement condition from its downloaded artifact or from
// pages of its references, and a workspace colour library's file from pages of its colours.
// What a page request brought is kept in the library's references file under the revision, so
// a run that stops resumes where it was.

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <exception>

#include "library_store/LibraryFiles.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalLibrarySyncModule.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalWorkspaceSettings.h"

namespace QVDPortal {

namespace {

using LibrarySync::GeneratedIdentity;

struct Page {
  QJsonArray records;
  qint64 total = -1;  // unknown
};

// What the listed count needs, plus one: a portal whose pages never end stops there.
qint64 pageLimit(qint64 listedCount) {
  const qint64 needed = std::max<qint64>(1, listedCount / kLibraryPageSize + (listedCount % kLibraryPageSize ? 1 : 0));
  return needed + 1;
}

// One page of a library's records under `member`, checked to be that library's; a page longer
// than asked is cut to the size asked for.
std::optional<Page> fetchPage(PortalClient& portalClient, QVDAPIClient& client, const QString& path, const GeneratedIdentity& identity,
                              const char* member, QString& message) {
  const auto reply = client.Get(path, message);
  if (!reply) {
    Connection::noteFailure(portalClient, client);
    if (message.trimmed().isEmpty()) message = QStringLiteral("The portal did not answer.");
    return std::nullopt;
  }
  const bool own = WorkspaceResponseMatches(reply, identity.workspaceID) &&
                   Connection::sameID(reply->value("library_id").toString().trimmed(), identity.libraryID);
  if (!own || !reply->value(QLatin1String(member)).isArray()) {
    message = QStringLiteral("The portal returned an unexpected page of the library \"%1\".").arg(identity.displayName);
    return std::nullopt;
  }
  Page page;
  const QJsonArray records = reply->value(QLatin1String(member)).toArray();
  for (qsizetype i = 0; i < std::min<qsizetype>(records.size(), kLibraryPageSize); ++i) page.records.append(records[i]);
  if (reply->value("total").isDouble()) page.total = LibrarySync::count(reply->value("total"));
  return page;
}

bool lastPage(const Page& page, qint64 received, qint64 pages, qint64 listedCount) {
  return page.records.size() < kLibraryPageSize || (page.total >= 0 && received >= page.total) ||
         pages >= pageLimit(listedCount);
}

void append(QJsonArray& to, const QJsonArray& from) {
  for (const QJsonValue& record : from) to.append(record);
}

bool keep(QVDCache& cache, const GeneratedIdentity& identity, const QJsonObject& stored, QString& message) {
  if (cache.SaveManagedLibraryReferences(identity.libraryID, identity.revision, stored)) return true;
  message = QStringLiteral("The colors of the library \"%1\" could not be stored in the portal cache.").arg(identity.displayName);
  return false;
}

QString nameOf(const QString& displayName, const QString& id) { return displayName.isEmpty() ? id : displayName; }

}  // namespace

// --- Catalogue libraries -------------------------------------------------------------------------

LibrarySync::ReferencesReading LibrarySync::resumedReading(const QJsonObject& stored, qint64 listedCount) {
  // A page count that no reading of this library reaches is no record of ours: the reading
  // starts again rather than counting on from it.
  const qint64 pages = stored.contains("pages") ? stored.value("pages").toInteger(-1) : 0;
  if (pages < 0 || pages > pageLimit(listedCount)) return {};
  return {stored.value("references").toArray(), pages, stored.value("complete").toBool(false)};
}

namespace {

bool syncFromArtifact(PortalClient& portalClient, QVDAPIClient& client, QVDCache& cache, const QVDLibraryArtifact& artifact,
                      const GeneratedIdentity& identity, QString& message) {
  const QString file = cache.ManagedLibraryFile(identity.libraryID, artifact.ChecksumSHA256, artifact.FileName);
  if (file.isEmpty() || !cache.MakeManagedLibraryFolder(identity.libraryID)) {
    message = QStringLiteral("The library \"%1\" could not be stored in the portal cache.").arg(identity.displayName);
    return false;
  }
  if (!QVDAPIClient::FileMatches(file, artifact.ChecksumSHA256, artifact.SizeBytes)) {
    if (!client.DownloadFile(artifact.DownloadURL, file, artifact.ChecksumSHA256, artifact.SizeBytes, message)) {
      if (message.trimmed().isEmpty())
        message = QStringLiteral("The library \"%1\" could not be downloaded.").arg(identity.displayName);
      return false;
    }
    portalClient.state().contentSyncDidWork = true;
    return true;
  }
  // The artifact came from outside: it is only read, as a file the user picked would be, and
  // its colours are copied into a file of our own.
  QList<std::shared_ptr<CMColor>> colours;
  if (!LibraryFiles::readChosenLibraryFile(file, colours)) {
    message = QStringLiteral("The downloaded file of the library \"%1\" is no library file.").arg(identity.displayName);
    return false;
  }
  return LibrarySync::buildGeneratedFile(portalClient, cache, identity, LibrarySync::plausibleColours(colours),
                                         LibrarySync::kManagedInUse, message);
}

bool syncFromReferences(PortalClient& portalClient, QVDAPIClient& client, QVDCache& cache, const QVDLibrary& library, const QString& condition,
                        const GeneratedIdentity& identity, QString& message) {
  const LibrarySync::ReferencesReading kept = LibrarySync::resumedReading(
      cache.LoadManagedLibraryReferences(identity.libraryID, identity.revision).toObject(), library.ColorCount);
  QJsonArray references = kept.references;
  if (kept.complete) {
    return LibrarySync::buildGeneratedFile(portalClient, cache, identity, LibrarySync::coloursOfRecords(references, condition),
                                           LibrarySync::kManagedInUse, message);
  }
  const QString path = Routes::ManagedLibraryReferences(identity.workspaceID, identity.libraryID, condition,
                                                        references.size(), kLibraryPageSize);
  const auto page = fetchPage(portalClient, client, path, identity, "references", message);
  if (!page) return false;
  append(references, page->records);
  const qint64 pages = kept.pages + 1;
  const QJsonObject stored = {{"references", references},
                              {"pages", pages},
                              {"complete", lastPage(*page, references.size(), pages, library.ColorCount)}};
  if (!keep(cache, identity, stored, message)) return false;
  portalClient.state().contentSyncDidWork = true;
  return true;
}

// --- Workspace colour libraries ------------------------------------------------------------------

// Reads every page of the library's colours, as one unit.
bool readWorkspaceColours(PortalClient& portalClient, QVDAPIClient& client, QVDCache& cache, const GeneratedIdentity& identity, qint64 listedCount,
                          QString& message) {
  QJsonArray colours;
  for (qint64 pages = 1;; ++pages) {
    const QString path = Routes::WorkspaceLibraryColors(identity.workspaceID, identity.libraryID, colours.size(),
                                                        kLibraryPageSize);
    const auto page = fetchPage(portalClient, client, path, identity, "colors", message);
    if (!page) return false;
    append(colours, page->records);
    if (lastPage(*page, colours.size(), pages, listedCount)) break;
  }
  if (!keep(cache, identity, {{"colors", colours}, {"complete", true}}, message)) return false;
  portalClient.state().contentSyncDidWork = true;
  return true;
}

bool syncWorkspaceLibrary(PortalClient& portalClient, QVDAPIClient& client, QVDCache& cache, const GeneratedIdentity& identity, qint64 listedCount,
                          QString& message) {
  const QJsonObject stored = cache.LoadManagedLibraryReferences(identity.libraryID, identity.revision).toObject();
  if (!stored.value("complete").toBool(false)) return readWorkspaceColours(portalClient, client, cache, identity, listedCount, message);
  const auto colours = LibrarySync::coloursOfRecords(stored.value("colors").toArray(), WorkspaceMeasurementCondition());
  return LibrarySync::buildGeneratedFile(portalClient, cache, identity, colours, LibrarySync::kWorkspaceInUse, message);
}

// Runs a step over the portal cache of the client's portal state with the message cleared;
// without a cache the step fails, and what it raises becomes its message.
template <typename Step>
bool guardedStep(PortalClient& portalClient, QString& message, Step step) {
  message.clear();
  try {
    PortalState& portal = portalClient.portal();
    const auto cache = portal.Cache();
    if (!cache) {
      message = LibrarySync::kCacheUnavailable;
      return false;
    }
    return step(portal, cache);
  } catch (const std::exception& failure) {
    message = QStringLiteral("The portal libraries could not be synchronized: ") + QString::fromUtf8(failure.what());
    return false;
  }
}

}  // namespace

bool SyncManagedLibraryCondition(PortalClient& portalClient, QVDAPIClient& client, const QVDLibrary& library, const QString& condition,
                                 QString& message) {
  return guardedStep(portalClient, message, [&](PortalState& portal, const std::shared_ptr<QVDCache>& cache) {
    const QString workspaceID = Connection::selectedID(portalClient).trimmed();
    if (!portal.WorkspaceContentIsBoundTo(workspaceID) || library.ID.isEmpty()) return false;
    const auto artifact = PreferredManagedArtifact(library, condition);
    const GeneratedIdentity identity{library.ID, workspaceID, nameOf(library.DisplayName, library.ID), true, false,
                                     ManagedLibraryRevision(library, artifact, condition)};
    if (cache->ManagedLibraryGeneratedIsCurrent(identity.libraryID, identity.revision)) return false;
    if (artifact) return syncFromArtifact(portalClient, client, *cache, *artifact, identity, message);
    return syncFromReferences(portalClient, client, *cache, library, condition.trimmed().toUpper(), identity, message);
  });
}

bool SyncNextWorkspaceLibrary(PortalClient& portalClient, QVDAPIClient& client, QString& message) {
  return guardedStep(portalClient, message, [&](PortalState& portal, const std::shared_ptr<QVDCache>& cache) {
    const QString workspaceID = Connection::selectedID(portalClient).trimmed();
    const auto reply = WorkspaceColorLibrariesResponse(portalClient);
    if (!reply || !portal.WorkspaceContentIsBoundTo(workspaceID)) return false;
    const bool canModify = reply->value("can_modify_libraries").toBool(false);
    QSet<QString> seen;
    for (const QJsonValue& element : reply->value("libraries").toArray()) {
      const QJsonObject library = element.toObject();
      const QString id = library.value("library_id").toString().trimmed();
      if (id.isEmpty() || seen.contains(id.toLower())) continue;
      seen.insert(id.toLower());
      const qint64 listedCount = LibrarySync::count(library.value("color_count"));
      const QString revision = PortalLibraryRevision(library.value("updated_at").toString(), listedCount);
      if (cache->ManagedLibraryGeneratedIsCurrent(id, revision)) continue;
      const GeneratedIdentity identity{id, workspaceID, nameOf(library.value("display_name").toString().trimmed(), id),
                                       false, canModify, revision};
      return syncWorkspaceLibrary(portalClient, client, *cache, identity, listedCount, message);
    }
    return false;
  });
}

}  // namespace QVDPortal
