#pragma once

#include "portal/PortalClient.h"

#include <QJsonObject>
#include <QThread>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "portal/QVDPortalConnection.h"
#include "portal_cache/HistoryValues.h"

namespace T7NApp {
struct PortalHistoryValueCounts;
}

// A thread that runs one portal job, records its outcome and posts progress and its completion
// to the user-interface thread as small dictionaries (queued signal). Made for one job, never
// reused. A job that throws is recorded as failed and still posts its completion, so its slot
// is freed. Nothing is posted once the portal module shuts down or the worker is stopped.
class QVDPortalWorker : public QThread {
  Q_OBJECT
public:
  enum class WorkTypes {
    PortalSignIn = 0,
    ContextRefresh = 1,
    ContentSync = 3,
    HistorySearch = 4,
    SettingsSave = 5,
    ManagedVariantPrefetch = 6,
    HistorySuggestions = 7
  };

  // The client whose job this is, and whose portal state the job reads and writes; it outlives
  // the worker (it stops its workers as it goes).
  QVDPortalWorker(WorkTypes work, QVDPortal::PortalClient& client);
  ~QVDPortalWorker() override;

  // Posts nothing more; the thread finishes its current request (aborted at shutdown) and then
  // deletes itself.
  void Stop();
  // Stops every live worker and waits for their threads (after the requests were aborted).
  static void StopAll();
  // The same for the live workers of one client: another client's work goes on.
  static void StopAllOf(const QVDPortal::PortalClient& client);

  // A job for the work types the portal module does not run itself (the history's filter values,
  // tests): the run on this thread, and what is told on the user-interface thread of the updates
  // it posts (AddUserInterfaceUpdate) and of its completion, in place of the portal's own
  // handling. Set by whoever made the worker, before its start.
  std::function<bool(QVDPortalWorker&, QString& message)> Job;
  std::function<void(QVDPortalWorker*, const QVariantMap& update)> JobProgress;
  std::function<void(QVDPortalWorker*)> JobFinished;

  // Work type 1: what the user-interface thread gave the refresh and what the worker fetched.
  // Succeeded and ErrorMessage end as what that thread made of it (QVDPortal::WorkerFinished).
  QVDPortal::ContextRefresh Context;
  // Every job but the sign-in and the refresh (which falls back to the offline snapshot) first
  // renews the access token when it is no longer usable, and the content-sync loop again before
  // each pass; a request the portal refuses renews it too (CreateAPIClient). Set when the portal
  // refused a renewal, so the sign-in is gone.
  bool AccessRenewalRefused = false;
  QString ErrorMessage;
  // Work type 7, filled before the start: the access key the values are collected for, the
  // account's e-mail, the history workspace and, on a forced reload, the values loaded before.
  // Without them the run takes those an earlier run of the program kept. The collected values
  // are written by the run. Both are held as values, not as text: writing out and reading back a
  // hundred thousand jobs' values took the user-interface thread a while.
  QString HistorySuggestionEmail;
  std::optional<QVDPortal::HistoryValues> HistorySuggestionPrevious;
  QVDPortal::ReloadReach HistorySuggestionReach = QVDPortal::ReloadReach::EveryPage;
  // The upload marks of the previous values and of this collection's.
  QVDPortal::ValuesUploadMarks HistorySuggestionPreviousUploadMarks;
  QVDPortal::ValuesUploadMarks HistorySuggestionUploadMarks;
  std::optional<QVDPortal::HistoryValues> HistorySuggestionResult;
  // Set when the result is the previous values, taken whole because the first page showed them
  // current: neither counted again nor handed to the lists again.
  bool HistorySuggestionUnchanged = false;
  // The collected values counted for the filter lists, on this thread.
  std::shared_ptr<const T7NApp::PortalHistoryValueCounts> HistorySuggestionCounts;
  QString HistorySuggestionScope;
  QString HistorySuggestionWorkspaceID;
  // Work type 4: the page the history search returns, written by its run, and whom its end is
  // told, on the user-interface thread (QVDPortal::HistorySearchWorkerFinished).
  std::optional<QVDPortal::HistoryPage> HistoryPageResult;
  std::function<void(bool success, const QString& message, const std::optional<QVDPortal::HistoryPage>& page)>
      HistorySearchEnded;
  QString PortalEmail;
  QString PortalPassword;  // emptied right after the sign-in request
  QString SignInResponse;
  bool Succeeded = false;
  const WorkTypes Work;
  QVDPortal::PortalClient& Client;
  QVDPortal::PortalState& State;  // the client's
  QString WorkspacesResponse;

  void AddUserInterfaceUpdate(const QVariantMap& update);

signals:
  // Work type 0: the sign-in window's completion.
  void PortalSignInFinished(QVDPortalWorker* worker);
  void UserInterfaceUpdate(const QVariantMap& update);

protected:
  void run() override;

private slots:
  void Event_UserInterfaceUpdate(const QVariantMap& update);

private:
  bool runJob(QString& message);
  // Every work type but the sign-in and the context refresh.
  bool runSignedInJob(QString& message);
  // Work type 3: passes until one finds nothing left or fails, posting the units done.
  bool runContentSync(QString& message);
  // Rests after a content-sync unit that took `unitMilliseconds`; false when the worker was stopped.
  bool restAfterUnit(qint64 unitMilliseconds);
  std::atomic<bool> mStopped{false};
};
