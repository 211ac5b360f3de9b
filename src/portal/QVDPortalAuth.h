#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QVDAPIClient;

// The token session of the signed-in account. The access token and its expiry live only in
// memory; the e-mail, user id and refresh token are what a restart keeps.
class QVDSession {
public:
  // The token can be sent at `now`: present, with an expiry more than 60 seconds ahead.
  bool AccessTokenIsUsable(const QDateTime& now) const;
  void Clear();
  // The access token's lifetime a sign-in reply gives ("expires_in", a number or its digits), in
  // seconds: at least 60, at most ten years; an hour when the reply leaves it out.
  static qint64 LifetimeOf(const QJsonValue& expiresIn);

  QString AccessToken;
  std::optional<QDateTime> ExpiresAt;
  QString RefreshToken;
  QString UserEmail;
  QString UserID;  // always lower case
};

// The portal client's sign-in authority: signs in, refreshes the access token shortly before it
// expires, keeps the sign-in across restarts (e-mail and user id in the preferences, the refresh
// token in the credential store) and signs out. Failures come back as false with a message.
//
// Threads: the user-interface thread and a portal worker both refresh and read the session, so
// the session is read and written under a lock, never held across a request; refreshes take
// turns (see Refresh).
namespace QVDPortal {
class PortalState;
}

class QVDPortalAuth {
public:
  // Takes the portal settings and restores the saved sign-in. A wait for a turn or an answer
  // gives up once the portal state the authority serves shuts down; the state outlives it.
  explicit QVDPortalAuth(QVDPortal::PortalState& portal);

  void Configure(const QString& baseURL, const QString& publishableKey);
  bool SignIn(const QString& email, const QString& password, QString& message);
  bool AcceptSignInResponse(const std::optional<QJsonObject>& reply, const QString& email, QString& message);
  // Renews the access token unless it is still usable. Refreshes run one at a time: the portal
  // redeems a refresh token once, so a second refresh sent with the same token would end the
  // sign-in. One that waited while another renewed shares that renewal's outcome; on the
  // user-interface thread it waits with events flowing. A refusal (400, 401) first tries the
  // refresh token another copy of the program may have stored meanwhile. Waiting ends when the
  // application quits, whose shut-down waits for the workers.
  bool Refresh(QString& message);
  // Renews the access token after the portal refused `refusedToken` before its expiry, as when
  // the portal revokes tokens. Takes turns with Refresh: when the session already holds another
  // token, someone renewed meanwhile and that token is the answer; one that waited while another
  // renewed the same token shares that renewal's outcome. True when the session's token
  // (AccessToken) may be sent again.
  bool RenewRefusedAccess(const QString& refusedToken, QString& message);
  void SignOut();
  // A renewal is under way on a worker: the quit waits for its answer (QVDPortal::Shutdown).
  bool RenewalUnderWay() const;
  bool HasSavedSignIn() const;
  QString AccessToken() const;
  QString RememberedEmail() const;
  QString UserID() const;
  QString LastError() const;
  // The HTTP status of the last failed token call; 0 when no reply came.
  qint64 LastHTTPStatusCode() const;

  // The clock this authority reads its session's expiry by: the system's, or the one a test
  // sets (an empty function goes back to the system's).
  QDateTime Now() const;
  void setClock(std::function<QDateTime()> clock);

private:
  QVDAPIClient CreateAPIClient() const;
  QVDSession session() const;
  qint64 RenewalsFinished() const;
  bool TakeRefreshTurn(QString& message);
  // Under the refresh turn: the renewal for a session whose token is not to be sent again, unless
  // a renewal that ended since `seen` already answered for it.
  bool RenewInTurn(const QVDSession& current, qint64 seen, QString& message);
  bool Renew(const QVDSession& current, QString& message);
  // `earlierUnanswered`: a renewal before this one went unanswered, so a refusal now may be the
  // portal having spent the token then.
  bool AcceptRenewal(const QVDSession& current, const QVDAPIClient& client, const std::optional<QJsonObject>& reply,
                     QString& message, bool earlierUnanswered);
  // The refresh token in the credential store, read on the user-interface thread.
  QString StoredRefreshToken() const;
  // Under mMutex.
  bool ApplySessionResponse(const std::optional<QJsonObject>& reply, const QString& email);
  void RestoreSession();
  void SaveSession();
  void ClearSavedSession();
  // Remembers, across restarts, that a renewal went unanswered, so that a refusal of the saved
  // sign-in later can say why.
  void NoteUnansweredRenewal();
  void ForgetUnansweredRenewal();
  void KeepRenewalUnanswered(bool unanswered);
  bool RenewalWentUnanswered() const;
  // Runs a change of the saved sign-in on the user-interface thread, where alone the
  // preferences are written: at once there, queued from a worker.
  void onUIThread(void (QVDPortalAuth::*change)());

  std::shared_ptr<int> mAlive = std::make_shared<int>(0);  // expires with the authority
  std::atomic<int> mRenewalsUnderWay{0};
  QVDPortal::PortalState& mPortal;
  mutable QMutex mClockMutex;  // guards mClock, read by the workers' renewals too
  std::function<QDateTime()> mClock;
  QRecursiveMutex mRefreshTurn;  // held by the refresh under way
  mutable QMutex mMutex;         // guards the members below it
  QString mLastError;
  QString mPublishableKey;
  QVDSession mSession;
  QString mBackendURL;
  qint64 mLastHTTPStatus = 0;
  bool mRenewalUnanswered = false;
  // The renewal requests answered so far and the outcome of the last.
  qint64 mRenewals = 0;
  bool mRenewalSucceeded = false;
  QString mRenewalMessage;
};
