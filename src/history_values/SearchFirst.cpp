#include "history_values/SearchFirst.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "portal_state/QVDPortal.h"

namespace HistoryValuesWork {

namespace {

// After the search's worker has ended, its end is handled on the user-interface thread: the page
// merged with its local copies, the local pages counted, the first record read and drawn.
constexpr qint64 kAfterTheSearchMs = 250;
constexpr unsigned long kSliceMs = 5;
// A search that takes longer is the portal's slowness, not the history's: the reading goes on a
// share at a time meanwhile, and nothing that waits for it on the user-interface thread is held.
constexpr qint64 kLongestWaitMs = 2000;

bool onUserInterfaceThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

}  // namespace

void GiveWayToTheSearch(QVDPortal::PortalState& portal, const std::function<bool()>& stop) {
  // The search's own thread never waits for itself.
  if (onUserInterfaceThread()) return;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    if (waited.elapsed() >= kLongestWaitMs) return;
    const std::optional<qint64> sinceTheSearch = portal.MsSinceHistorySearch();
    if (!sinceTheSearch || *sinceTheSearch >= kAfterTheSearchMs) return;
    if (stop && stop()) return;
    QThread::msleep(kSliceMs);
  }
}

}  // namespace HistoryValuesWork
