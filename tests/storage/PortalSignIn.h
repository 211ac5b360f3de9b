#pragma once

#include <QString>
#include <memory>

#include "portal_state/QVDPortal.h"

// Signed in online as `user`, with `workspaceId` selected, its content bound and the given rights.
inline void signInToPortal(const QString& workspaceId, const QString& user, const QString& email, bool owner,
                           bool canViewAll) {
  auto workspace = std::make_shared<QVDWorkspace>();
  workspace->ID = workspaceId;
  workspace->Role = owner ? "owner" : "member";
  workspace->CanViewAllHistory = canViewAll;
  QVDPortal::setWorkspaces({workspace});
  QVDPortal::setSelectedWorkspaceID(workspaceId);
  QVDPortal::setWorkspaceContentID(workspaceId);
  QVDPortal::setSignedInUser(user, email);
  QVDPortal::setCache(std::make_shared<QVDCache>());
}
