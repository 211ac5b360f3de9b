// The stand-in portal's QC-job upload (PROTOCOL.md, "QC jobs"), and the rights on a job that
// every answer carrying job records shows the account asking.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include "PortalStandInJobUpload.h"

#include "PortalStandIn.h"

namespace {

// Compared with the code points of the trimmed name, not its UTF-16 units.
constexpr qsizetype kMaxJobName = 160;

// QUuid also parses the braced form of 38 characters; the length test admits only the hyphenated
// form without braces. The all-zero UUID counts as null and is refused too.
bool isUuid(const QString& text) {
  return text.trimmed().size() == 36 && !QUuid::fromString(text.trimmed()).isNull();
}

}  // namespace

// The checks run in order and the first that fails gives the message, so a body with several
// faults reports only one.
QString PortalStandInJobUpload::invalidBody(const QJsonObject& body) {
  if (!isUuid(body.value("capture_id").toString())) return QStringLiteral("capture_id must be a UUID.");
  const QString name = body.value("job_name").toString().trimmed();
  if (name.isEmpty() || name.toUcs4().size() > kMaxJobName)
    return QStringLiteral("job_name is required and may hold at most 160 characters.");
  if (!QDateTime::fromString(body.value("measured_at").toString(), Qt::ISODateWithMs).isValid())
    return QStringLiteral("measured_at must be an ISO 8601 date and time.");
  const QJsonObject snapshot = body.value("job_snapshot").toObject();
  const QJsonArray patches = snapshot.value("patches").toArray();
  // A missing schema_version reads as 0, and a missing or wrongly typed patches member as an empty
  // array, so both are refused here.
  if (snapshot.value("schema_version").toInteger() != 1 || patches.isEmpty())
    return QStringLiteral("job_snapshot must hold schema_version 1 and at least one patch.");
  // The default of -1 equals no array size, so a summary without a patch_count cannot pass.
  if (body.value("summary_snapshot").toObject().value("patch_count").toInteger(-1) != patches.size())
    return QStringLiteral("summary_snapshot.patch_count must equal the number of patches.");
  return {};
}

// Checks nothing itself: the body should have passed invalidBody first, or the record is built
// with empty or absent members.
QJsonObject PortalStandInJobUpload::recordOf(const QString& workspaceID, const QString& account, const QString& email,
                                             const QJsonObject& body) {
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  // The capture id is trimmed and put in lower case, so that two spellings of one UUID are kept
  // alike. The creator's display name is the email's part before the "@", and the metadata fields
  // are lifted out of the job snapshot, an empty array when it has none.
  QJsonObject record{{"workspace_id", workspaceID},
                     {"record_kind", "job"},
                     {"job_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                     {"capture_id", body.value("capture_id").toString().trimmed().toLower()},
                     {"created_by", account},
                     {"creator", QJsonObject{{"user_id", account},
                                             {"display_name", email.section('@', 0, 0)},
                                             {"verified_email", email}}},
                     {"revision", 1},
                     {"updated_at", now},
                     {"job_name", body.value("job_name").toString().trimmed()},
                     {"metadata", QJsonObject{{"fields", body.value("job_snapshot")
                                                             .toObject()
                                                             .value("metadata")
                                                             .toObject()
                                                             .value("fields")
                                                             .toArray()}}}};
  // These are copied just as they came. Inserting an undefined value adds no key, so a member
  // absent from the body stays absent from the record. The capture id and job name are not in this
  // list because they were normalised above.
  for (const char* member : {"source_platform", "source_app", "comments", "measured_at", "job_snapshot",
                             "summary_snapshot", "settings_snapshot", "device_snapshot"})
    record.insert(QLatin1String(member), body.value(QLatin1String(member)));
  return record;
}

void PortalStandIn::handleQcJobUpload(const QStringList& parts, const Request& request, const QString& account,
                                      const PortalStandInStore::Member&, QTcpSocket* socket,
                                      const QString& swapWorkspace) {
  const QJsonDocument document = QJsonDocument::fromJson(request.body);
  // A body that is no object gets its own message here, instead of the complaint about capture_id
  // that an empty object would cause.
  const QString invalid = document.isObject() ? PortalStandInJobUpload::invalidBody(document.object())
                                              : QStringLiteral("A JSON object is required.");
  if (!invalid.isEmpty()) {
    replyJson(socket, 400, {{"reason_code", "VALIDATION_FAILED"}, {"message", invalid}});
    return;
  }
  // recordOf makes a fresh job id on each call, so the answer must be built from the record the
  // store hands back, not from the one passed in. The second value tells whether a job was created
  // and decides between 201 and 200.
  const auto [stored, created] = mStore->addUploadedQcJob(
      PortalStandInJobUpload::recordOf(parts[2], account, mStore->accountEmail(account), document.object()));
  // The job is already stored when the connection is dropped, so the client cannot tell from the
  // lost answer whether its upload arrived.
  if (std::exchange(mDropAfterStoreNext, false)) {
    QTimer::singleShot(0, socket, [socket] { socket->abort(); });
    return;
  }
  // The foreign workspace id goes into a copy, inside "record", so the stored job keeps its own.
  QJsonObject record = stored;
  if (!swapWorkspace.isEmpty()) record.insert("workspace_id", swapWorkspace);
  replyJson(socket, created ? 201 : 200, {{"record", record}});
}

QByteArray PortalStandIn::listingWithJobRights(const PortalStandInStore::Listing& listing) const {
  // Written as kept, the right put first, where the listing is a job's that holds no right yet:
  // a page of 500 listings read and written again member by member took most of the stand-in's
  // time for the page, which a real portal answers from its index. Any other is read and written.
  if (!mAsking) return listing.json;
  // Decides on the text alone, so it has to be strict. More than two bytes rules out "{}", where
  // the added comma would break the JSON; a single "record_kind" means no nested one can be
  // mistaken for the record's own; and an existing "can_edit" would end up twice. JSON with a
  // space after the colon fails the test and takes the slower path.
  const bool plain = listing.json.startsWith('{') && listing.json.size() > 2 &&
                     listing.json.count(R"("record_kind":)") == 1 && listing.json.contains(R"("record_kind":"job")") &&
                     !listing.json.contains(R"("can_edit":)");
  if (!plain) {
    // Wrapped as a body with one "record" so that withJobRights applies its rule, then unwrapped
    // again.
    const QJsonObject record = QJsonDocument::fromJson(listing.json).object();
    return QJsonDocument(withJobRights({{"record", record}}).value("record").toObject()).toJson(QJsonDocument::Compact);
  }
  // The creator key is compared with the case-folded account, the counterpart of the
  // case-insensitive comparison in withJobRights. The two rules must stay alike, or a job would
  // show different rights in a page and on its own.
  const bool creator = listing.creatorKey == mAsking->account.toCaseFolded();
  const bool canEdit = creator || mAsking->member.role == QLatin1String("owner");
  // The listing's opening brace is replaced by one followed by the right: {"job_id":…} becomes
  // {"can_edit":true,"job_id":…}.
  return (canEdit ? QByteArray(R"({"can_edit":true,)") : QByteArray(R"({"can_edit":false,)")) + listing.json.mid(1);
}

// Handles both shapes of answer, a single "record" and a page's "records"; a body with neither, or
// with no account asking, is returned unchanged.
QJsonObject PortalStandIn::withJobRights(QJsonObject body) const {
  if (!mAsking) return body;
  const auto withRight = [this](const QJsonValue& value) -> QJsonValue {
    QJsonObject record = value.toObject();
    // Records of another kind pass through untouched; a job's existing "can_edit" is overwritten.
    if (record.value("record_kind").toString() != QLatin1String("job")) return value;
    const bool creator = record.value("created_by").toString().compare(mAsking->account, Qt::CaseInsensitive) == 0;
    record.insert("can_edit", creator || mAsking->member.role == QLatin1String("owner"));
    return record;
  };
  if (body.value("record").isObject()) body.insert("record", withRight(body.value("record")));
  if (body.value("records").isArray()) {
    QJsonArray records;
    for (const QJsonValue& record : body.value("records").toArray()) records.append(withRight(record));
    body.insert("records", records);
  }
  return body;
}
