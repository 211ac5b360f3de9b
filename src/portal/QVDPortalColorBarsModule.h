#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <mutex>
#include <optional>

#include "platform/JsonWriter.h"

// What the colour-bar files of the portal client share: the checks of names and ids, the
// requests' path and upload body, and the local colour bars a run of the content sync works from.
namespace QVDPortal::ColorBars {

// A local colour bar as the user-interface thread copied it for the worker: its trimmed id and
// name, its record without measurements (empty when it could not be written), the workspace it
// was saved in, the only one it is sent to, and the name of the bar in this form for a run that
// leaves it out (set by setCapturedLocalColorBars).
struct LocalColorBar {
  QString id;
  QString name;
  QJsonObject record;
  QString item;
  QString workspaceID;
};

// The manifest as held, for the list side and tests; none when no manifest is held.
struct HeldManifest {
  QJsonObject manifest;
  QString workspaceID;
  qint64 offset = 0;
  bool complete = false;
};

// What one client's colour-bar sync holds (Connection::State::colorBarSync). The manifest and
// its marks are written by the worker and by the resets of either thread; each reads and
// replaces them under the lock. A unit works on a copy and writes it back only while no reset
// came in between (the generation is unchanged).
struct SyncState {
  std::mutex mutex;
  std::optional<HeldManifest> held;
  std::optional<QJsonObject> previous;
  bool ready = false;
  quint64 generation = 0;
  QList<LocalColorBar> localBars;
};

// The colour bars the client's next run uploads or refreshes, replaced whole (any thread).
void setCapturedLocalColorBars(SyncState& sync, QList<LocalColorBar> bars);
std::optional<HeldManifest> heldManifest(SyncState& sync);

// Characters, not UTF-16 units: what the portal counts in names and ids.
qint64 characterCount(const QString& text);
// Text equality of this part of the client: trimmed, letter case aside.
bool sameText(const QString& a, const QString& b);
// "revision" as a whole number; 0 when missing or not one.
qint64 revisionOf(const QJsonObject& entryOrRecord);
// "/v1/workspaces/<workspace>/color-bars", the workspace encoded as one path component.
QString colorBarsPath(const QString& workspaceID);
// The upload's body as JSON text, its members in the portal's order.
QByteArray uploadBody(const QString& displayName, const QString& sourceID, const QJsonObject& definition);
// A colour bar's definition, or a job's snapshot, which share their form, with the members in
// the portal's order; the tolerances and patches as the bar's or job's own form gives them.
JsonWriter::Object orderedDefinition(const QJsonObject& definition);

}  // namespace QVDPortal::ColorBars
