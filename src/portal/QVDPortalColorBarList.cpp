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
#include "portal/QVDPortalConnectionModule.h"
#include "portal_cache/QVDCache.h"
#include "portal_state/QVDPortal.h"
#include "storage/T7NApp.h"

namespace QVDPortal {

namespace {

bool isRegistered(const RegisteredColorBars& registered, const std::shared_ptr<PatchSet>& colorBar) {
  for (const auto& portal : registered.colorBars) {
    if (portal == colorBar) return true;
  }
  return false;
}

// A desktop's colour bar whose local original stands in the list already is not listed twice.
bool localOriginalListed(const T7NApp::ColorBarRegistry& list, const QString& sourceID) {
  for (const auto& colorBar : list.colorBars) {
    if (colorBar && ColorBars::sameText(colorBar->ID, sourceID)) return true;
  }
  return false;
}

// The portal colour bar of a manifest entry whose cached record is current; nullptr otherwise.
std::shared_ptr<PatchSet> portalColorBar(const T7NApp::ColorBarRegistry& list, const QJsonValue& element,
                                         const QString& workspaceID, const QVDCache& cache, const QString& email) {
  if (!element.isObject()) return nullptr;
  const QJsonObject entry = element.toObject();
  const QString app = entry.value("source_app").toString().trimmed().toLower();
  const QString id = entry.value("source_id").toString().trimmed();
  if (app == QLatin1String("desktop") && localOriginalListed(list, id)) return nullptr;
  const QString key = ColorBarCacheKey(entry);
  if (key.isEmpty()) return nullptr;
  const QJsonValue record = cache.LoadColorBarRecord(email, workspaceID, key);
  if (!ColorBarRecordIsCurrent(record, entry, workspaceID)) return nullptr;
  return PortalColorBarPatchSet(record);
}

// Lists the portal colour bars of that manifest in place of those listed.
void registerPortalColorBars(PortalState& portal, RegisteredColorBars& registered, const QJsonObject& manifest,
                             const QString& workspaceID) {
  RemoveAllRegisteredPortalColorBars(registered);
  const QJsonValue entries = manifest.value("color_bars");
  const auto cache = portal.Cache();
  if (!entries.isArray() || !cache) return;
  const QString email = portal.RememberedEmail();
  for (const QJsonValue& element : entries.toArray()) {
    if (const auto colorBar = portalColorBar(registered.list, element, workspaceID, *cache, email)) {
      registered.list.colorBars.append(colorBar);
      registered.colorBars.append(colorBar);
    }
  }
  T7NApp::sortColorBarList(registered.list);
  registered.workspaceID = workspaceID.trimmed();
  MainGUI::ping();
}

}  // namespace

void ReconcileWorkspaceColorBars(PortalClient& portalClient, RegisteredColorBars& registered, const QString& workspaceID) {
  const auto held = ColorBars::heldManifest(portalClient.state().colorBarSync);
  if (workspaceID.trimmed().isEmpty() || !held) return;
  registerPortalColorBars(portalClient.portal(), registered, held->manifest, workspaceID);
}

void ListCachedWorkspaceColorBars(PortalClient& portalClient, RegisteredColorBars& registered) {
  PortalState& portal = portalClient.portal();
  const auto workspace = portal.SelectedWorkspace();
  const auto cache = portal.Cache();
  if (!workspace || !cache || workspace->ID.trimmed().isEmpty()) return;
  const auto settled = cache->LoadColorBarManifest(portal.RememberedEmail(), workspace->ID);
  if (settled) registerPortalColorBars(portal, registered, *settled, workspace->ID);
}

void RemoveAllRegisteredPortalColorBars(RegisteredColorBars& registered) {
  auto& list = registered.list.colorBars;
  for (const auto& colorBar : registered.colorBars) {
    if (colorBar) list.removeOne(colorBar);
  }
  registered.colorBars.clear();
  registered.workspaceID.clear();
}

void CaptureLocalColorBarsForSync(PortalClient& portalClient, const RegisteredColorBars& registered) {
  QList<ColorBars::LocalColorBar> bars;
  const T7NApp::ColorBarOwner active = T7NApp::ActiveColorBarOwner(registered.list.portal());
  for (const auto& colorBar : registered.list.colorBars) {
    if (!colorBar || isRegistered(registered, colorBar)) continue;
    // A bar goes only to the workspace, and with the account, it was saved in; one bound to none
    // waits until a workspace lists it and takes it.
    const auto owner = T7NApp::ListedColorBarOwner(registered.list, colorBar);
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
  ColorBars::setCapturedLocalColorBars(portalClient.state().colorBarSync, std::move(bars));
}

}  // namespace QVDPortal
