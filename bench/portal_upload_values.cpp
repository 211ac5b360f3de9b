// Speed of collecting the cloud history values of the workspace's portal jobs: 5,000 jobs of 20
// patches on the stand-in portal over loopback, every full record already in the portal cache
// (as the history search leaves them), so the collection costs the ten pages and the cache reads.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUuid>

#include "PortalStandIn.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalSettings.h"
#include "portal/state/QVDPortal.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"

namespace {

constexpr int kPortalJobs = 5000;
constexpr int kPatchesPerJob = 20;

bool fail(QString& message, const char* text) {
  message = QString::fromLatin1(text);
  return false;
}

// The stand-in portal with the demo account signed in, its workspace holding the jobs, and the
// jobs' full records cached; everything in a temporary home.
class ValuesPortal {
public:
  bool start(QString& message) {
    if (!mRoot.isValid()) return fail(message, "No home for the run.");
    Folders::setOverrideRoot(mRoot.path());
    mPortal = std::make_unique<PortalStandIn>(QDir(mRoot.path()).filePath("portal.db"));
    if (!mPortal->start()) return fail(message, "The stand-in portal could not start.");
    const auto demo = mPortal->seedDemo();
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = mPortal->baseURL();
    settings.publishableKey = mPortal->publishableKey();
    QVDPortal::setSettings(settings);
    Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
    mPreferences = std::make_unique<T7NDictionary>(QDir(mRoot.path()).filePath("prefs.json"), QString());
    T7NApp::setPreferences(mPreferences.get());
    std::optional<QJsonObject> signInReply, workspacesReply;
    if (!QVDPortal::RequestSignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, signInReply, workspacesReply,
                                  message) ||
        !QVDPortal::CompleteSignIn(PortalStandIn::kDemoEmail, signInReply, workspacesReply, message))
      return false;
    return addCachedJobs(demo, message);
  }

private:
  bool addCachedJobs(const PortalStandIn::Demo& demo, QString& message) {
    QStringList patches;
    for (int patch = 0; patch < kPatchesPerJob; ++patch) patches << QStringLiteral("PANTONE %1 C").arg(100 + patch);
    const auto cache = QVDPortal::Cache();
    const QDateTime first = QDateTime::currentDateTimeUtc().addDays(-30);
    QList<PortalStandIn::QcJob> jobs;
    for (int n = 0; n < kPortalJobs; ++n) {
      jobs.append({.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces),
                   .name = QStringLiteral("Carton run %1").arg(n),
                   .comments = {},
                   .measuredAt = first.addSecs(n),
                   .metadata = {{"Press", QStringLiteral("Press %1").arg(n % 4)}},
                   .patches = patches,
                   .creatorName = "Demo"});
    }
    for (const QJsonObject& record : mPortal->addQcJobs(demo.workspaceID, demo.accountID, jobs)) {
      const QString key = QVDPortal::JobCaptureID(record.value("capture_id").toString()).remove(QLatin1Char('-'));
      if (!cache->SaveJobRecord(QVDPortal::RememberedEmail(), demo.workspaceID, key, record))
        return fail(message, "A job record could not be cached.");
    }
    return true;
  }

  QTemporaryDir mRoot;
  std::unique_ptr<PortalStandIn> mPortal;
  std::unique_ptr<T7NDictionary> mPreferences;
};

// One whole collection from nothing held: started, its pages served, ended.
bool collectValues(QString& message) {
  QVDPortal::ClearHistorySuggestions();
  if (!QVDPortal::BeginHistorySuggestions(false)) return fail(message, "The collection did not start.");
  while (QVDPortal::HistorySuggestionsInProgress()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const auto values = QVDPortal::CloudHistorySuggestionData();
  if (!values || values->value("records").toArray().size() != kPortalJobs + 4) {
    message = QVDPortal::HistorySuggestionStatus();
    return false;
  }
  return true;
}

void BM_CollectValuesOf5000CachedPortalJobs(benchmark::State& state) {
  ValuesPortal portal;
  QString message;
  if (!portal.start(message)) return state.SkipWithError(qPrintable(message));
  for (auto _ : state) {
    if (!collectValues(message)) return state.SkipWithError(qPrintable(message));
  }
  state.counters["jobs"] = kPortalJobs + 4;
}
BENCHMARK(BM_CollectValuesOf5000CachedPortalJobs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
