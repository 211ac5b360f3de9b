/*
 * Turns one element of the workspace list into plain fields and answers from them who owns the
 * workspace and whose history may be seen. The constructor only trims texts; IsOwnedWorkspace
 * ignores case when it compares, and both the label and the history check ask it first. A missing
 * or wrongly typed value becomes empty text or false instead of an error.
 */
#include "portal_state/QVDWorkspace.h"

namespace {
QString trimmedText(const QJsonObject& entry, const char* key) { return entry.value(QLatin1String(key)).toString().trimmed(); }
// Only a JSON true counts: the text "true" or the number 1 gives false, so a badly typed value
// grants no right.
bool flag(const QJsonObject& entry, const char* key) { return entry.value(QLatin1String(key)).toBool(false); }
bool isOwner(const QString& text) { return text.trimmed().toLower() == QLatin1String("owner"); }
}  // namespace

QVDWorkspace::QVDWorkspace(const QJsonObject& entry)
    : AccessKind(trimmedText(entry, "access_kind")),
      CanModifyLibraries(flag(entry, "can_modify_libraries")),
      CanViewAllHistory(flag(entry, "can_view_all_history")),
      DisplayName(trimmedText(entry, "display_name")),
      ID(trimmedText(entry, "workspace_id")),
      IsDefault(flag(entry, "is_default")),
      // An owner that is not an object counts as absent.
      OwnerEmail(trimmedText(entry.value(QLatin1String("owner")).toObject(), "verified_email")),
      Relationship(trimmedText(entry, "relationship")),
      Role(trimmedText(entry, "role")) {}

bool QVDWorkspace::IsOwnedWorkspace() const { return isOwner(Relationship) || isOwner(Role) || isOwner(AccessKind); }

QString QVDWorkspace::SelectionLabel() const {
  QString label = DisplayName.trimmed();
  if (label.isEmpty()) label = QStringLiteral("Unnamed workspace");
  if (IsOwnedWorkspace()) return label;
  const QString owner = OwnerEmail.trimmed();
  return label + QStringLiteral(" \u2014 ") + (owner.isEmpty() ? QStringLiteral("Owner email unavailable") : owner);
}

bool QVDWorkspace::CanViewHistoryCreatedBy(const QString& viewerUserID, const QString& creatorUserID) const {
  if (IsOwnedWorkspace()) return true;
  const QString viewer = viewerUserID.trimmed().toLower();
  const QString creator = creatorUserID.trimmed().toLower();
  if (viewer.isEmpty() || creator.isEmpty()) return false;
  // Viewer " U1 " and creator "u1" match here, while "u1" and "u2" pass only with
  // CanViewAllHistory.
  return CanViewAllHistory || viewer == creator;
}
