#include "portal/QVDAPIClient.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QEventLoop>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QHash>
#include <QIODevice>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/JsonWriter.h"
#include "platform/ProcessState.h"
#include "platform/SafeFile.h"
#include "portal/QVDPortalSettings.h"
#include "portal_state/UnconfirmedChange.h"

namespace {

const QString kRestPrefix = QStringLiteral("/functions/v1/qvd-api");
// What the user sees when no answer came: what happened and what to do, never the network
// layer's own wording, which goes to the log.
const QString kKeptLocally =
    QStringLiteral("; your work is kept on this computer and is sent when the portal answers again.");
const QString kUnreachable = QStringLiteral("The portal cannot be reached. Check the network connection") + kKeptLocally;
const QString kTimedOut = QStringLiteral("The portal did not answer in time. Check the network connection") + kKeptLocally;
const QString kUntrusted = QStringLiteral(
                               "The portal's certificate was not accepted. Check the network connection and this "
                               "computer's date and time") +
                           kKeptLocally;
const QString kInvalidResponse = QStringLiteral("The Vexo Orvel portal returned an invalid response.");
// Replies of the JSON calls larger than this are refused rather than held in memory.
constexpr qint64 kMaxReplyBytes = 32 * 1024 * 1024;

QByteArray compact(const QJsonObject& body) { return QJsonDocument(body).toJson(QJsonDocument::Compact); }

// The program's portal traffic shuts once, at the quit, whichever client asks it: every request
// in flight is ended and no new one goes. A client made afterwards (a new start in a test) opens
// it again.
std::atomic<bool> gClosing{false};
QMutex gInFlightMutex;
// Each request in flight, and whether the quit lets it finish.
QHash<QNetworkReply*, bool>& inFlight() {
  static QHash<QNetworkReply*, bool> replies;
  return replies;
}

struct Exchange {
  bool received = false;  // a reply with a status arrived
  int status = 0;
  QByteArray body;
  QString failure;  // for the user, when nothing arrived
  bool tooLarge = false;
  // Sent, perhaps taken, but not answered: the time ran out or the connection ended after the
  // request went out.
  bool answerLost = false;
  bool timedOut = false;
};

// The failures after which the request cannot have reached the portal: no connection was made.
bool neverSent(QNetworkReply::NetworkError error) {
  switch (error) {
  case QNetworkReply::ConnectionRefusedError:
  case QNetworkReply::HostNotFoundError:
  case QNetworkReply::SslHandshakeFailedError:
  case QNetworkReply::ProxyConnectionRefusedError:
  case QNetworkReply::ProxyNotFoundError:
  case QNetworkReply::NetworkSessionFailedError:
  case QNetworkReply::TemporaryNetworkFailureError: return true;
  default: return false;
  }
}

struct Send {
  QByteArray method;
  QUrl url;
  QList<std::pair<QByteArray, QByteArray>> headers;
  std::optional<QByteArray> body;
  int timeoutMs = 30000;
  bool finishAtQuit = false;  // the quit waits for it (QVDAPIClient::AbortAll)
  QNetworkRequest::RedirectPolicy redirects = QNetworkRequest::SameOriginRedirectPolicy;
  qint64 maxBytes = kMaxReplyBytes;
};

// The certificates of the portal's CA file, read again only when the file changes: a backlog of
// uploads makes several requests a second, and each read and parsed the file anew.
struct HeldCertificates {
  QMutex mutex;
  QString path;
  QDateTime modified;
  qint64 size = -1;
  QList<QSslCertificate> certificates;
};
HeldCertificates& heldCertificates() {
  static HeldCertificates held;
  return held;
}
void forgetCertificates() {
  HeldCertificates& held = heldCertificates();
  QMutexLocker lock(&held.mutex);
  held.path.clear();
  held.certificates.clear();
}
const ProcessState::OnReset kForgetCertificatesWithTheProcess(&forgetCertificates);

QList<QSslCertificate> caCertificates(const QString& path) {
  const QFileInfo file(path);
  HeldCertificates& held = heldCertificates();
  QMutexLocker lock(&held.mutex);
  if (held.path != path || held.modified != file.lastModified() || held.size != file.size()) {
    held.path = path;
    held.modified = file.lastModified();
    held.size = file.size();
    held.certificates = QSslCertificate::fromPath(path);
  }
  return held.certificates;
}

QNetworkRequest requestOf(const Send& send) {
  QNetworkRequest request(send.url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, send.redirects);
  for (const auto& [name, value] : send.headers) request.setRawHeader(name, value);
  const QString caFile = QVDPortal::Settings().caFile;
  if (!caFile.isEmpty()) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(caCertificates(caFile));
    request.setSslConfiguration(configuration);
  }
  if (send.body) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
  return request;
}

// A request body that can be read once only. Qt's network layer sends a request again by itself
// when its connection ends before the answer begins; a request that changes the portal may have
// been taken by then, and sent again behind the caller's back it would be made twice wherever the
// portal does not hold its idempotency key. Handed over unbuffered through a device that cannot be
// rewound, such a resend fails instead (ContentReSendError), and the caller learns that the
// answer was lost.
class OneShotBody : public QIODevice {
public:
  explicit OneShotBody(QByteArray bytes) : mBytes(std::move(bytes)) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  bool atEnd() const override { return mRead >= mBytes.size(); }
  qint64 bytesAvailable() const override { return mBytes.size() - mRead; }

protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (atEnd()) return -1;
    const qint64 count = std::min(maxSize, qint64(mBytes.size()) - mRead);
    std::memcpy(data, mBytes.constData() + mRead, size_t(count));
    mRead += count;
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  const QByteArray mBytes;
  qint64 mRead = 0;
};

// Whether the method changes the portal, so that the request must go once only.
bool changesThePortal(const QByteArray& method) { return method != "GET" && method != "HEAD"; }

Exchange exchange(const Send& send) {
  Exchange result;
  if (gClosing) {
    result.failure = QStringLiteral("The application is closing.");
    return result;
  }
  QNetworkAccessManager manager;
  QNetworkRequest request = requestOf(send);
  std::unique_ptr<OneShotBody> once;  // outlives the reply, which reads it
  QNetworkReply* reply = nullptr;
  if (changesThePortal(send.method)) {
    once = std::make_unique<OneShotBody>(send.body.value_or(QByteArray()));
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(send.body ? send.body->size() : 0));
    reply = manager.sendCustomRequest(request, send.method, once.get());
  } else {
    reply = send.body ? manager.sendCustomRequest(request, send.method, *send.body)
                      : manager.sendCustomRequest(request, send.method);
  }
  {
    QMutexLocker lock(&gInFlightMutex);
    inFlight().insert(reply, send.finishAtQuit);
  }
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  bool timedOut = false;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    reply->abort();
  });
  // Refused from its announced length where it gives one, before any of it is held.
  QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
    if (received > send.maxBytes || total > send.maxBytes) {
      result.tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  timer.start(send.timeoutMs);
  if ((!gClosing || send.finishAtQuit) && !reply->isFinished()) loop.exec();
  if (gClosing && !reply->isFinished()) reply->abort();
  {
    QMutexLocker lock(&gInFlightMutex);
    inFlight().remove(reply);
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const bool answered =
      !timedOut && !result.tooLarge && status.isValid() && reply->error() != QNetworkReply::RemoteHostClosedError;
  // An answer that came while the program quits is still the answer: a renewal's must be kept.
  if (answered && (!gClosing || send.finishAtQuit)) {
    result.received = true;
    result.status = status.toInt();
    result.body = reply->readAll();
  } else if (timedOut) {
    result.failure = kTimedOut;
    result.answerLost = result.timedOut = true;
  } else if (gClosing) {
    result.failure = QStringLiteral("The application is closing.");
    result.answerLost = true;
  } else if (!result.tooLarge) {
    qInfo().noquote() << "No answer from" << send.url.host() << ":" << reply->errorString() << reply->error();
    result.failure = reply->error() == QNetworkReply::SslHandshakeFailedError ? kUntrusted : kUnreachable;
    result.answerLost = !neverSent(reply->error());
  }
  delete reply;
  return result;
}

// A whole number within 64 bits in its digits; any other number (1e300, a fraction) as JSON
// writes it, since converting it to an integer would be undefined.
QString numberText(const QJsonValue& value) {
  const QVariant number = value.toVariant();
  if (number.typeId() == QMetaType::LongLong) return QString::number(number.toLongLong());
  const double real = number.toDouble();
  if (std::trunc(real) == real && real >= -0x1p63 && real < 0x1p63) return QString::number(qint64(real));
  return QString::fromLatin1(JsonWriter::Value(real).toJson());
}

QString textOf(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return numberText(value);
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return {};
}

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Who asks: the portal's address and key, the session's token, the call's idempotency key and
// whether the quit waits for it.
struct Caller {
  QString baseURL;
  QString publishableKey;
  QString token;
  QString idempotencyKey;
  bool finishAtQuit = false;
};

// The request a call makes, or none with why it cannot go: the portal's settings incomplete, an
// address this program does not send the key to, or nobody signed in for a call that needs it.
std::optional<Send> requestOf(const Caller& caller, const QByteArray& method, const QString& path,
                              const std::optional<QByteArray>& body, bool signInRequired, qint64 maxBytes,
                              QString& message) {
  if (caller.baseURL.isEmpty() || caller.publishableKey.isEmpty()) {
    message = QStringLiteral("Portal configuration is incomplete.");
    return std::nullopt;
  }
  // The key and the token travel in the clear only to this computer.
  const QUrl base(caller.baseURL);
  const bool secure = base.scheme() == QLatin1String("https");
  if (!base.isValid() || base.host().isEmpty() ||
      !(secure || (base.scheme() == QLatin1String("http") && QVDPortal::IsLoopbackURL(caller.baseURL)))) {
    message = QStringLiteral("The portal address must begin with https://.");
    return std::nullopt;
  }
  const QString token = caller.token.trimmed();
  if (signInRequired && token.isEmpty()) {
    message = QStringLiteral("Sign-in is required.");
    return std::nullopt;
  }
  Send send;
  send.method = method;
  send.url = QUrl(caller.baseURL + path);
  send.headers = {{"apikey", caller.publishableKey.toUtf8()}, {"Accept", "application/json"}};
  if (signInRequired) send.headers.append({"Authorization", "Bearer " + token.toUtf8()});
  if (!caller.idempotencyKey.trimmed().isEmpty())
    send.headers.append({"Idempotency-Key", caller.idempotencyKey.trimmed().toUtf8()});
  send.body = body;
  send.timeoutMs = QVDPortal::Settings().requestTimeoutMs;
  send.finishAtQuit = caller.finishAtQuit;
  send.maxBytes = maxBytes;
  return send;
}

}  // namespace

QVDAPIClient::QVDAPIClient(const QString& baseURL, const QString& publishableKey)
    : mBaseURL(NormalizeBaseURL(baseURL)), mPublishableKey(publishableKey.trimmed()) {}

QString QVDAPIClient::NormalizeBaseURL(const QString& address) {
  QString url = address.trimmed();
  while (url.endsWith('/')) url.chop(1);
  return url;
}

std::optional<QJsonObject> QVDAPIClient::Get(const QString& path, QString& message) {
  return Execute("GET", kRestPrefix + path, std::nullopt, true, message);
}
std::optional<QJsonObject> QVDAPIClient::Get(const QString& path, qint64 maxBytes, QString& message) {
  return Execute("GET", kRestPrefix + path, std::nullopt, true, message, std::min(maxBytes, kMaxReplyBytes));
}
std::optional<QJsonObject> QVDAPIClient::Post(const QString& path, const QJsonObject& body, QString& message) {
  return Execute("POST", kRestPrefix + path, compact(body), true, message);
}
std::optional<QJsonObject> QVDAPIClient::Post(const QString& path, const QByteArray& json, QString& message) {
  return Execute("POST", kRestPrefix + path, json, true, message);
}
std::optional<QJsonObject> QVDAPIClient::Patch(const QString& path, const QJsonObject& body, QString& message) {
  return Execute("PATCH", kRestPrefix + path, compact(body), true, message);
}
std::optional<QJsonObject> QVDAPIClient::Delete(const QString& path, QString& message) {
  return Execute("DELETE", kRestPrefix + path, std::nullopt, true, message);
}

std::optional<QJsonObject> QVDAPIClient::SignIn(const QString& email, const QString& password, QString& message) {
  return Execute("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                 compact(QJsonObject{{"email", email.trimmed()}, {"password", password}}), false, message);
}

std::optional<QJsonObject> QVDAPIClient::RefreshSession(const QString& refreshToken, QString& message) {
  // The portal spends the refresh token as it answers: an answer the program does not wait for
  // would take the saved sign-in with it, so the quit lets this request finish.
  mFinishAtQuit = true;
  auto reply = Execute("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                       compact(QJsonObject{{"refresh_token", refreshToken.trimmed()}}), false, message);
  mFinishAtQuit = false;
  return reply;
}

bool QVDAPIClient::Answers(QString& message) {
  return Execute("GET", QStringLiteral("/auth/v1/health"), std::nullopt, false, message).has_value() ||
         (LastHTTPStatusCode > 0 && LastHTTPStatusCode < 500);
}

std::optional<QJsonObject> QVDAPIClient::Execute(const QByteArray& method, const QString& path,
                                                 const std::optional<QByteArray>& body, bool signInRequired,
                                                 QString& message, qint64 maxBytes) {
  if (maxBytes <= 0) maxBytes = kMaxReplyBytes;
  auto reply = ExecuteOnce(method, path, body, signInRequired, message, maxBytes);
  if (reply || !signInRequired || LastHTTPStatusCode != 401 || !RenewAccess) return reply;
  // The portal may revoke a token before its time. A refused call changed nothing there, so even
  // an upload may go again; once only, since a new token refused as well says the account, not
  // the token, is turned away.
  QString renewal;
  const std::optional<QString> renewed = RenewAccess(AccessToken.trimmed(), renewal);
  if (!renewed) {
    message = renewal.trimmed().isEmpty() ? message : renewal;
    return std::nullopt;
  }
  AccessToken = *renewed;
  return ExecuteOnce(method, path, body, signInRequired, message, maxBytes);
}

std::optional<QJsonObject> QVDAPIClient::ExecuteOnce(const QByteArray& method, const QString& path,
                                                     const std::optional<QByteArray>& body, bool signInRequired,
                                                     QString& message, qint64 maxBytes) {
  forgetLastReply();
  message.clear();
  const Caller caller{mBaseURL, mPublishableKey, AccessToken, IdempotencyKey, mFinishAtQuit};
  const std::optional<Send> send = requestOf(caller, method, path, body, signInRequired, maxBytes, message);
  if (!send) return std::nullopt;
  const Exchange reply = exchange(*send);
  if (reply.tooLarge) {
    mTooLarge = true;
    message = kInvalidResponse;
    return std::nullopt;
  }
  if (!reply.received) {
    message = reply.failure.isEmpty() ? kUnreachable : reply.failure;
    mAnswerLost = reply.answerLost;
    mTimedOut = reply.timedOut;
    tellReachability(false);
    return std::nullopt;
  }
  tellReachability(true);
  return readAnswer(reply.status, reply.body, message);
}

void QVDAPIClient::forgetLastReply() {
  mTooLarge = false;
  mAnswerLost = mTimedOut = false;
  mLastReplyBytes = 0;
  LastHTTPStatusCode = 0;
  LastReasonCode.clear();
  LastCorrelationID.clear();
}

std::optional<QJsonObject> QVDAPIClient::readAnswer(int status, const QByteArray& body, QString& message) {
  LastHTTPStatusCode = status;
  mLastReplyBytes = body.size();
  QJsonObject parsed;
  if (!body.trimmed().isEmpty()) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A list where an object belongs is as unusable as text that is no JSON.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
      message = kInvalidResponse;
      return std::nullopt;
    }
    parsed = document.object();
  }
  LastCorrelationID = textOf(parsed.value("correlation_id"));
  LastReasonCode = textOf(parsed.value("reason_code")).trimmed();
  if (LastReasonCode.isEmpty()) LastReasonCode = textOf(parsed.value("error_code")).trimmed();
  if (LastReasonCode.isEmpty()) LastReasonCode = QStringLiteral("HTTP_%1").arg(status);
  if (status >= 200 && status <= 299) return parsed;
  for (const char* key : {"message", "msg", "error_description", "error"}) {
    message = textOf(parsed.value(QLatin1String(key))).trimmed();
    if (!message.isEmpty()) return std::nullopt;
  }
  message = QStringLiteral("The portal request failed.");
  return std::nullopt;
}

QString QVDAPIClient::ForChangeNotMade(const QString& message, const QString& notDone) {
  if (!message.endsWith(kKeptLocally)) return message;
  return message.chopped(kKeptLocally.size()) + QStringLiteral(", then try again. ") + notDone;
}

QString QVDAPIClient::ForChangeMaybeMade(const QString& outcome) const {
  return UnconfirmedChange::describe(mTimedOut, outcome);
}

bool QVDAPIClient::DownloadFile(const QString& address, const QString& destination, const QString& expectedSHA256,
                                qint64 expectedSize, QString& message) {
  message.clear();
  const QString url = address.trimmed();
  if (destination.isEmpty() || url.isEmpty() || !url.toLower().startsWith(QLatin1String("https://"))) {
    message = QStringLiteral("The managed library download is invalid.");
    return false;
  }
  Send send;
  send.method = "GET";
  send.url = QUrl(url);
  send.timeoutMs = QVDPortal::Settings().downloadTimeoutMs;
  // A download carries no key or token, so it may follow the portal's redirect to its storage.
  send.redirects = QNetworkRequest::NoLessSafeRedirectPolicy;
  if (expectedSize > 0) send.maxBytes = expectedSize;
  const Exchange reply = exchange(send);
  if (reply.tooLarge) {
    message = QStringLiteral("The managed library download was incomplete.");
    return false;
  }
  if (!reply.received) {
    message = reply.failure.isEmpty() ? QStringLiteral("The managed library could not be downloaded.") : reply.failure;
    return false;
  }
  if (reply.status < 200 || reply.status > 299) {
    message = QStringLiteral("The managed library download failed (HTTP %1).").arg(reply.status);
    return false;
  }
  if (expectedSize > 0 && reply.body.size() != expectedSize) {
    message = QStringLiteral("The managed library download was incomplete.");
    return false;
  }
  if (sha256Hex(reply.body) != expectedSHA256.trimmed().toLower()) {
    message = QStringLiteral("The managed library checksum did not match.");
    return false;
  }
  return SafeFile::write(destination, reply.body, &message);
}

bool QVDAPIClient::FileMatches(const QString& file, const QString& expectedSHA256, qint64 expectedSize) {
  QFile input(file);
  if (file.isEmpty() || !input.exists()) return false;
  if (expectedSize > 0 && input.size() != expectedSize) return false;
  if (!input.open(QIODevice::ReadOnly)) return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&input)) return false;
  return QString::fromLatin1(hash.result().toHex()) == expectedSHA256.trimmed().toLower();
}

void QVDAPIClient::AbortAll(bool finishingToo) {
  gClosing = true;
  QMutexLocker lock(&gInFlightMutex);
  for (auto request = inFlight().cbegin(); request != inFlight().cend(); ++request) {
    if (!request.value() || finishingToo)
      QMetaObject::invokeMethod(request.key(), &QNetworkReply::abort, Qt::QueuedConnection);
  }
}

void QVDAPIClient::setClosing(bool closing) { gClosing = closing; }

namespace {
// Process-wide as the requests that tell it are; what is told is each client's own registration.
QVDAPIClient::ReachabilityListeners& reachabilityListeners() {
  static QVDAPIClient::ReachabilityListeners listeners;
  return listeners;
}
}  // namespace

QVDAPIClient::ReachabilityListeners::Registration QVDAPIClient::listenToReachability(Reachability listener) {
  return reachabilityListeners().add(std::move(listener));
}

void QVDAPIClient::tellReachability(bool answered) {
  if (answered || !gClosing) reachabilityListeners().tell(answered);
}

void QVDAPIClient::Probe(QObject* context) {
  const auto settings = QVDPortal::Settings();
  const QString base = NormalizeBaseURL(settings.baseURL);
  const QUrl address(base);
  // The key travels in the clear only to this computer, as with every other call.
  const bool allowed = address.scheme() == QLatin1String("https") ||
                       (address.scheme() == QLatin1String("http") && QVDPortal::IsLoopbackURL(base));
  if (gClosing || !address.isValid() || address.host().isEmpty() || !allowed || !context) return;
  Send send;
  send.method = "GET";
  send.url = QUrl(base + kRestPrefix + QStringLiteral("/v1/workspaces"));
  send.headers = {{"apikey", settings.publishableKey.trimmed().toUtf8()}, {"Accept", "application/json"}};
  auto* manager = new QNetworkAccessManager(context);
  QNetworkReply* reply = manager->get(requestOf(send));
  QTimer::singleShot(settings.requestTimeoutMs, reply, &QNetworkReply::abort);
  QObject::connect(reply, &QNetworkReply::finished, manager, [manager, reply] {
    // Without a token the portal refuses the call, and that refusal is the answer looked for; a
    // portal failing with 5xx would only fail the work that its answer would start again.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool answered = status.isValid() && status.toInt() < 500;
    reply->deleteLater();
    manager->deleteLater();
    if (!gClosing) tellReachability(answered);
  });
}

bool QVDAPIClient::Refused() const {
  return LastHTTPStatusCode >= 400 && LastHTTPStatusCode <= 499 && LastHTTPStatusCode != 401 &&
         LastHTTPStatusCode != 408 && LastHTTPStatusCode != 429;
}
