/*
 * Sends one HTTPS request and reduces whatever happens to a Reply that holds either a status and
 * body or the reason for failure. send() joins start() and finish() with a local event loop, so
 * the calling thread waits until the reply finishes or is aborted. An abort for size or time
 * leaves its cause as a property on the reply, which finish() reads. The mutex of Requests guards
 * the set of replies under way, through which abortAll() reaches requests made on other threads.
 */
#include "cloud_libraries/TintoryTransport.h"

#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

namespace {

const char* const kTooLarge = "orvelTooLarge";
const char* const kTimedOut = "orvelTimedOut";

// The parameter name matches in any case, while the value keeps its own: text/html;
// Charset="UTF-8" gives UTF-8 without the quotes. The first charset wins.
QByteArray charsetOf(const QByteArray& contentType) {
  for (const QByteArray& parameter : contentType.split(';')) {
    const QByteArray trimmed = parameter.trimmed();
    if (trimmed.toLower().startsWith("charset=")) {
      QByteArray value = trimmed.mid(8).trimmed();
      if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
      return value;
    }
  }
  return {};
}

// The network errors of Qt that mean no whole reply came: the network and proxy layers and the
// protocol (a refused redirect among them). The content and server ranges stand for HTTP
// statuses, whose replies arrived.
bool isTransportError(QNetworkReply::NetworkError error) {
  // ConnectionRefusedError (1) counts, ContentNotFoundError (203) does not, so a 404 still reaches
  // the caller with its status and body.
  const int code = int(error);
  return (code > 0 && code < 200) || (code >= 300 && code < 400);
}

// Aborts the reply once more than `limit` bytes are announced or have arrived.
void capSize(QNetworkReply* reply, qint64 limit) {
  // The mark comes first because abort() emits finished(), and whoever handles that may already
  // ask for the cause.
  const auto refuse = [reply] {
    reply->setProperty(kTooLarge, true);
    reply->abort();
  };
  // An announced length stops an oversized reply early; the progress check below catches one that
  // announces none. Exactly `limit` bytes pass.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, refuse] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limit) refuse();
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [limit, refuse](qint64 received, qint64) {
    if (received > limit) refuse();
  });
}

}  // namespace

namespace TintoryTransport {

QUrl serviceURL(const QString& base, const QString& path) {
  const QUrl url(base + QStringLiteral("/v") + QString::number(1) + QStringLiteral("/") + path, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return {};
  const QStringList segments = url.path().split(QLatin1Char('/'));
  if (segments.contains(QStringLiteral(".")) || segments.contains(QStringLiteral(".."))) return {};
  return url;
}

QNetworkReply* start(QNetworkAccessManager& network, const Request& request, const Tintory::ServiceSettings& settings,
                     int timeoutMs) {
  QNetworkRequest wire(request.url);
  wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  for (const auto& [name, value] : request.headers) wire.setRawHeader(name, value);
  if (!request.contentType.isEmpty()) wire.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
  if (!settings.caFile.isEmpty()) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(settings.caFile));
    wire.setSslConfiguration(configuration);
  }
  QNetworkReply* reply = request.method == "GET" ? network.get(wire) : network.sendCustomRequest(wire, request.method, request.body);
  capSize(reply, settings.maxReplyBytes);
  // The timer belongs to the reply and goes with it. It is never restarted, so it limits the whole
  // exchange, not the pauses in it.
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, reply, [reply] {
    reply->setProperty(kTimedOut, true);
    reply->abort();
  });
  timer->start(timeoutMs);
  return reply;
}

Reply finish(QNetworkReply& reply, bool closing) {
  Reply result;
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // The marks are tested first: an aborted reply also carries a transport error, whose text would
  // hide the real cause.
  if (reply.property(kTooLarge).toBool()) {
    result.failure = QStringLiteral("The reply was larger than the service's replies may be.");
  } else if (reply.property(kTimedOut).toBool()) {
    result.failure = QStringLiteral("The service did not answer in time.");
  } else if (closing) {
    result.failure = QStringLiteral("The program is closing.");
  } else if (isTransportError(reply.error()) || !status.isValid()) {
    result.failure = reply.errorString().trimmed();
  } else {
    result.received = true;
    result.status = status.toInt();
    result.body = reply.readAll();
    result.charset = charsetOf(reply.rawHeader("Content-Type"));
  }
  return result;
}

Reply send(const Request& request, const Tintory::ServiceSettings& settings, Requests& requests) {
  Reply result;
  if (!request.url.isValid()) {
    result.failure = QStringLiteral("The service's address is not a valid https address.");
    return result;
  }
  QNetworkAccessManager network;
  QNetworkReply* reply = nullptr;
  {
    // Testing the flag and adding the reply under one lock leaves abortAll() no gap: it either
    // finds the reply in the set or has already made this call refuse.
    QMutexLocker lock(&requests.mMutex);
    if (requests.mClosing) {
      result.failure = QStringLiteral("The program is closing.");
      return result;
    }
    reply = start(network, request, settings, settings.requestTimeoutMs);
    requests.mInFlight.insert(reply);
  }
  // A reply that has already finished will not emit finished() again, and the loop would then
  // never end.
  if (!reply->isFinished()) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  {
    // Taken out before the deletion below, so that abortAll() never meets a dangling pointer.
    QMutexLocker lock(&requests.mMutex);
    requests.mInFlight.remove(reply);
  }
  result = finish(*reply, requests.closing());
  delete reply;
  return result;
}

void Requests::abortAll() {
  // Held to the end, so that send() cannot remove and delete a reply before its abort is posted.
  QMutexLocker lock(&mMutex);
  mClosing = true;
  // Each reply is ended on its own thread; one that is deleted first takes its call with it.
  for (QNetworkReply* reply : std::as_const(mInFlight)) {
    QMetaObject::invokeMethod(reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
  }
}

}  // namespace TintoryTransport
