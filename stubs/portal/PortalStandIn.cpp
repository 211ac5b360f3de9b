/*
 * Plays a web portal on the local machine: it issues sign-in tokens, answers workspace REST calls
 * from a PortalStandInStore and serves downloads over a second, TLS listener. Both listeners pass
 * a copy of each request to handle(), which records it, and answer() then picks the route. A
 * scripted fault may answer in the route's place, or set a mark that a later step consumes. JSON
 * answers end in reply(), which writes the HTTP text to the socket by hand. The marks and the
 * pending idempotency key are members rather than arguments, so the code relies on one request
 * being answered before the next begins.
 */
#include "PortalStandIn.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

// One listening socket of the stand-in; every request goes to the stand-in with its socket, so
// that a fault can answer anything, stall or hang up.
class PortalHttpListener : public QAbstractHttpServer {
public:
  // The owner is held by reference and must outlive the listener. The flag does not turn TLS on,
  // which sslSetup() does; it tells answer() which of the two listeners took the request.
  PortalHttpListener(PortalStandIn& owner, bool secure) : mOwner(owner), mSecure(secure) {}

protected:
  // The request is copied because a stalled one is answered long after this call, when the
  // server's own request object is gone. Returning true tells the server that the request is
  // taken, even when nothing was written, so it sends no answer of its own.
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    PortalStandIn::Request recorded;
    // The enum key is spelled "Get" or "Patch"; the routes compare with upper-case names such as
    // "GET".
    recorded.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
    // The path keeps its percent-encoding and its query, as in
    // "/auth/v1/token?grant_type=password". handleToken() reads the grant from it, and
    // handleRest() must see an encoded slash still encoded when it splits the path.
    recorded.path = request.url().path(QUrl::FullyEncoded) +
                    (request.url().hasQuery() ? "?" + request.url().query(QUrl::FullyEncoded) : QString());
    // HTTP header names ignore case, and the lookups here use lower-case names such as "apikey"
    // and "idempotency-key".
    for (const auto& [name, value] : request.headers()) recorded.headers.insert(name.toLower(), value);
    recorded.body = request.body();
    mOwner.handle(recorded, socket, mSecure);
    return true;
  }
  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
  PortalStandIn& mOwner;
  bool mSecure;
};

namespace {

// Has no slash at its end: answer() appends one to test the path, and handleRest() skips the
// prefix's length plus one.
const QString kRestPrefix = QStringLiteral("/functions/v1/qvd-api");
const QString kAccountPage = QStringLiteral("/account");

// A code outside the list, such as the 422 of answeredAgain(), gets a general phrase. HTTP clients
// go by the number, so the phrase needs no exact wording.
QByteArray statusText(int status) {
  switch (status) {
  case 200: return "OK";
  case 201: return "Created";
  case 204: return "No Content";
  case 400: return "Bad Request";
  case 401: return "Unauthorized";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 502: return "Bad Gateway";
  default: return "Status";
  }
}

// The form of the errors of REST calls and unknown paths. Token errors use "error_code" and "msg"
// instead and are built in handleToken().
QJsonObject error(const QString& reasonCode, const QString& message) {
  return {{"reason_code", reasonCode}, {"message", message}};
}

}  // namespace

PortalStandIn::PortalStandIn(const QString& dataFile, QObject* parent)
    : QObject(parent), mStore(std::make_unique<PortalStandInStore>(dataFile)) {}

PortalStandIn::~PortalStandIn() {
  // Stalled connections are still waiting for an answer, so they are cut here. A socket may have
  // been deleted since it was put on the list, hence the test for null.
  for (const Stalled& stalled : std::as_const(mStalled)) {
    if (stalled.socket) stalled.socket->abort();
  }
}

bool PortalStandIn::start(quint16 port) {
  mApi = std::make_unique<PortalHttpListener>(*this, false);
  if (port != 0) return mApi->listen(QHostAddress::LocalHost, port) != 0;
  // A port of the range the system hands out to outgoing connections could go to another
  // program's connection while the stand-in is stopped, and starting it again on that port would
  // fail: the port is drawn from below that range, where only a listener of its own takes one.
  constexpr int kLowest = 20000;
  constexpr int kHighest = 32767;
  for (int attempt = 0; attempt < 64; ++attempt) {
    // The upper bound of bounded() is exclusive, so the added 1 lets 32767 be drawn too. If
    // another listener has the port, listen() gives 0 and the loop draws again.
    const auto drawn = quint16(QRandomGenerator::global()->bounded(kLowest, kHighest + 1));
    if (mApi->listen(QHostAddress::LocalHost, drawn) != 0) return true;
  }
  // After 64 ports in use, any port of the system's choice is better than not starting, though it
  // may lie in the range avoided above.
  return mApi->listen(QHostAddress::LocalHost, 0) != 0;
}

quint16 PortalStandIn::port() const {
  // Gives 0 before start() and after a failed one, so baseURL() is of use once start() has
  // returned true.
  const auto ports = mApi ? mApi->serverPorts() : QList<quint16>();
  return ports.isEmpty() ? 0 : ports.first();
}

QString PortalStandIn::baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

bool PortalStandIn::startDownloads(const QSslCertificate& certificate, const QSslKey& key) {
  mDownloads = std::make_unique<PortalHttpListener>(*this, true);
  // The certificate must be set before listen(), because the server takes its TLS setup for the
  // next call of listen().
  mDownloads->sslSetup(certificate, key);
  return mDownloads->listen(QHostAddress::LocalHost, 0) != 0;
}

QString PortalStandIn::downloadURL(const QString& name) const {
  // The system picks the download port, so a URL must be asked for after startDownloads(). The
  // name is encoded into one path segment, "a b/c.icc" becoming "a%20b%2Fc.icc". It has to be the
  // last argument filled in, or a later arg() could take its "%20" for a place marker.
  const auto ports = mDownloads ? mDownloads->serverPorts() : QList<quint16>();
  return QStringLiteral("https://127.0.0.1:%1/downloads/%2")
      .arg(ports.isEmpty() ? 0 : ports.first())
      .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

void PortalStandIn::addDownload(const QString& name, const QByteArray& bytes) { mFiles.insert(name, bytes); }

PortalStandIn::Demo PortalStandIn::seedDemo() {
  // The account comes first because its ID is the owner of the workspace, and the jobs need both
  // IDs.
  const QString account = mStore->addAccount(QString::fromLatin1(kDemoEmail), QString::fromLatin1(kDemoPassword));
  const QString workspace = addWorkspace(QStringLiteral("Demo Print Shop"), account);
  seedDemoJobs(workspace, account);
  return {account, workspace};
}

QString PortalStandIn::addWorkspace(const QString& displayName, const QString& ownerID, const QString& given) {
  const QString id = mStore->addWorkspace(displayName, ownerID, given);
  // A new workspace measures as a fresh installation does.
  mStore->setSettings(id, QJsonObject{{"schema_version", 1},
                                      {"illuminant", "D50"},
                                      {"observer", "2"},
                                      {"measurement_mode", "M0"},
                                      {"density_status", "T"},
                                      {"delta_e_method", 0},
                                      {"delta_e_tolerance", 3.0},
                                      {"cmyk_profile", "CGATS21_CRPC6.icc"}});
  // Both kinds of library start as an empty list of their own, stored under the name that the
  // routes use to ask for them.
  mStore->setLibraries(id, QString::fromLatin1(kLibraries), {});
  mStore->setLibraries(id, QString::fromLatin1(kColorLibraries), {});
  return id;
}

void PortalStandIn::reply(QTcpSocket* socket, int status, const QByteArray& body, const QByteArray& contentType) {
  // Takes the pending key, so that it belongs to this one answer. Holding the answer comes before
  // the socket is looked at: a client that gave up or was cut off can repeat its request with the
  // same key and learn of the change already made. Only a 2xx answer is held, so a refused request
  // may be tried again under its key and is then carried out.
  const QString held = std::exchange(mIdempotencyKey, {});
  if (!held.isEmpty() && status >= 200 && status <= 299) mHeldAnswers.insert(held, {mIdempotentRequest, status, body});
  // This also ends the answers that answerStalled() sends to an unconnected socket: the route has
  // done its work by now and only the writing is skipped.
  if (!socket->isOpen()) return;  // the client gave up waiting
  if (std::exchange(mResetAfterTakeNext, false)) {
    socket->abort();
    return;
  }
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + statusText(status) + "\r\n";
  // The type is left out when empty, as for the 204 answer, which has no body to describe.
  if (!contentType.isEmpty()) head += "Content-Type: " + contentType + "\r\n";
  // The length is that of the whole body even when only half is sent below. With 101 bytes
  // announced and 50 delivered, the client can tell that the answer was cut short.
  head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
  if (std::exchange(mCutShortNext, false)) {
    // Closed a little later, once the peer has read the head: a connection closed before any
    // answer arrived would be tried again by the peer's network layer rather than fail.
    socket->write(head + body.left(body.size() / 2));
    // The socket is the timer's context, so the call is dropped if the socket is deleted within
    // the 200 ms.
    QTimer::singleShot(200, socket, [socket] { socket->disconnectFromHost(); });
    return;
  }
  socket->write(head + body);
}

void PortalStandIn::replyJson(QTcpSocket* socket, int status, QJsonObject body, const QString& swapWorkspace) {
  body = withJobRights(std::move(body));
  // The swap replaces an existing "workspace_id" and does not add one, so answers without it, such
  // as errors, keep their form.
  if (!swapWorkspace.isEmpty() && body.contains("workspace_id")) body.insert("workspace_id", swapWorkspace);
  // Each newly built answer gets its own ID. A repeat sent by answeredAgain() carries the stored
  // bytes and therefore the first answer's ID.
  body.insert("correlation_id", QUuid::createUuid().toString(QUuid::WithoutBraces));
  reply(socket, status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void PortalStandIn::replyJsonWithRecords(QTcpSocket* socket, int status, QJsonObject body, const QByteArray& records,
                                         const QString& swapWorkspace) {
  // The records arrive as finished JSON text and are put in behind the opening brace, so
  // {"correlation_id":"x"} becomes {"records":[...],"correlation_id":"x"}. A "records" member left
  // in the body would then appear twice. The text is not parsed here and must be one valid JSON
  // value.
  body.remove("records");
  if (!swapWorkspace.isEmpty() && body.contains("workspace_id")) body.insert("workspace_id", swapWorkspace);
  body.insert("correlation_id", QUuid::createUuid().toString(QUuid::WithoutBraces));
  QByteArray written = QJsonDocument(body).toJson(QJsonDocument::Compact);
  // The object's other members are never none ("correlation_id" at least), so a comma follows.
  written.insert(1, "\"records\":" + records + ',');
  reply(socket, status, written);
}

// True when a scripted fault answered (or withheld the answer); OtherWorkspace only marks the
// reply for a changed "workspace_id".
bool PortalStandIn::applyFault(const QString& route, const Request& request, QTcpSocket* socket,
                              QByteArray* workspaceToSwap) {
  auto found = mFaults.find(route);
  if (found == mFaults.end()) return false;
  // Lets the first calls of the route through: with 2, the first and second are answered as usual
  // and the third is struck.
  if (found->after > 0) {
    --found->after;
    return false;
  }
  // A copy, because the next line may erase the entry that the iterator points to. A positive
  // count is used up strike by strike, while zero or a negative one leaves the fault in place
  // until it is removed.
  const Fault fault = *found;
  if (found->times > 0 && --found->times == 0) mFaults.erase(found);
  switch (fault.kind) {
  case Fault::Kind::Status: reply(socket, fault.status, fault.body); return true;
  case Fault::Kind::Html502:
    reply(socket, 502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
    return true;
  case Fault::Kind::Empty204: reply(socket, 204, {}, {}); return true;
  case Fault::Kind::EmptyObject: reply(socket, 200, "{}"); return true;
  case Fault::Kind::ArrayBody: reply(socket, 200, "[{\"workspace_id\":\"x\"}]"); return true;
  case Fault::Kind::OtherWorkspace:
    *workspaceToSwap = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    return false;
  // Nothing is written and the request is kept for answerStalled(). The download route is applied
  // for the TLS listener alone, so comparing with it recovers which listener took the request.
  case Fault::Kind::Stall: mStalled.append({socket, request, route == QLatin1String(kDownload)}); return true;
  case Fault::Kind::Drop:
    // Aborting waits for the next turn of the event loop, so the socket is not closed while the
    // listener is still inside its handling of this request.
    QTimer::singleShot(0, socket, [socket] { socket->abort(); });
    return true;
  case Fault::Kind::EmptyPage:
    // From here on the kinds set a mark and return false: the strike is already counted, but the
    // route still runs and the mark changes what it does or how its answer is sent.
    mEmptyPageNext = true;  // answered by the route, which knows the page asked for
    return false;
  case Fault::Kind::CutShort:
    mCutShortNext = true;  // the route answers, and reply() sends only part of it
    return false;
  case Fault::Kind::DropAfterStore: mDropAfterStoreNext = true; return false;
  case Fault::Kind::TotalShift: mTotalShiftNext = true; return false;
  case Fault::Kind::BumpRevision: mBumpRevisionNext = true; return false;
  case Fault::Kind::Overfull: mOverfullNext = true; return false;
  case Fault::Kind::ResetAfterTake: mResetAfterTakeNext = true; return false;
  }
  return false;
}

void PortalStandIn::handle(const Request& request, QTcpSocket* socket, bool secure) {
  // The client asks whether the portal answers before each renewal; the tests count the calls
  // that do something.
  const bool healthCheck = request.path == QLatin1String("/auth/v1/health");
  if (healthCheck) ++mHealthChecks;
  // Recording comes before answering, so stalled and dropped requests are in the list too, and the
  // observer runs before the request changes the store. A stalled request goes straight to
  // answer() later and is not recorded twice.
  if (!healthCheck) mRequests.append(request);
  if (mObserver && !healthCheck) mObserver(request);
  answer(request, socket, secure);
}

void PortalStandIn::answerStalled() {
  // The stall faults must go first, or the requests answered below would be stalled again. Faults
  // of other kinds stay and can strike these requests.
  mFaults.removeIf([](const auto& fault) { return fault.value().kind == Fault::Kind::Stall; });
  // The list is emptied before the loop, so the loop runs over its own copy even if answering
  // changes the member.
  for (const Stalled& stalled : std::exchange(mStalled, {})) {
    // A portal that was slow still does what it was asked when the client has given up waiting:
    // the request reached it, only its answer goes nowhere.
    QTcpSocket nobody;
    answer(stalled.request, stalled.socket ? stalled.socket.data() : &nobody, stalled.secure);
  }
}

void PortalStandIn::answer(const Request& request, QTcpSocket* socket, bool secure) {
  // Clears what an earlier request may have left behind. The asking account is set again in
  // handleRest() once membership is known, so an answer given before that has none.
  mAsking.reset();
  mIdempotencyKey.clear();
  mResetAfterTakeNext = false;  // a route that answered before taking it leaves none for the next
  QByteArray swap;
  // The download listener is dealt with before the key check below, and a request to it cannot
  // reach the token or REST routes.
  if (secure) {
    if (applyFault(QString::fromLatin1(kDownload), request, socket, &swap)) return;
    serveDownload(request, socket);
    return;
  }
  // The account page a browser opens from the program's account menu: no key, a page of its own.
  if (request.method == "GET" && request.path == kAccountPage) {
    reply(socket, 200,
          "<html><head><title>Vexo Orvel account</title></head><body><h1>Vexo Orvel account</h1>"
          "<p>This is the stand-in portal: it keeps the demo account demo@orvel.test and has no account pages "
          "to manage.</p></body></html>",
          "text/html; charset=utf-8");
    return;
  }
  // The key is checked before the faults of the API routes, so a request with a wrong key gets its
  // 401 without using up a scripted strike.
  if (request.headers.value("apikey") != mPublishableKey.toUtf8()) {
    replyJson(socket, 401, {{"message", "Invalid API key"}, {"hint", "Double check your apikey header."}});
    return;
  }
  if (request.method == "GET" && request.path == QLatin1String("/auth/v1/health")) {
    QByteArray swap;
    if (applyFault(QString::fromLatin1(kHealth), request, socket, &swap)) return;
    replyJson(socket, 200, {{"name", "portal-standin"}, {"description", "The stand-in answers."}});
  } else if (request.path.startsWith(QStringLiteral("/auth/v1/token"))) {
    handleToken(request, socket);
  } else if (request.path.startsWith(kRestPrefix + "/")) {
    handleRest(request, socket);
  } else {
    replyJson(socket, 404, error("NOT_FOUND", "Not found."));
  }
}

void PortalStandIn::expireAccessTokens() { mStore->expireAccessTokens(); }

void PortalStandIn::handleToken(const Request& request, QTcpSocket* socket) {
  const QString grant = QUrlQuery(QUrl(request.path).query()).queryItemValue("grant_type");
  const bool password = grant == QLatin1String("password");
  // The grant comes from the query, not the body. An unknown one is refused before the fault
  // lookup, since it belongs to neither of the two token routes.
  if (request.method != "POST" || (!password && grant != QLatin1String("refresh_token"))) {
    replyJson(socket, 400, {{"error_code", "unsupported_grant_type"}, {"msg", "Unsupported grant type."}});
    return;
  }
  QByteArray swap;
  if (applyFault(QString::fromLatin1(password ? kPasswordToken : kRefreshToken), request, socket, &swap)) return;
  // A body that is not a JSON object reads as an empty one, so the store is asked with empty
  // strings.
  const QJsonObject body = QJsonDocument::fromJson(request.body).object();
  const std::optional<QString> account =
      password ? mStore->accountWithPassword(body.value("email").toString(), body.value("password").toString())
               : mStore->redeemRefreshToken(body.value("refresh_token").toString());
  if (!account) {
    replyJson(socket, 400,
              password ? QJsonObject{{"error_code", "invalid_credentials"}, {"msg", "Invalid login credentials"}}
                       : QJsonObject{{"error_code", "refresh_token_not_found"}, {"msg", "Invalid Refresh Token: Refresh Token Not Found"}});
    return;
  }
  // Both grants end in newly issued tokens, so a renewal answers in the same form as a sign-in.
  const auto tokens = mStore->issueTokens(*account, mAccessLifetime);
  replyJson(socket, 200,
            {{"access_token", tokens.accessToken},
             {"token_type", "bearer"},
             {"expires_in", tokens.expiresIn},
             {"refresh_token", tokens.refreshToken},
             {"user", QJsonObject{{"id", *account}, {"email", mStore->accountEmail(*account)}}}});
}

namespace {

// The route of a REST call as faults name it, from its method and its decoded path segments
// after the prefix: v1/workspaces, v1/workspaces/<id>/<resource>, and below "color-libraries"
// /<library> and /<library>/colors[/<colour>]. Empty for a call the portal does not offer.
QString routeOf(const QByteArray& method, const QStringList& parts) {
  // The segments are counted from "v1". In v1/workspaces/W/color-libraries/L/colors/C the
  // workspace is part 2, the resource part 3, the library part 4 and the colour part 6.
  if (parts.size() < 2 || parts[0] != QLatin1String("v1") || parts[1] != QLatin1String("workspaces")) return {};
  const bool get = method == "GET";
  const bool change = method == "PATCH" || method == "DELETE";
  // Makes names such as "colors.post" from the method. They must equal the constants that
  // handleRest() and handleLibraryChange() compare with; a change to either side alone breaks the
  // match.
  const QString verb = QLatin1Char('.') + QString::fromLatin1(method).toLower();
  if (parts.size() == 2) return get ? QString::fromLatin1(PortalStandIn::kWorkspaces) : QString();
  // value() gives an empty string for a path of three segments, which matches no resource and ends
  // as an unknown route.
  const QString resource = parts.value(3);
  if (parts.size() == 4 && resource == QLatin1String(PortalStandIn::kSettings)) {
    if (get) return resource;
    return method == "PATCH" ? QString::fromLatin1(PortalStandIn::kSettingsPatch) : QString();
  }
  if (parts.size() == 4 && resource == QLatin1String(PortalStandIn::kLibraries)) return get ? resource : QString();
  if (parts.size() == 6 && resource == QLatin1String(PortalStandIn::kLibraries) && parts[5] == QLatin1String("references"))
    return get ? QString::fromLatin1(PortalStandIn::kLibraryReferences) : QString();
  // The resource is part 3, so there are at least four segments here: four ask for the list and
  // five for one job.
  if (resource == QLatin1String(PortalStandIn::kQcJobs) && get && parts.size() <= 5)
    return QString::fromLatin1(parts.size() == 4 ? PortalStandIn::kQcJobs : PortalStandIn::kQcJob);
  if (resource == QLatin1String(PortalStandIn::kQcJobs) && method == "POST" && parts.size() == 4)
    return QString::fromLatin1(PortalStandIn::kQcJobsPost);
  if (resource == QLatin1String(PortalStandIn::kColorBars) && parts.size() == 4)
    return get ? resource : method == "POST" ? QString::fromLatin1(PortalStandIn::kColorBarsPost) : QString();
  if (resource == QLatin1String(PortalStandIn::kColorBars) && parts.size() == 5 && get)
    return QString::fromLatin1(PortalStandIn::kColorBar);
  if (resource != QLatin1String(PortalStandIn::kColorLibraries)) return {};
  const bool colours = parts.value(5) == QLatin1String("colors");
  switch (parts.size()) {
  case 4: return get ? resource : method == "POST" ? resource + verb : QString();
  case 5: return change ? resource + verb : QString();
  case 6:
    if (colours && get) return QString::fromLatin1(PortalStandIn::kColorLibraryColors);
    return colours && method == "POST" ? QStringLiteral("colors") + verb : QString();
  case 7:
    if (parts[5] == QLatin1String("imports") && parts[6] == QLatin1String("normalized"))
      return method == "POST" ? QString::fromLatin1(PortalStandIn::kImportsPost) : QString();
    return colours && change ? QStringLiteral("colors") + verb : QString();
  default: return {};
  }
}

// Why the body of a change cannot be taken; empty when it can.
QString invalidChange(const QString& route, const QJsonObject& body) {
  // A deletion is fully named by its path, so its body is not looked at.
  if (route.endsWith(QLatin1String(".delete"))) return {};
  // A missing name, a name of another JSON type and one of blanks alone all read as empty here and
  // are refused.
  if (body.value("display_name").toString().trimmed().isEmpty()) return QStringLiteral("A display name is required.");
  if (route != QLatin1String(PortalStandIn::kColorsPost)) return {};
  for (const char* key : {"l_value", "a_value", "b_value"}) {
    // The values must be JSON numbers: 50 passes and "50" does not.
    if (!body.value(QLatin1String(key)).isDouble()) return QStringLiteral("L*, a* and b* values are required.");
  }
  return {};
}

}  // namespace

void PortalStandIn::handleRest(const Request& request, QTcpSocket* socket) {
  // The path is split before it is decoded, so an ID sent as "a%2Fb" stays one segment and becomes
  // "a/b" afterwards. A slash at the end adds an empty segment, which makes v1/workspaces/ an
  // unknown route.
  QStringList parts = QUrl(request.path).path(QUrl::FullyEncoded).mid(kRestPrefix.size() + 1).split('/');
  for (QString& part : parts) part = QUrl::fromPercentEncoding(part.toUtf8());
  const QString route = routeOf(request.method, parts);
  if (route.isEmpty()) {
    replyJson(socket, 404, error("NOT_FOUND", "Not found."));
    return;
  }
  QByteArray swap;
  // Faults come before the token check, so a script can strike a route whatever token the request
  // carries.
  if (applyFault(route, request, socket, &swap)) return;
  const QByteArray authorization = request.headers.value("authorization");
  // The 7 is the length of "Bearer " with its blank. A missing header and another scheme both
  // count as not signed in.
  const std::optional<QString> account = authorization.startsWith("Bearer ")
                                             ? mStore->accountOfAccessToken(QString::fromUtf8(authorization.mid(7)))
                                             : std::nullopt;
  if (!account) {
    replyJson(socket, 401, error("UNAUTHORIZED", "The access token is missing or has expired."));
    return;
  }
  // This route names no workspace, so it has to be answered before the membership check, which
  // reads part 2.
  if (route == QLatin1String(kWorkspaces)) {
    replyJson(socket, 200, {{"workspaces", mStore->workspacesOf(*account)}});
    return;
  }
  const QString workspaceID = parts[2];
  const auto member = mStore->membership(workspaceID, *account);
  if (!member) {
    replyJson(socket, 403, error("WORKSPACE_FORBIDDEN", "You do not have access to this workspace."));
    return;
  }
  const QString swapped = QString::fromLatin1(swap);
  mAsking = Asking{*account, *member};
  // A repeat is looked for after the membership check, so an account that has lost its access gets
  // no held answer, and before the routes, so the change is not made a second time.
  if (answeredAgain(route, *account, request, socket)) return;
  if (route == QLatin1String(kSettings) || route == QLatin1String(kSettingsPatch)) {
    handleSettings(route, workspaceID, request, *member, socket, swapped);
  } else if (route == QLatin1String(kQcJobs) || route == QLatin1String(kQcJob)) {
    handleQcJobs(route, parts, request, *account, *member, socket, swapped);
  } else if (route == QLatin1String(kQcJobsPost)) {
    handleQcJobUpload(parts, request, *account, *member, socket, swapped);
  } else if (route == QLatin1String(kColorBars) || route == QLatin1String(kColorBar) ||
             route == QLatin1String(kColorBarsPost)) {
    handleColorBars(route, parts, request, *account, *member, socket, swapped);
  } else if (route == QLatin1String(kLibraryReferences) || route == QLatin1String(kColorLibraryColors)) {
    handleContentPage(route, parts, request, socket, swapped);
  } else if (route == QLatin1String(kLibraries) || route == QLatin1String(kColorLibraries)) {
    const QJsonArray listed = route == QLatin1String(kLibraries) ? servedManagedLibraries(workspaceID)
                                                                 : mStore->libraries(workspaceID, route);
    QJsonObject list{{"workspace_id", workspaceID}, {"libraries", listed}};
    // Only the list of colour libraries says whether the member may change them;
    // handleLibraryChange() checks the same right.
    if (route == QLatin1String(kColorLibraries)) list.insert("can_modify_libraries", member->canModifyLibraries);
    replyJson(socket, 200, list, swapped);
  } else if (route == QLatin1String(kImportsPost)) {
    handleImport(parts, request, *member, socket);
  } else {
    handleLibraryChange(route, parts, request, *member, socket);
  }
}

bool PortalStandIn::answeredAgain(const QString& route, const QString& account, const Request& request,
                                  QTcpSocket* socket) {
  mIdempotencyKey.clear();
  const QByteArray key = request.headers.value("idempotency-key").trimmed();
  // Limited to the calls that create something, where a blind repeat would make a second library
  // or colour. Other calls run again even with a key.
  const bool creates = route == QLatin1String(kColorLibrariesPost) || route == QLatin1String(kColorsPost) ||
                       route == QLatin1String(kImportsPost);
  if (!creates || key.isEmpty() || mIgnoresIdempotencyKeys) return false;
  // The key is held per account, so two accounts can use the same key without meeting. The account
  // ID is lower-cased so that its spelling does not matter.
  const QString held = account.toLower() + QLatin1Char(' ') + QString::fromUtf8(key);
  // Method, path and body together identify the request. The same key with one byte of the body
  // changed gets the 422 below instead of an answer that belongs to something else.
  const QByteArray asked = request.method + ' ' + request.path.toUtf8() + '\n' + request.body;
  const auto found = mHeldAnswers.constFind(held);
  if (found == mHeldAnswers.constEnd()) {
    // Held once the route answers with success (reply).
    mIdempotencyKey = held;
    mIdempotentRequest = asked;
    return false;
  }
  if (found->request != asked) {
    replyJson(socket, 422, error("IDEMPOTENCY_KEY_REUSED", "This idempotency key was used for another request."));
    return true;
  }
  // The change was made once: its answer again, as a success that made nothing new.
  reply(socket, 200, found->body);
  return true;
}

void PortalStandIn::handleSettings(const QString& route, const QString& workspaceID, const Request& request,
                                   const PortalStandInStore::Member& member, QTcpSocket* socket,
                                   const QString& swapWorkspace) {
  // Owners and administrators manage a workspace's settings; its other members only read them.
  const bool canManage = member.role == QLatin1String("owner") || member.role == QLatin1String("admin");
  if (route == QLatin1String(kSettingsPatch)) {
    if (!canManage) {
      replyJson(socket, 403, error("SETTINGS_FORBIDDEN", "You may not change the settings of this workspace."));
      return;
    }
    // A body that is not JSON, or has no "settings" member, gives an undefined value here and is
    // refused with the rest.
    const QJsonValue changed = QJsonDocument::fromJson(request.body).object().value("settings");
    if (!changed.isObject()) {
      replyJson(socket, 400, error("INVALID_SETTINGS", "The body must hold the settings as an object."));
      return;
    }
    // A change names the members it sets; those it leaves out keep their values.
    QJsonObject settings = mStore->settings(workspaceID);
    // The loop needs a named copy, since each toObject() call returns a new object and begin() and
    // end() must come from the same one. Members are merged at the top level: {"illuminant":"D65"}
    // leaves "observer" at "2", while a nested object replaces the old one whole.
    const QJsonObject members = changed.toObject();
    for (auto member = members.begin(); member != members.end(); ++member) settings.insert(member.key(), member.value());
    mStore->setSettings(workspaceID, settings);
  }
  // Reading and changing share this answer, so after a change it shows the merged settings as
  // stored.
  const QJsonObject settings{
      {"workspace_id", workspaceID}, {"can_manage", canManage}, {"settings", mStore->settings(workspaceID)}};
  replyJson(socket, 200, settings, swapWorkspace);
}

void PortalStandIn::handleLibraryChange(const QString& route, const QStringList& parts, const Request& request,
                                        const PortalStandInStore::Member& member, QTcpSocket* socket) {
  // The right is checked before the body, so a member who may only read gets the 403 even for an
  // invalid change.
  if (!member.canModifyLibraries) {
    replyJson(socket, 403, error("LIBRARY_READ_ONLY", "You may not change the libraries of this workspace."));
    return;
  }
  const QJsonObject body = QJsonDocument::fromJson(request.body).object();
  const QString invalid = invalidChange(route, body);
  if (!invalid.isEmpty()) {
    replyJson(socket, 400, error("VALIDATION_FAILED", invalid));
    return;
  }
  // Shorter paths have no library or colour segment and value() leaves those empty; the routes
  // that use them have the segments.
  const QString workspace = parts[2], library = parts.value(4), colour = parts.value(6);
  const QString name = body.value("display_name").toString().trimmed();
  // Both helpers pass a result of nothing through, so whatever the store could not find or do
  // arrives at the one 404 below.
  const auto as = [](const char* member, const std::optional<QJsonObject>& record) {
    return record ? std::optional<QJsonObject>(QJsonObject{{QLatin1String(member), *record}}) : std::nullopt;
  };
  const auto deleted = [](bool done) {
    return done ? std::optional<QJsonObject>(QJsonObject{{"deleted", true}}) : std::nullopt;
  };
  std::optional<QJsonObject> answer;
  if (route == QLatin1String(kColorLibrariesPost)) answer = as("library", mStore->createColorLibrary(workspace, name));
  if (route == QLatin1String(kColorLibrariesPatch))
    answer = as("library", mStore->renameColorLibrary(workspace, library, name));
  if (route == QLatin1String(kColorLibrariesDelete)) answer = deleted(mStore->deleteColorLibrary(workspace, library));
  // The store gets the whole body here, with the colour values and the name as sent, whereas the
  // other calls get the trimmed name.
  if (route == QLatin1String(kColorsPost)) answer = as("color", mStore->addColor(workspace, library, body));
  if (route == QLatin1String(kColorsPatch)) answer = as("color", mStore->renameColor(workspace, library, colour, name));
  if (route == QLatin1String(kColorsDelete)) answer = deleted(mStore->deleteColor(workspace, library, colour));
  if (!answer) {
    replyJson(socket, 404, error("NOT_FOUND", "The color library or color was not found."));
    return;
  }
  // A creation answers 201, and reply() holds it if the request carried an idempotency key. A
  // repeat with that key then gets the same body with 200.
  replyJson(socket, route.endsWith(QLatin1String(".post")) ? 201 : 200, *answer);
}
