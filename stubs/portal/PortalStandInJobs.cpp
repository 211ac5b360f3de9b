// The stand-in portal's QC jobs: the store's table, the demo jobs, and the two routes of the
// history search: the page of a workspace's jobs matching the criteria, and one full record.
//   GET /v1/workspaces/<ws>/qc-jobs?limit=&offset=[&job=&comments=&color=&metadata=&user_id=&from=&to=]
//     {"workspace_id", "records": [search form: the full record without "job_snapshot" and
//      "metadata"], "offset", "limit", "total", "creator_options": [{"user_id", "display_name",
//      "verified_email"}]}, newest first. Texts match when the job's contains the criterion,
//      letter case aside ("color" any patch name, "metadata" any field value); "user_id" the
//      creator; "from" and "to" bound "measured_at" (UTC, both included).
//   GET /v1/workspaces/<ws>/qc-jobs/<job id>  {"record": the full record}; 404 when not found.
// A member sees the jobs of every creator when owner or allowed to view all history, else only
// their own. Faults strike as on the other routes; the page also answers EmptyPage (no records,
// a total that says more follow), TotalShift (a total one above the true one), Overfull (501
// records, made-up jobs filling the page) and BumpRevision (the listed jobs change right after
// the page was sent: new "updated_at", next revision); see PROTOCOL.md.

#include <QJsonDocument>
#include <QTimeZone>
#include <QUrlQuery>
#include <QUuid>
#include <algorithm>

#include "PortalStandIn.h"

namespace {

bool visibleTo(const QJsonObject& job, const QString& account, const PortalStandInStore::Member& member) {
  return member.role == QLatin1String("owner") || member.canViewAllHistory ||
         job.value("created_by").toString().compare(account, Qt::CaseInsensitive) == 0;
}

qint64 queryNumber(const QUrlQuery& query, const char* key, qint64 fallback) {
  bool ok = false;
  const qint64 value = query.queryItemValue(QLatin1String(key)).toLongLong(&ok);
  return ok ? value : fallback;
}

// A spot patch of the job: its Lab reference and a sample a little off it, as the desktop
// writes patches.
QJsonObject patchRecord(const QString& name, int index) {
  const auto lab = [](double l, double a, double b) {
    return QJsonObject{{"type", "lab"}, {"l", l}, {"a", a}, {"b", b}, {"ill", "D50"}, {"obs", "2"}, {"filter", "M1"}};
  };
  const double l = 40 + 7 * (index % 6), a = -30 + 11 * (index % 5), b = 25 - 9 * (index % 4);
  return {{"type", "patch"},     {"colorspace", 0},   {"patchtype", 0}, {"name", name},
          {"isbuild", false},    {"tinttype", 0},     {"tintvalue", 100}, {"comment", ""},
          {"ignore", false},     {"referencevalue", lab(l, a, b)}, {"sample", lab(l + 0.8, a - 0.5, b + 0.3)}};
}

// The page size an Overfull fault answers with: one more than the client may ask for.
constexpr qint64 kOverfullPage = 501;

// A job of the account that the store does not hold, for a page the portal overfills.
QJsonObject madeUpJob(const QString& workspaceID, const QString& account) {
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  return {{"workspace_id", workspaceID}, {"record_kind", "job"},  {"source_platform", "ios"},
          {"job_id", id},                {"capture_id", id},      {"created_by", account},
          {"updated_at", "2026-11-01T00:00:00Z"},
          {"summary_snapshot", QJsonObject{{"schema_version", 1}, {"patch_count", 1}}}};
}

}  // namespace

QJsonObject PortalStandIn::addQcJob(const QString& workspaceID, const QString& creatorID, const QcJob& job) {
  const QJsonObject record = qcJobRecord(workspaceID, creatorID, job);
  mStore->addQcJob(record);
  return record;
}

QList<QJsonObject> PortalStandIn::addQcJobs(const QString& workspaceID, const QString& creatorID,
                                            const QList<QcJob>& jobs) {
  QList<QJsonObject> records;
  for (const QcJob& job : jobs) records << qcJobRecord(workspaceID, creatorID, job);
  mStore->addQcJobs(records);
  return records;
}

QJsonObject PortalStandIn::qcJobRecord(const QString& workspaceID, const QString& creatorID, const QcJob& job) {
  QJsonArray patches, fields;
  for (int i = 0; i < job.patches.size(); ++i) patches << patchRecord(job.patches[i], i);
  for (const auto& [key, value] : job.metadata) fields << QJsonObject{{"key", key}, {"value", value}};
  const QString stamp = job.measuredAt.toUTC().toString(Qt::ISODate);
  return {
      {"workspace_id", workspaceID},
      {"record_kind", "job"},
      {"source_platform", "ios"},
      {"job_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
      {"capture_id", job.captureID},
      {"created_by", creatorID},
      {"creator", QJsonObject{{"user_id", creatorID},
                              {"display_name", job.creatorName},
                              {"verified_email", mStore->accountEmail(creatorID)}}},
      {"updated_at", stamp},
      {"measured_at", stamp},
      {"job_name", job.name},
      {"comments", job.comments},
      {"summary_snapshot", QJsonObject{{"schema_version", 1}, {"patch_count", patches.size()}}},
      // The snapshot carries the metadata as the desktop's upload sends it; the record repeats it.
      {"job_snapshot", QJsonObject{{"schema_version", 1},
                                   {"rows", 1},
                                   {"patches", patches},
                                   {"metadata", QJsonObject{{"fields", fields}}}}},
      {"metadata", QJsonObject{{"fields", fields}}}};
}

void PortalStandIn::seedDemoJobs(const QString& workspaceID, const QString& accountID) {
  const QDateTime first(QDate(2026, 11, 2), QTime(7, 30), QTimeZone::utc());
  const QStringList names{"Folding carton 1421", "Label run 88", "Brochure cover", "Folding carton 1422"};
  for (int i = 0; i < names.size(); ++i) {
    addQcJob(workspaceID, accountID,
             {.captureID = QUuid::createUuidV5(QUuid(), names[i]).toString(QUuid::WithoutBraces),
              .name = names[i],
              .comments = i % 2 ? QStringLiteral("Customer approved") : QString(),
              .measuredAt = first.addDays(i * 3),
              .metadata = {{"Press", QStringLiteral("Press %1").arg(i % 2 + 1)}, {"Operator", "Demo"}},
              .patches = {"Cyan", "Magenta", "Yellow", "Black", QStringLiteral("PANTONE %1 C").arg(185 + i)},
              .creatorName = "Demo"});
  }
}

void PortalStandIn::handleQcJobs(const QString& route, const QStringList& parts, const Request& request,
                                 const QString& account, const PortalStandInStore::Member& member, QTcpSocket* socket,
                                 const QString& swapWorkspace) {
  const QString workspaceID = parts[2];
  if (route == QLatin1String(kQcJob)) {
    auto job = mStore->qcJob(workspaceID, parts[4]);
    if (!job || !visibleTo(*job, account, member)) {
      replyJson(socket, 404, {{"reason_code", "NOT_FOUND"}, {"message", "The QC job was not found."}});
      return;
    }
    if (!swapWorkspace.isEmpty()) job->insert("workspace_id", swapWorkspace);
    replyJson(socket, 200, {{"record", *job}});
    return;
  }
  const QUrlQuery query(QUrl(request.path).query(QUrl::FullyEncoded));
  const qint64 limit = std::clamp<qint64>(queryNumber(query, "limit", 50), 1, 500);
  const qint64 offset = std::max<qint64>(0, queryNumber(query, "offset", 0));
  const auto criterion = [&](const char* key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded).trimmed(); };
  const bool seesAll = member.role == QLatin1String("owner") || member.canViewAllHistory;
  const bool empty = std::exchange(mEmptyPageNext, false);
  const bool overfull = std::exchange(mOverfullNext, false);
  const qint64 shown = empty ? 0 : overfull ? kOverfullPage : limit;
  const PortalStandInStore::QcJobPage found = mStore->qcJobPage(
      workspaceID,
      {criterion("job"), criterion("comments"), criterion("color"), criterion("metadata"), criterion("user_id"),
       criterion("from"), criterion("to"), seesAll ? QString() : account},
      offset, shown);
  QList<PortalStandInStore::Listing> listings = found.listings;
  // Overfull: the page is filled up to 501 with jobs made up for it, each its own.
  while (overfull && listings.size() < shown) {
    const QJsonObject job = madeUpJob(workspaceID, account);
    listings.append({QJsonDocument(job).toJson(QJsonDocument::Compact), job.value("created_by").toString().toCaseFolded()});
  }
  QByteArray records = "[";
  for (const PortalStandInStore::Listing& listing : listings) {
    if (records.size() > 1) records += ',';
    records += listingWithJobRights(listing);
  }
  records += ']';
  qint64 total = found.total;
  if (empty) total = std::max<qint64>(total, offset + limit + 1);
  if (overfull) total = std::max<qint64>(total, offset + listings.size());
  if (std::exchange(mTotalShiftNext, false)) ++total;
  replyJsonWithRecords(socket, 200,
                       {{"workspace_id", workspaceID},
                        {"offset", offset},
                        {"limit", limit},
                        {"total", total},
                        {"creator_options", found.creatorOptions}},
                       records, swapWorkspace);
  // BumpRevision: the jobs just listed change, as another user's edit would change them.
  if (std::exchange(mBumpRevisionNext, false)) {
    for (const QJsonObject& listed : found.records()) mStore->bumpQcJob(workspaceID, listed.value("job_id").toString());
  }
}
