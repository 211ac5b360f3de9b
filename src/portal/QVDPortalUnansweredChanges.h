#pragma once

#include <QByteArray>
#include <QString>

// The changes to the workspace's libraries that were sent but never answered, each with the
// idempotency key it went with. The portal may have made them, so the same change made again
// goes under the same key, and a portal that holds keys makes it once. They are kept in the
// program's data folder ("portal-unanswered-changes.json"), not in memory: a change left
// unanswered when the program ends is the same request when it is tried again at the next start.
// A change leaves them once the portal answers it. Any thread.
namespace QVDPortal::UnansweredChanges {

// The key to send the change with, for the account, and whether it went unanswered before.
struct Key {
  QString key;
  bool sentBefore = false;
};
// The key the change was last sent with, or a new one, kept until Answered.
Key KeyOf(const QString& account, const QByteArray& change);
// The portal answered the change (or it never left this computer): it is forgotten.
void Answered(const QString& account, const QByteArray& change);
// Forgets the account's changes whose paths lie under `path`: once a library or colour is
// deleted, the same creation made again is a new one.
void ForgetUnder(const QString& account, const QByteArray& path);

// The file they are kept in.
QString File();

}  // namespace QVDPortal::UnansweredChanges
