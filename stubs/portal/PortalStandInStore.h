#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "database/Sqlite.h"

// The stand-in portal's data, kept in one SQLite file: accounts with salted password hashes,
// tokens kept only as hashes with their expiry, workspaces with their members and rights, each
// workspace's settings and library lists, and the colours of its colour libraries. Used on the
// thread that made it.
class PortalStandInStore {
public:
  explicit PortalStandInStore(const QString& file);

  struct Tokens {
    QString accessToken;
    QString refreshToken;
    qint64 expiresIn = 0;
  };
  struct Member {
    QString role = QStringLiteral("member");  // "owner", "admin" or "member"
    bool isDefault = false;
    bool canModifyLibraries = false;
    bool canViewAllHistory = false;
  };

  // A new account with a fresh UUID, or the one given (a benchmark's history names its creator);
  // the e-mail is kept trimmed and lower-cased.
  QString addAccount(const QString& email, const QString& password, const QString& id = {});
  // A new workspace with a fresh UUID, or the one given, owned by the account, which becomes its
  // first member.
  QString addWorkspace(const QString& displayName, const QString& ownerID, const QString& id = {});
  void addMember(const QString& workspaceID, const QString& accountID, const Member& member);
  void removeMember(const QString& workspaceID, const QString& accountID);
  void setSettings(const QString& workspaceID, const QJsonObject& settings);
  // kind "libraries" (managed) or "color-libraries".
  void setLibraries(const QString& workspaceID, const QString& kind, const QJsonArray& libraries);
  bool hasAccounts();

  std::optional<QString> accountWithPassword(const QString& email, const QString& password);
  QString accountEmail(const QString& accountID);
  Tokens issueTokens(const QString& accountID, qint64 accessLifetimeSeconds);
  std::optional<QString> accountOfAccessToken(const QString& token);
  // Spends the refresh token: it is good once.
  std::optional<QString> redeemRefreshToken(const QString& token);
  void expireAccessTokens();

  QJsonArray workspacesOf(const QString& accountID);
  std::optional<Member> membership(const QString& workspaceID, const QString& accountID);
  QJsonObject settings(const QString& workspaceID);
  QJsonArray libraries(const QString& workspaceID, const QString& kind);

  // The workspace's colour libraries as the REST calls change them: each change rewrites the
  // library's entry in the "color-libraries" list ("updated_at", "color_count"), so that the
  // list shows it. Ids compare letter case aside; an unknown workspace, library or colour gives
  // none (or false).
  std::optional<QJsonObject> createColorLibrary(const QString& workspaceID, const QString& displayName);
  std::optional<QJsonObject> renameColorLibrary(const QString& workspaceID, const QString& libraryID,
                                                const QString& displayName);
  bool deleteColorLibrary(const QString& workspaceID, const QString& libraryID);
  // The colour record: the payload with "color_id", "library_id" and "created_at".
  std::optional<QJsonObject> addColor(const QString& workspaceID, const QString& libraryID, const QJsonObject& payload);
  std::optional<QJsonObject> renameColor(const QString& workspaceID, const QString& libraryID, const QString& colorID,
                                         const QString& displayName);
  bool deleteColor(const QString& workspaceID, const QString& libraryID, const QString& colorID);
  // The library's colour records in the order they were added.
  QJsonArray colors(const QString& workspaceID, const QString& libraryID);

  // A listed library of that kind ("libraries" or "color-libraries"), ids compared letter case
  // aside; none when the workspace does not list it.
  std::optional<QJsonObject> listedLibrary(const QString& workspaceID, const QString& kind, const QString& libraryID);
  // A page of a colour library's colour records in the order they were added, and their number.
  QJsonArray colorsPage(const QString& workspaceID, const QString& libraryID, qint64 offset, qint64 limit);
  qint64 colorCount(const QString& workspaceID, const QString& libraryID);
  // A managed library's colour references under one measurement condition, appended in order
  // after those already kept; a page of them in that order, and their number
  // (PortalStandInStoreLibraries.cpp).
  void addReferences(const QString& workspaceID, const QString& libraryID, const QString& condition,
                     const QJsonArray& references);
  QJsonArray references(const QString& workspaceID, const QString& libraryID, const QString& condition,
                        qint64 offset, qint64 limit);
  qint64 referenceCount(const QString& workspaceID, const QString& libraryID, const QString& condition);
  // The bytes of a managed library's artifact, served under its download name.
  void setArtifactFile(const QString& downloadName, const QByteArray& bytes);
  std::optional<QByteArray> artifactFile(const QString& downloadName);

  // QC jobs, as full records ("workspace_id" and "job_id" among them), in the order they were
  // added; a record of a job id already there replaces it and goes last (PortalStandInStoreJobs.cpp).
  void addQcJob(const QJsonObject& record);
  void addQcJobs(const QList<QJsonObject>& records);
  // Every full record of the workspace (tests; a large workspace costs a read of every record).
  QList<QJsonObject> qcJobs(const QString& workspaceID);
  std::optional<QJsonObject> qcJob(const QString& workspaceID, const QString& jobID);
  // The search's criteria: texts a job's holds letter case aside ("color" any patch name,
  // "metadata" any field value), the creator, and ISO times bounding "measured_at" (both
  // included); an empty one does not filter. onlyCreator limits to one creator's jobs (a member
  // who may not view all history).
  struct QcJobCriteria {
    QString job, comments, color, metadata, userID, from, to;
    QString onlyCreator;
  };
  // A page of the jobs found, newest "measured_at" first (then in the order added), in their
  // search form (without "job_snapshot" and "metadata"), as the file keeps it: compact JSON and
  // the creator folded; the number found; and each creator among them once, as "creator" of
  // their newest job.
  struct Listing {
    QByteArray json;
    QString creatorKey;
  };
  struct QcJobPage {
    QList<Listing> listings;
    qint64 total = 0;
    QJsonArray creatorOptions;
    QList<QJsonObject> records() const;
  };
  QcJobPage qcJobPage(const QString& workspaceID, const QcJobCriteria& criteria, qint64 offset, qint64 limit);
  // Another user's edit of the job: a new "updated_at" and the next revision.
  void bumpQcJob(const QString& workspaceID, const QString& jobID);

  // --- Colour bars (PortalStandInStoreColorBars.cpp) ---------------------------------------------
  // Full records ("workspace_id", "color_bar_id", "source_app", "source_id", "revision",
  // "display_name", "created_by", "updated_at", "definition") in the order they were created. The
  // pair ("source_app" lower-cased, "source_id") is a bar's identity in its workspace; ids compare
  // letter case aside.
  QList<QJsonObject> colorBars(const QString& workspaceID);
  std::optional<QJsonObject> colorBar(const QString& workspaceID, const QString& colorBarID);
  std::optional<QJsonObject> colorBarOfSource(const QString& workspaceID, const QString& sourceApp,
                                              const QString& sourceID);
  // A new bar at revision 1 from the members "display_name", "source_app", "source_id" and
  // "definition", made by that account (tests: a bar another user or app added); the record.
  QJsonObject addColorBar(const QString& workspaceID, const QJsonObject& members, const QString& createdBy);
  // A change on the portal: the members given replace the record's, the revision moves on by one
  // and "updated_at" is new; none for an unknown bar.
  std::optional<QJsonObject> editColorBar(const QString& workspaceID, const QString& colorBarID,
                                          const QJsonObject& changes);

  // Uploaded QC jobs (PortalStandInStoreJobs.cpp): the workspace's job of a capture id (letter
  // case aside), and an upload stored only when the workspace holds no job of its capture id:
  // the record held afterwards, and whether it is the new one.
  std::optional<QJsonObject> qcJobOfCapture(const QString& workspaceID, const QString& captureID);
  std::pair<QJsonObject, bool> addUploadedQcJob(const QJsonObject& record);

  // A job's summary row: the search's keys and listing.
  struct QcJobSummary {
    QString workspaceKey, jobID, captureKey, creatorKey, measuredAt;
    std::optional<qint64> measuredMs;
    QString nameKey, commentsKey, colorsKey, metadataKey;
    QByteArray creator;  // compact JSON; null when the record names none
    QByteArray listing;  // the search form, compact JSON
  };
  // A full record made ready for the file: compressed, with its summary. The costly part of
  // storing a job, and safe on any thread, so that many uploads can be made ready at once.
  struct PackedQcJob {
    QJsonObject record;
    QByteArray packed;
    QcJobSummary summary;
  };
  static PackedQcJob packQcJob(const QJsonObject& record);
  // Uploads stored as addUploadedQcJob stores each, all in one transaction: for each, in order,
  // the record held afterwards and whether it is the new one.
  QList<std::pair<QJsonObject, bool>> addUploadedQcJobs(const QList<PackedQcJob>& jobs);

private:
  // The workspace's id as stored, or none when there is no such workspace.
  std::optional<QString> workspaceKey(const QString& workspaceID);
  // Edits the listed colour library with that id (an edit answering false removes it), stamps
  // the time of the change and stores the list; the entry as edited, or none when not listed.
  std::optional<QJsonObject> editColorLibrary(const QString& workspaceID, const QString& libraryID,
                                              const std::function<bool(QJsonObject&)>& edit);

  // The QC jobs' tables, with a summary for every job that has none yet.
  void openQcJobs();
  static QcJobSummary summaryOf(const QJsonObject& record);
  // A job's full record and its summary, outside a transaction of their own.
  void storeQcJob(const PackedQcJob& job);
  void storeQcJobSummary(qint64 rowid, const QcJobSummary& summary);

  QString storeToken(const QString& kind, const QString& accountID, qint64 lifetimeSeconds);
  std::optional<QString> tokenAccount(const QString& kind, const QString& token, bool spend);

  std::unique_ptr<Sqlite::Connection> mDb;
  // The number found and the creators of the last few searches, while the file has not changed:
  // paging through a hundred thousand jobs asks for them two hundred times, and each is a walk of
  // them all. A few, not one: the program asks for the newest jobs (its search page's values)
  // between an operator's searches, which would push the operator's search out every time.
  struct QcJobFindings {
    QString search;
    std::pair<qint64, qint64> changeMark;
    qint64 total = 0;
    QJsonArray creatorOptions;
    // Where the last page served of this search ended: the offset after it and its last job.
    qint64 pageEnd = -1;
    QString lastMeasuredAt;
    qint64 lastRow = -1;
  };
  QList<QcJobFindings> mLastFindings;  // the latest last
};
