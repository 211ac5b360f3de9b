#pragma once

#include <memory>

namespace QVDPortal {

class PortalState;
namespace Connection {
struct State;
}

// The portal client of a run: its session (the sign-in authority, the workspace list and
// choice, the held content replies), its workers and the content-sync loop, over the portal
// state it was made with. The shell's OrvelApplication makes the one of the program and hands
// it to what works with the portal (the main window and its windows, the history browser and
// its values, the settings, the library manager); a test makes its own over a state of its own.
// The operations are the functions of the portal library's headers that take it first
// (QVDPortalConnection.h, QVDPortalSync.h, ...).
//
// Made, used and let go on the user-interface thread. Its workers hold it: letting it go stops
// them first, and takes back the listeners and the state's hooks it installed, so that nothing
// reaches it once it is gone. The state outlives it.
class PortalClient {
public:
  explicit PortalClient(PortalState& portal);
  ~PortalClient();
  PortalClient(const PortalClient&) = delete;
  PortalClient& operator=(const PortalClient&) = delete;

  PortalState& portal() const { return mPortal; }
  // What the portal library's own files keep for this client (QVDPortalConnectionModule.h).
  Connection::State& state() const { return *mState; }
  // Whether this client is still alive, for what a worker thread posts for later: a weak
  // pointer to it that the client's end empties.
  std::weak_ptr<PortalClient* const> alive() const { return mAlive; }

private:
  PortalState& mPortal;
  std::unique_ptr<Connection::State> mState;
  std::shared_ptr<PortalClient* const> mAlive;
};

}  // namespace QVDPortal
