#include "portal/QVDPortalAuth.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/CredentialStore.h"
#include "portal/QVDAPIClient.h"
#include "portal/QVDPortalSettings.h"
#include "storage/T7NApp.h"
#include "storage/T7NDictionary.h"

namespace {

const QString kEmailKey = QStringLiteral("qvdportal.session.email");
const QString kUserIDKey = QStringLiteral("qvdportal.session.user_id");
const QString kLegacyRefreshKey = QStringLiteral("qvdportal.session.refresh");
const QString kRefreshEntry = QStringLiteral("portal-refresh-token");

std::function<QDateTime()>& sessionClock() {
  static std::function<QDateTime()> c;
  return c;
}

QString trimmedText(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString().trimmed(); }

QString normalizedBaseURL(const QString& address) {
  QString url = address.trimmed();
  while (url.endsWith('/')) url.chop(1);
  return url;
}

}  // namespace

QDateTime QVDSession::Now() { return sessionClock() ? sessionClock()() : QDateTime::currentDateTimeUtc(); }
void QVDSession::setClock(std::function<QDateTime()> c) { sessionClock() = std::move(c); }

bool QVDSession::AccessTokenIsUsable() const {
  return !AccessToken.trimmed().isEmpty() && ExpiresAt &&
         Now().toSecsSinceEpoch() + 60 < ExpiresAt->toSecsSinceEpoch();
}

void QVDSession::Clear() {
  AccessToken.clear();
  RefreshToken.clear();
  UserEmail.clear();
  UserID.clear();
  ExpiresAt.reset();
}

QVDPortalAuth::QVDPortalAuth() {
  const auto settings = QVDPortal::Settings();
  mBackendURL = settings.baseURL;
  mPublishableKey = settings.publishableKey;
  RestoreSession();
}

void QVDPortalAuth::Configure(const QString& baseURL, const QString& publishableKey) {
  mBackendURL = normalizedBaseURL(baseURL);
  mPublishableKey = publishableKey.trimmed();
}

QVDAPIClient QVDPortalAuth::CreateAPIClient() const { return QVDAPIClient(mBackendURL, mPublishableKey); }

bool QVDPortalAuth::SignIn(const QString& email, const QString& password, QString& message) {
  message.clear();
  const QString address = email.trimmed();
  if (address.isEmpty() || password.isEmpty()) {
    message = QStringLiteral("Enter your email address and password.");
    mLastError = message;
    return false;
  }
  QVDAPIClient client = CreateAPIClient();
  const auto reply = client.SignIn(address, password, message);
  mLastHTTPStatus = client.LastHTTPStatusCode;
  if (!reply) {
    mLastError = message;
    return false;
  }
  return AcceptSignInResponse(reply, address, message);
}

bool QVDPortalAuth::AcceptSignInResponse(const std::optional<QJsonObject>& reply, const QString& email, QString& message) {
  message.clear();
  if (ApplySessionResponse(reply, email.trimmed())) {
    onUIThread(&QVDPortalAuth::SaveSession);
    mLastError.clear();
    return true;
  }
  message = QStringLiteral("The sign-in response did not contain a valid session.");
  mLastError = message;
  return false;
}

bool QVDPortalAuth::ApplySessionResponse(const std::optional<QJsonObject>& reply, const QString& email) {
  if (!reply) return false;
  mSession.AccessToken = trimmedText(*reply, "access_token");
  if (reply->contains("refresh_token")) mSession.RefreshToken = trimmedText(*reply, "refresh_token");
  mSession.UserEmail = email.trimmed();
  qint64 lifetime = 3600;
  if (reply->contains("expires_in")) lifetime = reply->value("expires_in").toVariant().toLongLong();
  mSession.ExpiresAt = QVDSession::Now().addSecs(std::max<qint64>(lifetime, 60));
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
  if (mSession.AccessTokenIsUsable()) return true;
  if (mSession.RefreshToken.trimmed().isEmpty()) {
    message = QStringLiteral("Sign-in is required.");
    mLastError = message;
    mLastHTTPStatus = 0;
    return false;
  }
  const QString email = mSession.UserEmail;
  QVDAPIClient client = CreateAPIClient();
  const auto reply = client.RefreshSession(mSession.RefreshToken, message);
  mLastHTTPStatus = client.LastHTTPStatusCode;
  if (reply) {
    if (ApplySessionResponse(reply, email)) {
      onUIThread(&QVDPortalAuth::SaveSession);
      mLastError.clear();
      return true;
    }
    message = QStringLiteral("The saved sign-in is no longer valid.");
    mLastError = message;
    return false;
  }
  if (client.LastHTTPStatusCode == 400 || client.LastHTTPStatusCode == 401) {
    mSession.Clear();
    mSession.UserEmail = email;
    onUIThread(&QVDPortalAuth::ClearSavedSession);
    message = QStringLiteral("Your saved sign-in has expired. Please enter your password again.");
  }
  mLastError = message;
  return false;
}

void QVDPortalAuth::SignOut() {
  const QString email = mSession.UserEmail;
  mSession.Clear();
  mSession.UserEmail = email;
  mLastError.clear();
  ClearSavedSession();
}

bool QVDPortalAuth::HasSavedSignIn() const { return !mSession.RefreshToken.trimmed().isEmpty(); }
QString QVDPortalAuth::AccessToken() const { return mSession.AccessToken; }
QString QVDPortalAuth::RememberedEmail() const { return mSession.UserEmail; }
QString QVDPortalAuth::UserID() const { return mSession.UserID; }
QString QVDPortalAuth::LastError() const { return mLastError; }

void QVDPortalAuth::onUIThread(void (QVDPortalAuth::*change)()) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() == application->thread()) {
    (this->*change)();
  } else {
    // The authority lives as long as the portal module, past every worker.
    QMetaObject::invokeMethod(application, [this, change] { (this->*change)(); }, Qt::QueuedConnection);
  }
}

void QVDPortalAuth::SaveSession() {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  preferences->StringValue(kEmailKey, mSession.UserEmail);
  preferences->StringValue(kUserIDKey, mSession.UserID);
  Credentials::store().write(kRefreshEntry, mSession.RefreshToken);
  preferences->remove(kLegacyRefreshKey);
  preferences->save();
}

void QVDPortalAuth::RestoreSession() {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  mSession.UserEmail = preferences->StringValue(kEmailKey).trimmed();
  mSession.UserID = preferences->StringValue(kUserIDKey).trimmed().toLower();
  const auto stored = Credentials::store().read(kRefreshEntry);
  mSession.RefreshToken = stored ? stored->trimmed() : preferences->StringValue(kLegacyRefreshKey).trimmed();
}

void QVDPortalAuth::ClearSavedSession() {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  Credentials::store().remove(kRefreshEntry);
  preferences->remove(kLegacyRefreshKey);
  preferences->remove(kUserIDKey);
  preferences->save();
}
