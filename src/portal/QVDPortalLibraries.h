#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "portal/QVDAPIClient.h"

class CMColor;

// The changes the library store makes to the active workspace's colour libraries, as the portal
// client sends them. The store lies below the client and reaches these through the hooks of the
// portal state (PortalState::CanModifyWorkspaceLibraries and its neighbours), which
// InstallWorkspaceLibraryCalls fills. Each reads the portal state the client was handed. Every call is synchronous, on the calling thread, within
// the client's request time-out; none throws.
namespace QVDPortal {

namespace Libraries {

bool CanModifyWorkspaceLibraries(const QString& workspaceID);
// On success the new library also joins the held colour-library list and the offline snapshot.
std::optional<QJsonObject> CreateWorkspaceLibrary(const QString& name, QString& error);
// On success the library leaves the held list and the snapshot, and a background refresh starts.
bool DeleteWorkspaceLibrary(const QString& workspaceID, const QString& libraryID, QString& error);
// On success a background refresh starts; the held list keeps the old name until it answers.
bool RenameWorkspaceLibrary(const QString& workspaceID, const QString& libraryID, const QString& newName,
                            QString& error);
std::optional<QJsonObject> CreateWorkspaceColor(const QString& workspaceID, const QString& libraryID,
                                                const std::shared_ptr<const CMColor>& colour, QString& error);
bool DeleteWorkspaceColor(const QString& workspaceID, const QString& libraryID, const QString& colourID,
                          QString& error);
bool RenameWorkspaceColor(const QString& workspaceID, const QString& libraryID, const QString& colourID,
                          const QString& newName, QString& error);

}  // namespace Libraries

// Hands the calls above, and the background refresh, to the hooks of the portal state the client
// was handed.
void InstallWorkspaceLibraryCalls();

// A client for changing the workspace's libraries, its session renewed when due; none with
// "Sign-in is required." when nobody is signed in, with "This workspace library is read-only
// for the signed-in account." when the account may not change them, or with why the session
// could not be renewed.
std::optional<QVDAPIClient> WorkspaceLibraryMutationClient(const QString& workspaceID, QString& error);

// The members the portal stores for a Lab or spectral colour: its trimmed name, its Lab values
// (a spectral colour's under its own illuminant and observer), illuminant ("D50" when blank),
// observer ("2" when blank), measurement condition ("M0" unless M0, M1 or M2), a spectral
// colour's reflectances, and its notes when not blank. None with the reason for any other
// colour, and for one whose Lab values are not finite numbers.
std::optional<QJsonObject> WorkspaceColorPayload(const std::shared_ptr<const CMColor>& colour, QString& error);

// --- Importing a file's colours into a new workspace library -----------------------------------

// The most colours one import may send.
constexpr qsizetype kMaxImportedColors = 10000;
// Sends every colour to the library in one request ("source_file": the file name, trimmed and
// cut to 255 characters, when not blank). The reply only when the portal confirms exactly the
// colours sent; the library's count in the held list is then updated and a background refresh
// begun. Otherwise none with the reason: an incomplete request (no ids, no colours, more than
// kMaxImportedColors), a colour that cannot be sent, the client's failure, or a count that
// differs.
std::optional<QJsonObject> ImportWorkspaceColors(const QString& workspaceID, const QString& libraryID,
                                                 const QList<std::shared_ptr<CMColor>>& colours,
                                                 const QString& sourceFile, QString& error);

// The portal's reason code of the last library change that failed ("HTTP_<status>" when it
// gave none; empty when no answer came); empty before any.
QString LastLibraryReasonCode();

}  // namespace QVDPortal
