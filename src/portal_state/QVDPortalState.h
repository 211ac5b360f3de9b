#pragma once

#include <memory>
#include <mutex>

#include "platform/ProcessState.h"

namespace QVDPortal {

// The portal client's state as one object: sign-in, workspaces, connection, content, cache, sync
// requests, the held search page with its decoded jobs and the history values. The program's is
// made and owned by the shell; the operations of QVDPortal.h read and write the one in use,
// everything under its one lock, since the portal workers share it with the user-interface
// thread.
class PortalState : public ProcessState::Owned<PortalState> {
public:
  PortalState();
  ~PortalState();

  struct Fields;
  // Runs f on the fields under the lock and hands back its answer.
  template <typename F>
  auto with(F f) {
    std::lock_guard guard(mMutex);
    return f(*mFields);
  }
  // Held by an upload from its post to its note (QVDPortal::HoldJobUploadNotes).
  std::mutex& uploadNotes() { return mUploadNotes; }

private:
  std::mutex mMutex;
  std::mutex mUploadNotes;
  std::unique_ptr<Fields> mFields;
};

}  // namespace QVDPortal
