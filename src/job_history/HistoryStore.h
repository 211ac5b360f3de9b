#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "database/SQLiteHelper.h"
#include "database/Sqlite.h"
#include "job_history/HistoryJobColumns.h"
#include "portal_state/HistoryPage.h"

class PatchSet;
namespace QVDPortal {
class PortalState;
}

// What the job-history engine stands on: the open history database, its schema, the text rule its
// rows are stored and compared in, and who created its jobs. The job store above opens the file
// and offers the connection to the portal state it was given (T7NApp::JobStore); the engine reads
// the history of the state it is handed, so two states given to two stores read two histories.
namespace T7NApp {

using PatchSetPtr = std::shared_ptr<PatchSet>;

// The open measurement-history database "history.db" of the job store `portal` was given to, or
// nullptr when none is open. From any thread.
std::shared_ptr<Sqlite::Connection> history(QVDPortal::PortalState& portal);

// The history's step that makes it searchable (taken once, after an update of the program) tells
// how far it is: thousandths done of the whole, on the opening thread; an open without the step
// tells nothing.
using HistoryProgress = std::function<void(int done, int total)>;

// --- Shared text rules ---------------------------------------------------------------------

// Trimmed, then every letter that has a lower-case form in lower case (all of Unicode). Titles,
// metadata and search criteria are stored and compared in this form.
QString NormalizedText(const QString& text);
// Trimmed and lower-cased, as user identifiers are compared.
inline QString NormalizedUserID(const QString& id) { return NormalizedText(id); }

// --- History database ----------------------------------------------------------------------

// "history.db": tables history, metadata and colors with six indexes, the jobs' own columns apart
// from their records (HistoryJobColumns.h), the search's indexes, the job keys (HistoryJobKeys.h)
// and the usage tables (HistoryUsage.h), schema version 6, with one upgrade step from each of
// versions 1 to 5.
class HistoryUpgradeProgress;

class HistoryDB : public SQLiteHelper {
public:
  static constexpr qint64 kVersion = 6;
  HistoryDB();
  ~HistoryDB() override;

  // Told by the steps from version 4 on, in thousandths of their work, as they go.
  HistoryProgress Progress;

  std::shared_ptr<Sqlite::Connection> GetDatabase(const QString& file, const QString& key, qint64 version) override;

  bool Event_AddInitialData(Sqlite::Connection& database);
  bool Event_CreateTables(Sqlite::Connection& database);
  void Event_Error(SQLiteHelper::SQLErrorType type);
  qint64 Event_Update(Sqlite::Connection& database, qint64 currentVersion);

private:
  std::unique_ptr<HistoryUpgradeProgress> mUpgrade;
  HistoryJobColumns::Source mOpening;  // the file being opened, while it is
};

// --- History creators ----------------------------------------------------------------------
// JobHistory::CreatorLabel and JobHistory::CreatorOptions hand over to these two.

// A creator option: the user identifier (trimmed, lower-case) and its label.
using CreatorOption = QPair<QString, QString>;
// The name under a job: display name, else e-mail, else the remembered e-mail when the signed-in
// user made it, else "Creator not recorded" or "Workspace user". Never empty.
QString CreatorLabelFor(QVDPortal::PortalState& portal, const QString& createdByUserID,
                        const QString& creatorDisplayName, const QString& creatorEmail);
// The creator filter's choices: the signed-in user first, the others by label, with those the
// cloud history values list or, without them, the portal page shown; empty when nobody is signed
// in. Never raises.
QList<CreatorOption> HistoryCreatorOptions(QVDPortal::PortalState& portal,
                                          const std::optional<QVDPortal::HistoryPage>& page);

}  // namespace T7NApp
