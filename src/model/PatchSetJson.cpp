// The patch-set record: the one form in which a colour bar or job is stored, sent and filed.
// Reading is forgiving (what cannot be read is left out); writing reports every failure.

#include <QDebug>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>
#include <functional>
#include <limits>

#include "colour/ColourJson.h"
#include "colour/DensityDE.h"
#include "colour/T7NCMToleranceSet.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "platform/JsonWriter.h"
#include "platform/T7NExtensions.h"

namespace {

// The format holds neither milliseconds nor a zone, so a stamp read back with it is local time to
// the second.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Indexes start at 0: the first pair is metadata_key_0 with metadata_value_0, the first patch
// patch_0. Writing and reading both build their names here, so a changed pattern would no longer
// find the pairs and patches of records already stored.
QString metadataKey(qint64 index) { return QStringLiteral("metadata_key_%1").arg(index); }
QString metadataValue(qint64 index) { return QStringLiteral("metadata_value_%1").arg(index); }
QString patchKey(qint64 index) { return QStringLiteral("patch_%1").arg(index); }

bool isScalar(const QJsonValue& value) { return value.isString() || value.isDouble() || value.isBool(); }

// At least one row; a number beyond any real bar (or not a number at all) is not converted.
qint64 rowsFrom(double value) {
  constexpr double kMaxRows = std::numeric_limits<int>::max();
  // The negated test also catches NaN, for which every comparison is false: NaN, 0 and -3 all give
  // 1.
  if (!(value >= 1)) return 1;
  // The limit is applied before the cast, because converting a double beyond the range of qint64
  // is undefined. 2.7 is cut to 2, and 1e300 becomes 2147483647.
  return qint64(std::min(value, kMaxRows));
}

// The SQL form this program writes, else an ISO 8601 date and time; local time unless the text
// names a zone.
QDateTime stampFrom(const QString& text) {
  QDateTime stamp = QDateTime::fromString(text.trimmed(), kStampFormat);
  // If this fails too, the stamp returned is invalid, and writeHeader then sets a fresh one with
  // the next record.
  if (!stamp.isValid()) stamp = QDateTime::fromString(text.trimmed(), Qt::ISODate);
  return stamp;
}

// Reads one member; one that cannot be read is left out, and the log names it.
void readMember(const QString& member, const std::function<void()>& read) {
  // Catching here confines a failure to one member, so a broken patch does not cost the rest of
  // the record. Whatever was assigned before the exception stays, which is why the callers store
  // their value as their last step.
  try {
    read();
  } catch (const std::exception& error) {
    qWarning().noquote() << "The member" << member << "of a colour bar or job was left out:" << error.what();
  }
}

// The record of the header and the patches' texts, in Strip order.
PatchSet::RecordText recordText(const JsonWriter::QtObject& header, QList<QByteArray> patchTexts) {
  PatchSet::RecordText parts;
  // Serialised before any patch is inserted, so parts.header has the header alone while parts.text
  // has both.
  parts.header = header.toJson();
  parts.patches = std::move(patchTexts);
  // The whole record is the header's members and the patches' texts, which it holds as they are.
  JsonWriter::QtObject record = header;
  // Each text must already be a complete JSON value, as recordPatchText returns. Its place in the
  // list gives its number: two texts become patch_0 and patch_1.
  for (qsizetype i = 0; i < parts.patches.size(); ++i)
    record.insert(patchKey(i), JsonWriter::Value::raw(parts.patches.at(i)));
  parts.text = record.toJson();
  return parts;
}

}  // namespace

// Writing can change the set itself: writeHeader fills in a missing stamp and a missing ID.
QJsonObject PatchSet::toJSON(bool withResults, bool newID, bool withNotes, bool withMetadata) {
  QJsonObject record;
  writeRecord(record, withResults, newID, withNotes, withMetadata);
  return record;
}

// Runs the same template as toJSON on the other object type, so both forms get the same members.
QByteArray PatchSet::toJSONText(bool withResults, bool newID, bool withNotes, bool withMetadata) {
  JsonWriter::QtObject record;
  writeRecord(record, withResults, newID, withNotes, withMetadata);
  return record.toJson();
}

// Writes the patches one by one instead of through writeRecord, so that the caller gets each
// patch's text beside the whole record. An empty id falls back to the set's own.
PatchSet::RecordText PatchSet::toRecordText(bool withResults, const QString& id, bool withNotes, bool withMetadata) {
  JsonWriter::QtObject header;
  writeHeader(header, false, withNotes, withMetadata, id);
  QList<QByteArray> patches;
  patches.reserve(Strip.size());
  for (const Patch& patch : Strip) patches.append(recordPatchText(*patch, withResults));
  return recordText(header, std::move(patches));
}

// Takes patch texts made beforehand and does not look at Strip. The caller must pass one text for
// each patch, in Strip order, because the position becomes the number.
PatchSet::RecordText PatchSet::toRecordText(const QString& id, bool withNotes, bool withMetadata,
                                            QList<QByteArray> patchTexts) {
  JsonWriter::QtObject header;
  writeHeader(header, false, withNotes, withMetadata, id);
  return recordText(header, std::move(patchTexts));
}

QByteArray PatchSet::recordPatchText(const ColorBarPatchDefinition& patch, bool withResults) {
  JsonWriter::QtObject record;
  patch.writeJson(record, withResults);
  return record.toJson();
}

// Meant to be called before the patches are written by recordPatchText. False means that a patch
// is null or its curves are still not worked out; the patches after it have then not been visited.
bool PatchSet::readyToWritePatchesApart() {
  for (const Patch& patch : Strip) {
    if (!patch) return false;
    // The results of this call and of the two curve getters are dropped; they are made for their
    // effect on the patch, which curvesWorkedOut then checks.
    patch->PendingOval();
    if (const auto& optimal = patch->optimal) {
      optimal->getCurve();
      optimal->getDLCurve();
      if (!optimal->curvesWorkedOut()) return false;
    }
  }
  return true;
}

template <typename Record>
void PatchSet::writeRecord(Record& record, bool withResults, bool newID, bool withNotes, bool withMetadata,
                           const QString& givenID) {
  writeHeader(record, newID, withNotes, withMetadata, givenID);
  // Numbers run from 0 without a gap, because readRecord stops at the first number it does not
  // find.
  for (qint64 i = 0; i < Strip.size(); ++i) {
    Record patch;
    Strip.at(i)->writeJson(patch, withResults);
    record.insert(patchKey(i), patch);
  }
}

template <typename Record>
void PatchSet::writeHeader(Record& record, bool newID, bool withNotes, bool withMetadata, const QString& givenID) {
  // Both checks come before the first insert, so a set without tolerances fails with the record,
  // stamp and ID untouched.
  if (!theTolerances)
    throw NilObjectException(QStringLiteral("The colour bar has no tolerance set to write; add its patches first."));
  const auto tolerances = theTolerances->GetTolerances();
  if (!tolerances) throw NilObjectException(QStringLiteral("The colour bar has no tolerance set to write."));

  record.insert(QStringLiteral("type"), QStringLiteral("patchset"));
  record.insert(QStringLiteral("name"), Name);
  record.insert(QStringLiteral("rows"), double(std::max<qint64>(Rows, 1)));
  record.insert(QStringLiteral("tolerances"), tolerances->ToJSON());
  record.insert(QStringLiteral("scca"), SCCAApplied);
  if (withNotes && !Notes.trimmed().isEmpty()) record.insert(QStringLiteral("notes"), Notes);

  // The first record written fixes the stamp, to the second, so that a set read back equals it.
  if (!stamp.isValid()) {
    const QDateTime now = QDateTime::currentDateTime();
    // Taking off the millisecond part turns 12:00:05.250 into 12:00:05.000, the value the written
    // text gives back.
    stamp = now.addMSecs(-now.time().msec());
  }
  record.insert(QStringLiteral("stamp"), stamp.toString(kStampFormat));

  if (withMetadata) {
    for (qint64 i = 0; i < metadata.size(); ++i) {
      record.insert(metadataKey(i), metadata.at(i).first);
      record.insert(metadataValue(i), metadata.at(i).second);
    }
  }

  // The set gets an ID of its own even when the record carries another one.
  if (ID.isEmpty()) ID = T7NExtensions::GUID();
  // A given id wins, then a new one if asked for, then the set's own. A new or given id goes into
  // the record only; ID keeps its value.
  record.insert(QStringLiteral("id"), !givenID.isEmpty() ? givenID : newID ? T7NExtensions::GUID() : ID);
}

PatchSet::PatchSet(const QJsonObject* record, bool fixed) {
  if (!record) return;
  // Must be set before reading: readRecord passes it on to the patches it builds, and
  // UpdateSubtrates does nothing on a fixed set.
  this->fixed = fixed;
  try {
    // Failures of single members end in readMember. A missing default tolerance set is raised
    // outside it and ends the reading before notes, metadata and patches.
    readRecord(*record);
  } catch (const std::exception&) {
    // What was read stays; the substrate in effect must still be chosen, and may raise here.
    UpdateSubtrates();
  }
}

// Takes patches that are already built, such as those from readRecordPatch; any patch members in
// the header are ignored.
PatchSet::PatchSet(const QJsonObject& header, const PatchList& patches, bool fixed) {
  this->fixed = fixed;
  try {
    readRecord(header, &patches);
  } catch (const std::exception&) {
    UpdateSubtrates();
  }
}

PatchSet::Patch PatchSet::readRecordPatch(const QByteArray& text, bool fixed) {
  const QJsonDocument document = QJsonDocument::fromJson(text);
  // Malformed text gives a null document, so it returns nullptr just as an array does, without a
  // log entry. A patch whose constructor raises also gives nullptr, but is logged.
  if (!document.isObject()) return nullptr;
  const QJsonObject object = document.object();
  Patch patch;
  readMember(QStringLiteral("patch"), [&] { patch = std::make_shared<ColorBarPatchDefinition>(&object, fixed); });
  return patch;
}

void PatchSet::readRecord(const QJsonObject& record, const PatchList* readPatches) {
  theTolerances = std::make_shared<T7NCM::ToleranceSetHolder>();
  readMember(QStringLiteral("rows"), [&] { Rows = rowsFrom(ColourJson::number(record, QStringLiteral("rows"), 1)); });
  readMember(QStringLiteral("name"), [&] { Name = ColourJson::text(record, QStringLiteral("name")); });
  readMember(QStringLiteral("id"), [&] { ID = ColourJson::text(record, QStringLiteral("id")); });
  readMember(QStringLiteral("scca"), [&] { SCCAApplied = ColourJson::boolean(record, QStringLiteral("scca"), false); });
  readMember(QStringLiteral("stamp"), [&] {
    const QString stampText = ColourJson::text(record, QStringLiteral("stamp"));
    if (!stampText.isEmpty()) stamp = stampFrom(stampText);
  });
  readMember(QStringLiteral("tolerances"), [&] {
    const QJsonValue tolerances = record.value(QStringLiteral("tolerances"));
    // A scalar is logged as a failure, while a missing, null or array value is passed over
    // quietly. Either way the default set below steps in.
    if (isScalar(tolerances)) throw JSONException(QStringLiteral("The colour bar's tolerances are not an object."));
    if (tolerances.isObject()) theTolerances->SetTolerances(std::make_shared<T7NCM::ToleranceSet>(tolerances.toObject()));
  });
  if (!theTolerances->IsDefined()) {
    const auto current = T7NCM::defaultTolerance();
    if (!current) throw NilObjectException(QStringLiteral("There is no current tolerance set to give the colour bar."));
    // The bar gets a copy instead of sharing the current set.
    theTolerances->SetTolerances(current->Copy());
  }

  readMember(QStringLiteral("notes"), [&] { Notes = ColourJson::text(record, QStringLiteral("notes")); });

  // Pairs are numbered without gaps: the first missing index ends them.
  for (qint64 i = 0; record.contains(metadataKey(i)); ++i) {
    readMember(metadataKey(i), [&] {
      const QString key = ColourJson::text(record, metadataKey(i));
      const QString value = ColourJson::text(record, metadataValue(i));
      // A pair with a blank key is dropped, but the pairs after it are still read.
      if (!key.trimmed().isEmpty()) metadata.append({key, value});
    });
  }

  if (readPatches) {
    for (const Patch& patch : *readPatches) addPatch(patch, false);
    UpdateSubtrates();
    return;
  }
  // Only a missing or null entry ends the list. If patch_1 is a number, it is logged and skipped,
  // and patch_2 is still added.
  for (qint64 j = 0;; ++j) {
    const QJsonValue patch = record.value(patchKey(j));
    if (patch.isUndefined() || patch.isNull()) break;
    readMember(patchKey(j), [&] {
      if (!patch.isObject()) throw JSONException(QStringLiteral("It is not an object."));
      const QJsonObject object = patch.toObject();
      addPatch(std::make_shared<ColorBarPatchDefinition>(&object, fixed), false);
    });
  }
  // Runs once, after the last patch, because the last measured substrate in Strip is the one whose
  // sample the other patches receive.
  UpdateSubtrates();
}
