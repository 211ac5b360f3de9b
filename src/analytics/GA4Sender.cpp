#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <cstring>

#include "analytics/GA4ClientState.h"
#include "analytics/GA4Settings.h"

namespace GA4::detail {

namespace {

QNetworkAccessManager &network() {
  State &s = state();
  if (s.hooks.network)
    return *s.hooks.network;
  if (!s.ownNetwork)
    s.ownNetwork = std::make_unique<QNetworkAccessManager>();
  return *s.ownNetwork;
}

// The collector's collect address with the property in its query; empty without
// an allowed collector. It carries the API secret, so it is never written
// anywhere.
QUrl collectURL() {
  const State &s = state();
  const QUrl collector(s.collector);
  if (s.collector.isEmpty() || !isCollectorAllowed(collector))
    return {};
  const QByteArray base =
      collector
          .adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment |
                    QUrl::StripTrailingSlash)
          .toEncoded();
  return QUrl::fromEncoded(base + "/mp/collect?measurement_id=" +
                           QUrl::toPercentEncoding(s.measurementID) +
                           "&api_secret=" + QUrl::toPercentEncoding(s.secret));
}

// The body of one post, readable once. Qt's HTTP layer sends a request again
// when the connection closes before an answer; a body that cannot be read a
// second time makes it give up instead, so that a collector that hangs up after
// reading a batch never counts it twice.
class OneTimeBody : public QIODevice {
public:
  OneTimeBody(const QByteArray &bytes, QObject *parent)
      : QIODevice(parent), mBytes(bytes) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    return mBytes.size() - mPosition + QIODevice::bytesAvailable();
  }

protected:
  qint64 readData(char *data, qint64 maxSize) override {
    const qint64 count = qMin(maxSize, mBytes.size() - mPosition);
    if (count <= 0)
      return mPosition < mBytes.size() ? 0 : -1;
    memcpy(data, mBytes.constData() + mPosition, size_t(count));
    mPosition += count;
    return count;
  }
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  QByteArray mBytes;
  qint64 mPosition = 0;
};

} // namespace

Sender::~Sender() {
  if (!reply)
    return;
  // Torn down in flight (at the end of the run): the request goes with it,
  // unheard.
  QObject::disconnect(reply.data(), nullptr, this, nullptr);
  reply->abort();
  reply->deleteLater();
}

void Send(const QString &body) {
  if (body.isEmpty())
    return;
  const QUrl url = collectURL();
  if (url.isEmpty())
    return;
  State &s = state();
  auto owned = std::make_unique<Sender>();
  Sender *sender = owned.get();
  sender->data = body;
  s.senders.push_back(std::move(owned));
  const QByteArray bytes = body.toUtf8();
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/json"));
  request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
  // Buffered, the body could be sent again; it is read from the device once.
  request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  sender->reply = network().post(request, new OneTimeBody(bytes, sender));
  // A request that never started gets no answer to end it; it is finished as it
  // stands.
  if (!sender->reply) {
    sender->done = true;
    return;
  }
  // Whatever the answer, or the error, the exchange is over: nothing is
  // retried.
  QObject::connect(sender->reply.data(), &QNetworkReply::finished, sender,
                   [sender] { sender->done = true; });
  // The time-out bounds the whole exchange: Qt's own transfer time-out starts
  // afresh with every byte, so a collector trickling an answer would hold the
  // request open for as long as it liked.
  auto *deadline = new QTimer(sender);
  deadline->setSingleShot(true);
  QObject::connect(deadline, &QTimer::timeout, sender, [sender] {
    if (sender->reply)
      sender->reply->abort();
  });
  deadline->start(s.hooks.sendTimeoutMs);
}

void purgeSenders() {
  auto &senders = state().senders;
  std::erase_if(senders, [](const std::unique_ptr<Sender> &sender) {
    return !sender || sender->done;
  });
}

} // namespace GA4::detail

namespace GA4 {

int liveSenderCount() { return int(detail::state().senders.size()); }

} // namespace GA4
