#pragma once

#include "portal/PortalClient.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QVDAPIClient;

// One downloadable library file a catalogue library offers for a measurement condition.
struct QVDLibraryArtifact {
  QString ChecksumSHA256;  // lower-case hexadecimal, 64 digits
  QString FileName;        // ends in ".vexo"
  QString MeasurementCondition;
  QString DownloadURL;  // https only
  qint64 SizeBytes = 0;
  // None for an element that is no usable artifact record (stubs/portal/PROTOCOL.md).
  static std::optional<QVDLibraryArtifact> FromJson(const QJsonValue& value);
};

// A catalogue (managed) library of the workspace, as the managed-libraries reply lists it.
struct QVDLibrary {
  QString ID;
  QString DisplayName;
  QString UpdatedAt;  // the portal's change stamp, unchanged
  bool IsAvailable = false;
  qint64 ColorCount = 0;  // a negative count reads as 0
  QStringList MeasurementConditions;  // the codes among M0, M1, M2 the library offers, upper case
  QList<QVDLibraryArtifact> Artifacts;
  // None for an element that is no valid library record (no id, not an object).
  static std::optional<QVDLibrary> FromJson(const QJsonValue& value);
};

// The portal's libraries on this computer: catalogue libraries built per measurement condition
// from a downloaded artifact or from pages of their colour references, and the workspace's
// colour libraries built from pages of their colours, each as a library file in the portal cache
// registered in the library lists. The sync steps run on the general portal worker, one unit of
// work per call; the reconciliation of registered files runs on the user-interface thread.
namespace QVDPortal {

// The colours or references one page request asks for.
constexpr qint64 kLibraryPageSize = 250;

// --- The managed-library list ----------------------------------------------------------------

// Rebuilds the client's list from a managed-libraries reply: one record per valid element of its
// "libraries" array, in the portal's order; empty without a reply, and without one that
// ManagedLibrariesRefusal refuses.
void ApplyManagedLibraries(PortalClient& client, const std::optional<QJsonObject>& reply);
// The most bytes a managed-libraries reply may have: the settings' libraries, each at its most.
qint64 ManagedLibrariesReplyBytes();
// Why the reply's list is not read, naming the setting that allows it: it lists more libraries
// than the settings allow. Empty when it may be read. Counted before any record is built.
QString ManagedLibrariesRefusal(const QJsonObject& reply);
// The same for a reply refused for its length, before it was read.
QString ManagedLibrariesTooLong();
// The client's list as last applied; the records are shared and never change once made.
QList<std::shared_ptr<const QVDLibrary>> ManagedLibraries(PortalClient& client);

// The workspace's condition first, then each further one of M0, M1, M2 the library offers;
// empty without a library.
QStringList ManagedLibraryMeasurementConditions(const QVDLibrary* library);
std::optional<QVDLibraryArtifact> PreferredManagedArtifact(const QVDLibrary& library, const QString& condition);

// Revision texts under which generated library files are recorded in the portal cache.
// "<stamp trimmed, or unknown>-c<count>-m<condition>", a condition other than M0, M1, M2 being
// the workspace's.
QString ManagedLibraryContentRevision(const QString& updatedAt, qint64 colourCount, const QString& condition);
// The content revision, then "-" and the first 16 characters of the artifact's checksum.
QString ManagedLibraryRevision(const QVDLibrary& library, const std::optional<QVDLibraryArtifact>& artifact,
                               const QString& condition);
// (PortalLibraryRevision, of a workspace colour library, is in portal/state.)

// --- Sync steps (general worker) --------------------------------------------------------------
// Each returns true after one unit of work (having set the pass's did-work flag and that the
// library files need reconciling), false with an empty message when nothing is left, false with
// a message on failure. A file that cannot be written leaves the old one.

bool SyncManagedLibraryCondition(PortalClient& portalClient, QVDAPIClient& client, const QVDLibrary& library, const QString& condition,
                                 QString& message);
bool SyncNextWorkspaceLibrary(PortalClient& portalClient, QVDAPIClient& client, QString& message);
// The prefetch job: every available library's conditions other than the workspace's.
bool SyncNextManagedVariant(PortalClient& client, QString& message);

// --- Registered files (user-interface thread) -------------------------------------------------

// Registers, replaces or removes the library files of the workspace's colour and managed
// libraries so that they match the held replies and the current measurement condition, and tells
// every library list.
void ReconcilePortalLibraries(PortalClient& client);
// Releases and deregisters every registered portal-backed file (sign-out); nothing while a
// reconciliation runs.
void RemoveAllRegisteredPortalLibraries();

// The paths of the routes the client asks (stubs/portal/PROTOCOL.md); ids URL-encoded.
namespace Routes {
QString ManagedLibraryReferences(const QString& workspaceID, const QString& libraryID, const QString& condition,
                                 qint64 offset, qint64 limit);
QString WorkspaceLibraryColors(const QString& workspaceID, const QString& libraryID, qint64 offset, qint64 limit);
}  // namespace Routes

}  // namespace QVDPortal
