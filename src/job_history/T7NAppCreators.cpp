// Who created the jobs of the history: the label under one job and the creator filter's choices.

#include <QHash>
#include <algorithm>

#include "job_history/HistoryStore.h"
#include "job_history/HistoryUsage.h"
#include "portal_state/QVDPortal.h"

namespace T7NApp {

namespace {

const QString kMe = QStringLiteral("Me");
const QString kWorkspaceUser = QStringLiteral("Workspace user");
const QString kCreatorNotRecorded = QStringLiteral("Creator not recorded");

// Creators of the history workspace's local jobs that the signed-in account may see, into the
// label table, from the usage table rather than the jobs' rows. A failure ends this source only.
void addLocalCreators(QVDPortal::PortalState& portal, QHash<QString, QString>& labels) {
  try {
    const QString workspaceID = portal.HistoryWorkspaceID();
    const auto database = history(portal);
    if (workspaceID.isEmpty() || !database) return;
    for (const HistoryUsage::Creator& creator : HistoryUsage::creatorsOf(*database, workspaceID)) {
      const QString id = NormalizedUserID(creator.userID);
      const QString email = creator.email.trimmed();
      if (!id.isEmpty() && portal.HistoryCreatorIsVisible(id))
        labels.insert(id, email.isEmpty() ? kWorkspaceUser : email);
    }
  } catch (const std::exception&) {
  }
}

}  // namespace

QString CreatorLabelFor(QVDPortal::PortalState& portal, const QString& createdByUserID,
                        const QString& creatorDisplayName, const QString& creatorEmail) {
  if (const QString name = creatorDisplayName.trimmed(); !name.isEmpty()) return name;
  if (const QString email = creatorEmail.trimmed(); !email.isEmpty()) return email;
  const QString creator = NormalizedUserID(createdByUserID);
  if (creator.isEmpty()) return kCreatorNotRecorded;
  if (creator.compare(portal.AuthenticatedUserID(), Qt::CaseInsensitive) == 0) {
    if (const QString remembered = portal.RememberedEmail().trimmed(); !remembered.isEmpty()) return remembered;
  }
  return kWorkspaceUser;
}

QList<CreatorOption> HistoryCreatorOptions(QVDPortal::PortalState& portal,
                                          const std::optional<QVDPortal::HistoryPage>& page) {
  QList<CreatorOption> options;
  try {
    const QString own = NormalizedUserID(portal.AuthenticatedUserID());
    if (own.isEmpty()) return options;
    const QString remembered = portal.RememberedEmail().trimmed();
    // A later source overrides the label an earlier one gave.
    QHash<QString, QString> labels{{own, remembered.isEmpty() ? kMe : remembered}};
    addLocalCreators(portal, labels);
    for (const auto& [user, label] : portal.VisibleHistoryCreatorOptions(page)) {
      const QString id = NormalizedUserID(user);
      if (!id.isEmpty()) labels.insert(id, label.trimmed().isEmpty() ? kWorkspaceUser : label.trimmed());
    }

    options.append({own, labels.value(own)});
    QList<CreatorOption> others;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
      if (it.key() != own) others.append({it.key(), it.value()});
    }
    std::sort(others.begin(), others.end(), [](const CreatorOption& a, const CreatorOption& b) {
      const int byLabel = a.second.compare(b.second, Qt::CaseInsensitive);
      return byLabel != 0 ? byLabel < 0 : a.first < b.first;
    });
    options.append(others);
  } catch (const std::exception&) {
  }
  return options;
}

}  // namespace T7NApp
