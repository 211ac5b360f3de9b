// One real history.db and portal cache used at once, as the program uses them: the
// user-interface thread saving measured jobs, the content sync binding them to the workspace and
// caching their records, the history search bringing portal renames into the local jobs,
// marking them as on the portal and caching the same records; and the same from two programs on
// one home. Nothing may be lost, no operation may fail for want of the file, and no cache record
// may ever be read half-written.

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

#include "portal_cache/QVDCache.h"
#include "job_store/T7NAppFixture.h"
#include "support/ChildProcess.h"
#include "support/MeasuredJob.h"

namespace {

constexpr const char* kSharedRecord = "shared";

// The signed-in account and its workspace.
struct Account {
  QString workspace;
  QString user;
  QString email;
};

// What one program does with the history and the cache of its portal state while it saves `jobs`
// jobs named `prefix` 1, 2, ...; the problems it meets are recorded, so that a run reports them all.
class SharedHistoryWork {
public:
  SharedHistoryWork(T7NApp::JobStore& store, Account account, QString prefix, int jobs)
      : mStore(store), mPortal(store.portal()), mAccount(std::move(account)), mPrefix(std::move(prefix)), mJobs(jobs) {}

  void run() {
    std::thread sync([this] { syncWorker(); });
    std::thread search([this] { searchWorker(); });
    saveOnUserInterfaceThread();
    sync.join();
    search.join();
  }

  QStringList problems() const {
    std::lock_guard guard(mMutex);
    return mProblems;
  }
  QStringList savedIDs() const {
    std::lock_guard guard(mMutex);
    return mSaved;
  }

private:
  static QString renamed(const QString& name) { return name + QStringLiteral(" (portal)"); }
  // A record as large as a real job record, so that writing it takes more than one disk write.
  static QJsonObject record(const QString& jobID, const QString& writer) {
    return {{"capture_id", QVDPortal::JobCaptureID(jobID)},
            {"writer", writer},
            {"job_snapshot", QString(64 * 1024, QChar(u'x'))}};
  }

  void problem(const QString& what) {
    std::lock_guard guard(mMutex);
    if (mProblems.size() < 20) mProblems << what;
  }

  void saveOnUserInterfaceThread() {
    for (int i = 1; i <= mJobs; ++i) {
      const auto stored =
          MeasuredJob::saved(mStore, QStringLiteral("%1 %2").arg(mPrefix).arg(i), 3, {{"Press", mPrefix}});
      std::lock_guard guard(mMutex);
      if (stored) {
        mSaved << stored->ID;
      } else {
        mProblems << QStringLiteral("job %1 was not saved").arg(i);
      }
    }
    mSaving = false;
  }

  // A content-sync run: the upload list read once, then each job of this program bound and its
  // record cached, until every saved job went through.
  void syncWorker() {
    QSet<QString> done;
    while (mSaving || done.size() < savedIDs().size()) {
      for (const auto& job : T7NApp::HistoryJobsForPortal(mPortal, mAccount.workspace, true)) {
        if (!job->Name.startsWith(mPrefix) || done.contains(job->ID)) continue;
        if (!T7NApp::BindHistoryJobToWorkspace(mPortal, job->ID, mAccount.workspace))
          problem("binding " + job->ID + " failed");
        cacheAndReadBack(job->ID, "sync");
        done.insert(job->ID);
      }
      QThread::msleep(5);
    }
  }

  // A history search: the page's jobs found by capture id, the portal's rename brought into each,
  // the jobs marked as on the portal and their records cached.
  void searchWorker() {
    QSet<QString> done;
    while (mSaving || done.size() < savedIDs().size()) {
      QSet<QString> captures;
      for (const QString& id : savedIDs()) captures.insert(QVDPortal::JobCaptureID(id));
      const auto local = T7NApp::HistoryJobIDsForCaptures(mPortal, mAccount.workspace, true, captures);
      QHash<QString, QString> onPortal;
      for (auto entry = local.begin(); entry != local.end(); ++entry) {
        if (done.contains(entry.value())) continue;
        if (!T7NApp::UpdateHistoryJobFromPortal(mPortal, entry.value(), mAccount.workspace, mAccount.user,
                                                renamedName(entry.value()), "checked at the press"))
          problem("renaming " + entry.value() + " failed");
        onPortal.insert(entry.key(), "portal-" + entry.value());
        cacheAndReadBack(entry.value(), "search");
        done.insert(entry.value());
      }
      if (!onPortal.isEmpty() && !T7NApp::MarkHistoryJobsOnPortal(mPortal, mAccount.workspace, true, onPortal))
        problem("marking jobs on the portal failed");
      QThread::msleep(5);
    }
  }

  QString renamedName(const QString& jobID) const {
    std::lock_guard guard(mMutex);
    return renamed(QStringLiteral("%1 %2").arg(mPrefix).arg(mSaved.indexOf(jobID) + 1));
  }

  // Both workers write the job's record and one record every worker of every program writes; a
  // read right after must find a whole record, whoever wrote last.
  void cacheAndReadBack(const QString& jobID, const QString& writer) {
    const auto cache = mPortal.Cache();
    for (const QString& key : {jobID, QString(kSharedRecord)}) {
      if (!cache->SaveJobRecord(mAccount.email, mAccount.workspace, key, record(key, writer)))
        problem("caching " + key + " failed");
      const QJsonValue read = cache->LoadJobRecord(mAccount.email, mAccount.workspace, key);
      if (!read.isObject() || read.toObject().value("job_snapshot").toString().size() != 64 * 1024)
        problem("the record of " + key + " was read torn");
    }
  }

  T7NApp::JobStore& mStore;
  QVDPortal::PortalState& mPortal;
  const Account mAccount;
  const QString mPrefix;
  const int mJobs;
  std::atomic<bool> mSaving{true};
  mutable std::mutex mMutex;
  QStringList mSaved;
  QStringList mProblems;
};

class HistorySharedUseTest : public T7NAppTest {
protected:
  void SetUp() override {
    T7NAppTest::SetUp();
    signIn();
    start();
    ASSERT_TRUE(jobStore.history());
  }

  static Account account() { return {kWorkspace, kUser, kEmail}; }

  // Every job of the program is in the history once, bound, renamed by the portal and marked as
  // on it, and its cache record is whole.
  void expectEveryJobKept(const QString& prefix, int jobs) {
    auto database = openHistory();
    const QStringList kept =
        rows(*database,
             "select h.title, h.workspace_id, h.created_by_user_id, k.portal_job_id from history h "
             "join job_keys k on k.job_id = h.id where h.title like ? order by h.stamp, h.title",
             {prefix.toLower() + " %"});
    ASSERT_EQ(kept.size(), jobs) << kept.join('\n').toStdString();
    for (const QString& row : kept) {
      const QStringList columns = row.split('|');
      EXPECT_TRUE(columns[0].endsWith("(portal)")) << row.toStdString();
      EXPECT_EQ(columns[1], kWorkspace) << row.toStdString();
      EXPECT_EQ(columns[2], kUser) << row.toStdString();
      EXPECT_TRUE(columns[3].startsWith("portal-")) << row.toStdString();
    }
    const QStringList ids = rows(*database, "select id from history where title like ?", {prefix.toLower() + " %"});
    for (const QString& id : ids + QStringList{kSharedRecord})
      EXPECT_TRUE(portalState.Cache()->LoadJobRecord(kEmail, kWorkspace, id).isObject()) << id.toStdString();
  }
};

TEST_F(HistorySharedUseTest, SavingSyncingAndSearchingAtOnceLoseNothing) {
  SharedHistoryWork work(jobStore, account(), "Run", 30);
  work.run();
  EXPECT_EQ(work.problems(), QStringList());
  EXPECT_EQ(work.savedIDs().size(), 30);
  expectEveryJobKept("Run", 30);
}

TEST_F(HistorySharedUseTest, TheSyncASaveStartsFindsTheHistoryFree) {
  // The sync hears of the save on this thread and waits a while for its worker, which lists the
  // jobs to upload at once: a save still holding the history would keep the worker waiting.
  std::atomic<qsizetype> listed{-1};
  bool inTime = false;
  std::thread worker;
  const auto listening = T7NApp::listenToSaves([&] {
    worker =
        std::thread([this, &listed] { listed = T7NApp::HistoryJobsForPortal(portalState, kWorkspace, true).size(); });
    QDeadlineTimer deadline(3000);
    while (listed < 0 && !deadline.hasExpired()) QThread::msleep(10);
    inTime = listed >= 0;
  });
  const bool saved = MeasuredJob::saved(jobStore, "Started", 2) != nullptr;
  if (worker.joinable()) worker.join();
  EXPECT_TRUE(saved);
  EXPECT_TRUE(inTime) << "the worker waited for the save to let go of the history";
  EXPECT_EQ(listed, 1);
}

TEST_F(HistorySharedUseTest, TwoProgramsOnOneHomeLoseNothing) {
  // Each program opens the home's files itself, as a second copy of the program would.
  QList<pid_t> programs;
  for (const QString prefix : {"First", "Second"}) {
    programs << startChild([&] {
      restart();
      if (!jobStore.history()) return 1;
      portalState.setCache(std::make_shared<QVDCache>());
      SharedHistoryWork work(jobStore, account(), prefix, 20);
      work.run();
      for (const QString& problem : work.problems())
        fprintf(stderr, "%s: %s\n", qPrintable(prefix), qPrintable(problem));
      return work.problems().isEmpty() ? 0 : 2;
    });
  }
  for (const pid_t program : programs) EXPECT_EQ(exitCodeOf(program), 0);
  expectEveryJobKept("First", 20);
  expectEveryJobKept("Second", 20);
}

}  // namespace
