#include "portal/PortalClient.h"

#include "portal/QVDAPIClient.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalJobs.h"
#include "portal/QVDPortalWorker.h"

namespace QVDPortal {

PortalClient::PortalClient(PortalState& portal)
    : mPortal(portal), mState(std::make_unique<Connection::State>()), mAlive(std::make_shared<PortalClient* const>(this)) {
  // A client made after another shut down over the same state (a new start within a test) asks
  // the portal again. Its session starts empty of its own accord; what the state holds (the
  // sign-in, the workspace and whose content it is bound to) stays the state's.
  QVDAPIClient::setClosing(false);
  mPortal.setShuttingDown(false);
}

PortalClient::~PortalClient() {
  // What a worker or a queued answer would still tell this client is dropped from here on.
  mAlive.reset();
  StopHistorySearch(mPortal);
  // Its workers hold this client: they end before it goes. A stopped worker posts nothing more;
  // another client's go on.
  QVDPortalWorker::StopAllOf(*this);
  // The listeners and hooks it installed name it; the state, the store and the API client
  // outlive it. Its own registrations go, another client's stay; a later client installs its
  // own as it starts.
  mState->savesHeard.release();
  mState->answersHeard.release();
  if (mState->auth) mPortal.setWorkspaceLibraryCalls({});
  if (mState->reachabilityProbe) delete mState->reachabilityProbe.data();
  if (mState->titleHold) delete mState->titleHold.data();
}

}  // namespace QVDPortal
