#include "PortalStandInSeed.h"

#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentMap>
#include <optional>

#include "PortalStandInJobUpload.h"
#include "PortalStandInStore.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"
#include "portal/QVDPortalJobs.h"
#include "portal_state/QVDPortal.h"
#include "portal_state/QVDWorkspace.h"
#include "job_store/JobStore.h"

namespace PortalStandInSeed {
namespace {

// Jobs made ready and stored together: enough to keep every core busy between two stores, few
// enough that their records (about a megabyte each in memory for 24 patches) stay small.
constexpr qsizetype kBatch = 256;

struct Account {
  QString workspaceID;
  QString userID;
  QString email;
};

// One job of a batch: stored as packed, or left out for the reason.
struct Prepared {
  QString jobID;
  std::optional<PortalStandInStore::PackedQcJob> packed;
  QString why;
};

// The job's upload, as the sync would send it and the stand-in's route would keep it.
Prepared prepare(QVDPortal::PortalState& portal, const QString& jobID, const Account& account) {
  Prepared prepared{jobID, std::nullopt, {}};
  const auto job = T7NApp::HistoryJobForPortal(portal, jobID);
  if (!job) {
    prepared.why = QStringLiteral("Its saved record cannot be read as a job.");
    return prepared;
  }
  const auto upload = QVDPortal::PortalJobUploadOf(*job, prepared.why);
  if (!upload) return prepared;
  const QJsonObject body = QJsonDocument::fromJson(upload->body).object();
  if (const QString invalid = PortalStandInJobUpload::invalidBody(body); !invalid.isEmpty()) {
    prepared.why = QStringLiteral("The portal would refuse it: ") + invalid;
    return prepared;
  }
  const QJsonObject record = PortalStandInJobUpload::recordOf(account.workspaceID, account.userID, account.email, body);
  // What the sync checks of the record its upload answers and reads back.
  if (!portal.JobRecordMatches(record, account.workspaceID, upload->captureID, upload->patchCount, false,
                                   QStringLiteral("local"))) {
    prepared.why = QStringLiteral("The stand-in's record of it does not match the job.");
    return prepared;
  }
  prepared.packed = PortalStandInStore::packQcJob(record);
  return prepared;
}

Account accountOf(QVDPortal::PortalState& portal, PortalStandInStore& store) {
  const auto workspace = portal.SelectedWorkspace();
  const QString userID = portal.ActiveHistoryCreatorUserID();
  if (!workspace || userID.isEmpty())
    throw RuntimeException(QStringLiteral("No account is signed in with a workspace chosen: sign in first."));
  Account account{workspace->ID.trimmed(), userID, store.accountEmail(userID)};
  if (account.email.isEmpty() || !store.membership(account.workspaceID, userID))
    throw RuntimeException(QStringLiteral("The stand-in's data file holds no account %1 in workspace %2: add them to "
                                          "it, or sign in as an account it holds.")
                               .arg(userID, account.workspaceID));
  return account;
}

// The jobs the sync would walk that the history does not note as uploaded.
QStringList jobsToSend(QVDPortal::PortalState& portal, const QString& workspaceID, bool owned, Outcome& outcome) {
  QStringList jobIDs;
  const auto entries = T7NApp::HistoryUploadEntries(portal, workspaceID, owned);
  for (const auto& entry : entries) {
    if (entry.uploaded) {
      ++outcome.alreadyNoted;
    } else {
      jobIDs << entry.jobID;
    }
  }
  return jobIDs;
}

// Stores the batch's ready jobs in one transaction, then binds and notes them in the history as
// the sync does once an upload is verified: the portal first, so that a failure between the two
// leaves jobs the portal holds, which the next seeding (or upload) finds held by their capture ids.
void storeBatch(QVDPortal::PortalState& portal, PortalStandInStore& store, const Account& account,
                const QList<Prepared>& batch, Outcome& outcome) {
  QList<PortalStandInStore::PackedQcJob> ready;
  QStringList jobIDs;
  for (const Prepared& job : batch) {
    if (!job.packed) {
      outcome.leftOut << QStringLiteral("%1: %2").arg(job.jobID, job.why);
      continue;
    }
    ready << *job.packed;
    jobIDs << job.jobID;
  }
  const auto held = store.addUploadedQcJobs(ready);
  QList<T7NApp::UploadedHistoryJob> notes;
  for (qsizetype i = 0; i < held.size(); ++i) {
    const auto& [record, created] = held.at(i);
    if (!T7NApp::BindHistoryJobToWorkspace(portal, jobIDs.at(i), account.workspaceID)) {
      outcome.leftOut << QStringLiteral("%1: stored on the portal, but it could not be bound to the workspace in the "
                                        "history; the content sync binds it.")
                             .arg(jobIDs.at(i));
      continue;
    }
    notes.append({jobIDs.at(i), record.value(QLatin1String("job_id")).toString(),
                  record.value(QLatin1String("updated_at")).toString()});
    ++(created ? outcome.stored : outcome.held);
  }
  T7NApp::MarkHistoryJobsUploaded(portal, account.workspaceID, notes);
}

}  // namespace

Outcome seedHistory(QVDPortal::PortalState& portal, PortalStandInStore& store, const Progress& progress) {
  const Account account = accountOf(portal, store);
  Outcome outcome;
  const bool owned = portal.SelectedWorkspace()->IsOwnedWorkspace();
  const QStringList jobIDs = jobsToSend(portal, account.workspaceID, owned, outcome);
  for (qsizetype first = 0; first < jobIDs.size(); first += kBatch) {
    const QList<Prepared> batch = QtConcurrent::blockingMapped<QList<Prepared>>(
        jobIDs.mid(first, kBatch), [&portal, &account](const QString& jobID) { return prepare(portal, jobID, account); });
    storeBatch(portal, store, account, batch, outcome);
    if (progress) progress(first + batch.size(), jobIDs.size());
  }
  return outcome;
}

}  // namespace PortalStandInSeed
