#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/Listeners.h"

class QObject;

// The portal back end's HTTP JSON client. One request at a time, sent synchronously on the
// calling thread (a local event loop with a total time limit); cheap to make, made for one piece
// of work. Every failure comes back as no object (or false) with a message for the user; the
// client never throws. Time limits and trusted certificates come from QVDPortal::Settings.
class QVDAPIClient {
public:
  QVDAPIClient(const QString& baseURL, const QString& publishableKey);

  // REST calls under "/functions/v1/qvd-api"; each needs AccessToken.
  std::optional<QJsonObject> Get(const QString& path, QString& message);
  // A GET whose reply may be no longer than `maxBytes`, nor than any reply may be; a longer one
  // is refused as it arrives, before it is read (TooLarge).
  std::optional<QJsonObject> Get(const QString& path, qint64 maxBytes, QString& message);
  std::optional<QJsonObject> Post(const QString& path, const QJsonObject& body, QString& message);
  // A body already written as JSON text, for one whose members go in a given order.
  std::optional<QJsonObject> Post(const QString& path, const QByteArray& json, QString& message);
  std::optional<QJsonObject> Patch(const QString& path, const QJsonObject& body, QString& message);
  std::optional<QJsonObject> Delete(const QString& path, QString& message);
  // The two token calls; they carry no "Authorization".
  std::optional<QJsonObject> SignIn(const QString& email, const QString& password, QString& message);
  // A renewal; the quit waits for it (AbortAll).
  std::optional<QJsonObject> RefreshSession(const QString& refreshToken, QString& message);
  // Whether the portal answers at all now, asked with a request that changes nothing there
  // (GET /auth/v1/health, no token): true for any answer below 500.
  bool Answers(QString& message);

  // Downloads an https file into memory, checks its size (when expected > 0) and SHA-256, and
  // only then writes it to the destination (atomically). Any failure leaves the destination as
  // it was.
  bool DownloadFile(const QString& address, const QString& destination, const QString& expectedSHA256,
                    qint64 expectedSize, QString& message);
  static bool FileMatches(const QString& file, const QString& expectedSHA256, qint64 expectedSize);

  // Refuses new requests and aborts those in flight on any thread (the application is
  // quitting), but for the renewals, which are left to finish unless `finishingToo`;
  // setClosing(false) allows requests again (tests).
  static void AbortAll(bool finishingToo = true);
  static void setClosing(bool closing);

  // Told after each REST or token call whether the portal answered at all (any status) or gave
  // no answer (no connection, time-out, certificate refused), on the calling thread. Each
  // portal client listens from its start until it lets its registration go.
  using ReachabilityListeners = Listeners<bool>;
  using Reachability = ReachabilityListeners::Listener;
  [[nodiscard]] static ReachabilityListeners::Registration listenToReachability(Reachability listener);
  // Asks the portal, without waiting and without a token, whether it answers at all; the
  // reachability listeners hear the outcome on the context's thread.
  static void Probe(QObject* context);

  // The portal answered and turned the request down for what it carried (a 4xx status other
  // than 401, 408 and 429): sending the same again would fail again, unlike after an outage.
  bool Refused() const;
  // The message of a request that got no answer, for a change made on the portal first and so
  // not kept here to be sent later: the cause and what to check, a new try, and what was not done
  // (`notDone`). Any other message stands as it is.
  static QString ForChangeNotMade(const QString& message, const QString& notDone);
  // The last reply was refused for its length.
  bool TooLarge() const { return mTooLarge; }
  // The last request was sent, and may have been taken, but its answer never came (time-out,
  // connection ended after sending, the quit): not a sign that the portal did nothing.
  bool AnswerLost() const { return mAnswerLost; }
  // The message for a change whose answer was lost: what happened, that the portal may have
  // made the change, then `outcome`.
  QString ForChangeMaybeMade(const QString& outcome) const;
  // The length of the last reply's body as it arrived; 0 for none.
  qint64 LastReplyBytes() const { return mLastReplyBytes; }

  // Renews the sign-in after the portal refused the access token given (401): the token to
  // repeat the request with, or none with the reason. A REST call refused once renews through it
  // and is sent once more, whatever that second answer is; without it a 401 is the call's failure.
  using AccessRenewal = std::function<std::optional<QString>(const QString& refusedToken, QString& message)>;
  AccessRenewal RenewAccess;

  QString AccessToken;
  // Sent as "Idempotency-Key" with each REST call while not empty: the portal makes a creation
  // sent again under the same key once only, and answers the repeat as it answered the first.
  QString IdempotencyKey;
  QString LastCorrelationID;
  qint64 LastHTTPStatusCode = 0;
  QString LastReasonCode;

private:
  std::optional<QJsonObject> Execute(const QByteArray& method, const QString& path, const std::optional<QByteArray>& body,
                                     bool signInRequired, QString& message, qint64 maxBytes = 0);
  std::optional<QJsonObject> ExecuteOnce(const QByteArray& method, const QString& path,
                                         const std::optional<QByteArray>& body, bool signInRequired, QString& message,
                                         qint64 maxBytes);
  // Clears what the last call's reply told, before the next goes.
  void forgetLastReply();
  // Reads a reply that arrived: its status, reason code and correlation id noted, its object for
  // a 2xx status, else none with the portal's message or a general one.
  std::optional<QJsonObject> readAnswer(int status, const QByteArray& body, QString& message);
  static QString NormalizeBaseURL(const QString& address);
  // Tells the reachability listeners; no outage is told once the program is closing.
  static void tellReachability(bool answered);

  QString mBaseURL;
  QString mPublishableKey;
  bool mTooLarge = false;
  bool mAnswerLost = false;
  bool mTimedOut = false;
  bool mFinishAtQuit = false;
  qint64 mLastReplyBytes = 0;
};
