// The cloud history as the local history search and suggestions see it: the portal jobs of the
// held page, their creators, the creator options and the cloud history values.

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include "model/PatchSet.h"
#include "portal/state/QVDPortalModule.h"

using QVDPortal::Module::userKey;

namespace QVDPortal {

namespace {

// A copy of the held page when it is a valid page of the workspace.
std::optional<QJsonObject> matchingPage(const QString& workspaceID) {
  // Works on one copy, so the page that is checked is the page that is returned, even if the held
  // one is replaced meanwhile.
  const auto held = Module::heldSearchPage();
  if (!held.page || !HistorySearchPageMatches(*held.page, workspaceID)) return std::nullopt;
  return held.page;
}

// A visible record of the held page with a capture id, as RemoteHistoryJobs reads it.
struct PageRecord {
  QJsonObject record;
  QString creator;  // normalised
  // The capture id in the form JobCaptureID gives it, never empty; the local job lookup and the
  // record check below both use this form.
  QString capture;
};

// Display name and e-mail joined when both are there and differ; else whichever is there.
QString creatorLabel(const QString& name, const QString& email) {
  // The comparison ignores case, so "Lab" with "LAB" gives just "Lab", while two different texts
  // are joined by a dash.
  if (!name.isEmpty() && !email.isEmpty() && name.toLower() != email.toLower())
    return name + QStringLiteral(" \u2014 ") + email;
  if (!name.isEmpty()) return name;
  if (!email.isEmpty()) return email;
  return QStringLiteral("Workspace user");
}

}  // namespace

// Works in two passes. The first collects the visible records of the page and their capture ids,
// so that the local jobs can be looked up in one call; the second finds each full record in the
// cache, checks it against its page entry and turns it into a job. A record that fails a check is
// skipped without ending the pass, so the result keeps the page's order but may be shorter than
// the page.
QList<std::shared_ptr<PatchSet>> RemoteHistoryJobs() {
  QList<std::shared_ptr<PatchSet>> jobs;
  try {
    const QString workspaceID = HistoryWorkspaceID();
    const auto workspace = SelectedWorkspace();
    const auto cache = Cache();
    if (workspaceID.isEmpty() || !workspace || !cache) return jobs;
    const auto page = matchingPage(workspaceID);
    if (!page) return jobs;

    QList<PageRecord> records;
    QSet<QString> captures;
    for (const QJsonValue& entry : page->value(QLatin1String("records")).toArray()) {
      if (!entry.isObject()) continue;
      const QJsonObject record = entry.toObject();
      const QString creator = userKey(record.value(QLatin1String("created_by")));
      // Hidden creators are dropped before the lookup, so their jobs are neither bound to the
      // workspace nor read from the cache.
      if (creator.isEmpty() || !HistoryCreatorIsVisible(creator)) continue;
      const QString capture = JobCaptureID(record.value(QLatin1String("capture_id")).toString());
      if (capture.isEmpty()) continue;
      records.append({record, creator, capture});
      captures.insert(capture);
    }
    // Only the local jobs of the page's captures: a page costs its own jobs, not the history's.
    const LocalHistory local = Module::localHistory();
    // The lookup is a callback that may not be set, and an empty set of captures needs no call.
    // Either way the table is empty and each record below is treated as having no local job.
    const QHash<QString, QString> localJobs =
        local.JobIDsForCaptures && !captures.isEmpty()
            ? local.JobIDsForCaptures(workspaceID, workspace->IsOwnedWorkspace(), captures)
            : QHash<QString, QString>();

    // Read once before the loop, so that every record of the page is filed and compared under the
    // same account.
    const QString email = RememberedEmail();
    const QString user = AuthenticatedUserID();
    for (const PageRecord& listed : records) {
      const QString localJob = localJobs.value(listed.capture);
      // The portal holds this job of the signed-in user: its local copy belongs to the workspace.
      if (!localJob.isEmpty() && listed.creator == user && local.BindJobToWorkspace)
        local.BindJobToWorkspace(localJob, workspaceID);

      const QJsonValue summary = listed.record.value(QLatin1String("summary_snapshot"));
      // The binding above has already happened by now: a job whose summary or full record is
      // missing still joins the workspace, it is just not listed.
      if (!summary.isObject()) continue;
      // A patch count of 24 gives 24; a missing one, the text "24" or 24.5 gives 0.
      const qint64 patchCount = summary.toObject().value(QLatin1String("patch_count")).toInteger(0);
      // A job known locally is filed under its local id, any other under its capture id without
      // hyphens, so "ab-12-cd" is looked up as "ab12cd". The copy is needed because remove changes
      // the string in place and the listed record is const.
      const QString cacheKey = localJob.isEmpty() ? QString(listed.capture).remove(QLatin1Char('-')) : localJob;
      const QJsonValue full = cache->LoadJobRecord(email, workspaceID, cacheKey);
      if (!JobRecordMatches(full, workspaceID, listed.capture, patchCount, false, {})) continue;
      const QJsonObject fullRecord = full.toObject();
      // The cached record must name the same job as the page entry. Ids are compared trimmed but
      // with case respected, and two missing ids count as equal.
      if (fullRecord.value(QLatin1String("job_id")).toString().trimmed() !=
          listed.record.value(QLatin1String("job_id")).toString().trimmed())
        continue;
      // Both sides are in userKey form, so case and outer spaces do not matter. This keeps a
      // cached record with another creator from being shown under a creator who passed the
      // visibility check.
      if (userKey(fullRecord.value(QLatin1String("created_by"))) != listed.creator) continue;
      // A record that cannot be turned into a job gives a null pointer and is left out, so callers
      // get no null entries.
      if (auto job = PatchSetFromPortalJobRecord(fullRecord)) jobs.append(job);
    }
  } catch (const std::exception&) {
    // The jobs gathered so far are the answer.
  }
  return jobs;
}

// Looks through the held page for the job's capture and describes who created it; the cache must
// exist but is not read. The result always has "user_id", while the name and e-mail are added only
// when the page's details belong to that user.
std::optional<QJsonObject> RemoteHistoryCreator(const QString& jobID) {
  try {
    const QString workspaceID = HistoryWorkspaceID();
    const QString capture = JobCaptureID(jobID);
    if (workspaceID.isEmpty() || capture.isEmpty() || !Cache()) return std::nullopt;
    const auto page = matchingPage(workspaceID);
    if (!page) return std::nullopt;
    for (const QJsonValue& entry : page->value(QLatin1String("records")).toArray()) {
      const QJsonObject record = entry.toObject();
      // Both ids go through JobCaptureID first, so they are compared in the same form.
      if (JobCaptureID(record.value(QLatin1String("capture_id")).toString()) != capture) continue;
      const QString creator = userKey(record.value(QLatin1String("created_by")));
      // The first record with this capture decides: when its creator is missing or hidden, the
      // answer is nothing and later records are not tried.
      if (creator.isEmpty() || !HistoryCreatorIsVisible(creator)) return std::nullopt;
      QJsonObject result{{QStringLiteral("user_id"), creator}};
      const QJsonValue about = record.value(QLatin1String("creator"));
      // The details are a separate object with their own user id. Without this check the name of
      // one user could be attached to the id of another.
      if (about.isObject() && userKey(about.toObject().value(QLatin1String("user_id"))) == creator) {
        result.insert(QStringLiteral("display_name"), about.toObject().value(QLatin1String("display_name")).toString().trimmed());
        result.insert(QStringLiteral("verified_email"), about.toObject().value(QLatin1String("verified_email")).toString().trimmed());
      }
      return result;
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

QList<QPair<QString, QString>> VisibleHistoryCreatorOptions() {
  QList<QPair<QString, QString>> options;
  try {
    const QString workspaceID = HistoryWorkspaceID();
    if (workspaceID.isEmpty() || !Cache()) return options;
    // The suggestion data comes first, and the held page is used only when there is none.
    // Suggestion data without a creator list therefore gives no options; it does not fall back to
    // the page.
    std::optional<QJsonObject> source = CloudHistorySuggestionData();
    if (!source) source = matchingPage(workspaceID);
    if (!source) return options;
    const QJsonValue creators = source->value(QLatin1String("creator_options"));
    if (!creators.isArray()) return options;
    for (const QJsonValue& entry : creators.toArray()) {
      if (!entry.isObject()) continue;
      const QJsonObject creator = entry.toObject();
      const QString user = userKey(creator.value(QLatin1String("user_id")));
      if (user.isEmpty() || !HistoryCreatorIsVisible(user)) continue;
      // The first half is the normalised id, to compare with; the second is the label to show.
      options.append({user, creatorLabel(creator.value(QLatin1String("display_name")).toString().trimmed(),
                                         creator.value(QLatin1String("verified_email")).toString().trimmed())});
    }
  } catch (const std::exception&) {
  }
  return options;
}

// Sums up who is looking at which workspace with which rights. User "u7" in workspace "w1", not
// owned but with the right to view all history, gives "w1:u7:False:True". A change of account,
// workspace or right changes the text, so suggestion data held under the old one stops matching.
// Empty when there is no workspace, history workspace or user.
QString HistorySuggestionAccessKey() {
  const auto workspace = SelectedWorkspace();
  const QString user = AuthenticatedUserID();
  if (!workspace || HistoryWorkspaceID().isEmpty() || user.isEmpty()) return {};
  const auto flag = [](bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); };
  return QStringList{workspace->ID, user, flag(workspace->IsOwnedWorkspace()), flag(workspace->CanViewAllHistory)}.join(
      QLatin1Char(':'));
}

std::optional<QJsonObject> CloudHistorySuggestionData() {
  try {
    const auto data = Module::heldSuggestionData();
    if (!data || !HistorySearchReady()) return std::nullopt;
    const QString key = HistorySuggestionAccessKey();
    // The empty key must be ruled out first: data without a "scope" reads as an empty text and
    // would otherwise match it.
    if (key.isEmpty() || data->value(QLatin1String("scope")).toString().compare(key, Qt::CaseInsensitive) != 0)
      return std::nullopt;
    return data;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace QVDPortal
