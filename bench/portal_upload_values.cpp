// Speed of collecting the cloud history values of the workspace's portal jobs: 5,000 jobs of 20
// patches on the stand-in portal over loopback, every full record already in the portal cache
// (as the history search leaves them), so the collection costs the ten pages and the cache reads.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include "BenchPortalHome.h"
#include "history_values/HistoryValuesSession.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal_state/QVDPortal.h"

namespace {

constexpr int kPortalJobs = 5000;
constexpr int kPatchesPerJob = 20;

// The stand-in portal with the demo account signed in, its workspace holding the jobs, and the
// jobs' full records cached; everything in a temporary home.
class ValuesPortal {
public:
  bool start(QString& message) { return mHome.start(message) && addCachedJobs(mHome.demo(), message); }
  QVDPortal::PortalState& portalState() { return mHome.portalState(); }
  QVDPortal::PortalClient& portalClient() { return mHome.portalClient(); }
  QVDPortal::HistoryValuesSession& historyValues() { return mHistoryValues; }

private:
  bool addCachedJobs(const PortalStandIn::Demo& demo, QString& message) {
    QStringList patches;
    for (int patch = 0; patch < kPatchesPerJob; ++patch) patches << QStringLiteral("PANTONE %1 C").arg(100 + patch);
    const auto cache = mHome.portalState().Cache();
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
    for (const QJsonObject& record : mHome.portal().addQcJobs(demo.workspaceID, demo.accountID, jobs)) {
      const QString key = QVDPortal::JobCaptureID(record.value("capture_id").toString()).remove(QLatin1Char('-'));
      if (!cache->SaveJobRecord(mHome.portalState().RememberedEmail(), demo.workspaceID, key, record))
        return benchFail(message, "A job record could not be cached.");
    }
    return true;
  }

  BenchPortalHome mHome;
  // As the shell makes one beside its state, with the program's pool.
  QVDPortal::HistoryValuesSession mHistoryValues{mHome.portalState(), HandedWorkPool::handed()};
};

// One whole collection from nothing held: started, its pages served, ended.
bool collectValues(QVDPortal::PortalClient& client, QVDPortal::HistoryValuesSession& historyValues,
                   QString& message) {
  QVDPortal::PortalState& portal = client.portal();
  QVDPortal::ClearHistorySuggestions(portal);
  if (!QVDPortal::BeginHistorySuggestions(client, historyValues, false))
    return benchFail(message, "The collection did not start.");
  while (QVDPortal::HistorySuggestionsInProgress(historyValues)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const auto values = portal.CloudHistoryValues();
  if (!values || values->jobCount() != kPortalJobs + 4) {
    message = QVDPortal::HistorySuggestionStatus(historyValues);
    return false;
  }
  return true;
}

void BM_CollectValuesOf5000CachedPortalJobs(benchmark::State& state) {
  ValuesPortal portal;
  QString message;
  if (!portal.start(message)) return state.SkipWithError(qPrintable(message));
  for (auto _ : state) {
    if (!collectValues(portal.portalClient(), portal.historyValues(), message)) return state.SkipWithError(qPrintable(message));
  }
  state.counters["jobs"] = kPortalJobs + 4;
}
BENCHMARK(BM_CollectValuesOf5000CachedPortalJobs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
