#pragma once

#include <memory>

#include "history_values/HistoryValuesSession.h"
#include "portal_state/QVDPortal.h"
#include "support/TestWorkPool.h"

// The filter values' session of the portal state a fixture holds, as the shell makes one beside
// its state: made at its first use, and made again for a state the fixture put in place of the
// one before (a restart of the portal client). A state made where the one before it lay is taken
// for it: a test that restarts and then reads the values calls forget() first. For test programs
// that link the filter values.
class HeldHistoryValues {
public:
  QVDPortal::HistoryValuesSession& of(QVDPortal::PortalState& portal) {
    if (!mSession || &mSession->portal() != &portal) {
      mSession.reset();
      mSession = std::make_unique<QVDPortal::HistoryValuesSession>(portal, &testWorkPool());
    }
    return *mSession;
  }
  void forget() { mSession.reset(); }

private:
  std::unique_ptr<QVDPortal::HistoryValuesSession> mSession;
};
