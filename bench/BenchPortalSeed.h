#pragma once

// The benchmark history on the stand-in portal's data already, when asked: with
// ORVEL_BENCH_HISTORY_ON_PORTAL=<stand-in data file> every job of the history (BenchHistory.h)
// goes onto that file as the content sync would have uploaded it, and is noted so in the history
// (PortalStandInSeed.h), for a trial home whose jobs are all on the portal. A later run goes on
// where the last one stopped and finds the jobs noted.
#include <QElapsedTimer>
#include <cstdio>

#include "BenchHistory.h"
#include "PortalStandIn.h"
#include "PortalStandInSeed.h"

namespace BenchHistory {

// The password of the stand-in account the benchmark's history is saved for: the demo account's,
// so that a history built for the demo account can be opened with the README's run command on
// the same stand-in data, signed in as the demo.
inline constexpr auto kPassword = PortalStandIn::kDemoPassword;

// The benchmark's account and workspace, written into a data file that holds no account, so that
// the stand-in opening it then seeds no demo account.
inline void holdBenchAccount(PortalStandIn& portal) {
  if (portal.store().hasAccounts()) return;
  portal.store().addAccount(kEmail, QString::fromLatin1(kPassword), kUser);
  portal.addWorkspace(QStringLiteral("Bench Print Shop"), kUser, kWorkspace);
}

inline void putHistoryOnPortalWhenAsked() {
  const QString file = qEnvironmentVariable("ORVEL_BENCH_HISTORY_ON_PORTAL").trimmed();
  if (file.isEmpty()) return;
  PortalStandIn portal(file);
  holdBenchAccount(portal);
  std::fprintf(stderr, "Putting the history's jobs on the stand-in portal's data in %s ...\n", qPrintable(file));
  QElapsedTimer timer;
  timer.start();
  qint64 told = 0;
  const auto outcome = PortalStandInSeed::seedHistory(benchPortal(), portal.store(), [&](qint64 done, qint64 total) {
    if (done < total && timer.elapsed() < told + 10000) return;
    told = timer.elapsed();
    std::fprintf(stderr, "  %lld of %lld jobs, %.0f s\n", qlonglong(done), qlonglong(total), told / 1000.0);
  });
  const double seconds = timer.elapsed() / 1000.0;
  const qint64 dealtWith = outcome.stored + outcome.held;
  std::fprintf(stderr,
               "%lld jobs stored on the portal, %lld held there already, %lld noted before, %lld left out: %.1f s"
               " (%.1f s per 1,000 jobs)\n",
               qlonglong(outcome.stored), qlonglong(outcome.held), qlonglong(outcome.alreadyNoted),
               qlonglong(outcome.leftOut.size()), seconds, dealtWith ? seconds * 1000 / dealtWith : 0.0);
  for (const QString& job : outcome.leftOut.mid(0, 10)) std::fprintf(stderr, "  left out: %s\n", qPrintable(job));
}

}  // namespace BenchHistory
