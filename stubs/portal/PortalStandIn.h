#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "PortalStandInStore.h"

class QTcpSocket;
class PortalHttpListener;

// A stand-in for the portal back end on 127.0.0.1: the token calls, the workspace list, the
// settings (read and change), the two library lists of a workspace with the pages of their
// colours (stubs/portal/PROTOCOL.md), and creating, renaming and
// deleting its colour libraries and their colours, importing a file's colours, as the portal client speaks them. Every call
// must carry the publishable key in "apikey"; REST calls a bearer token (401) of a member of the
// workspace asked for (403); changes to colour libraries the member's right to modify them (403
// "LIBRARY_READ_ONLY") and a known library or colour (404). Tests script faults per route and
// read the requests it received. An optional HTTPS listener serves downloads: the managed
// libraries' artifacts, kept in the data file, and addDownload's files.
class PortalStandIn : public QObject {
  Q_OBJECT
public:
  static constexpr auto kDefaultPublishableKey = "orvel_publishable_standin_0123456789abcdefghijklm";
  static constexpr auto kDemoEmail = "demo@orvel.test";
  static constexpr auto kDemoPassword = "orvel-demo";

  // Routes, as faults name them.
  static constexpr auto kPasswordToken = "token.password";
  static constexpr auto kRefreshToken = "token.refresh";
  static constexpr auto kWorkspaces = "workspaces";
  static constexpr auto kSettings = "settings";
  static constexpr auto kSettingsPatch = "settings.patch";
  static constexpr auto kLibraries = "libraries";
  static constexpr auto kLibraryReferences = "libraries.references";  // .../libraries/<library>/references
  static constexpr auto kColorLibraries = "color-libraries";
  static constexpr auto kColorLibrariesPost = "color-libraries.post";
  static constexpr auto kColorLibrariesPatch = "color-libraries.patch";
  static constexpr auto kColorLibrariesDelete = "color-libraries.delete";
  static constexpr auto kColorLibraryColors = "color-libraries.colors";  // GET .../color-libraries/<library>/colors
  static constexpr auto kColorsPost = "colors.post";
  static constexpr auto kColorsPatch = "colors.patch";
  static constexpr auto kColorsDelete = "colors.delete";
  static constexpr auto kImportsPost = "imports.post";  // .../color-libraries/<library>/imports/normalized
  static constexpr auto kDownload = "download";
  static constexpr auto kQcJobs = "qc-jobs";            // the search page
  static constexpr auto kQcJob = "qc-jobs.job";        // one full record
  static constexpr auto kQcJobsPost = "qc-jobs.post";  // the upload
  static constexpr auto kColorBars = "color-bars";            // the catalogue page
  static constexpr auto kColorBar = "color-bars.bar";         // one record
  static constexpr auto kColorBarsPost = "color-bars.post";   // the upload
  static constexpr auto kHealth = "health";                   // GET /auth/v1/health

  struct Fault {
    // EmptyObject: 200 with "{}", an answer without what was asked for. EmptyPage (qc-jobs): a
    // page without records whose total says more follow. CutShort: the route's answer announced
    // whole, half of its body sent, then the connection closed. Drop: the connection closed
    // before any answer; the client's network layer repeats such a request by itself (up to
    // three times over HTTPS), so a Drop meant to reach the client strikes every call until
    // cleared. The kinds below it are answered by the routes that know them (PROTOCOL.md):
    // DropAfterStore (uploads) stores the upload, then closes the connection before the answer;
    // TotalShift (pages) reports a total one higher than the true one; BumpRevision (pages)
    // answers the page, then changes the revision (colour bars) or "updated_at" (jobs) of each
    // record on it, as another user's edit would; Overfull (qc-jobs) answers 501 records for a
    // page of 500. ResetAfterTake (any route): the route does what it was asked, then the
    // connection is reset in place of its answer, as by a proxy or a network that fails just then;
    // the client's network layer may send the request again by itself.
    enum class Kind {
      Status, Html502, Empty204, EmptyObject, ArrayBody, OtherWorkspace, Stall, Drop, EmptyPage, CutShort,
      DropAfterStore, TotalShift, BumpRevision, Overfull, ResetAfterTake
    };
    Fault(Kind kind = Kind::Status, int status = 500, QByteArray body = {}, int times = -1, int after = 0)
        : kind(kind), status(status), body(std::move(body)), times(times), after(after) {}
    Kind kind;
    int status;
    QByteArray body;  // Status: the body sent with the status
    int times;        // how many calls it strikes; -1: every call
    int after;        // calls answered normally before it first strikes
  };

  struct Request {
    QByteArray method;
    QString path;  // percent-encoded as sent, with the query
    QHash<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;
  };

  // The data file is created when missing.
  explicit PortalStandIn(const QString& dataFile, QObject* parent = nullptr);
  ~PortalStandIn() override;

  // Listens on 127.0.0.1 at the port (0: a free one it picks, which it can listen on again after
  // a stop). False when it cannot.
  bool start(quint16 port = 0);
  quint16 port() const;
  QString baseURL() const;

  // Serves addDownload's files over HTTPS with that certificate, on a port the system picks.
  bool startDownloads(const QSslCertificate& certificate, const QSslKey& key);
  QString downloadURL(const QString& name) const;
  void addDownload(const QString& name, const QByteArray& bytes);

  PortalStandInStore& store() { return *mStore; }
  QString publishableKey() const { return mPublishableKey; }
  void setPublishableKey(const QString& key) { mPublishableKey = key; }
  void setAccessTokenLifetime(qint64 seconds) { mAccessLifetime = seconds; }
  // Every access token issued so far stops being accepted (401), as when the portal revokes
  // them before their time; refresh tokens stay good.
  void expireAccessTokens();

  struct Demo {
    QString accountID;
    QString workspaceID;
  };
  // The demo account (kDemoEmail, kDemoPassword) owning one workspace with settings and empty
  // library lists.
  Demo seedDemo();
  // A further workspace with its settings and empty library lists, under a fresh identifier or
  // the one given.
  QString addWorkspace(const QString& displayName, const QString& ownerID, const QString& id = {});
  // A QC job of the workspace as the portal keeps it, by the creator: its capture id, name,
  // comments, measuring time, metadata fields and patches (spot Lab references with samples);
  // the full record, which the store keeps (PortalStandInJobs.cpp).
  struct QcJob {
    QString captureID;
    QString name;
    QString comments;
    QDateTime measuredAt;
    QList<QPair<QString, QString>> metadata;
    QStringList patches;
    QString creatorName;
  };
  QJsonObject addQcJob(const QString& workspaceID, const QString& creatorID, const QcJob& job);
  // Many jobs at once, stored in one transaction (benchmarks); their full records in order.
  QList<QJsonObject> addQcJobs(const QString& workspaceID, const QString& creatorID, const QList<QcJob>& jobs);
  // A managed library listed for the workspace, with `colourCount` spot-ink-like references under
  // each of its conditions, and with artifacts one library file per condition, whose bytes the
  // download listener serves (PortalStandInLibraries.cpp). The same name and count always give
  // the same colours. Answers the listed record.
  struct ManagedLibrary {
    QString displayName;
    int colourCount = 0;
    QStringList conditions = {QStringLiteral("M0")};
    bool withArtifacts = false;
    bool isAvailable = true;
    QString updatedAt = QStringLiteral("2026-11-02T09:30:00Z");
  };
  QJsonObject addManagedLibrary(const QString& workspaceID, const ManagedLibrary& library);
  // A workspace colour library holding `colourCount` colours; answers its id.
  QString addWorkspaceColorLibrary(const QString& workspaceID, const QString& displayName, int colourCount);
  // One library of each kind for the demo run: a managed library with artifacts (M0 and M1), a
  // managed library read as reference pages, and a workspace colour library.
  void seedDemoLibraries(const QString& workspaceID);

  // A portal (or a proxy before it) that drops the "Idempotency-Key" header: every creation is
  // made anew, however often it comes.
  void setIgnoresIdempotencyKeys(bool ignores) { mIgnoresIdempotencyKeys = ignores; }
  void setFault(const QString& route, const Fault& fault) { mFaults.insert(route, fault); }
  void clearFaults() { mFaults.clear(); }
  // Clears the Stall faults and answers each request one holds as if no fault had struck it, as a
  // portal that was slow answers in the end.
  void answerStalled();
  // Called with each request as it arrives, before it is answered: a test can act while a
  // client waits for the answer.
  void setRequestObserver(std::function<void(const Request&)> observer) { mObserver = std::move(observer); }
  // The requests received but the health checks (GET /auth/v1/health), which are counted apart
  // and reach no observer.
  QList<Request> requests() const { return mRequests; }
  void clearRequests() { mRequests.clear(); }
  int healthChecks() const { return mHealthChecks; }

private:
  friend class PortalHttpListener;
  void handle(const Request& request, QTcpSocket* socket, bool secure);
  void answer(const Request& request, QTcpSocket* socket, bool secure);
  bool applyFault(const QString& route, const Request& request, QTcpSocket* socket, QByteArray* workspaceToSwap);
  void reply(QTcpSocket* socket, int status, const QByteArray& body, const QByteArray& contentType = "application/json");
  void replyJson(QTcpSocket* socket, int status, QJsonObject body, const QString& swapWorkspace = {});
  // The same with a "records" member written already (a JSON array, each record with its rights).
  void replyJsonWithRecords(QTcpSocket* socket, int status, QJsonObject body, const QByteArray& records,
                            const QString& swapWorkspace = {});
  void handleToken(const Request& request, QTcpSocket* socket);
  void handleRest(const Request& request, QTcpSocket* socket);
  // A creating request whose "Idempotency-Key" the account used before: the answer it had
  // again (200), or 422 for a key used with another request; false when the route is to answer,
  // its success then held under the key.
  bool answeredAgain(const QString& route, const QString& account, const Request& request, QTcpSocket* socket);
  void handleSettings(const QString& route, const QString& workspaceID, const Request& request,
                      const PortalStandInStore::Member& member, QTcpSocket* socket, const QString& swapWorkspace);
  void handleLibraryChange(const QString& route, const QStringList& parts, const Request& request,
                           const PortalStandInStore::Member& member, QTcpSocket* socket);
  void handleImport(const QStringList& parts, const Request& request, const PortalStandInStore::Member& member,
                    QTcpSocket* socket);
  // The two qc-jobs routes (PortalStandInJobs.cpp).
  // The full record of a job as the store keeps it (PortalStandInJobs.cpp).
  QJsonObject qcJobRecord(const QString& workspaceID, const QString& creatorID, const QcJob& job);
  void handleQcJobs(const QString& route, const QStringList& parts, const Request& request, const QString& account,
                    const PortalStandInStore::Member& member, QTcpSocket* socket, const QString& swapWorkspace);
  void seedDemoJobs(const QString& workspaceID, const QString& accountID);
  // The QC-job upload (PortalStandInJobUpload.cpp).
  void handleQcJobUpload(const QStringList& parts, const Request& request, const QString& account,
                         const PortalStandInStore::Member& member, QTcpSocket* socket, const QString& swapWorkspace);
  // The account asking the REST call now answered, once known: every job record an answer
  // carries ("record", "records") shows its "can_edit" for that account (PortalStandInJobUpload.cpp).
  struct Asking {
    QString account;
    PortalStandInStore::Member member;
  };
  std::optional<Asking> mAsking;
  QJsonObject withJobRights(QJsonObject body) const;
  // A job listing as the page answers it, with the asker's right to edit it.
  QByteArray listingWithJobRights(const PortalStandInStore::Listing& listing) const;
  // The colour-bar catalogue, records and upload (PortalStandInColorBars.cpp).
  void handleColorBars(const QString& route, const QStringList& parts, const Request& request, const QString& account,
                       const PortalStandInStore::Member& member, QTcpSocket* socket, const QString& swapWorkspace);
  void answerColorBarPage(const QString& workspaceID, const Request& request, QTcpSocket* socket,
                          const QString& swapWorkspace);
  void uploadColorBar(const QString& workspaceID, const Request& request, const QString& account, QTcpSocket* socket,
                      const QString& swapWorkspace);
  // The content pages of the sync and the managed-library list with its download addresses
  // (PortalStandInLibraries.cpp).
  void handleContentPage(const QString& route, const QStringList& parts, const Request& request, QTcpSocket* socket,
                         const QString& swapWorkspace);
  QJsonArray servedManagedLibraries(const QString& workspaceID) const;
  void serveDownload(const Request& request, QTcpSocket* socket);

  std::unique_ptr<PortalStandInStore> mStore;
  std::unique_ptr<PortalHttpListener> mApi;
  std::unique_ptr<PortalHttpListener> mDownloads;
  QString mPublishableKey = QString::fromLatin1(kDefaultPublishableKey);
  qint64 mAccessLifetime = 3600;
  QHash<QString, Fault> mFaults;
  QList<Request> mRequests;
  int mHealthChecks = 0;
  std::function<void(const Request&)> mObserver;
  QHash<QString, QByteArray> mFiles;
  struct Stalled {
    QPointer<QTcpSocket> socket;
    Request request;
    bool secure;  // a download, the one route over HTTPS
  };
  QList<Stalled> mStalled;
  struct HeldAnswer {
    QByteArray request;  // method, path and body
    int status;
    QByteArray body;
  };
  QHash<QString, HeldAnswer> mHeldAnswers;  // by account and idempotency key
  QString mIdempotencyKey;                  // of the request being answered, until its success
  QByteArray mIdempotentRequest;
  bool mEmptyPageNext = false;
  bool mCutShortNext = false;
  bool mResetAfterTakeNext = false;
  bool mIgnoresIdempotencyKeys = false;
  // Set by a fault of the kinds the routes answer, taken by the next route that knows it.
  bool mDropAfterStoreNext = false;
  bool mTotalShiftNext = false;
  bool mBumpRevisionNext = false;
  bool mOverfullNext = false;
};
