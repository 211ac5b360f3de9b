/*
 * Answers a fixed set of paths from a loopback HTTP server. The constructor registers the routes
 * before it listens. Each handler counts its request, and the redirect and the download page read
 * the archive name at request time, so setLatest() takes effect on the next request.
 */
#include "UpdateSiteStandIn.h"

#include <QHostAddress>
#include <QHttpServerResponse>

UpdateSiteStandIn::UpdateSiteStandIn() {
  mServer.route(QStringLiteral("/latest"), [this] {
    ++mRequests;
    QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
    // "a.zip" leads to /files/a.zip, while "/missing/a.zip" is used as it stands and ends in a
    // 404.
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
  mServer.route(QStringLiteral("/download"), [this] {
    ++mRequests;
    return page(QStringLiteral("Download Vexo Orvel 2"),
                QStringLiteral("<p>The newest version: <a href=\"/latest\">%1</a>.</p>").arg(mLatest.toHtmlEscaped()));
  });
  mServer.route(QStringLiteral("/help"), [this] {
    ++mRequests;
    return page(QStringLiteral("Vexo Orvel 2 help"),
                QStringLiteral("<p>This is the stand-in help page of a development run.</p>"));
  });
  // Port 0 lets the system choose; a failed listen leaves 0 here, which listening() reports as
  // false.
  mPort = mServer.listen(QHostAddress::LocalHost, 0);
}

QHttpServerResponse UpdateSiteStandIn::page(const QString& title, const QString& body) {
  // Both texts go in with one arg() call, so a %1 inside the title or body is not substituted
  // again.
  const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                      "<body><h1>%1</h1>%2</body></html>")
                           .arg(title, body);
  return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8());
}

QUrl UpdateSiteStandIn::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(mPort).arg(path));
}
