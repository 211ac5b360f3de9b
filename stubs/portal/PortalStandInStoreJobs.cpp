// The stand-in portal's uploaded QC jobs in the store: a job found by its capture id, and an
// upload stored only when its capture id is new to the workspace.

#include "PortalStandInStore.h"

// The file's SQLite has no JSON functions: the workspace's records are read and compared here.
std::optional<QJsonObject> PortalStandInStore::qcJobOfCapture(const QString& workspaceID, const QString& captureID) {
  for (const QJsonObject& job : qcJobs(workspaceID)) {
    if (job.value("capture_id").toString().compare(captureID.trimmed(), Qt::CaseInsensitive) == 0) return job;
  }
  return std::nullopt;
}

std::pair<QJsonObject, bool> PortalStandInStore::addUploadedQcJob(const QJsonObject& record) {
  try {
    // One transaction: the look-up and the insert cannot be split by another connection to the file.
    Sqlite::Transaction transaction(*mDb);
    const QString workspaceID = record.value("workspace_id").toString();
    if (auto held = qcJobOfCapture(workspaceID, record.value("capture_id").toString())) return {*held, false};
    addQcJob(record);
    transaction.commit();
    return {record, true};
  } catch (...) {
    forgetQcJobs();  // rolled back: the memo holds what the file does not
    throw;
  }
}
