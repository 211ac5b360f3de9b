#include "UpdateSiteStandIn.h"

#include <QHostAddress>
#include <QHttpServerResponse>

UpdateSiteStandIn::UpdateSiteStandIn() {
  mServer.route(QStringLiteral("/latest"), [this] {
    ++mRequests;
    QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
    const QString target = mLatest.startsWith(u'/') ? mLatest : QStringLiteral("/files/") + mLatest;
    response.setHeader("Location", url(target).toEncoded());
    return response;
  });
  mServer.route(QStringLiteral("/files/<arg>"), [this](const QString&) {
    ++mRequests;
    return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
  });
  mServer.route(QStringLiteral("/missing/<arg>"), [this](const QString&) {
    ++mRequests;
    return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
  });
  mPort = mServer.listen(QHostAddress::LocalHost, 0);
}

QUrl UpdateSiteStandIn::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(mPort).arg(path));
}
