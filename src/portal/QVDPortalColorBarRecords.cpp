// The portal's colour-bar records: their checks and cache keys, the definition a local colour
// bar is sent with, the portal colour bar a record gives, and the migration's single upload.

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <cmath>
#include <exception>

#include "model/PatchSet.h"
#include "portal/QVDAPIClient.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalColorBarsModule.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal_state/QVDPortal.h"

namespace QVDPortal {

using ColorBars::revisionOf;
using ColorBars::sameText;

namespace {

constexpr qint64 kMaxRows = 64;
// Counted in Unicode characters by characterCount, not in QString units.
constexpr qint64 kMaxNotes = 5000;

// A missing key and a value that is not a string both come back as empty text, so callers need to
// test for empty only.
QString trimmedText(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key)).toString().trimmed();
}

bool isPlainObject(const QJsonValue& value) { return value.isObject(); }

// A whole number in range, else none: "rows" may not be 1.5, "2" or 1e300. The range is checked
// before the conversion, which is undefined for a double beyond 64 bits.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // Two to the 63rd is exact as a double, while the largest qint64 is not, hence the upper bound
  // that excludes its own value.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  // 1.5 passes the range but truncates to 1 and fails the second test.
  if (!(number >= -kTwoTo63 && number < kTwoTo63) || std::trunc(number) != number) return std::nullopt;
  return qint64(number);
}

// The patch objects stored under "patch_<index>" up to the first index missing.
std::optional<QJsonArray> patchesOf(const QJsonObject& colorBar, QString& message) {
  QJsonArray patches;
  // Only a missing key ends the loop: with patch_0, patch_1 and patch_3 present, the result holds
  // two patches. A key that is present but holds null is not undefined and fails the object test
  // below.
  for (qint64 index = 0;; ++index) {
    const QJsonValue patch = colorBar.value(QStringLiteral("patch_%1").arg(index));
    if (patch.isUndefined()) break;
    // Tested after the missing-key check, so a bar with exactly kMaxPatches patches passes; only a
    // patch found at index kMaxPatches, the first one too many, is refused.
    if (index >= kMaxPatches) {
      message = QStringLiteral("The local color bar contains too many patches.");
      return std::nullopt;
    }
    if (!patch.isObject()) {
      message = QStringLiteral("A local color bar patch is invalid.");
      return std::nullopt;
    }
    patches.append(patch);
  }
  return patches;
}

// "source_timestamp" from the stamp and the metadata pairs as "fields"; empty when neither.
QJsonObject metadataOf(const QJsonObject& colorBar) {
  QJsonObject metadata;
  const QString stamp = colorBar.value("stamp").toString();
  if (!stamp.isEmpty()) metadata.insert("source_timestamp", stamp);
  QJsonArray fields;
  for (qint64 index = 0;; ++index) {
    const QJsonValue key = colorBar.value(QStringLiteral("metadata_key_%1").arg(index));
    if (key.isUndefined()) break;
    // A pair is kept even when its value is missing, which then reads as empty text; only a
    // missing key ends the list.
    fields.append(QJsonObject{{"key", key.toString()},
                              {"value", colorBar.value(QStringLiteral("metadata_value_%1").arg(index)).toString()}});
  }
  if (!fields.isEmpty()) metadata.insert("fields", fields);
  return metadata;
}

// Turns a local bar's flat record, with its numbered patch and metadata keys, into the nested
// definition that is uploaded. The first check that fails sets the message and ends it, so no
// partial definition gets out. Notes and metadata are optional and are left out when empty.
std::optional<QJsonObject> definitionOf(const QJsonObject& colorBar, QString& message) {
  // A record without "rows" yields no number and is refused here, unlike a received definition,
  // for which patchSetRecordOf fills in 1.
  const auto rows = wholeNumber(colorBar.value("rows"));
  if (!rows || *rows < 1 || *rows > kMaxRows) {
    message = QStringLiteral("The local color bar row count is not supported by the portal.");
    return std::nullopt;
  }
  if (!colorBar.value("tolerances").isObject()) {
    message = QStringLiteral("The local color bar tolerances are invalid.");
    return std::nullopt;
  }
  // ColorBarRecordMatches accepts an uploaded bar's answer only with this same schema version, so
  // the two must change together.
  QJsonObject definition{{"schema_version", 1},
                         {"rows", *rows},
                         {"tolerances", colorBar.value("tolerances")},
                         {"scca", colorBar.value("scca").toBool(false)}};
  const QString notes = colorBar.value("notes").toString();
  if (!notes.isEmpty()) {
    if (ColorBars::characterCount(notes) > kMaxNotes) {
      message = QStringLiteral("The local color bar notes are too long for synchronization.");
      return std::nullopt;
    }
    definition.insert("notes", notes);
  }
  const auto patches = patchesOf(colorBar, message);
  if (!patches) return std::nullopt;
  definition.insert("patches", *patches);
  const QJsonObject metadata = metadataOf(colorBar);
  if (!metadata.isEmpty()) definition.insert("metadata", metadata);
  return definition;
}

// The patch-set record of a portal colour bar, from its record's definition.
QJsonObject patchSetRecordOf(const QJsonObject& record, const QJsonObject& definition) {
  // The reverse of definitionOf: patches and metadata pairs are spread out again under keys
  // numbered from 0 without gaps, the layout patchesOf and metadataOf read. The prefix turns a
  // color_bar_id of 42 into the id "portal-42", so the id is not empty even when color_bar_id is;
  // PortalColorBarPatchSet therefore tests color_bar_id itself.
  QJsonObject colorBar{{"type", "patchset"},
                       {"id", QStringLiteral("portal-") + trimmedText(record, "color_bar_id")},
                       {"name", trimmedText(record, "display_name")},
                       {"rows", definition.contains("rows") ? definition.value("rows") : QJsonValue(1)},
                       {"tolerances", definition.value("tolerances")},
                       {"scca", definition.value("scca").toBool(false)}};
  const QString notes = definition.value("notes").toString();
  if (!notes.isEmpty()) colorBar.insert("notes", notes);
  const QJsonObject metadata = definition.value("metadata").toObject();
  if (metadata.contains("source_timestamp")) colorBar.insert("stamp", metadata.value("source_timestamp"));
  const QJsonArray fields = metadata.value("fields").toArray();
  for (qsizetype i = 0; i < fields.size(); ++i) {
    colorBar.insert(QStringLiteral("metadata_key_%1").arg(i), fields[i].toObject().value("key"));
    colorBar.insert(QStringLiteral("metadata_value_%1").arg(i), fields[i].toObject().value("value"));
  }
  const QJsonArray patches = definition.value("patches").toArray();
  for (qsizetype i = 0; i < patches.size(); ++i) colorBar.insert(QStringLiteral("patch_%1").arg(i), patches[i]);
  return colorBar;
}

}  // namespace

namespace ColorBars {

// Counts code points: a character outside the basic plane takes two QString units but counts once,
// so 5000 emoji of one code point each have a size() of 10000 and still fit the notes limit.
qint64 characterCount(const QString& text) { return text.toUcs4().size(); }

// Two blank texts count as the same, so a caller for whom a blank id must not match has to test
// for that separately, as ColorBarRecordMatches does.
bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// A missing revision, or one that is not a whole number, reads as 0. Two records without a
// revision therefore compare equal, while ColorBarRecordMatches asks for at least 1.
qint64 revisionOf(const QJsonObject& entryOrRecord) { return entryOrRecord.value("revision").toInteger(0); }

QString colorBarsPath(const QString& workspaceID) {
  // Encoding keeps the id within one path segment: a slash in it becomes %2F. The encoded bytes
  // are plain ASCII, so reading them as Latin-1 loses nothing.
  return QStringLiteral("/v1/workspaces/") + QString::fromLatin1(QUrl::toPercentEncoding(workspaceID.trimmed())) +
         QStringLiteral("/color-bars");
}

// The source_app and trimmed source_id sent here are what ColorBarRecordMatches looks for in the
// answer, so a change to either has to be made in both places.
QByteArray uploadBody(const QString& displayName, const QString& sourceID, const QJsonObject& definition) {
  return JsonWriter::Object()
      .add(QStringLiteral("display_name"), displayName.trimmed())
      .add(QStringLiteral("source_app"), "desktop")
      .add(QStringLiteral("source_id"), sourceID.trimmed())
      .add(QStringLiteral("definition"), orderedDefinition(definition))
      .toJson();
}

// QJsonObject keeps its keys sorted, which would put "notes" ahead of "schema_version"; adding
// them one by one sets the sequence instead. Only keys named here are carried over, so a new field
// in definitionOf reaches the upload only once it is listed here as well.
JsonWriter::Object orderedDefinition(const QJsonObject& definition) {
  JsonWriter::Object ordered;
  for (const char* key : {"schema_version", "rows", "tolerances", "scca", "notes", "patches"}) {
    const QJsonValue value = definition.value(QLatin1String(key));
    // Optional keys such as "notes" are skipped when absent rather than written as null.
    if (!value.isUndefined()) ordered.add(QLatin1String(key), value);
  }
  const QJsonValue metadataValue = definition.value(QLatin1String("metadata"));
  if (metadataValue.isObject()) {
    const QJsonObject metadata = metadataValue.toObject();
    JsonWriter::Object written;
    const QJsonValue stamp = metadata.value(QLatin1String("source_timestamp"));
    if (!stamp.isUndefined()) written.add(QStringLiteral("source_timestamp"), stamp);
    const QJsonValue fields = metadata.value(QLatin1String("fields"));
    if (fields.isArray()) {
      JsonWriter::Array pairs;
      for (const QJsonValue& field : fields.toArray()) {
        pairs.add(JsonWriter::Object()
                      .add(QStringLiteral("key"), field.toObject().value(QLatin1String("key")))
                      .add(QStringLiteral("value"), field.toObject().value(QLatin1String("value"))));
      }
      written.add(QStringLiteral("fields"), pairs);
    }
    ordered.add(QStringLiteral("metadata"), written);
  }
  return ordered;
}

}  // namespace ColorBars

// Desktop bars are keyed by source_id alone, other applications' bars with the application in
// front: "Desktop" with AB12 gives AB12, "Web" with AB12 gives web_AB12. The application is
// lowered so its spelling does not matter, but the id keeps its case. An empty key means the entry
// cannot be cached.
QString ColorBarCacheKey(const QJsonValue& entryOrRecord) {
  if (!entryOrRecord.isObject()) return {};
  const QJsonObject object = entryOrRecord.toObject();
  const QString app = trimmedText(object, "source_app").toLower();
  const QString id = trimmedText(object, "source_id");
  if (app.isEmpty() || id.isEmpty()) return {};
  return app == QLatin1String("desktop") ? id : app + QLatin1Char('_') + id;
}

bool ColorBarRecordIsCurrent(const QJsonValue& record, const QJsonValue& entry, const QString& workspaceID) {
  if (!record.isObject() || !entry.isObject()) return false;
  const QJsonObject cached = record.toObject();
  const QJsonObject listed = entry.toObject();
  // Without this, an entry and a record that both lack a source_id would pass the comparison
  // below, since sameText treats two blanks as equal.
  if (trimmedText(listed, "source_id").isEmpty()) return false;
  // Revisions must be equal, not merely as new: a cached revision 5 is not current for an entry
  // listing 4, nor for one listing 6.
  return sameText(trimmedText(cached, "workspace_id"), workspaceID) &&
         sameText(trimmedText(cached, "color_bar_id"), trimmedText(listed, "color_bar_id")) &&
         sameText(trimmedText(cached, "source_app"), trimmedText(listed, "source_app")) &&
         sameText(trimmedText(cached, "source_id"), trimmedText(listed, "source_id")) &&
         revisionOf(cached) == revisionOf(listed) && isPlainObject(cached.value("definition"));
}

// Decides whether the portal's answer confirms an uploaded desktop bar: it must name the same
// workspace and source bar, carry an id and a revision of its own, and hold a definition within
// the limits definitionOf sends by.
bool ColorBarRecordMatches(const QJsonValue& record, const QString& workspaceID, const QString& sourceID) {
  if (!record.isObject()) return false;
  const QJsonObject answer = record.toObject();
  const QJsonObject definition = answer.value("definition").toObject();
  const auto rows = wholeNumber(definition.value("rows"));
  // Each sameText on a passed-in id is paired with a test for blank, so a blank id cannot be
  // confirmed by an answer that lacks the field. An empty optional compares unequal to 1, and
  // "rows" is tested before it is dereferenced.
  return sameText(trimmedText(answer, "workspace_id"), workspaceID) && !workspaceID.trimmed().isEmpty() &&
         sameText(trimmedText(answer, "source_app"), QStringLiteral("desktop")) &&
         sameText(trimmedText(answer, "source_id"), sourceID) && !sourceID.trimmed().isEmpty() &&
         !trimmedText(answer, "color_bar_id").isEmpty() && revisionOf(answer) >= 1 &&
         answer.value("definition").isObject() && wholeNumber(definition.value("schema_version")) == 1 && rows &&
         *rows >= 1 && *rows <= kMaxRows && definition.value("tolerances").isObject() &&
         definition.value("patches").isArray() && definition.value("patches").toArray().size() <= kMaxPatches;
}

std::optional<QJsonObject> PortalColorBarDefinitionFromJSON(const QJsonObject& colorBarJSON, QString& message) {
  message.clear();
  // An empty record is what CaptureLocalColorBarsForSync leaves when copying a bar threw, so it
  // gets a message of its own instead of the row-count one.
  if (colorBarJSON.isEmpty()) {
    message = QStringLiteral("The local color bar could not be prepared.");
    return std::nullopt;
  }
  return definitionOf(colorBarJSON, message);
}

std::optional<QJsonObject> PortalColorBarDefinition(const PatchSet* colorBar, QString& message) {
  message.clear();
  if (!colorBar) {
    message = QStringLiteral("The local color bar is unavailable.");
    return std::nullopt;
  }
  // A failure while the bar writes itself becomes a message and an empty result, so callers have
  // one way of failing to handle.
  try {
    // toJSON may give a bar without a stamp or id its first one: that is the bar's own record.
    return PortalColorBarDefinitionFromJSON(const_cast<PatchSet*>(colorBar)->toJSON(false, false, true, true), message);
  } catch (const std::exception& failure) {
    message = QStringLiteral("The local color bar could not be prepared: ") + QString::fromUtf8(failure.what());
    return std::nullopt;
  }
}

// Builds the listed bar from a received record, or gives nullptr when the record cannot be shown
// faithfully. Standard exceptions from the building end here as well, so one bad record is left
// out while registerPortalColorBars goes on with the rest.
std::shared_ptr<PatchSet> PortalColorBarPatchSet(const QJsonValue& record) {
  try {
    if (!record.isObject()) return nullptr;
    const QJsonObject answer = record.toObject();
    const QJsonObject definition = answer.value("definition").toObject();
    if (!answer.value("definition").isObject() || !definition.value("patches").isArray() ||
        !definition.value("tolerances").isObject()) {
      return nullptr;
    }
    const QString name = trimmedText(answer, "display_name");
    // Only a row count that is present is checked; an absent one passes and becomes 1 in
    // patchSetRecordOf. A value of 0, 2.5 or "2" is refused.
    if (definition.contains("rows")) {
      const auto rows = wholeNumber(definition.value("rows"));
      if (!rows || *rows < 1 || *rows > kMaxRows) {
        qWarning().noquote() << QStringLiteral("The portal color bar \"%1\" is not listed: its row count is not a whole "
                                               "number from 1 to %2.")
                                    .arg(name)
                                    .arg(kMaxRows);
        return nullptr;
      }
    }
    // A received bar is held to the size a bar may be sent with: building a larger one costs
    // seconds on every rebuild of the colour-bar list.
    const qsizetype patchCount = definition.value("patches").toArray().size();
    if (patchCount > kMaxPatches) {
      qWarning().noquote() << QStringLiteral("The portal color bar \"%1\" is not listed: it holds %2 patches, more "
                                             "than the %3 a color bar may have.")
                                  .arg(name)
                                  .arg(patchCount)
                                  .arg(kMaxPatches);
      return nullptr;
    }
    const QJsonObject colorBar = patchSetRecordOf(answer, definition);
    auto built = std::make_shared<PatchSet>(&colorBar, false);
    if (built->ID.trimmed().isEmpty() || built->Name.trimmed().isEmpty() ||
        trimmedText(answer, "color_bar_id").isEmpty()) {
      return nullptr;
    }
    // If the built bar holds fewer or more patches than the record lists, it is dropped rather
    // than listed with a different content.
    if (built->count() != definition.value("patches").toArray().size()) return nullptr;
    return built;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::optional<QJsonObject> ImportWorkspaceColorBar(PortalClient& portalClient, const QString& workspaceID, const PatchSet* colorBar,
                                                   QString& message) {
  message.clear();
  const QString workspace = workspaceID.trimmed();
  if (workspace.isEmpty() || !colorBar || colorBar->ID.trimmed().isEmpty() || colorBar->Name.trimmed().isEmpty()) {
    message = QStringLiteral("The color bar import is incomplete.");
    return std::nullopt;
  }
  // Prepared before any request is made, so a bar the portal would not take fails locally with its
  // own message.
  const auto definition = PortalColorBarDefinition(colorBar, message);
  if (!definition) return std::nullopt;
  QVDAPIClient client = CreateAPIClient(portalClient);
  const auto reply = client.Post(ColorBars::colorBarsPath(workspace),
                                 ColorBars::uploadBody(colorBar->Name, colorBar->ID, *definition), message);
  if (!reply) return std::nullopt;
  // The reply's workspace is checked before its record, so an answer for another workspace gets
  // the more exact message.
  if (!WorkspaceResponseMatches(reply, workspace)) {
    message = QStringLiteral("The portal returned the migrated color bar for a different workspace.");
    return std::nullopt;
  }
  const QJsonValue record = reply->value("color_bar");
  if (!ColorBarRecordMatches(record, workspace, colorBar->ID)) {
    message = QStringLiteral("The portal did not confirm the migrated color bar.");
    return std::nullopt;
  }
  // Reached only after the record is confirmed: a failed or mismatched upload returns earlier and
  // neither resets the manifest nor starts a refresh. The reset comes first, so the refresh begins
  // after it.
  ResetWorkspaceColorBarManifest(portalClient, workspace);
  portalClient.portal().BeginBackgroundRefresh();
  return record.toObject();
}

}  // namespace QVDPortal
