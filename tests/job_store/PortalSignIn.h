#pragma once

#include <QString>
#include <memory>

#include "portal_state/QVDPortal.h"

// The portal state signed in online as `user`, with `workspaceId` selected, its content bound
// and the given rights.
inline void signInToPortal(QVDPortal::PortalState& portal, const QString& workspaceId, const QString& user,
                           const QString& email, bool owner, bool canViewAll) {
  auto workspace = std::make_shared<QVDWorkspace>();
  workspace->ID = workspaceId;
  workspace->Role = owner ? "owner" : "member";
  workspace->CanViewAllHistory = canViewAll;
  portal.setWorkspaces({workspace});
  portal.setSelectedWorkspaceID(workspaceId);
  portal.setWorkspaceContentID(workspaceId);
  portal.setSignedInUser(user, email);
  portal.setCache(std::make_shared<QVDCache>());
}
