#include "portal/QVDPortalAuth.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/CredentialStore.h"
#include "portal_state/QVDPortal.h"
#include "portal/QVDAPIClient.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"

namespace {

const QString kEmailKey = QStringLiteral("qvdportal.session.email");
const QString kUserIDKey = QStringLiteral("qvdportal.session.user_id");
const QString kLegacyRefreshKey = QStringLiteral("qvdportal.session.refresh");
const QString kRefreshEntry = QStringLiteral("portal-refresh-token");
// Set while a renewal was sent and its answer never came, until the next answer to one.
const QString kRenewalUnansweredKey = QStringLiteral("qvdportal.session.renewal_unanswered");

bool onUserInterfaceThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return !application || QThread::currentThread() == application->thread();
}

// Counts a renewal under way on a worker for as long as it lives.
class CountedRenewal {
public:
  explicit CountedRenewal(std::atomic<int>& count) : mCount(onUserInterfaceThread() ? nullptr : &count) {
    if (mCount) ++*mCount;
  }
  ~CountedRenewal() {
    if (mCount) --*mCount;
  }
  CountedRenewal(const CountedRenewal&) = delete;
  CountedRenewal& operator=(const CountedRenewal&) = delete;

private:
  std::atomic<int>* mCount;
};

QString trimmedText(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString().trimmed(); }

QString normalizedBaseURL(const QString& address) {
  QString url = address.trimmed();
  while (url.endsWith('/')) url.chop(1);
  return url;
}

}  // namespace

QDateTime QVDPortalAuth::Now() const {
  std::function<QDateTime()> clock;
  {
    QMutexLocker lock(&mClockMutex);
    clock = mClock;
  }
  return clock ? clock() : QDateTime::currentDateTimeUtc();
}

void QVDPortalAuth::setClock(std::function<QDateTime()> clock) {
  QMutexLocker lock(&mClockMutex);
  mClock = std::move(clock);
}

qint64 QVDSession::LifetimeOf(const QJsonValue& expiresIn) {
  constexpr double kShortest = 60, kLongest = 10.0 * 365 * 24 * 3600, kUnsaid = 3600;
  // A reply's number is checked before it becomes an integer: 1e300 or NaN would not fit one.
  bool read = expiresIn.isDouble();
  double seconds = expiresIn.toDouble();
  if (expiresIn.isString()) seconds = expiresIn.toString().trimmed().toDouble(&read);
  if (expiresIn.isUndefined()) return qint64(kUnsaid);
  if (!read || std::isnan(seconds)) return qint64(kShortest);
  return qint64(std::clamp(seconds, kShortest, kLongest));
}

bool QVDSession::AccessTokenIsUsable(const QDateTime& now) const {
  return !AccessToken.trimmed().isEmpty() && ExpiresAt &&
         now.toSecsSinceEpoch() + 60 < ExpiresAt->toSecsSinceEpoch();
}

void QVDSession::Clear() {
  AccessToken.clear();
  RefreshToken.clear();
  UserEmail.clear();
  UserID.clear();
  ExpiresAt.reset();
}

QVDPortalAuth::QVDPortalAuth(QVDPortal::PortalState& portal) : mPortal(portal) {
  const auto settings = QVDPortal::Settings();
  mBackendURL = settings.baseURL;
  mPublishableKey = settings.publishableKey;
  RestoreSession();
}

void QVDPortalAuth::Configure(const QString& baseURL, const QString& publishableKey) {
  QMutexLocker lock(&mMutex);
  mBackendURL = normalizedBaseURL(baseURL);
  mPublishableKey = publishableKey.trimmed();
}

QVDAPIClient QVDPortalAuth::CreateAPIClient() const {
  QMutexLocker lock(&mMutex);
  return QVDAPIClient(mBackendURL, mPublishableKey);
}

QVDSession QVDPortalAuth::session() const {
  QMutexLocker lock(&mMutex);
  return mSession;
}

bool QVDPortalAuth::SignIn(const QString& email, const QString& password, QString& message) {
  message.clear();
  const QString address = email.trimmed();
  if (address.isEmpty() || password.isEmpty()) {
    message = QStringLiteral("Enter your email address and password.");
    QMutexLocker lock(&mMutex);
    mLastError = message;
    return false;
  }
  QVDAPIClient client = CreateAPIClient();
  const auto reply = client.SignIn(address, password, message);
  {
    QMutexLocker lock(&mMutex);
    mLastHTTPStatus = client.LastHTTPStatusCode;
    if (!reply) {
      mLastError = message;
      return false;
    }
  }
  return AcceptSignInResponse(reply, address, message);
}

bool QVDPortalAuth::AcceptSignInResponse(const std::optional<QJsonObject>& reply, const QString& email, QString& message) {
  message.clear();
  {
    QMutexLocker lock(&mMutex);
    if (!ApplySessionResponse(reply, email.trimmed())) {
      message = QStringLiteral("The sign-in response did not contain a valid session.");
      mLastError = message;
      return false;
    }
    mLastError.clear();
  }
  onUIThread(&QVDPortalAuth::SaveSession);
  return true;
}

bool QVDPortalAuth::ApplySessionResponse(const std::optional<QJsonObject>& reply, const QString& email) {
  if (!reply) return false;
  mSession.AccessToken = trimmedText(*reply, "access_token");
  if (reply->contains("refresh_token")) mSession.RefreshToken = trimmedText(*reply, "refresh_token");
  mSession.UserEmail = email.trimmed();
  mSession.ExpiresAt = Now().addSecs(QVDSession::LifetimeOf(reply->value("expires_in")));
  const QJsonValue user = reply->value("user");
  if (user.isObject()) {
    const QJsonObject object = user.toObject();
    if (object.contains("id")) mSession.UserID = trimmedText(object, "id").toLower();
    if (object.contains("email")) mSession.UserEmail = trimmedText(object, "email");
  } else if (!user.isUndefined() && !user.isNull()) {
    mLastError = QStringLiteral("The sign-in response holds no readable user.");
    return false;
  }
  return !mSession.AccessToken.isEmpty() && !mSession.RefreshToken.isEmpty();
}

bool QVDPortalAuth::Refresh(QString& message) {
  message.clear();
  const qint64 seen = RenewalsFinished();
  if (!TakeRefreshTurn(message)) return false;
  const std::unique_lock turn(mRefreshTurn, std::adopt_lock);
  const QVDSession current = session();
  if (current.AccessTokenIsUsable(Now())) return true;
  return RenewInTurn(current, seen, message);
}

bool QVDPortalAuth::RenewRefusedAccess(const QString& refusedToken, QString& message) {
  message.clear();
  const qint64 seen = RenewalsFinished();
  if (!TakeRefreshTurn(message)) return false;
  const std::unique_lock turn(mRefreshTurn, std::adopt_lock);
  const QVDSession current = session();
  const QString token = current.AccessToken.trimmed();
  if (!token.isEmpty() && token != refusedToken.trimmed()) return true;
  return RenewInTurn(current, seen, message);
}

bool QVDPortalAuth::RenewInTurn(const QVDSession& current, qint64 seen, QString& message) {
  {
    // A renewal ended while this one waited for its turn: that request answered for both, since
    // the refresh token it spent is good once.
    QMutexLocker lock(&mMutex);
    if (mRenewals != seen) {
      message = mRenewalMessage;
      return mRenewalSucceeded;
    }
  }
  if (current.RefreshToken.trimmed().isEmpty()) {
    message = QStringLiteral("Sign-in is required.");
    QMutexLocker lock(&mMutex);
    mLastError = message;
    mLastHTTPStatus = 0;
    return false;
  }
  const bool renewed = Renew(current, message);
  QMutexLocker lock(&mMutex);
  ++mRenewals;
  mRenewalSucceeded = renewed;
  mRenewalMessage = message;
  return renewed;
}

qint64 QVDPortalAuth::RenewalsFinished() const {
  QMutexLocker lock(&mMutex);
  return mRenewals;
}

bool QVDPortalAuth::TakeRefreshTurn(QString& message) {
  const bool onUIThread = onUserInterfaceThread();
  while (!mRefreshTurn.tryLock(onUIThread ? 10 : 50)) {
    if (mPortal.ShuttingDown()) {
      message = QStringLiteral("The application is closing.");
      return false;
    }
    // The user-interface thread keeps its events flowing while a worker renews: the windows
    // stay drawn, and the worker may need this thread to read the credential store.
    if (onUIThread) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

bool QVDPortalAuth::Renew(const QVDSession& current, QString& message) {
  const CountedRenewal counted(mRenewalsUnderWay);
  QVDAPIClient client = CreateAPIClient();
  // The portal spends the refresh token as it answers. One that takes requests without
  // answering them (stopped, overloaded) would spend it when nobody waits for the answer any
  // more, and the saved sign-in would go with it: the renewal is sent only to a portal seen to
  // answer, with a request that changes nothing.
  const bool earlierUnanswered = RenewalWentUnanswered();
  if (!client.Answers(message)) return AcceptRenewal(current, client, std::nullopt, message, earlierUnanswered);
  // Noted before it goes, so that a quit, a crash or a time-out before its answer leaves the
  // note for the next start; taken back once the portal answers without spending the token.
  if (!earlierUnanswered) onUIThread(&QVDPortalAuth::NoteUnansweredRenewal);
  auto reply = client.RefreshSession(current.RefreshToken, message);
  if (!earlierUnanswered && !reply && !client.AnswerLost()) onUIThread(&QVDPortalAuth::ForgetUnansweredRenewal);
  if (!reply && (client.LastHTTPStatusCode == 400 || client.LastHTTPStatusCode == 401)) {
    // Another copy of the program may have spent the token and stored the one it got instead.
    const QString stored = StoredRefreshToken();
    if (!stored.isEmpty() && stored != current.RefreshToken) {
      client = CreateAPIClient();
      reply = client.RefreshSession(stored, message);
      if (!reply && client.AnswerLost()) onUIThread(&QVDPortalAuth::NoteUnansweredRenewal);
    }
  }
  return AcceptRenewal(current, client, reply, message, earlierUnanswered);
}

bool QVDPortalAuth::RenewalWentUnanswered() const {
  QMutexLocker lock(&mMutex);
  return mRenewalUnanswered;
}

bool QVDPortalAuth::AcceptRenewal(const QVDSession& current, const QVDAPIClient& client,
                                  const std::optional<QJsonObject>& reply, QString& message,
                                  bool earlierUnanswered) {
  QMutexLocker lock(&mMutex);
  // The user may have signed out, or signed in afresh, while the request was under way: its
  // answer is about a sign-in that is gone and must neither bring it back nor end the new one.
  if (mSession.RefreshToken != current.RefreshToken) {
    if (!mSession.RefreshToken.isEmpty()) return true;
    message = QStringLiteral("Sign-in is required.");
    return false;
  }
  mLastHTTPStatus = client.LastHTTPStatusCode;
  if (reply) {
    if (!ApplySessionResponse(reply, current.UserEmail)) {
      message = QStringLiteral("The saved sign-in is no longer valid.");
      mLastError = message;
      return false;
    }
    mLastError.clear();
    lock.unlock();
    onUIThread(&QVDPortalAuth::SaveSession);
    return true;
  }
  const bool expired = client.LastHTTPStatusCode == 400 || client.LastHTTPStatusCode == 401;
  if (expired) {
    mSession.Clear();
    mSession.UserEmail = current.UserEmail;
    // The one case no client can mend: the portal took a renewal whose answer was lost, and
    // the token it spent was the only one saved.
    message = earlierUnanswered
                  ? QStringLiteral("The portal did not answer when your saved sign-in was last renewed, and it no "
                                   "longer accepts it. Please enter your password again.")
                  : QStringLiteral("Your saved sign-in has expired. Please enter your password again.");
  }
  mLastError = message;
  lock.unlock();
  if (expired) onUIThread(&QVDPortalAuth::ClearSavedSession);
  return false;
}

QString QVDPortalAuth::StoredRefreshToken() const {
  const auto read = [] {
    const auto stored = Credentials::store().read(kRefreshEntry);
    return stored ? stored->trimmed() : QString();
  };
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() == application->thread()) return read();
  // The store is the user-interface thread's; that thread may be late, or gone at quit.
  struct Answer {
    QSemaphore ready;
    QString token;
  };
  auto answer = std::make_shared<Answer>();
  QMetaObject::invokeMethod(
      application, [answer, read] {
        answer->token = read();
        answer->ready.release();
      },
      Qt::QueuedConnection);
  QDeadlineTimer deadline(10000);
  while (!answer->ready.tryAcquire(1, 50)) {
    if (mPortal.ShuttingDown() || deadline.hasExpired()) return {};
  }
  return answer->token;
}

void QVDPortalAuth::SignOut() {
  {
    QMutexLocker lock(&mMutex);
    const QString email = mSession.UserEmail;
    mSession.Clear();
    mSession.UserEmail = email;
    mLastError.clear();
  }
  ClearSavedSession();
}

bool QVDPortalAuth::RenewalUnderWay() const { return mRenewalsUnderWay > 0; }

bool QVDPortalAuth::HasSavedSignIn() const { return !session().RefreshToken.trimmed().isEmpty(); }
QString QVDPortalAuth::AccessToken() const { return session().AccessToken; }
QString QVDPortalAuth::RememberedEmail() const { return session().UserEmail; }
QString QVDPortalAuth::UserID() const { return session().UserID; }
QString QVDPortalAuth::LastError() const {
  QMutexLocker lock(&mMutex);
  return mLastError;
}
qint64 QVDPortalAuth::LastHTTPStatusCode() const {
  QMutexLocker lock(&mMutex);
  return mLastHTTPStatus;
}

void QVDPortalAuth::onUIThread(void (QVDPortalAuth::*change)()) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() == application->thread()) {
    (this->*change)();
  } else {
    // A worker's change may arrive after the authority was replaced (tests reset the module).
    QMetaObject::invokeMethod(
        application,
        [this, change, alive = std::weak_ptr<int>(mAlive)] {
          if (!alive.expired()) (this->*change)();
        },
        Qt::QueuedConnection);
  }
}

void QVDPortalAuth::SaveSession() {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  const QVDSession saved = session();  // the store may take a while: not under the lock
  preferences->StringValue(kEmailKey, saved.UserEmail);
  preferences->StringValue(kUserIDKey, saved.UserID);
  Credentials::store().write(kRefreshEntry, saved.RefreshToken);
  preferences->remove(kLegacyRefreshKey);
  preferences->remove(kRenewalUnansweredKey);
  {
    QMutexLocker lock(&mMutex);
    mRenewalUnanswered = false;
  }
  preferences->save();
}

void QVDPortalAuth::NoteUnansweredRenewal() { KeepRenewalUnanswered(true); }
void QVDPortalAuth::ForgetUnansweredRenewal() { KeepRenewalUnanswered(false); }

void QVDPortalAuth::KeepRenewalUnanswered(bool unanswered) {
  {
    QMutexLocker lock(&mMutex);
    mRenewalUnanswered = unanswered;
  }
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  if (unanswered)
    preferences->BooleanValue(kRenewalUnansweredKey, true);
  else if (preferences->contains(kRenewalUnansweredKey))
    preferences->remove(kRenewalUnansweredKey);
  else
    return;
  preferences->save();
}

void QVDPortalAuth::RestoreSession() {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  const auto stored = Credentials::store().read(kRefreshEntry);
  QMutexLocker lock(&mMutex);
  mSession.UserEmail = preferences->StringValue(kEmailKey).trimmed();
  mSession.UserID = preferences->StringValue(kUserIDKey).trimmed().toLower();
  mSession.RefreshToken = stored ? stored->trimmed() : preferences->StringValue(kLegacyRefreshKey).trimmed();
  mRenewalUnanswered = preferences->BooleanValue(kRenewalUnansweredKey);
}

// The credential store comes last: while the system's store answers, events run, among them
// perhaps the sign-in that follows a refusal, whose user the preferences must then keep.
void QVDPortalAuth::ClearSavedSession() {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  preferences->remove(kLegacyRefreshKey);
  preferences->remove(kUserIDKey);
  preferences->remove(kRenewalUnansweredKey);
  {
    QMutexLocker lock(&mMutex);
    mRenewalUnanswered = false;
  }
  preferences->save();
  Credentials::store().remove(kRefreshEntry);
}
