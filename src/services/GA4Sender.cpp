#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "services/GA4ClientState.h"
#include "services/GA4Settings.h"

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
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/json"));
  request.setTransferTimeout(s.hooks.sendTimeoutMs);
  sender->reply = network().post(request, body.toUtf8());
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
