#pragma once

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QString>
#include <QUrl>

// The update download site on 127.0.0.1 at an ephemeral port. "/latest" redirects (302) to
// "/files/<archive>", which answers 200 with no body; "/missing/<archive>" answers 404; any
// other "/files/…" name answers 200 too, so the redirect target decides what the client reads.
// "/download" and "/help" are the edition's download and help pages, a few lines of HTML each,
// for the run command to point the program's "Download" and help icon at.
class UpdateSiteStandIn {
public:
  UpdateSiteStandIn();

  // The archive "/latest" redirects to ("VexoOrvel2_2026_11_20_241.zip" unless set); a name
  // starting with "/" is taken as a whole path.
  void setLatest(const QString& archive) { mLatest = archive; }
  QUrl url(const QString& path) const;
  int requests() const { return mRequests; }

  bool listening() const { return mPort != 0; }

private:
  static QHttpServerResponse page(const QString& title, const QString& body);

  QHttpServer mServer;
  quint16 mPort = 0;
  QString mLatest = QStringLiteral("VexoOrvel2_2026_11_20_241.zip");
  int mRequests = 0;
};
