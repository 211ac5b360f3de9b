#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QUrl>
#include <atomic>
#include <utility>

#include "cloud_libraries/TintoryManager.h"

class QNetworkAccessManager;
class QNetworkReply;

// The wire under the cloud library client: https only, the service's certificate checked on
// every connection (with the CA file of the settings besides the system's), redirects followed
// within the service's own origin only, replies bounded in time and size.
namespace TintoryTransport {

struct Request {
  QUrl url;
  QByteArray method;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  QByteArray contentType;
};

struct Reply {
  bool received = false;  // a whole HTTP reply arrived, whatever its status
  int status = 0;
  QByteArray body;
  QByteArray charset;  // as the reply declares it; empty when it declares none
  QString failure;     // why nothing arrived
};

// The synchronous requests under way for one session, which its end (or the program's) aborts
// whatever thread made them; once aborted it refuses new ones.
class Requests {
public:
  // Ends the requests under way, each on its own thread, and refuses new ones.
  void abortAll();
  // Takes new requests again.
  void resume() { mClosing = false; }
  bool closing() const { return mClosing; }

private:
  friend Reply send(const Request& request, const Tintory::ServiceSettings& settings, Requests& requests);
  std::atomic<bool> mClosing{false};
  QMutex mMutex;
  QSet<QNetworkReply*> mInFlight;
};

// base + "/v1/" + path; an invalid address unless it is https with a host, and its path has no
// "." or ".." segment (which would lead out of the path asked for).
QUrl serviceURL(const QString& base, const QString& path);

// One request waited for on the calling thread, within the settings' time-out, counted among the
// session's requests under way while it runs.
Reply send(const Request& request, const Tintory::ServiceSettings& settings, Requests& requests);
// Starts a request whose reply the caller takes with finish() once it has finished.
QNetworkReply* start(QNetworkAccessManager& network, const Request& request, const Tintory::ServiceSettings& settings,
                     int timeoutMs);
// What the reply came to; one aborted because its session is closing brought nothing.
Reply finish(QNetworkReply& reply, bool closing = false);

}  // namespace TintoryTransport
