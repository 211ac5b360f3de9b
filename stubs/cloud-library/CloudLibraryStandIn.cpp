#include "CloudLibraryStandIn.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <cmath>

// The listening socket; every request goes to the stand-in with its socket, so that a fault can
// answer anything or nothing.
class CloudLibraryListener : public QAbstractHttpServer {
public:
  explicit CloudLibraryListener(CloudLibraryStandIn& owner) : mOwner(owner) {}

protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    CloudLibraryStandIn::Request recorded;
    recorded.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
    recorded.path = request.url().path(QUrl::FullyEncoded);
    for (const auto& [name, value] : request.headers()) recorded.headers.insert(name.toLower(), value);
    recorded.body = request.body();
    mOwner.handle(std::move(recorded), socket);
    return true;
  }
  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
  CloudLibraryStandIn& mOwner;
};

namespace {

const QString kPrefix = QStringLiteral("/api/v1/");
const QStringList kCategories = {QStringLiteral("custom"), QStringLiteral("shared"), QStringLiteral("purchased"),
                                 QStringLiteral("other_materials")};

QByteArray statusText(int status) {
  switch (status) {
  case 200: return "OK";
  case 302: return "Found";
  case 401: return "Unauthorized";
  case 404: return "Not Found";
  case 502: return "Bad Gateway";
  default: return "Status";
  }
}

QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// The screen colour of a Lab value (D50), as the service stores it beside the value.
QString hexOfLab(double L, double a, double b) {
  const auto f = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * std::pow(6.0 / 29, 2) * (t - 4.0 / 29); };
  const double fy = (L + 16) / 116;
  const double X = 0.96422 * f(fy + a / 500), Y = f(fy), Z = 0.82521 * f(fy - b / 200);
  const double linear[3] = {3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z, -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z,
                            0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z};
  QString hex = QStringLiteral("#");
  for (const double channel : linear) {
    const double c = std::clamp(channel, 0.0, 1.0);
    const double encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    hex += QStringLiteral("%1").arg(int(std::lround(encoded * 255)), 2, 16, QLatin1Char('0')).toUpper();
  }
  return hex;
}

QJsonObject labColour(const QString& name, const QString& code, double L, double a, double b) {
  return {{"name", name},
          {"code", code},
          {"hexString", hexOfLab(L, a, b)},
          {"illuminant", 3},
          {"observer", 1},
          {"measurementMode", 1},
          {"labValue", QJsonObject{{"channel1", L}, {"channel2", a}, {"channel3", b}}}};
}

}  // namespace

CloudLibraryStandIn::CloudLibraryStandIn(QObject* parent) : QObject(parent), mCertificate(TestCertificate::make()) {}

CloudLibraryStandIn::~CloudLibraryStandIn() {
  for (const auto& socket : std::as_const(mStalled)) {
    if (socket) socket->abort();
  }
}

bool CloudLibraryStandIn::start(quint16 port) {
  mListener = std::make_unique<CloudLibraryListener>(*this);
  mListener->sslSetup(mCertificate.certificate, mCertificate.key);
  return mListener->listen(QHostAddress::LocalHost, port) != 0;
}

quint16 CloudLibraryStandIn::port() const {
  const auto ports = mListener ? mListener->serverPorts() : QList<quint16>();
  return ports.isEmpty() ? 0 : ports.first();
}

QString CloudLibraryStandIn::baseURL() const { return QStringLiteral("https://127.0.0.1:%1/api").arg(port()); }

bool CloudLibraryStandIn::writeCertificate(const QString& file) const {
  QFile out(file);
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(mCertificate.certificate.toPem()) > 0;
}

void CloudLibraryStandIn::addAccount(const QString& email, const QString& password) {
  mAccounts.insert(email.trimmed().toLower(), password);
}

QString CloudLibraryStandIn::newID() { return QStringLiteral("64f0a1b2c3d4e5f6%1").arg(++mLastID, 8, 16, QLatin1Char('0')); }

QString CloudLibraryStandIn::addLibrary(const QString& category, const QString& name, qint64 version, const QString& id) {
  LibraryRecord record;
  record.category = category;
  const QString identifier = id.isEmpty() ? newID() : id;
  record.fields = {{"id", identifier},
                   {"name", name},
                   {"customLibraryFileId", newID()},
                   {"customLibraryFileVersion", version},
                   {"type", 1},
                   {"countryId", "5c9e1f0a3b7d2e4f6a8c0b1d"},
                   {"multiPointAverageCount", 1},
                   {"illuminant", 3},
                   {"observerAngle", 1},
                   {"measurementMode", 1}};
  mLibraries.append(record);
  return identifier;
}

QString CloudLibraryStandIn::addCollection(const QString& libraryID, const QString& name) {
  LibraryRecord* library = find(libraryID);
  if (!library) return {};
  const QString id = newID();
  library->collections.append(QJsonObject{{"id", id}, {"customLibraryId", libraryID}, {"name", name}});
  return id;
}

QString CloudLibraryStandIn::addColour(const QString& libraryID, const QString& collectionID, QJsonObject colour) {
  LibraryRecord* library = find(libraryID);
  if (!library) return {};
  const QString id = newID();
  colour.insert("id", id);
  colour.insert("customLibraryId", libraryID);
  colour.insert("customCollectionId", collectionID);
  library->colours.append(colour);
  return id;
}

void CloudLibraryStandIn::addColours(const QString& libraryID, const QString& collectionID, int count, const QString& prefix) {
  for (int n = 1; n <= count; ++n) {
    const double hue = n * 0.61803398875 * 2 * M_PI;
    addColour(libraryID, collectionID,
              labColour(QStringLiteral("%1 %2").arg(prefix).arg(n), QStringLiteral("C%1").arg(n), 30 + (n * 37) % 60,
                        50 * std::cos(hue), 50 * std::sin(hue)));
  }
}

void CloudLibraryStandIn::setLibraryMember(const QString& libraryID, const QString& key, const QJsonValue& value) {
  if (LibraryRecord* library = find(libraryID)) library->fields.insert(key, value);
}

void CloudLibraryStandIn::bumpVersion(const QString& libraryID) {
  if (LibraryRecord* library = find(libraryID)) library->fields.insert("customLibraryFileVersion", versionOf(libraryID) + 1);
}

void CloudLibraryStandIn::removeLibrary(const QString& libraryID) {
  mLibraries.removeIf([&](const LibraryRecord& library) { return library.fields.value("id").toString() == libraryID; });
}

qint64 CloudLibraryStandIn::versionOf(const QString& libraryID) const {
  const LibraryRecord* library = find(libraryID);
  return library ? library->fields.value("customLibraryFileVersion").toInteger() : 0;
}

CloudLibraryStandIn::LibraryRecord* CloudLibraryStandIn::find(const QString& libraryID) {
  for (LibraryRecord& library : mLibraries) {
    if (library.fields.value("id").toString() == libraryID) return &library;
  }
  return nullptr;
}

const CloudLibraryStandIn::LibraryRecord* CloudLibraryStandIn::find(const QString& libraryID) const {
  return const_cast<CloudLibraryStandIn*>(this)->find(libraryID);
}

int CloudLibraryStandIn::requestCount(const QString& action) const {
  return int(std::count_if(mRequests.begin(), mRequests.end(), [&](const Request& r) { return r.action == action; }));
}

void CloudLibraryStandIn::seedDemo() {
  addAccount(QString::fromLatin1(kDemoEmail), QString::fromLatin1(kDemoPassword));
  const QString house = addLibrary(QStringLiteral("custom"), QStringLiteral("House Colours"), 3);
  const QString brand = addCollection(house, QStringLiteral("Brand"));
  addColour(house, brand, labColour(QStringLiteral("Orvel Red"), QStringLiteral("OR-01"), 48.2, 68.5, 48.1));
  addColour(house, brand, labColour(QStringLiteral("Orvel Blue"), QStringLiteral("OB-02"), 35.6, 12.3, -58.4));
  addColour(house, brand, labColour(QStringLiteral("Orvel Green"), QStringLiteral("OG-03"), 55.1, -52.7, 31.9));
  const QString seasonal = addCollection(house, QStringLiteral("Seasonal"));
  addColours(house, seasonal, 12, QStringLiteral("Seasonal"));
  const QString packaging = addLibrary(QStringLiteral("custom"), QStringLiteral("Packaging Blues"));
  addColours(packaging, addCollection(packaging, QStringLiteral("Cartons")), 8, QStringLiteral("Carton blue"));
  const QString partner = addLibrary(QStringLiteral("shared"), QStringLiteral("Partner Spot Colours"), 2);
  addColours(partner, addCollection(partner, QStringLiteral("Partner A")), 10, QStringLiteral("Partner"));
  const QString premium = addLibrary(QStringLiteral("purchased"), QStringLiteral("Premium Metallics"));
  addColours(premium, addCollection(premium, QStringLiteral("Metallics")), 6, QStringLiteral("Metallic"));
  const QString board = addLibrary(QStringLiteral("other_materials"), QStringLiteral("Board and Film"));
  addColours(board, addCollection(board, QStringLiteral("Boards")), 5, QStringLiteral("Board"));
}

std::pair<QString, QString> CloudLibraryStandIn::route(const Request& request) const {
  if (!request.path.startsWith(kPrefix)) return {};
  QStringList segments = request.path.mid(kPrefix.size()).split(QLatin1Char('/'));
  for (QString& segment : segments) segment = QUrl::fromPercentEncoding(segment.toUtf8());
  if (segments.first() != QLatin1String("libraries")) return {};
  const bool post = request.method == "POST";
  if (segments.size() == 1) return {post ? QString::fromLatin1(kCreateLibrary) : QString(), {}};
  const QString subject = segments[1];
  if (segments.size() == 2 && !post) {
    return {QString::fromLatin1(kCategories.contains(subject) ? kCategory : kLibrary), subject};
  }
  if (segments.size() == 3 && segments[2] == QLatin1String("collections")) {
    return {QString::fromLatin1(post ? kCreateCollection : kCollections), subject};
  }
  if (segments.size() == 3 && segments[2] == QLatin1String("colors")) {
    return {QString::fromLatin1(post ? kCreateColors : kColors), subject};
  }
  return {};
}

void CloudLibraryStandIn::handle(Request request, QTcpSocket* socket) {
  const auto [action, libraryID] = route(request);
  request.action = action;
  mRequests.append(request);
  if (mObserver) mObserver(request);
  bool latin1 = false;
  if (!action.isEmpty() && applyFault(action, libraryID, socket, &latin1)) return;
  int status = 200;
  QJsonObject body;
  if (!authorised(request)) {
    status = 401;
    body = {{"message", "The e-mail or password is not right."}};
  } else if (action.isEmpty()) {
    status = 404;
    body = {{"message", "Not found."}};
  } else {
    body = answer(action, libraryID, request, &status);
  }
  if (!latin1) {
    reply(socket, status, json(body), "application/json");
  } else {
    reply(socket, status, QString::fromUtf8(json(body)).toLatin1(), "application/json; charset=ISO-8859-1");
  }
}

bool CloudLibraryStandIn::authorised(const Request& request) const {
  const QString email = QString::fromUtf8(request.headers.value("vexo-email")).trimmed().toLower();
  const auto found = mAccounts.find(email);
  return found != mAccounts.end() && found.value().toUtf8() == request.headers.value("vexo-password");
}

QJsonObject CloudLibraryStandIn::answer(const QString& action, const QString& libraryID, const Request& request, int* status) {
  if (action.startsWith(QLatin1String("create-"))) return create(action, libraryID, request.body, status);
  if (action == QLatin1String(kCategory)) {
    QJsonArray libraries;
    for (const LibraryRecord& library : std::as_const(mLibraries)) {
      if (library.category == libraryID) libraries.append(library.fields);
    }
    return {{"data", libraries}};
  }
  const LibraryRecord* library = find(libraryID);
  if (!library) {
    *status = 404;
    return {{"message", "No such library."}};
  }
  if (action == QLatin1String(kLibrary)) return library->fields;
  return {{"data", action == QLatin1String(kCollections) ? library->collections : library->colours}};
}

QJsonObject CloudLibraryStandIn::create(const QString& action, const QString& libraryID, const QByteArray& body, int* status) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (action == QLatin1String(kCreateLibrary)) {
    if (!document.isObject()) {
      *status = 400;
      return {{"message", "The library is not a JSON object."}};
    }
    const QString id = addLibrary(QStringLiteral("custom"), document.object().value("name").toString());
    return {{"id", id}};
  }
  if (!find(libraryID) || !document.isArray()) {
    *status = find(libraryID) ? 400 : 404;
    return {{"message", "No such library, or the body is not a JSON array."}};
  }
  QJsonArray ids;
  for (const QJsonValue& entry : document.array()) {
    const QJsonObject object = entry.toObject();
    ids.append(action == QLatin1String(kCreateCollection)
                   ? addCollection(libraryID, object.value("name").toString())
                   : addColour(libraryID, object.value("customCollectionId").toString(), object));
  }
  return {{"ids", ids}};
}

bool CloudLibraryStandIn::applyFault(const QString& action, const QString& libraryID, QTcpSocket* socket, bool* latin1) {
  auto found = mFaults.find(action);
  if (found == mFaults.end()) return false;
  const Fault fault = *found;
  if (found->times > 0 && --found->times == 0) mFaults.erase(found);
  switch (fault.kind) {
  case Fault::Kind::Message: reply(socket, 200, json({{"message", "Refused by the stand-in."}}), "application/json"); return true;
  case Fault::Kind::NotJson:
    reply(socket, 502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
    return true;
  case Fault::Kind::TopLevelArray: reply(socket, 200, "[{\"data\":[]}]", "application/json"); return true;
  case Fault::Kind::Stall: mStalled.append(socket); return true;
  case Fault::Kind::Oversize: {
    const QByteArray head = "{\"data\":[],\"padding\":\"";
    reply(socket, 200, head + QByteArray(qMax<qint64>(0, fault.size - head.size() - 2), 'x') + "\"}", "application/json");
    return true;
  }
  case Fault::Kind::BumpVersion: bumpVersion(libraryID); return false;
  case Fault::Kind::Latin1: *latin1 = true; return false;
  case Fault::Kind::Redirect: reply(socket, 302, {}, {}, "Location: " + fault.text + "\r\n"); return true;
  case Fault::Kind::Status: reply(socket, fault.status, fault.text, "application/json"); return true;
  }
  return false;
}

void CloudLibraryStandIn::reply(QTcpSocket* socket, int status, const QByteArray& body, const QByteArray& contentType,
                                const QByteArray& extraHeader) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + statusText(status) + "\r\n";
  if (!contentType.isEmpty()) head += "Content-Type: " + contentType + "\r\n";
  head += extraHeader;
  head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
  socket->write(head + body);
}
