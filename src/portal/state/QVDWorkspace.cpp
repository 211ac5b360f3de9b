/*
 * Reads a workspace entry into trimmed texts and answers from them whether the account owns it and
 * whose jobs a viewer may see.
 */
#include "portal/state/QVDWorkspace.h"

namespace {
// A missing or non-text value reads as an empty string, so an incomplete entry grants no
// ownership.
QString trimmedText(const QJsonObject& entry, const char* key) { return entry.value(QLatin1String(key)).toString().trimmed(); }
bool isOwner(const QString& text) { return text.trimmed().toLower() == QLatin1String("owner"); }
}  // namespace

QVDWorkspace::QVDWorkspace(const QJsonObject& entry)
    : ID(trimmedText(entry, "workspace_id")),
      DisplayName(trimmedText(entry, "display_name")),
      Relationship(trimmedText(entry, "relationship")),
      Role(trimmedText(entry, "role")),
      AccessKind(trimmedText(entry, "access_kind")),
      CanViewAllHistory(entry.value(QLatin1String("can_view_all_history")).toBool(false)) {}

bool QVDWorkspace::IsOwnedWorkspace() const { return isOwner(Relationship) || isOwner(Role) || isOwner(AccessKind); }

bool QVDWorkspace::CanViewHistoryCreatedBy(const QString& viewerUserID, const QString& creatorUserID) const {
  if (IsOwnedWorkspace()) return true;
  const QString viewer = viewerUserID.trimmed().toLower();
  const QString creator = creatorUserID.trimmed().toLower();
  // Must come before the comparison below, since two empty ids would count as the same user.
  if (viewer.isEmpty() || creator.isEmpty()) return false;
  return CanViewAllHistory || viewer == creator;
}
