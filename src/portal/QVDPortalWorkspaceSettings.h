#pragma once

#include "portal/PortalClient.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class QVDPortalWorker;

// The measurement settings a portal workspace shares with its members (illuminant, observer,
// measurement condition, density status, colour-difference formula, spot tolerance and CMYK
// profile): applying the held reply to the current tolerance set, who may change them, and
// queuing a change for the portal, saved by a PATCH on the general worker. The portal's values
// are checked: an illuminant, observer or density status colour science cannot compute keeps the
// current one. The worker never replaces the held reply: it hands its answer to the
// user-interface thread, which keeps it with the other held replies.
namespace QVDPortal {

// True only online, for the selected workspace, when the held settings reply is that
// workspace's and grants "can_manage". Never throws.
bool CanModifyWorkspaceSettings(PortalClient& client, const QString& workspaceID);
// The settings of the current tolerance set as the portal takes them.
QJsonObject CurrentWorkspaceSettingsPayload();
// After a change of a shared setting: when the account may change the selected workspace's
// settings, keeps the payload as the pending save (replacing an older one) and starts it on the
// general worker unless that is busy, in which case it waits for the worker's end.
void QueueWorkspaceSettingsSave(PortalClient& client);
void BeginWorkspaceSettingsSave(PortalClient& client);
// After the workspace's measurement condition changed (colourStandardChanged) the portal library
// files are reconciled with it at once; in any case every library list redraws its colours and
// the main window refreshes. A failure is logged and goes no further.
void RefreshLocalLibrariesForWorkspaceSettings(PortalClient& client, bool colourStandardChanged);
// "M0", "M1" or "M2" of a settings reply or bare payload; the current tolerance set's without one.
QString SettingsMeasurementCondition(const std::optional<QJsonObject>& settings);
QString WorkspaceMeasurementCondition();

// What the main window does once the client applied workspace settings: tell its settings
// panels. Installed on its client by the main window while it is open; an empty function
// removes it.
void setWorkspaceSettingsUpdated(PortalClient& client, std::function<void()> listener);
// Tells the settings window again when the account's right to change the selected workspace's
// settings is no longer the one it last showed: the session went online or offline, or the
// workspace was confirmed or not, without the settings being applied anew. Nothing while no
// settings reply is held.
void FollowWorkspaceSettingsRight(PortalClient& client);

namespace Connection {
// The user-interface thread's end of a settings save: keeps the reply when its workspace is still
// selected, applies the held settings unless a newer change waits, and brings the library files
// in line; or says in a message box that the save failed, leaving the local settings as they are.
void finishWorkspaceSettingsSave(const QVDPortalWorker& worker);
// Forgets a save that has not started (a workspace switch, sign-out, tests); one running goes on
// and is dropped at its end when its workspace is no longer selected. A save the client still
// holds when it ends is not forgotten: the preferences keep it, and the next start sends it.
void discardPendingWorkspaceSettings(PortalClient& client);
}  // namespace Connection

}  // namespace QVDPortal
