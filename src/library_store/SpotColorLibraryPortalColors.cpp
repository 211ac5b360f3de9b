// The portal steps of the colour operations of a portal-backed library. The portal is the
// authority: it is changed first; when the local cache cannot follow, the portal change is
// undone where it can be, otherwise the next synchronisation repairs the cache.

#include <QJsonDocument>

#include "colour/CMColor.h"
#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "portal_state/QVDPortal.h"

namespace {

// The colour's JSON with what the portal cannot hold against it blanked out: its name (which
// may change) and its id (the row's, which a copied file's JSON may not repeat).
QString measurementText(QJsonObject json) {
  json.insert(QStringLiteral("name"), QString());
  json.insert(QStringLiteral("guid"), QString());
  return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

}  // namespace

bool SpotColorLibrary::addPortalColour(const std::shared_ptr<CMColor>& colour) {
  QString error;
  QVDPortal::PortalState* portal = portalForChange(error);
  const std::optional<QJsonObject> saved =
      portal ? portal->CreateWorkspaceColor(PortalWorkspaceID, PortalLibraryID, colour, error) : std::nullopt;
  if (!saved) {
    LastMutationError = error;
    return false;
  }
  const QString colourID = LibraryFiles::jsonText(saved->value(QStringLiteral("color_id"))).trimmed();
  if (colourID.isEmpty()) {
    LastMutationError = QStringLiteral("The portal did not return an ID for the saved color.");
    return false;
  }
  colour->GUID = colourID;
  const QString portalName = LibraryFiles::jsonText(saved->value(QStringLiteral("display_name")));
  if (!portalName.trimmed().isEmpty()) colour->name = portalName;
  // The portal's answer may have come while a list closed this object.
  if (!reopenIfClosed() || !insertRow(*colour)) {
    undoPortalColour(*colour);
    return false;
  }
  appendAdded(colour);
  tellListsContentChanged();
  return true;
}

void SpotColorLibrary::undoPortalColour(const CMColor& colour) {
  QString error;
  QVDPortal::PortalState* portal = portalForChange(error);
  if (portal && portal->DeleteWorkspaceColor(PortalWorkspaceID, PortalLibraryID, colour.GUID, error)) {
    LastMutationError = QStringLiteral("The color could not be added to the local library cache.");
    return;
  }
  reportPortalStepWithoutCache(QStringLiteral(
      "The color was saved to the portal, but the local cache could not be updated. It will be recovered by "
      "synchronization."));
}

bool SpotColorLibrary::updateOnPortal(const CMColor& colour, const StoredRow& row) {
  const QJsonDocument stored = QJsonDocument::fromJson(row.data.toUtf8());
  if (!stored.isObject()) {
    LastMutationError = QStringLiteral("The color could not be updated.");
    return false;
  }
  const std::optional<QJsonObject> current = colourJson(colour);
  if (!current) {
    LastMutationError = QStringLiteral("Only Lab or spectral colors can be saved to a workspace library.");
    return false;
  }
  if (measurementText(stored.object()).compare(measurementText(*current), Qt::CaseInsensitive) != 0) {
    LastMutationError = QStringLiteral(
        "This portal currently supports renaming an existing color, but not changing its measurement data or notes.");
    return false;
  }
  // A change of letter case alone is a rename too: the portal would keep the old spelling.
  return row.name == colour.name || renameOnPortal(colour, colour.name);
}

bool SpotColorLibrary::renameOnPortal(const CMColor& colour, const QString& newName) {
  QString error;
  QVDPortal::PortalState* portal = portalForChange(error);
  if (portal && portal->RenameWorkspaceColor(PortalWorkspaceID, PortalLibraryID, colour.GUID, newName, error))
    return true;
  LastMutationError = error;
  return false;
}

bool SpotColorLibrary::deleteOnPortal(const CMColor& colour) {
  QString error;
  QVDPortal::PortalState* portal = portalForChange(error);
  if (portal && portal->DeleteWorkspaceColor(PortalWorkspaceID, PortalLibraryID, colour.GUID, error)) return true;
  LastMutationError = error;
  return false;
}

void SpotColorLibrary::reportPortalStepWithoutCache(const QString& message) {
  LastMutationError = message;
  if (mPortal) mPortal->BeginBackgroundRefresh();
}
