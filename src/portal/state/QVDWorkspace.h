#pragma once

#include <QJsonObject>
#include <QString>

// One workspace of the portal's workspace list and the rights the signed-in account has in it.
class QVDWorkspace {
public:
  QVDWorkspace() = default;
  // From one element of the list's "workspaces" array; texts are trimmed.
  explicit QVDWorkspace(const QJsonObject& entry);

  // True when the relationship, role or access kind, trimmed and lower-cased, is "owner".
  bool IsOwnedWorkspace() const;
  // Whether the viewer may see jobs of the creator: always in an owned workspace; otherwise
  // neither may be empty (both trimmed and lower-cased), and the creator must be the viewer
  // unless the workspace grants the right to view all history.
  bool CanViewHistoryCreatedBy(const QString& viewerUserID, const QString& creatorUserID) const;

  QString ID;
  QString DisplayName;
  QString Relationship;
  QString Role;
  QString AccessKind;
  bool CanViewAllHistory = false;
};
