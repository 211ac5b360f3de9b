#pragma once

#include "portal/PortalClient.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "platform/ProcessState.h"

class PatchSet;
class QVDAPIClient;

namespace T7NApp {
class ColorBarRegistry;
}

// The workspace's colour bars: the catalogue paged in from the portal (the colour-bar manifest),
// the upload of the local colour bars it lacks, the full records kept in the portal cache, and the
// portal colour bars that stand in the application's colour-bar list beside the local ones.
//
// Threads: SyncNextWorkspaceColorBar runs on the general worker and reads only the copies of the
// local colour bars that CaptureLocalColorBarsForSync took on the user-interface thread at the
// run's start; it never touches a patch set of the list. The list operations run on the
// user-interface thread only. The manifest is written by the worker and by the resets, and read
// whole, under the module's lock.
namespace QVDPortal {

class RegisteredColorBars;

// --- Records -----------------------------------------------------------------------------------

// The cache key of a manifest entry or record: its "source_id" for "desktop", else
// "<source_app>_<source_id>"; empty when either is empty.
QString ColorBarCacheKey(const QJsonValue& entryOrRecord);
// Whether a cached record is the current full record of the manifest entry in that workspace.
bool ColorBarRecordIsCurrent(const QJsonValue& record, const QJsonValue& entry, const QString& workspaceID);
// Whether the portal's answer to an upload is the desktop's colour bar of that source id.
bool ColorBarRecordMatches(const QJsonValue& record, const QString& workspaceID, const QString& sourceID);
// The first entry of the held manifest with that source app and id, or none.
std::optional<QJsonObject> FindWorkspaceColorBarSummary(PortalClient& client, const QString& sourceApp, const QString& sourceID);
// The portal's definition of a local colour bar, from the bar or from its JSON form; none with
// the message when it cannot be sent.
std::optional<QJsonObject> PortalColorBarDefinition(const PatchSet* colorBar, QString& message);
std::optional<QJsonObject> PortalColorBarDefinitionFromJSON(const QJsonObject& colorBarJSON, QString& message);
// The portal colour bar ("portal-<color_bar_id>") a record gives, or nullptr.
std::shared_ptr<PatchSet> PortalColorBarPatchSet(const QJsonValue& record);
// Uploads one colour bar of the earlier version to the workspace (migration): the portal's record,
// or none with the message. On success the workspace's manifest starts again and a background
// refresh is asked for.
std::optional<QJsonObject> ImportWorkspaceColorBar(PortalClient& client, const QString& workspaceID, const PatchSet* colorBar,
                                                   QString& message);

// --- The sync step (general worker) ------------------------------------------------------------

// Copies the local colour bars (the list's entries that are not portal colour bars) as JSON for
// the next run of the content sync; user-interface thread, before the worker starts.
void CaptureLocalColorBarsForSync(PortalClient& client, const RegisteredColorBars& registered);
// One unit: a catalogue page, one upload, or one record cached. False with an empty message when
// there is nothing left (or the step does not apply); false with a message when the unit failed.
bool SyncNextWorkspaceColorBar(PortalClient& portalClient, QVDAPIClient& client, QString& message);
// A new, empty manifest for the workspace (after each content refresh and each migrated bar).
void ResetWorkspaceColorBarManifest(PortalClient& client, const QString& workspaceID);
// No manifest, no previous manifest, no ready mark, no copies of local bars (sign-out).
void ClearWorkspaceColorBarManifest(PortalClient& client);
// Set when a settled manifest differs from the previous one: the list's portal colour bars need
// rebuilding. Take reads and clears it.
bool WorkspaceColorBarsReady(PortalClient& client);
bool TakeWorkspaceColorBarsReady(PortalClient& client);
// The workspace the held manifest belongs to (trimmed); empty when none is held.
QString WorkspaceColorBarManifestWorkspaceID(PortalClient& client);

// --- The colour-bar list (user-interface thread) -----------------------------------------------

// The portal colour bars registered in the colour-bar list they stand in, so that they can be
// taken out again by identity, and the workspace they belong to. The program's is made and owned
// by the shell, which hands it to the portal's sign-in and sync (QVDPortal::setColorBarList); a
// test makes its own.
class RegisteredColorBars {
public:
  // The list the portal colour bars are put in, which outlives this object.
  explicit RegisteredColorBars(T7NApp::ColorBarRegistry& list) : list(list) {}
  // Handed down by reference: a copy would take out bars the other one registered.
  RegisteredColorBars(const RegisteredColorBars&) = delete;
  RegisteredColorBars& operator=(const RegisteredColorBars&) = delete;

  T7NApp::ColorBarRegistry& list;
  // The portal colour bars now in the list, and the workspace they belong to.
  QList<std::shared_ptr<PatchSet>> colorBars;
  QString workspaceID;
};

// Replaces the list's portal colour bars with those of the manifest whose cached records are
// current, sorts the list and refreshes the main window.
void ReconcileWorkspaceColorBars(PortalClient& client, RegisteredColorBars& registered, const QString& workspaceID);
// Lists the portal colour bars of the selected workspace's catalogue as the last settled sync
// left it in the cache, in place of those listed: a start lists them before the portal answers,
// or while it cannot.
void ListCachedWorkspaceColorBars(PortalClient& client, RegisteredColorBars& registered);
// Takes every registered portal colour bar out of the list (by identity); no sort, no refresh.
void RemoveAllRegisteredPortalColorBars(RegisteredColorBars& registered);

}  // namespace QVDPortal
