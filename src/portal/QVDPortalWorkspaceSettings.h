#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class QVDPortalWorker;

// The measurement settings a portal workspace shares with its members (illuminant, observer,
// measurement condition, density status, colour-difference formula, spot tolerance and CMYK
// profile): applying the held reply to the current tolerance set, who may change them, and
// queuing a change for the portal, saved by a PATCH on the general worker.
namespace QVDPortal {

// True only online, for the selected workspace, when the held settings reply is that
// workspace's and grants "can_manage". Never throws.
bool CanModifyWorkspaceSettings(const QString& workspaceID);
// The settings of the current tolerance set as the portal takes them.
QJsonObject CurrentWorkspaceSettingsPayload();
// After a change of a shared setting: when the account may change the selected workspace's
// settings, keeps the payload as the pending save (replacing an older one) and starts it on the
// general worker unless that is busy, in which case it waits for the worker's end.
void QueueWorkspaceSettingsSave();
void BeginWorkspaceSettingsSave();
// "M0", "M1" or "M2" of a settings reply or bare payload; the current tolerance set's without one.
QString SettingsMeasurementCondition(const std::optional<QJsonObject>& settings);
QString WorkspaceMeasurementCondition();

// What the main window does once workspace settings were applied: tell its settings panels.
// Installed by the main window while it is open; an empty function removes it.
void setWorkspaceSettingsUpdated(std::function<void()> listener);

namespace Connection {
// The user-interface thread's end of a settings save: keeps and applies the reply, or says that
// the save failed.
void finishWorkspaceSettingsSave(const QVDPortalWorker& worker);
// Forgets a save that has not started (a workspace switch, sign-out, tests); one running goes on
// and is dropped at its end when its workspace is no longer selected.
void discardPendingWorkspaceSettings();
}  // namespace Connection

}  // namespace QVDPortal
