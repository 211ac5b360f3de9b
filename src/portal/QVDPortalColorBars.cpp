// The workspace's colour-bar sync on the general worker: the catalogue paged into the manifest,
// the local colour bars the catalogue lacks uploaded, and a current record of every entry kept in
// the portal cache; one request per unit.

#include "portal/QVDPortalColorBars.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "portal/QVDAPIClient.h"
#include "portal/QVDPortalColorBarsModule.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalSync.h"
#include "portal_cache/QVDCache.h"
#include "portal_state/QVDPortal.h"
#include "portal_state/QVDWorkspace.h"

namespace QVDPortal {

using ColorBars::HeldManifest;
using ColorBars::LocalColorBar;
using ColorBars::SyncState;
using ColorBars::revisionOf;
using ColorBars::sameText;

namespace {

constexpr qint64 kPageSize = 100;
constexpr qint64 kMaxSourceID = 200;
constexpr qint64 kMaxDisplayName = 160;

const QString kInvalidLocalBar =
    QStringLiteral("A local color bar has an invalid name or identifier and was not synchronized.");
const QString kOtherWorkspaceBar = QStringLiteral("The portal returned a color bar for a different workspace.");
const QString kNotSaved = QStringLiteral("The synchronized color bar could not be saved in the local workspace cache.");

SyncState& syncState(PortalClient& portalClient) { return portalClient.state().colorBarSync; }

struct Unit {
  SyncState& sync;
  QVDAPIClient& client;
  QVDCache& cache;
  QString email;
  QString workspaceID;
  HeldManifest held;
  quint64 generation = 0;

  QJsonArray entries() const { return held.manifest.value("color_bars").toArray(); }
};

QString manifestText(const QJsonObject& manifest) {
  return QString::fromUtf8(QJsonDocument(manifest).toJson(QJsonDocument::Compact));
}

void startManifest(SyncState& state, const QString& workspaceID) {
  const bool keepsPrevious = state.held && state.held->complete && sameText(state.held->workspaceID, workspaceID);
  state.previous = keepsPrevious ? std::optional<QJsonObject>(state.held->manifest) : std::nullopt;
  state.held = HeldManifest{{{"workspace_id", workspaceID}, {"color_bars", QJsonArray()}, {"total", 0}},
                            workspaceID, 0, false};
  state.ready = false;
  ++state.generation;
}

// The unit's copy of the manifest of that workspace, started anew when another is held.
Unit beginUnit(SyncState& state, QVDAPIClient& client, QVDCache& cache, const QString& email, const QString& workspaceID) {
  std::lock_guard guard(state.mutex);
  if (!state.held || !sameText(state.held->workspaceID, workspaceID)) startManifest(state, workspaceID);
  return {state, client, cache, email, workspaceID, *state.held, state.generation};
}

// Writes the unit's manifest back unless a reset replaced it meanwhile.
void storeManifest(const Unit& unit) {
  SyncState& state = unit.sync;
  std::lock_guard guard(state.mutex);
  if (state.generation == unit.generation) state.held = unit.held;
}

QList<LocalColorBar> localBars(SyncState& state) {
  std::lock_guard guard(state.mutex);
  return state.localBars;
}

bool didWork(PortalClient& portalClient) {
  portalClient.state().contentSyncDidWork = true;
  return true;
}

std::optional<QJsonObject> requestFailed(PortalClient& portalClient, const QVDAPIClient& client, QString& message) {
  Connection::noteFailure(portalClient, client);
  if (message.trimmed().isEmpty()) message = QStringLiteral("The Vexo Orvel portal could not be reached.");
  return std::nullopt;
}

std::optional<QJsonObject> get(PortalClient& portalClient, Unit& unit, const QString& path, QString& message) {
  const auto reply = unit.client.Get(path, message);
  if (!reply) return requestFailed(portalClient, unit.client, message);
  return reply;
}

// --- Page step ---------------------------------------------------------------------------------

bool validEntry(const QJsonValue& value, const QString& workspaceID) {
  if (!value.isObject()) return false;
  const QJsonObject entry = value.toObject();
  return sameText(entry.value("workspace_id").toString(), workspaceID) &&
         !entry.value("color_bar_id").toString().trimmed().isEmpty() &&
         !entry.value("source_app").toString().trimmed().isEmpty() &&
         !entry.value("source_id").toString().trimmed().isEmpty() && revisionOf(entry) >= 1;
}

bool pageStep(PortalClient& portalClient, Unit& unit, QString& message) {
  const QString path = ColorBars::colorBarsPath(unit.workspaceID) +
                       QStringLiteral("?limit=%1&offset=%2").arg(kPageSize).arg(unit.held.offset);
  const auto reply = get(portalClient, unit, path, message);
  if (!reply) return false;
  if (!WorkspaceResponseMatches(reply, unit.workspaceID)) {
    message = QStringLiteral("The portal returned color bars for a different workspace.");
    return false;
  }
  if (!reply->value("color_bars").isArray()) {
    message = QStringLiteral("The portal returned an invalid color bar catalog.");
    return false;
  }
  if (!unit.held.manifest.value("color_bars").isArray()) {
    message = QStringLiteral("The local color bar catalog is unavailable.");
    return false;
  }
  const QJsonArray page = reply->value("color_bars").toArray();
  for (const QJsonValue& entry : page) {
    if (validEntry(entry, unit.workspaceID)) continue;
    message = QStringLiteral("The portal returned an invalid color bar catalog entry.");
    return false;
  }
  QJsonArray entries = unit.entries();
  const qint64 total = reply->value("total").toInteger(0);
  if (total < 0 || total < entries.size() + page.size()) {
    message = QStringLiteral("The portal returned an inconsistent color bar count.");
    return false;
  }
  for (const QJsonValue& entry : page) entries.append(entry);
  unit.held.manifest.insert("color_bars", entries);
  unit.held.manifest.insert("total", total);
  unit.held.offset = entries.size();
  unit.held.complete = entries.size() >= total;
  storeManifest(unit);
  if (page.isEmpty() && !unit.held.complete) {
    message = QStringLiteral("The portal color bar catalog ended before all records were received.");
    return false;
  }
  return didWork(portalClient);
}

// --- Records -----------------------------------------------------------------------------------

// The portal's record of an entry, fetched; none with the message when there is no answer or it
// belongs to another workspace.
std::optional<QJsonValue> fetchRecord(PortalClient& portalClient, Unit& unit, const QJsonObject& entry, const QString& otherWorkspace,
                                      QString& message) {
  const QString id = entry.value("color_bar_id").toString().trimmed();
  const auto reply = get(portalClient, unit, ColorBars::colorBarsPath(unit.workspaceID) + QLatin1Char('/') +
                                   QString::fromLatin1(QUrl::toPercentEncoding(id)),
                         message);
  if (!reply) return std::nullopt;
  if (!WorkspaceResponseMatches(reply, unit.workspaceID)) {
    message = otherWorkspace;
    return std::nullopt;
  }
  return reply->value("color_bar");
}

// A record of the entry's colour bar whose revision moved on since the page was read (another
// user changed the bar meanwhile) takes the entry's place, so that the record is current for it
// rather than failing every later pass.
void adoptNewerRecord(Unit& unit, qsizetype index, const QJsonValue& record) {
  QJsonArray entries = unit.entries();
  const QJsonObject entry = entries.at(index).toObject();
  const QJsonObject fetched = record.toObject();
  QJsonObject moved = entry;
  moved.insert("revision", revisionOf(fetched));
  if (revisionOf(fetched) <= revisionOf(entry) || !ColorBarRecordIsCurrent(record, moved, unit.workspaceID)) return;
  QJsonObject newer = fetched;
  newer.remove("definition");
  entries.replace(index, newer);
  unit.held.manifest.insert("color_bars", entries);
}

// Fetches and caches the record of the entry at that index under the key.
bool cacheRecord(PortalClient& portalClient, Unit& unit, qsizetype index, const QString& key, const QString& otherWorkspace,
                 const QString& notCached, QString& message) {
  const auto record = fetchRecord(portalClient, unit, unit.entries().at(index).toObject(), otherWorkspace, message);
  if (!record) return false;
  adoptNewerRecord(unit, index, *record);
  if (!ColorBarRecordIsCurrent(*record, unit.entries().at(index), unit.workspaceID) ||
      !unit.cache.SaveColorBarRecord(unit.email, unit.workspaceID, key, *record)) {
    message = notCached;
    return false;
  }
  storeManifest(unit);
  return didWork(portalClient);
}

bool recordIsCached(const Unit& unit, const QJsonValue& entry, const QString& key) {
  return ColorBarRecordIsCurrent(unit.cache.LoadColorBarRecord(unit.email, unit.workspaceID, key), entry,
                                 unit.workspaceID);
}

// --- Local step --------------------------------------------------------------------------------

qsizetype desktopEntryIndex(const QJsonArray& entries, const QString& sourceID) {
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QJsonObject entry = entries[i].toObject();
    if (sameText(entry.value("source_app").toString(), QStringLiteral("desktop")) &&
        sameText(entry.value("source_id").toString(), sourceID)) {
      return i;
    }
  }
  return -1;
}

// What the user can do with a local bar the portal cannot take for that reason. A saved bar is
// never changed in place (saving it again makes a second bar, and this one is turned down at every
// run all the same), so the words say that it stays usable here and how a copy the portal takes is
// made, never to change this one. They are short: the box has room for ten lines, the bar's name
// and the reason included.
QString adviceFor(const QString& why) {
  const auto copy = [](const QString& which) {
    return QStringLiteral("It stays usable here, but a saved bar cannot be changed: to share it, save a copy %1 and "
                          "remove this one.")
        .arg(which);
  };
  if (why == kInvalidLocalBar)
    return QStringLiteral("It stays usable here. To share it, save a copy under a shorter name and remove this one.");
  static const QHash<QString, QString> copies = {
      {QStringLiteral("The local color bar row count is not supported by the portal."), QStringLiteral("of 1 to 64 rows")},
      {QStringLiteral("The local color bar notes are too long for synchronization."), QStringLiteral("(it keeps no notes)")},
      {QStringLiteral("The local color bar contains too many patches."), QStringLiteral("of fewer than 10,000 patches")},
      {QStringLiteral("The local color bar tolerances are invalid."), QStringLiteral("with its tolerances chosen again")},
  };
  if (const auto which = copies.constFind(why); which != copies.cend()) return copy(*which);
  return QStringLiteral("It stays usable here as it is, but a saved bar cannot be changed; remove it from the color "
                        "bar list if it is not needed.");
}

// Leaves the bar out of the run, named to the user; the step goes on with the next bar.
bool leaveOut(PortalClient& portalClient, const LocalColorBar& bar, const QString& why, QString& message) {
  LeaveOutOfContentSync(portalClient, bar.item, LeftOutMessage(QStringLiteral("color bar"), bar.name.isEmpty() ? bar.id : bar.name,
                                                 why, adviceFor(why)));
  message.clear();
  return false;
}

// Uploads the bar; false with an empty message when it was left out.
bool upload(PortalClient& portalClient, Unit& unit, const LocalColorBar& bar, QString& message) {
  const auto definition = PortalColorBarDefinitionFromJSON(bar.record, message);
  if (!definition) return leaveOut(portalClient, bar, message, message);
  const auto reply = unit.client.Post(ColorBars::colorBarsPath(unit.workspaceID),
                                      ColorBars::uploadBody(bar.name, bar.id, *definition), message);
  if (!reply && unit.client.Refused())
    return leaveOut(portalClient, bar, QStringLiteral("The portal did not take it: ") + message, message);
  if (!reply) {
    requestFailed(portalClient, unit.client, message);
    return false;
  }
  if (!WorkspaceResponseMatches(reply, unit.workspaceID)) {
    message = kOtherWorkspaceBar;
    return false;
  }
  const QJsonValue record = reply->value("color_bar");
  if (!ColorBarRecordMatches(record, unit.workspaceID, bar.id)) {
    message = QStringLiteral("The portal returned an invalid color bar after synchronization.");
    return false;
  }
  if (!unit.cache.SaveColorBarRecord(unit.email, unit.workspaceID, bar.id, record)) {
    message = kNotSaved;
    return false;
  }
  QJsonArray entries = unit.entries();
  entries.append(record);
  unit.held.manifest.insert("color_bars", entries);
  unit.held.manifest.insert("total", entries.size());
  storeManifest(unit);
  return didWork(portalClient);
}

bool sendable(const LocalColorBar& bar) {
  const qint64 id = ColorBars::characterCount(bar.id);
  const qint64 name = ColorBars::characterCount(bar.name);
  return id >= 1 && id <= kMaxSourceID && name >= 1 && name <= kMaxDisplayName;
}

// Uploads the first local colour bar the catalogue lacks, or refreshes the record of the first
// one already there whose cached record is not current. A bar that cannot be sent, or that the
// portal refuses, is left out of the run, so that the others still go up.
bool localStep(PortalClient& portalClient, Unit& unit, QString& message) {
  for (const LocalColorBar& bar : localBars(unit.sync)) {
    // Captured before a change of workspace that this run did not see: not this workspace's bar.
    if (!sameText(bar.workspaceID, unit.workspaceID)) continue;
    if (IsLeftOutOfContentSync(portalClient, bar.item)) continue;
    if (!sendable(bar)) {
      leaveOut(portalClient, bar, kInvalidLocalBar, message);
      continue;
    }
    const qsizetype index = desktopEntryIndex(unit.entries(), bar.id);
    if (index < 0) {
      if (upload(portalClient, unit, bar, message)) return true;
      if (!message.isEmpty()) return false;
      continue;
    }
    if (recordIsCached(unit, unit.entries().at(index), bar.id)) continue;
    return cacheRecord(portalClient, unit, index, bar.id, kOtherWorkspaceBar,
                       QStringLiteral("The synchronized color bar could not be cached."), message);
  }
  return false;
}

// Caches the first entry's record that is missing or not current; with every one current the
// catalogue has settled, and the list's portal colour bars need rebuilding when it changed.
bool recordStep(PortalClient& portalClient, Unit& unit, QString& message) {
  const QJsonArray entries = unit.entries();
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QString key = ColorBarCacheKey(entries[i]);
    if (key.isEmpty() || recordIsCached(unit, entries[i], key)) continue;
    return cacheRecord(portalClient, unit, i, key,
                       QStringLiteral("The portal returned cached color bar data for a different workspace."),
                       kNotSaved, message);
  }
  {
    SyncState& state = unit.sync;
    std::lock_guard guard(state.mutex);
    if (state.generation != unit.generation) return false;
    state.ready = !state.previous ||
                  manifestText(*state.previous).compare(manifestText(unit.held.manifest), Qt::CaseInsensitive) != 0;
    state.previous.reset();
    if (!state.ready) return false;
  }
  // The settled catalogue lists the workspace's bars at the next start, before the portal
  // answers or when it cannot; one not kept only costs that start the list until its sync.
  if (!unit.cache.SaveColorBarManifest(unit.email, unit.workspaceID, unit.held.manifest))
    qWarning().noquote() << "The workspace's color bar catalog could not be kept for the next start.";
  return false;
}

bool runUnit(PortalClient& portalClient, QVDAPIClient& client, QString& message) {
  PortalState& portal = portalClient.portal();
  const auto selected = portal.SelectedWorkspace();
  if (!selected || portal.UsingOfflineCache()) return false;
  const QString workspaceID = selected->ID.trimmed();
  if (!portal.WorkspaceContentIsBoundTo(workspaceID)) {
    message = QStringLiteral(
        "Color bars cannot be synchronized because the workspace content is not bound to the active workspace.");
    return false;
  }
  const auto cache = portal.Cache();
  if (!cache) throw std::runtime_error("The portal content cache is unavailable.");
  Unit unit = beginUnit(syncState(portalClient), client, *cache, portal.RememberedEmail(), workspaceID);
  if (!unit.held.complete) return pageStep(portalClient, unit, message);
  if (localStep(portalClient, unit, message)) return true;
  if (!message.isEmpty()) return false;
  return recordStep(portalClient, unit, message);
}

}  // namespace

namespace ColorBars {

void setCapturedLocalColorBars(SyncState& state, QList<LocalColorBar> bars) {
  for (LocalColorBar& bar : bars) {
    const QByteArray form = QJsonDocument(bar.record).toJson(QJsonDocument::Compact) + bar.name.toUtf8();
    bar.item = QStringLiteral("color-bar:%1:%2")
                   .arg(bar.id, QString::fromLatin1(QCryptographicHash::hash(form, QCryptographicHash::Sha1).toHex()));
  }
  std::lock_guard guard(state.mutex);
  state.localBars = std::move(bars);
}

std::optional<HeldManifest> heldManifest(SyncState& state) {
  std::lock_guard guard(state.mutex);
  return state.held;
}

}  // namespace ColorBars

bool SyncNextWorkspaceColorBar(PortalClient& portalClient, QVDAPIClient& client, QString& message) {
  message.clear();
  try {
    return runUnit(portalClient, client, message);
  } catch (const std::exception& failure) {
    message =
        QStringLiteral("The workspace color bars could not be synchronized: ") + QString::fromUtf8(failure.what());
    return false;
  }
}

std::optional<QJsonObject> FindWorkspaceColorBarSummary(PortalClient& portalClient, const QString& sourceApp, const QString& sourceID) {
  const auto held = ColorBars::heldManifest(syncState(portalClient));
  if (!held) return std::nullopt;
  for (const QJsonValue& value : held->manifest.value("color_bars").toArray()) {
    const QJsonObject entry = value.toObject();
    if (value.isObject() && sameText(entry.value("source_app").toString(), sourceApp) &&
        sameText(entry.value("source_id").toString(), sourceID)) {
      return entry;
    }
  }
  return std::nullopt;
}

void ResetWorkspaceColorBarManifest(PortalClient& portalClient, const QString& workspaceID) {
  SyncState& state = syncState(portalClient);
  std::lock_guard guard(state.mutex);
  startManifest(state, workspaceID.trimmed());
}

void ClearWorkspaceColorBarManifest(PortalClient& portalClient) {
  SyncState& state = syncState(portalClient);
  std::lock_guard guard(state.mutex);
  state.held.reset();
  state.previous.reset();
  state.ready = false;
  state.localBars.clear();
  ++state.generation;
}

bool WorkspaceColorBarsReady(PortalClient& portalClient) {
  SyncState& state = syncState(portalClient);
  std::lock_guard guard(state.mutex);
  return state.ready;
}

bool TakeWorkspaceColorBarsReady(PortalClient& portalClient) {
  SyncState& state = syncState(portalClient);
  std::lock_guard guard(state.mutex);
  return std::exchange(state.ready, false);
}

QString WorkspaceColorBarManifestWorkspaceID(PortalClient& portalClient) {
  const auto held = ColorBars::heldManifest(syncState(portalClient));
  return held ? held->workspaceID : QString();
}

}  // namespace QVDPortal
