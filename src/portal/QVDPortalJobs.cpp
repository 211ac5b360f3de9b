// Measured jobs on their way to the workspace, and the QC job manifest.

#include "portal/QVDPortalJobs.h"

#include <QHash>
#include <QJsonArray>
#include <QUrl>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>
#include <mutex>

#include "model/PatchSet.h"
#include "platform/JsonWriter.h"
#include "portal/QVDAPIClient.h"
#include "portal/QVDPortalColorBarsModule.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalSync.h"
#include "portal_state/QVDPortal.h"
#include "portal_state/QVDWorkspace.h"
#include "storage/T7NApp.h"

namespace QVDPortal {


namespace {

using PatchSetPtr = std::shared_ptr<PatchSet>;

// The portal's limits on what one job may carry.
constexpr qsizetype kMaxJobNameLength = 160;
constexpr qsizetype kMaxNotesLength = 5000;
constexpr qint64 kMaxRows = 64;
constexpr qint64 kLowestPatchType = -1;
constexpr qint64 kHighestPatchType = 6;

const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// --- The run's list of jobs -------------------------------------------------------------------

// The client's walk (Connection::JobRun): a job passed over (already uploaded, or one that
// cannot be sent) is not looked at again in the run; one whose upload failed is where the next
// run's walk comes back to, as that run lists the jobs afresh.
//
// The list holds the jobs' keys, not the jobs: a job is read only when the walk reaches it, and
// one that the history notes as uploaded is not listed, so neither it nor its cached record is
// read. The history row is the queue: the note is made only once the portal's record of the job
// is read back and verified, so the thousands of jobs already on the portal cost a run nothing
// but their keys.

// The identifier of the next job at the cursor that may still need uploading, listing the jobs
// first when the run has none for this workspace yet; false once every job was walked. The
// cursor then rests on that job.
bool jobAtCursor(PortalClient& portalClient, const QString& workspaceID, bool owned, QString& jobID) {
  Connection::JobRun& run = portalClient.state().jobRun;
  std::unique_lock guard(run.mutex);
  if (!run.listed || run.workspaceID != workspaceID || run.owned != owned) {
    guard.unlock();
    // The history is read outside this lock: it takes the history's own lock.
    QStringList waiting;
    for (const auto& entry : T7NApp::HistoryUploadEntries(portalClient.portal(), workspaceID, owned)) {
      if (!entry.uploaded) waiting << entry.jobID;
    }
    guard.lock();
    run.listed = true;
    run.workspaceID = workspaceID;
    run.owned = owned;
    run.jobIDs = std::move(waiting);
    run.next = 0;
  }
  if (run.next >= run.jobIDs.size()) return false;
  jobID = run.jobIDs.at(run.next);
  return true;
}

void advanceCursor(PortalClient& portalClient) {
  Connection::JobRun& run = portalClient.state().jobRun;
  std::lock_guard guard(run.mutex);
  ++run.next;
}

// --- The job snapshot -------------------------------------------------------------------------

QString snapshotFailure(const char* text) { return QString::fromLatin1(text); }

// The job's own JSON form with its measurements. Writing the form gives a job without stamp or
// identifier one of each; the job is put back as it was, since the upload tells a job without a
// stamp by its missing stamp.
QJsonObject jobForm(const PatchSet& job) {
  auto& writable = const_cast<PatchSet&>(job);
  const QDateTime stamp = writable.stamp;
  const QString id = writable.ID;
  QJsonObject form;
  try {
    form = writable.toJSON(true, false, true, true);
  } catch (...) {
    writable.stamp = stamp;
    writable.ID = id;
    throw;
  }
  writable.stamp = stamp;
  writable.ID = id;
  return form;
}

// The patches stored under "patch_0", "patch_1", ... up to the first index missing; false with
// the message when one cannot be sent.
bool snapshotPatches(const QJsonObject& form, QJsonArray& patches, qint64& measured, QString& message) {
  for (qsizetype index = 0;; ++index) {
    const QJsonValue patch = form.value(QStringLiteral("patch_%1").arg(index));
    if (patch.isUndefined()) break;
    if (index >= kMaxPatches) {
      message = snapshotFailure("The local QC job contains too many patches.");
      return false;
    }
    if (!patch.isObject()) {
      message = snapshotFailure("A local QC job patch is invalid.");
      return false;
    }
    const QJsonValue type = patch.toObject().value(QLatin1String("patchtype"));
    if (type.isUndefined() || type.isNull()) {
      message = snapshotFailure("A local QC job patch does not identify its patch type.");
      return false;
    }
    const double number = type.toDouble(-100);
    if (!type.isDouble() || number != std::floor(number) || number < kLowestPatchType || number > kHighestPatchType) {
      message = snapshotFailure("A local QC job patch has an unsupported patch type.");
      return false;
    }
    if (patch.toObject().contains(QLatin1String("sample"))) ++measured;
    patches.append(patch);
  }
  if (patches.isEmpty()) {
    message = snapshotFailure("The local QC job does not contain any patches.");
    return false;
  }
  return true;
}

// "metadata": the stamp as "source_timestamp" and the metadata pairs as "fields"; empty when
// there is neither.
QJsonObject snapshotMetadata(const QJsonObject& form) {
  QJsonObject metadata;
  const QString stamp = form.value(QLatin1String("stamp")).toString();
  if (!stamp.isEmpty()) metadata.insert(QStringLiteral("source_timestamp"), stamp);
  QJsonArray fields;
  for (qsizetype index = 0; form.contains(QStringLiteral("metadata_key_%1").arg(index)); ++index) {
    fields.append(QJsonObject{{"key", form.value(QStringLiteral("metadata_key_%1").arg(index))},
                              {"value", form.value(QStringLiteral("metadata_value_%1").arg(index))}});
  }
  if (!fields.isEmpty()) metadata.insert(QStringLiteral("fields"), fields);
  return metadata;
}

std::optional<QJsonObject> snapshotOfForm(const QJsonObject& form, qint64& measured, QString& message) {
  const QJsonValue rows = form.value(QLatin1String("rows"));
  const double rowCount = rows.toDouble(0);
  if (!rows.isDouble() || rowCount != std::floor(rowCount) || rowCount < 1 || rowCount > kMaxRows) {
    message = snapshotFailure("The local QC job row count is not supported by the portal.");
    return std::nullopt;
  }
  const QJsonValue tolerances = form.value(QLatin1String("tolerances"));
  if (!tolerances.isObject()) {
    message = snapshotFailure("The local QC job tolerances are invalid.");
    return std::nullopt;
  }
  const QString notes = form.value(QLatin1String("notes")).toString();
  if (notes.toUcs4().size() > kMaxNotesLength) {
    message = snapshotFailure("The local QC job notes are too long for synchronization.");
    return std::nullopt;
  }
  QJsonArray patches;
  if (!snapshotPatches(form, patches, measured, message)) return std::nullopt;

  QJsonObject snapshot{{"schema_version", 1},
                       {"rows", qint64(rowCount)},
                       {"tolerances", tolerances},
                       {"scca", form.value(QLatin1String("scca")).toBool(false)},
                       {"patches", patches}};
  if (!notes.isEmpty()) snapshot.insert(QStringLiteral("notes"), notes);
  const QJsonObject metadata = snapshotMetadata(form);
  if (!metadata.isEmpty()) snapshot.insert(QStringLiteral("metadata"), metadata);
  return snapshot;
}

// --- The upload -------------------------------------------------------------------------------

constexpr auto kNoStamp = "A saved QC job does not include a valid measurement date.";

QString jobName(const PatchSet& job) {
  const QString name = job.Name.trimmed();
  if (!name.isEmpty() || !job.stamp.isValid()) return name;
  return QStringLiteral("QC Job - ") + job.stamp.toString(kStampFormat);
}

// What of a saved job goes up: its capture id, the name it is sent under, its snapshot and the
// number of its measured patches.
struct SendableJob {
  QString captureID;
  QString name;
  QJsonObject snapshot;
  qint64 measured = 0;
  qint64 patchCount() const { return snapshot.value(QLatin1String("patches")).toArray().size(); }
};

// The job as it is sent; none with the reason when the portal could not take it as it is.
std::optional<SendableJob> sendableJob(const PatchSet& job, QString& why) {
  SendableJob sendable{JobCaptureID(job.ID.trimmed()), jobName(job), {}, 0};
  if (sendable.captureID.isEmpty()) {
    why = QStringLiteral("A saved QC job has an unsupported local identifier and was not synchronized.");
    return std::nullopt;
  }
  if (sendable.name.toUcs4().size() > kMaxJobNameLength) {
    why = QStringLiteral("A saved QC job name is too long and was not synchronized.");
    return std::nullopt;
  }
  auto snapshot = PortalJobSnapshot(&job, sendable.measured, why);
  if (!snapshot) return std::nullopt;
  sendable.snapshot = std::move(*snapshot);
  return sendable;
}

// What every job of one unit is checked and uploaded against.
struct UploadTarget {
  QString workspaceID;
  bool owned = false;
  QString email;
  std::shared_ptr<QVDCache> cache;
  QString jobsPath;  // "/v1/workspaces/<ws>/qc-jobs"
};

enum class Offer { PassedOver, Uploaded, Failed };

Offer failWith(QString& message, const char* text) {
  message = QString::fromLatin1(text);
  return Offer::Failed;
}

// What to change in a saved job the portal cannot take for that reason.
QString changeFor(const QString& why) {
  static const QHash<QString, QString> changes = {
      {QStringLiteral("A saved QC job name is too long and was not synchronized."),
       QStringLiteral("Shorten its name to 160 characters.")},
      {QStringLiteral("The local QC job notes are too long for synchronization."),
       QStringLiteral("Shorten its notes to 5,000 characters.")},
  };
  return changes.value(why, QStringLiteral("Change it in the history as the message says, or remove it."));
}

// A job that cannot be sent as it is, or that the portal refused, stays out of this run, so that
// the jobs after it still go up, and is named to the user; the next run offers it again.
Offer passOver(PortalClient& portalClient, const PatchSet& job, const QString& name, const QString& why, QString& message) {
  const QString shown = name.isEmpty() ? job.ID.trimmed() : name;
  LeaveOutOfContentSync(portalClient, QStringLiteral("qc-job:%1:%2").arg(job.ID.trimmed(), why),
                        LeftOutMessage(QStringLiteral("QC job"), shown, why, changeFor(why)));
  message.clear();
  return Offer::PassedOver;
}

// A request the client answered with nothing: its message, which a failure must never lack, or
// the run would read it as "nothing left".
Offer requestFailed(PortalClient& portalClient, const QVDAPIClient& client, QString& message) {
  Connection::noteFailure(portalClient, client);
  if (message.trimmed().isEmpty())
    message = QStringLiteral("The local QC job could not be synchronized: the portal gave no answer.");
  return Offer::Failed;
}

QJsonValue passedOf(T7NCM::DEResults status) {
  switch (status) {
  case T7NCM::DEResults::Pass: return true;
  case T7NCM::DEResults::Fail:
  case T7NCM::DEResults::Caution: return false;
  default: return QJsonValue::Null;
  }
}

// The first sample that names an instrument or a serial number gives both.
JsonWriter::Object deviceSnapshot(const QJsonArray& patches) {
  JsonWriter::Object device;
  device.add(QStringLiteral("platform"), DesktopPlatformName());
  for (const QJsonValue& patch : patches) {
    const QJsonValue sampleValue = patch.toObject().value(QLatin1String("sample"));
    if (!sampleValue.isObject()) continue;
    const QJsonObject sample = sampleValue.toObject();
    const QJsonValue named = sample.contains(QLatin1String("device")) ? sample.value(QLatin1String("device"))
                                                                      : sample.value(QLatin1String("devicename"));
    const QString name = named.toString().trimmed();
    const QString serial = sample.value(QLatin1String("devicesn")).toString().trimmed();
    if (!name.isEmpty()) device.add(QStringLiteral("device_name"), name);
    if (!serial.isEmpty()) device.add(QStringLiteral("serial_number"), serial);
    if (!name.isEmpty() || !serial.isEmpty()) break;
  }
  return device;
}

// The upload's JSON text, its members in the order the portal documents them.
QByteArray uploadBody(const PatchSet& job, const SendableJob& sendable) {
  const QJsonObject& snapshot = sendable.snapshot;
  const QJsonArray patches = snapshot.value(QLatin1String("patches")).toArray();
  const QJsonValue tolerances = snapshot.value(QLatin1String("tolerances"));
  JsonWriter::Object summary;
  summary.add(QStringLiteral("schema_version"), 1)
      .add(QStringLiteral("patch_count"), qint64(patches.size()))
      .add(QStringLiteral("measured_patch_count"), sendable.measured)
      .add(QStringLiteral("passed"), passedOf(job.getOveralStatus()));
  JsonWriter::Object settings;
  settings.add(QStringLiteral("tolerances"), tolerances.isObject() ? tolerances : QJsonObject())
      .add(QStringLiteral("scca"), snapshot.value(QLatin1String("scca")).toBool(false));
  JsonWriter::Object body;
  body.add(QStringLiteral("capture_id"), sendable.captureID)
      .add(QStringLiteral("source_platform"), DesktopPlatformName())
      .add(QStringLiteral("source_app"), "desktop")
      .add(QStringLiteral("job_name"), sendable.name)
      .add(QStringLiteral("comments"), job.Notes)
      .add(QStringLiteral("measured_at"), job.stamp.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")))
      .add(QStringLiteral("job_snapshot"), ColorBars::orderedDefinition(snapshot))
      .add(QStringLiteral("summary_snapshot"), summary)
      .add(QStringLiteral("settings_snapshot"), settings)
      .add(QStringLiteral("device_snapshot"), deviceSnapshot(patches));
  return body.toJson();
}

// Notes in the history that the job is on the portal, so that later runs pass over it, and marks
// it current with the record, so that a page listing it needs nothing fetched. False when either
// could not be written: a note that fails costs the next run a look at the job and its cached
// record.
bool markUploaded(PortalState& state, const UploadTarget& target, const QString& localID, const QJsonValue& record) {
  const QString portalJobID = record.toObject().value(QLatin1String("job_id")).toString().trimmed();
  if (!T7NApp::MarkHistoryJobRecordCached(state, localID, target.workspaceID, portalJobID)) return false;
  const QString revision = PortalRevision(portalJobID, record.toObject().value(QLatin1String("updated_at")).toString());
  return !revision.isEmpty() && T7NApp::MarkHistoryJobsCurrentOnPortal(state, {{localID, revision}});
}

// The portal's answer to a job whose capture id it holds already: its record, and no new job.
constexpr qint64 kHeldAlready = 200;

// The POST. From its answer on the portal's total counts the job, so the job is noted and marked
// as the portal's before a search may ask for that total, or the local pages would count it too.
// The note comes first: a noted job counts among the local pages only once it is marked, so
// between the two it is counted once, as a job the portal does not hold. A job the portal held
// already (a history whose notes were lost, or brought from another computer) was in its total
// before: it is marked but not noted, or the local pages would count it beside the total, and a
// collection of the history values, finding the total short of the notes, would give up at every
// upload while a backlog goes up.
std::optional<QJsonObject> postJob(PortalState& state, QVDAPIClient& client, const UploadTarget& target,
                                   const QString& localID, const QString& captureID, const QByteArray& body,
                                   qint64 patchCount, QString& message) {
  const auto searchesWait = state.HoldJobUploadNotes();
  auto answer = client.Post(target.jobsPath, body, message);
  const QJsonValue record = answer ? answer->value(QLatin1String("record")) : QJsonValue();
  if (!state.JobRecordMatches(record, target.workspaceID, captureID, patchCount, false, QStringLiteral("local")))
    return answer;
  if (client.LastHTTPStatusCode != kHeldAlready) state.NoteJobUploaded(localID);
  // A mark that fails is made by the next search page that lists the job.
  T7NApp::MarkHistoryJobsOnPortal(state, target.workspaceID, target.owned,
                                  {{captureID, record.toObject().value(QLatin1String("job_id")).toString().trimmed()}});
  return answer;
}

// POST, read back, bind, note. A failure leaves the job for the next run, which posts it again
// under the same capture id.
Offer uploadJob(PortalClient& portalClient, PortalState& state, QVDAPIClient& client, const UploadTarget& target, const PatchSet& job,
                const QString& name, const QString& captureID, const QByteArray& body, qint64 patchCount,
                QString& message) {
  const QString localID = job.ID.trimmed();
  const auto answer = postJob(state, client, target, localID, captureID, body, patchCount, message);
  if (!answer && client.Refused())
    return passOver(portalClient, job, name, QStringLiteral("The portal did not take it: ") + message, message);
  if (!answer) return requestFailed(portalClient, client, message);
  const QJsonValue record = answer->value(QLatin1String("record"));
  if (!state.JobRecordMatches(record, target.workspaceID, captureID, patchCount, false, QStringLiteral("local")))
    return failWith(message, "The portal returned an invalid QC job after synchronization.");
  const QString jobID = record.toObject().value(QLatin1String("job_id")).toString().trimmed();
  const auto readBack =
      client.Get(target.jobsPath + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(jobID)), message);
  if (!readBack) return requestFailed(portalClient, client, message);
  const QJsonValue verified = readBack->value(QLatin1String("record"));
  if (!state.JobRecordMatches(verified, target.workspaceID, captureID, patchCount, true, QStringLiteral("local")))
    return failWith(message, "The synchronized QC job could not be verified.");
  if (!T7NApp::BindHistoryJobToWorkspace(state, localID, target.workspaceID))
    return failWith(message, "The synchronized QC job could not be bound to the active workspace.");
  // Once noted and marked, the local job stands for the portal's record wherever it is read, and
  // no copy is kept; only a job whose notes could not be written keeps one, which the next run's
  // look finds instead of posting the job again.
  if (markUploaded(state, target, localID, verified)) return Offer::Uploaded;
  if (!target.cache->SaveJobRecord(target.email, target.workspaceID, localID, verified))
    return failWith(message, "The synchronized QC job could not be saved in the local workspace cache.");
  return Offer::Uploaded;
}

// One listed job: passed over (incomplete, already on the portal, or not sendable), uploaded, or
// failed with the message.
Offer offerJob(PortalClient& portalClient, PortalState& state, QVDAPIClient& client, const UploadTarget& target, const PatchSet& job,
               QString& message) {
  if (!job.complete()) return Offer::PassedOver;
  const QString localID = job.ID.trimmed();
  QString why;
  const auto sendable = sendableJob(job, why);
  if (!sendable) return passOver(portalClient, job, jobName(job), why, message);

  const QJsonValue cached = target.cache->LoadJobRecord(target.email, target.workspaceID, localID);
  if (state.JobRecordMatches(cached, target.workspaceID, sendable->captureID, sendable->patchCount(), true,
                             QStringLiteral("local"))) {
    if (!T7NApp::BindHistoryJobToWorkspace(state, localID, target.workspaceID))
      return failWith(message, "The synchronized QC job could not be bound to the active workspace.");
    markUploaded(state, target, localID, cached);
    return Offer::PassedOver;
  }
  if (!job.stamp.isValid()) return passOver(portalClient, job, sendable->name, QString::fromLatin1(kNoStamp), message);
  return uploadJob(portalClient, state, client, target, job, sendable->name, sendable->captureID, uploadBody(job, *sendable),
                   sendable->patchCount(), message);
}

}  // namespace

std::optional<QJsonObject> PortalJobSnapshot(const PatchSet* job, qint64& measuredPatches, QString& message) {
  measuredPatches = 0;
  message.clear();
  if (!job) {
    message = snapshotFailure("The local QC job is unavailable.");
    return std::nullopt;
  }
  try {
    const QJsonObject form = jobForm(*job);
    if (form.isEmpty()) {
      message = snapshotFailure("The local QC job could not be prepared.");
      return std::nullopt;
    }
    auto snapshot = snapshotOfForm(form, measuredPatches, message);
    if (!snapshot) measuredPatches = 0;
    return snapshot;
  } catch (const std::exception& error) {
    measuredPatches = 0;
    message = QStringLiteral("The local QC job could not be prepared: ") + QString::fromUtf8(error.what());
    return std::nullopt;
  }
}

std::optional<PortalJobUpload> PortalJobUploadOf(const PatchSet& job, QString& why) {
  why.clear();
  if (!job.complete()) {
    why = QStringLiteral("The saved QC job is not complete; the content sync leaves it until it is.");
    return std::nullopt;
  }
  const auto sendable = sendableJob(job, why);
  if (!sendable) return std::nullopt;
  if (!job.stamp.isValid()) {
    why = QString::fromLatin1(kNoStamp);
    return std::nullopt;
  }
  return PortalJobUpload{sendable->captureID, sendable->patchCount(), uploadBody(job, *sendable)};
}

QString LocalJobSourceIDForCapture(PortalState& state, const QVDWorkspace* workspace, const QString& captureID) {
  try {
    const QString wanted = captureID.trimmed().toLower();
    if (!workspace || wanted.isEmpty()) return {};
    for (const auto& entry : T7NApp::HistoryUploadEntries(state, workspace->ID, workspace->IsOwnedWorkspace())) {
      if (JobCaptureID(entry.jobID) == wanted) return entry.jobID;
    }
  } catch (const std::exception&) {
    // No job is the answer.
  }
  return {};
}

void BeginPortalJobRun(PortalClient& portalClient) {
  Connection::JobRun& run = portalClient.state().jobRun;
  std::lock_guard guard(run.mutex);
  run.listed = false;
  run.workspaceID.clear();
  run.jobIDs.clear();
  run.next = 0;
}

bool SyncNextPortalJob(PortalClient& portalClient, QVDAPIClient& client, QString& message) {
  PortalState& state = portalClient.portal();
  message.clear();
  try {
    const auto workspace = state.SelectedWorkspace();
    if (!workspace || state.UsingOfflineCache()) return false;
    if (!state.WorkspaceContentIsBoundTo(workspace->ID)) {
      message = QStringLiteral(
          "QC jobs cannot be synchronized because the workspace content is not bound to the active workspace.");
      return false;
    }
    UploadTarget target{
        workspace->ID.trimmed(), workspace->IsOwnedWorkspace(), state.RememberedEmail(), state.Cache(), {}};
    if (!target.cache) throw std::runtime_error("The portal content cache is unavailable.");
    target.jobsPath = QStringLiteral("/v1/workspaces/") +
                      QString::fromLatin1(QUrl::toPercentEncoding(target.workspaceID)) + QStringLiteral("/qc-jobs");
    QString jobID;
    while (jobAtCursor(portalClient, target.workspaceID, target.owned, jobID)) {
      const PatchSetPtr job = T7NApp::HistoryJobForPortal(state, jobID);
      const Offer offer = job ? offerJob(portalClient, state, client, target, *job, message) : Offer::PassedOver;
      if (offer == Offer::Failed) return false;
      advanceCursor(portalClient);
      if (offer == Offer::Uploaded) {
        portalClient.state().contentSyncDidWork = true;
        return true;
      }
    }
    return false;
  } catch (const std::exception& error) {
    message = QStringLiteral("The local QC job could not be synchronized: ") + QString::fromUtf8(error.what());
    return false;
  }
}

void ResetPortalJobManifest(PortalClient& portalClient, const QString& workspaceID) {
  try {
    const QString id = workspaceID.trimmed();
    const auto held = portalClient.portal().PortalJobManifest();
    const QString previousID = held ? held->value(QLatin1String("workspace_id")).toString().trimmed() : QString();
    if (!previousID.isEmpty() && previousID.compare(id, Qt::CaseInsensitive) != 0)
      portalClient.state().portalHistoryChanged = true;
    portalClient.portal().setPortalJobManifest(
        QJsonObject{{"workspace_id", id}, {"records", QJsonArray()}, {"total", 0}, {"complete", false}}, false);
  } catch (const std::exception&) {
    // A reset has no failure of its own: the manifest is simply not complete.
    portalClient.portal().setPortalJobManifest(std::nullopt, false);
  }
}

void ClearPortalJobManifest(PortalClient& portalClient) {
  portalClient.portal().setPortalJobManifest(std::nullopt, false);
  portalClient.state().portalHistoryChanged = false;
}

void RestorePortalJobManifest(PortalClient& portalClient) {
  std::optional<QJsonObject> manifest;
  try {
    const auto workspace = portalClient.portal().SelectedWorkspace();
    const auto cache = portalClient.portal().Cache();
    if (workspace && cache && portalClient.portal().WorkspaceContentIsBoundTo(workspace->ID)) {
      manifest = cache->LoadJobRecordManifest(portalClient.portal().RememberedEmail(), workspace->ID);
      if (manifest && !portalClient.portal().PortalJobManifestMatches(*manifest, workspace->ID)) manifest.reset();
    }
  } catch (const std::exception&) {
    manifest.reset();
  }
  portalClient.portal().setPortalJobManifest(manifest, manifest.has_value());
}

bool PortalHistoryChanged(PortalClient& portalClient) { return portalClient.state().portalHistoryChanged; }

bool TakePortalHistoryChanged(PortalClient& portalClient) { return portalClient.state().portalHistoryChanged.exchange(false); }

}  // namespace QVDPortal
