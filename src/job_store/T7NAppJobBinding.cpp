// Measured jobs kept in step with the portal workspace they belong to: bound to it and its
// creator, and renamed or given a new comment as the portal's record of them is.

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "job_history/HistorySearchSupport.h"
#include "portal_state/QVDPortal.h"
#include "job_store/JobStore.h"
#include "job_store/T7NAppJobsSupport.h"

namespace T7NApp {

namespace {

constexpr qsizetype kMaxPortalNameLength = 160;
constexpr qsizetype kMaxPortalCommentLength = 5000;

// The record as compact JSON text in UTF-8, as it is stored.
QByteArray compactJson(const QJsonObject& record) { return QJsonDocument(record).toJson(QJsonDocument::Compact); }

qsizetype characterCount(const QString& text) { return text.toUcs4().size(); }

// The workspace and creator recorded in a job's row.
struct Binding {
  QString workspaceID;  // trimmed
  QString creator;      // trimmed, lower-cased
};

// What the job's rows hold: the first row's binding, and whether every row holds exactly the
// workspace, creator and e-mail given (a NULL holds none); none without a row. One reading of the
// search's index of the job's columns, which holds all three: the upload and every search of the
// portal's history ask this of every job they bind.
struct StoredBinding {
  Binding first;
  bool holdsGiven = true;
};
std::optional<StoredBinding> storedBinding(Sqlite::Connection& database, const QString& jobID,
                                           const QStringList& given) {
  Sqlite::Statement query = database.prepare(
      QStringLiteral("select workspace_id, created_by_user_id, created_by_email from history where id = ?"));
  query.bindText(1, jobID);
  std::optional<StoredBinding> stored;
  while (query.step()) {
    if (!stored) stored = StoredBinding{{query.columnText(0).trimmed(), NormalizedUserID(query.columnText(1))}};
    for (int column = 0; column < int(given.size()); ++column)
      if (query.isNull(column) || query.columnText(column) != given[column]) stored->holdsGiven = false;
  }
  return stored;
}

}  // namespace

bool BindHistoryJobToWorkspace(QVDPortal::PortalState& portal, const QString& jobIDText,
                               const QString& workspaceIDText) {
  try {
    // Found by its identifier through the search's index: the upload binds every job it walks
    // again, and without the index each lookup reads the whole history with the jobs' records.
    const auto database = HistorySearchSupport::searchableHistory(portal);
    if (!database) return false;
    const QString jobID = jobIDText.trimmed();
    const QString workspaceID = workspaceIDText.trimmed();
    const QString creator = NormalizedUserID(portal.ActiveHistoryCreatorUserID());
    const QString email = portal.ActiveHistoryCreatorEmail().trimmed();
    if (jobID.isEmpty() || workspaceID.isEmpty() || creator.isEmpty()) return false;

    const auto lock = database->lock();
    const QStringList given{workspaceID, creator, email};
    const auto before = storedBinding(*database, jobID, given);
    if (!before) return false;
    // A job never moves to another workspace or changes creator.
    if (!before->first.workspaceID.isEmpty() && !sameIgnoringCase(before->first.workspaceID, workspaceID)) return false;
    if (!before->first.creator.isEmpty() && !sameIgnoringCase(before->first.creator, creator)) return false;

    // A row that holds these values already is left alone: searching the portal's history binds
    // the page's jobs again each time, and rewriting them would cost a write to disk for each.
    if (before->holdsGiven) return true;
    runWithTexts(*database,
                 QStringLiteral("update history set workspace_id = ?, created_by_user_id = ?, created_by_email = ? "
                                "where id = ?"),
                 {workspaceID, creator, email, jobID});
    const auto after = storedBinding(*database, jobID, given);
    return after && sameIgnoringCase(after->first.workspaceID, workspaceID) &&
           sameIgnoringCase(after->first.creator, creator);
  } catch (const std::exception&) {
    return false;
  }
}

bool UpdateHistoryJobFromPortal(QVDPortal::PortalState& portal, const QString& jobIDText,
                                const QString& workspaceIDText, const QString& creatorText, const QString& jobNameText,
                                const QString& commentText) {
  const auto database = HistorySearchSupport::searchableHistory(portal);
  if (!database) return false;
  const QString jobID = jobIDText.trimmed();
  const QString workspaceID = workspaceIDText.trimmed();
  const QString creator = NormalizedUserID(creatorText);
  const QString jobName = jobNameText.trimmed();
  const QString comment = commentText.trimmed();
  if (jobID.isEmpty() || workspaceID.isEmpty() || creator.isEmpty() || jobName.isEmpty()) return false;
  if (characterCount(jobName) > kMaxPortalNameLength || characterCount(comment) > kMaxPortalCommentLength) return false;
  const QString title = jobName.toLower();

  try {
    const auto lock = database->lock();
    Sqlite::Statement query = database->prepare(QStringLiteral(
        "select title, comment, data, workspace_id, created_by_user_id from history where id = ?"));
    query.bindText(1, jobID);
    if (!query.step()) return true;  // no local copy to bring up to date
    if (!sameIgnoringCase(query.columnText(3).trimmed(), workspaceID) ||
        !sameIgnoringCase(NormalizedUserID(query.columnText(4)), creator))
      return false;
    const QString storedTitle = query.columnText(0);
    const QString storedComment = query.columnText(1);
    const QJsonDocument document = QJsonDocument::fromJson(query.columnText(2).toUtf8());
    query.reset();
    if (!document.isObject()) return false;
    QJsonObject record = document.object();
    if (sameIgnoringCase(storedTitle, title) && sameIgnoringCase(storedComment, comment) &&
        sameIgnoringCase(record.value(QLatin1String("name")).toString(), jobName) &&
        sameIgnoringCase(record.value(QLatin1String("notes")).toString(), comment))
      return true;

    record.insert(QStringLiteral("name"), jobName);
    record.insert(QStringLiteral("notes"), comment);
    Sqlite::Transaction transaction(*database);
    runWithTexts(*database,
              QStringLiteral("update history set title = ?, comment = ?, data = ? where id = ? and workspace_id = ? and "
                             "created_by_user_id = ?"),
              {title, comment, QString::fromUtf8(compactJson(record)), jobID, workspaceID, creator});
    transaction.commit();

    Sqlite::Statement check = database->prepare(QStringLiteral("select title, comment from history where id = ?"));
    check.bindText(1, jobID);
    return check.step() && sameIgnoringCase(check.columnText(0), title) && sameIgnoringCase(check.columnText(1), comment);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace T7NApp
