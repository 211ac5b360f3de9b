// The workspace's colour bars in the application's colour-bar list (user-interface thread): the
// portal colour bars built from the current cached records of the manifest, registered so that
// they can be taken out again by identity, and the copies of the local bars a sync run uploads.

#include <QJsonArray>
#include <QDebug>
#include <exception>

#include "controls/MainGUIHook.h"
#include "model/PatchSet.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalColorBarsModule.h"
#include "portal_state/QVDCache.h"
#include "portal_state/QVDPortal.h"
#include "storage/T7NApp.h"

namespace QVDPortal {

namespace {

RegisteredColorBars& registered() { return RegisteredColorBars::current(); }
const ProcessState::OnReset kResetWithTheProcess(&RegisteredColorBars::dropSpare);

bool isRegistered(const std::shared_ptr<PatchSet>& colorBar) {
  for (const auto& portal : registered().colorBars) {
    if (portal == colorBar) return true;
  }
  return false;
}

// A desktop's colour bar whose local original stands in the list already is not listed twice.
bool localOriginalListed(const QString& sourceID) {
  for (const auto& colorBar : T7NApp::ColorBarList()) {
    if (colorBar && ColorBars::sameText(colorBar->ID, sourceID)) return true;
  }
  return false;
}

// The portal colour bar of a manifest entry whose cached record is current; nullptr otherwise.
std::shared_ptr<PatchSet> portalColorBar(const QJsonValue& element, const QString& workspaceID, const QVDCache& cache) {
  if (!element.isObject()) return nullptr;
  const QJsonObject entry = element.toObject();
  const QString app = entry.value("source_app").toString().trimmed().toLower();
  const QString id = entry.value("source_id").toString().trimmed();
  if (app == QLatin1String("desktop") && localOriginalListed(id)) return nullptr;
  const QString key = ColorBarCacheKey(entry);
  if (key.isEmpty()) return nullptr;
  const QJsonValue record = cache.LoadColorBarRecord(RememberedEmail(), workspaceID, key);
  if (!ColorBarRecordIsCurrent(record, entry, workspaceID)) return nullptr;
  return PortalColorBarPatchSet(record);
}

// Lists the portal colour bars of that manifest in place of those listed.
void registerPortalColorBars(const QJsonObject& manifest, const QString& workspaceID) {
  RemoveAllRegisteredPortalColorBars();
  const QJsonValue entries = manifest.value("color_bars");
  const auto cache = Cache();
  if (!entries.isArray() || !cache) return;
  for (const QJsonValue& element : entries.toArray()) {
    if (const auto colorBar = portalColorBar(element, workspaceID, *cache)) {
      T7NApp::ColorBarList().append(colorBar);
      registered().colorBars.append(colorBar);
    }
  }
  T7NApp::sortColorBarList();
  registered().workspaceID = workspaceID.trimmed();
  MainGUI::ping();
}

}  // namespace

void ReconcileWorkspaceColorBars(const QString& workspaceID) {
  const auto held = ColorBars::heldManifest();
  if (workspaceID.trimmed().isEmpty() || !held) return;
  registerPortalColorBars(held->manifest, workspaceID);
}

void ListCachedWorkspaceColorBars() {
  const auto workspace = SelectedWorkspace();
  const auto cache = Cache();
  if (!workspace || !cache || workspace->ID.trimmed().isEmpty()) return;
  const auto settled = cache->LoadColorBarManifest(RememberedEmail(), workspace->ID);
  if (settled) registerPortalColorBars(*settled, workspace->ID);
}

void RemoveAllRegisteredPortalColorBars() {
  auto& list = T7NApp::ColorBarList();
  for (const auto& colorBar : registered().colorBars) {
    if (colorBar) list.removeOne(colorBar);
  }
  registered().colorBars.clear();
  registered().workspaceID.clear();
}

QList<std::shared_ptr<PatchSet>> RegisteredPortalColorBars() { return registered().colorBars; }

QString RegisteredPortalColorBarsWorkspaceID() { return registered().workspaceID; }

void CaptureLocalColorBarsForSync() {
  QList<ColorBars::LocalColorBar> bars;
  const T7NApp::ColorBarOwner active = T7NApp::ActiveColorBarOwner();
  for (const auto& colorBar : T7NApp::ColorBarList()) {
    if (!colorBar || isRegistered(colorBar)) continue;
    // A bar goes only to the workspace, and with the account, it was saved in; one bound to none
    // waits until a workspace lists it and takes it.
    const auto owner = T7NApp::ListedColorBarOwner(colorBar);
    if (!owner || !owner->bound() || *owner != active) continue;
    ColorBars::LocalColorBar copy{colorBar->ID.trimmed(), colorBar->Name.trimmed(), {}, {}, owner->workspace};
    try {
      copy.record = colorBar->toJSON(false, false, true, true);
    } catch (const std::exception& failure) {
      // The upload then reports that the bar could not be prepared.
      qWarning().noquote() << "A local color bar could not be copied for the portal:" << failure.what();
    }
    bars.append(copy);
  }
  ColorBars::setCapturedLocalColorBars(std::move(bars));
}

}  // namespace QVDPortal
