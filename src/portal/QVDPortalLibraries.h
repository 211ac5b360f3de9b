#pragma once

#include "portal/PortalClient.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "portal/QVDAPIClient.h"

class CMColor;

// The changes the library store makes to the active workspace's colour libraries, as the portal
// client sends them. The store lies below the client and reaches them through the portal state,
// where they are declared (PortalState::CanModifyWorkspaceLibraries and its neighbours), once
// InstallWorkspaceLibraryCalls has filled its hooks with this client's. Every call is
// synchronous, on the calling thread, within the client's request time-out; none throws.
namespace QVDPortal {

// Hands the client's workspace-library calls, the background refresh and the reconciliation of
// the library files to the hooks of its portal state, which the client's end empties again.
// A library created also joins the held colour-library list and the offline snapshot; one deleted
// leaves them, and a deletion or renaming starts a background refresh (the held list keeps the
// old name until it answers).
void InstallWorkspaceLibraryCalls(PortalClient& client);

// A client for changing the workspace's libraries, its session renewed when due; none with
// "Sign-in is required." when nobody is signed in, with "This workspace library is read-only
// for the signed-in account." when the account may not change them, or with why the session
// could not be renewed.
std::optional<QVDAPIClient> WorkspaceLibraryMutationClient(PortalClient& client, const QString& workspaceID, QString& error);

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
std::optional<QJsonObject> ImportWorkspaceColors(PortalClient& client, const QString& workspaceID, const QString& libraryID,
                                                 const QList<std::shared_ptr<CMColor>>& colours,
                                                 const QString& sourceFile, QString& error);

// The portal's reason code of the last library change that failed ("HTTP_<status>" when it
// gave none; empty when no answer came); empty before any.
QString LastLibraryReasonCode(PortalClient& client);

}  // namespace QVDPortal
