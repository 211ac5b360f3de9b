#pragma once

#include <QJsonObject>
#include <QString>

// One workspace of the portal's workspace list and the rights the signed-in account has in it.
// Built once from its list element and only read afterwards, so any thread may read it.
class QVDWorkspace {
public:
  QVDWorkspace() = default;
  // From one element of the list's "workspaces" array; texts are trimmed, absent values empty.
  explicit QVDWorkspace(const QJsonObject& entry);

  // True when the relationship, role or access kind, trimmed and lower-cased, is "owner".
  bool IsOwnedWorkspace() const;
  // The name, or "Unnamed workspace"; a workspace of another owner adds " — " and the owner's
  // e-mail (or "Owner email unavailable").
  QString SelectionLabel() const;
  // Whether the viewer may see jobs of the creator: always in an owned workspace; otherwise
  // neither may be empty (both trimmed and lower-cased), and the creator must be the viewer
  // unless the workspace grants the right to view all history.
  bool CanViewHistoryCreatedBy(const QString& viewerUserID, const QString& creatorUserID) const;
  // An id and a display name.
  bool IsValid() const { return !ID.isEmpty() && !DisplayName.isEmpty(); }

  QString AccessKind;
  bool CanModifyLibraries = false;
  bool CanViewAllHistory = false;
  QString DisplayName;
  QString ID;
  bool IsDefault = false;
  QString OwnerEmail;
  QString Relationship;
  QString Role;
};
