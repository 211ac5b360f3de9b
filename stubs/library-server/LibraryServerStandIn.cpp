/*
 * Answers the colour-library protocol over HTTP on the local machine, with a LibraryServerShelf as
 * its store. The listener turns a request into a plain record and passes it to handle, which
 * records it, lets a scripted fault take over, and otherwise sends the JSON that answer builds.
 * answer deals with login itself; other actions need a known account, and those that change
 * libraries an administrator, before act hands them to the method for that action. Refusals travel
 * as a "result" code inside a 200 reply; only a wrong method or path gets a 404.
 */
#include "LibraryServerStandIn.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "platform/T7NPrivacy.h"

// The listening socket; every request goes to the stand-in with its socket, so that a fault can
// answer anything, stall or hang up.
class LibraryServerListener : public QAbstractHttpServer {
public:
  explicit LibraryServerListener(LibraryServerStandIn& owner) : mOwner(owner) {}

protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    LibraryServerStandIn::Request recorded;
    // The enum's key is spelled "Post", so it is put in capitals to match the "POST" that handle
    // compares with.
    recorded.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
    recorded.path = request.url().path();
    // Header names are stored in lower case because HTTP ignores their case; lookups in the record
    // must therefore use lower-case names such as "token".
    for (const auto& [name, value] : request.headers()) recorded.headers.insert(name.toLower(), value);
    recorded.body = request.body();
    recorded.action = QString::fromUtf8(recorded.headers.value("action"));
    mOwner.handle(recorded, socket);
    return true;
  }
  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
  LibraryServerStandIn& mOwner;
};

namespace {

QJsonObject result(const char* code) { return {{"result", QString::fromLatin1(code)}}; }

// Decides which actions need an administrator. An action added to act or changeLibraries that
// alters a library must be listed here too, or accounts without that right can run it.
bool changesLibraries(const QString& action) {
  static const QStringList kAdministration = {"new_library", "rename_library", "delete_library",
                                              "upload_library", "add_colors", "delete_colors"};
  return kAdministration.contains(action, Qt::CaseInsensitive);
}

// A Lab colour is listed with its own illuminant and observer, whatever was asked for; only a
// spectral one is computed for the requested pair. A colour of neither kind gives an empty object,
// which still takes its place in the list.
QJsonObject listEntry(const std::shared_ptr<CMColor>& colour, const QString& illuminant, const QString& observer) {
  std::shared_ptr<CMLab> lab = std::dynamic_pointer_cast<CMLab>(colour);
  QString mode = lab ? lab->MeasurementMode : QStringLiteral("M0");
  if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour)) {
    lab = spectral->ToLab(illuminant, observer);
    mode = spectral->MeasurementMode;
  }
  if (!lab) return {};
  return {{"l", lab->L()}, {"a", lab->a()}, {"b", lab->b()}, {"i", lab->Illuminant()}, {"o", lab->Observer()},
          {"m", mode}, {"name", colour->name}};
}

QJsonObject colourJson(const std::shared_ptr<CMColor>& colour) {
  if (const auto lab = std::dynamic_pointer_cast<CMLab>(colour)) return lab->toJson();
  if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour)) return spectral->toJson();
  return {};
}

}  // namespace

using Fault = LibraryServerStandIn::Fault;

// The code is pasted between the quotes without escaping, so it must not hold quotes or
// backslashes: "invalid_user" becomes {"result":"invalid_user"}.
Fault Fault::result(const QByteArray& code) { return reply(200, R"({"result":")" + code + R"("})"); }
Fault Fault::reply(int status, const QByteArray& body) {
  Fault fault;
  fault.status = status;
  fault.body = body;
  return fault;
}
Fault Fault::stall() {
  Fault fault;
  fault.kind = Kind::Stall;
  return fault;
}
Fault Fault::dropMidway(const QByteArray& body) {
  Fault fault = reply(200, body);
  fault.kind = Kind::DropMidway;
  return fault;
}
Fault Fault::oversize(qint64 size) {
  Fault fault;
  fault.kind = Kind::Oversize;
  fault.size = size;
  return fault;
}

LibraryServerStandIn::LibraryServerStandIn(const QString& folder, QObject* parent) : QObject(parent), mShelf(folder) {}

// Clients held by a stall fault are still waiting, so their connections are cut here. An entry can
// be null by now, hence the check.
LibraryServerStandIn::~LibraryServerStandIn() {
  for (const auto& socket : std::as_const(mStalled)) {
    if (socket) socket->abort();
  }
}

bool LibraryServerStandIn::start(quint16 port) {
  mListener = std::make_unique<LibraryServerListener>(*this);
  // listen answers the port it got, or 0 on failure. Asking for port 0 lets the system pick a free
  // one, which port() then reports.
  return mListener->listen(QHostAddress::LocalHost, port) != 0;
}

bool LibraryServerStandIn::startSecure(const QSslCertificate& certificate, const QSslKey& key) {
  mListener = std::make_unique<LibraryServerListener>(*this);
  // The certificate has to be set before listening, so that the very first connection is already
  // encrypted.
  mListener->sslSetup(certificate, key);
  return mListener->listen(QHostAddress::LocalHost, 0) != 0;
}

quint16 LibraryServerStandIn::port() const {
  const auto ports = mListener ? mListener->serverPorts() : QList<quint16>();
  // 0 means not listening: either no start was made or it failed.
  return ports.isEmpty() ? 0 : ports.first();
}

QString LibraryServerStandIn::address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

void LibraryServerStandIn::addAccount(const QString& user, const QString& password, bool admin) {
  mAccounts.insert(user, {password, admin});
}

// Accounts live in memory and are added on each call, whereas libraries are on disk and are
// created only when the shelf is empty. A restart thus keeps edits made to the demo libraries, and
// the demo set comes back only once no library is left.
void LibraryServerStandIn::seedDemo() {
  addAccount(QString::fromLatin1(kDemoUser), QString::fromLatin1(kDemoPassword), true);
  addAccount(QString::fromLatin1(kViewerUser), QString::fromLatin1(kViewerPassword), false);
  if (!mShelf.names().isEmpty()) return;
  const auto lab = [](const char* name, double L, double a, double b) {
    auto colour = std::make_shared<CMLab>(L, a, b, QStringLiteral("D50"), QStringLiteral("2"));
    colour->name = QString::fromUtf8(name);
    return std::static_pointer_cast<CMColor>(colour);
  };
  mShelf.create(QStringLiteral("Demo Spot Colours"));
  mShelf.addColours(QStringLiteral("Demo Spot Colours"),
                    {lab("Warm Red", 52.1, 68.4, 52.0), lab("Reflex Blue", 24.6, 18.9, -61.2),
                     lab("Process Yellow", 88.5, -4.7, 93.1), lab("Green", 54.3, -72.1, 17.8),
                     lab("Violet", 33.0, 47.2, -55.4), lab("Orange 021", 63.1, 58.2, 80.6)});
  mShelf.create(QStringLiteral("Demo Brand Colours"));
  mShelf.addColours(QStringLiteral("Demo Brand Colours"),
                    {lab("Brand Teal", 55.0, -37.5, -11.2), lab("Brand Grey", 61.8, -0.6, -2.4),
                     lab("Brand Coral", 66.9, 45.3, 28.7)});
  // Left without colours so that the "empty" answer of library_colors can be seen.
  mShelf.create(QStringLiteral("Demo Empty"));
}

// Above API version 0, names arrive as the hexadecimal form of their UTF-8 bytes: "44656d6f" reads
// as "Demo".
QString LibraryServerStandIn::decoded(const Request& request, const QByteArray& header) const {
  const QByteArray value = request.headers.value(header);
  if (mAPIVersion <= 0) return QString::fromUtf8(value);
  // fromHex skips characters that aren't hexadecimal instead of failing, so the bytes are encoded
  // again and compared with the input. "Demo" sent plainly yields only the byte de, which differs
  // from "Demo", and the text is taken as it stands.
  const QByteArray bytes = QByteArray::fromHex(value);
  // Not hexadecimal after all: read as it stands, so that a test can see what arrived.
  return bytes.toHex().compare(value, Qt::CaseInsensitive) == 0 ? QString::fromUtf8(bytes) : QString::fromUtf8(value);
}

// The reply is written by hand as raw HTTP, so Content-Length must be the body's size in bytes for
// the client to know where it ends. The "api" header appears only above version 0, the same
// condition under which decoded expects hexadecimal names.
void LibraryServerStandIn::send(QTcpSocket* socket, int status, const QByteArray& body) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Status") + "\r\n";
  head += "Content-Type: application/json\r\n";
  if (mAPIVersion > 0) head += "api: " + QByteArray::number(mAPIVersion) + "\r\n";
  head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
  socket->write(head + body);
}

// Returns true when a fault has taken over the request, and the caller must then send nothing
// more. A fault for the exact action goes before one for "*".
bool LibraryServerStandIn::applyFault(const Request& request, QTcpSocket* socket) {
  auto found = mFaults.find(request.action);
  if (found == mFaults.end()) found = mFaults.find(QStringLiteral("*"));
  if (found == mFaults.end()) return false;
  // Copied because the entry may be erased on the next line, while its kind and body are still
  // needed below.
  const Fault fault = *found;
  // A positive count is used up: with 2, the fault strikes twice and is then removed. A count of 0
  // or less is left alone, so that fault stays in force.
  if (found->times > 0 && --found->times == 0) mFaults.erase(found);
  switch (fault.kind) {
  case Fault::Kind::Reply: send(socket, fault.status, fault.body); break;
  case Fault::Kind::Stall: mStalled.append(socket); break;
  case Fault::Kind::DropMidway: {
    // The header promises the full length but only half the body follows: for 21 bytes, 10 are
    // sent. The client can therefore tell that the reply was cut short.
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(fault.body.size()) + "\r\n\r\n";
    socket->write(head + fault.body.left(fault.body.size() / 2));
    socket->flush();
    // abort throws away unsent data, so it waits 50 ms for the half reply to leave. With the
    // socket as context, the timer does nothing if the socket is gone by then.
    QTimer::singleShot(50, socket, [socket] { socket->abort(); });
    break;
  }
  case Fault::Kind::Oversize: {
    const QByteArray opening = R"({"result":"success","padding":")";
    // The padding makes the whole body exactly the requested size: the opening is 31 bytes and the
    // ending 2, so a size of 1000 takes 967 letters. Sizes below 33 give the 33 bytes of an
    // unpadded reply.
    send(socket, 200, opening + QByteArray(std::max<qint64>(0, fault.size - opening.size() - 2), 'x') + "\"}");
    break;
  }
  }
  return true;
}

void LibraryServerStandIn::handle(const Request& request, QTcpSocket* socket) {
  // Recording and observing come before the fault, so a request that is stalled or dropped still
  // shows up as received.
  mRequests.append(request);
  if (mObserver) mObserver(request);
  if (applyFault(request, socket)) return;
  if (request.method != "POST" || request.path != QLatin1String("/api")) {
    send(socket, 404, R"({"result":"error"})");
    return;
  }
  send(socket, 200, QJsonDocument(answer(request)).toJson(QJsonDocument::Compact));
}

// The permission check comes before act, so a refused request changes nothing. Both refusals
// return early and carry no token; a reply from act gets one even if its result is an error such
// as "invalid_library".
QJsonObject LibraryServerStandIn::answer(const Request& request) {
  if (request.action.compare(QLatin1String("login"), Qt::CaseInsensitive) == 0) return login(request);
  const std::optional<QString> user = signedIn(request);
  if (!user) return result("invalid_user");
  if (changesLibraries(request.action) && !mAccounts.value(*user).admin) return result("no_permission");
  QJsonObject reply = act(request);
  // A known session goes on; a request signed with the password alone starts one.
  QString token = QString::fromUtf8(request.headers.value("token"));
  // An absent or unknown token looks up as an empty name, and another user's token as that user's
  // name. Either differs from the signed-in user and leads to a new token.
  if (mSessions.value(token) != *user) {
    token = QUuid::createUuid().toString(QUuid::Id128);
    mSessions.insert(token, *user);
  }
  reply.insert("token", token);
  return reply;
}

// Tells an unknown user from a wrong password, unlike signedIn, whose failures all become
// "invalid_user". Each successful login opens a further session and leaves earlier tokens valid.
QJsonObject LibraryServerStandIn::login(const Request& request) {
  const QString user = QString::fromUtf8(request.headers.value("user"));
  if (!mAccounts.contains(user)) return result("invalid_user");
  const Account account = mAccounts.value(user);
  if (account.password != QString::fromUtf8(request.headers.value("pass"))) return result("wrong_password");
  const QString token = QUuid::createUuid().toString(QUuid::Id128);
  mSessions.insert(token, user);
  return {{"result", "accepted"}, {"admin", account.admin}, {"token", token}};
}

std::optional<QString> LibraryServerStandIn::signedIn(const Request& request) const {
  const QString user = QString::fromUtf8(request.headers.value("user"));
  if (!mAccounts.contains(user)) return std::nullopt;
  const QString token = QString::fromUtf8(request.headers.value("token"));
  // An absent token is passed over instead of being looked up, since the lookup would answer with
  // an empty name. A token that doesn't fit isn't final: the password sent along can still admit
  // the request.
  if (!token.isEmpty() && mSessions.value(token) == user) return user;
  if (mAccounts.value(user).password == QString::fromUtf8(request.headers.value("pass"))) return user;
  return std::nullopt;
}

QJsonObject LibraryServerStandIn::act(const Request& request) {
  const QString action = request.action.toLower();
  if (action == "library_list" || action == "get_library") return readLibraries(request);
  if (action == "library_colors") return colourList(request);
  if (action == "get_color") return colourReference(request);
  if (action == "add_colors") return addColours(request);
  if (action == "delete_colors") return deleteColours(request);
  // Takes the remaining library actions and also unknown ones, which fall through its tests to
  // "error".
  return changeLibraries(request);
}

QJsonObject LibraryServerStandIn::readLibraries(const Request& request) {
  if (request.action.compare(QLatin1String("library_list"), Qt::CaseInsensitive) == 0) {
    const QStringList names = mShelf.names();
    return names.isEmpty() ? result("empty") : QJsonObject{{"result", "success"}, {"list", QJsonArray::fromStringList(names)}};
  }
  // No file comes back for an unknown name or for one that can't be opened; both are reported as
  // "invalid_library".
  const std::optional<QByteArray> file = mShelf.file(decoded(request, "library"));
  if (!file) return result("invalid_library");
  // The file's bytes are encrypted with the libraryData key, which colourReference uses as well;
  // colour lists and uploads each have a key of their own.
  return {{"result", "success"}, {"data", T7NPrivacy::EncryptBytes(*file, mKeys.libraryData)}};
}

QJsonObject LibraryServerStandIn::changeLibraries(const Request& request) {
  const QString action = request.action.toLower();
  if (action == "new_library" || action == "upload_library") {
    const QString name = decoded(request, "name");
    // Trimming serves only this test. A name with spaces around it is stored with them.
    if (name.trimmed().isEmpty()) return result("error");
    // Asked before put and create, which also answer false for a taken name; after this check,
    // their false stands for a bad file or a failed creation.
    if (mShelf.contains(name)) return result("library_exists");
    if (action == "upload_library") return mShelf.put(name, request.body) ? result("success") : result("format_error");
    return mShelf.create(name) ? result("success") : result("error");
  }
  if (action == "rename_library") {
    const QString original = decoded(request, "original");
    const QString renamed = decoded(request, "new");
    if (renamed.trimmed().isEmpty()) return result("error");
    // With an unknown original ruled out here, a false from rename can only mean that the new name
    // is taken.
    if (!mShelf.contains(original)) return result("invalid_library");
    return mShelf.rename(original, renamed) ? result("ok") : result("library_exists");
  }
  if (action == "delete_library") return mShelf.remove(decoded(request, "library")) ? result("ok") : result("invalid_library");
  return result("error");
}

QJsonObject LibraryServerStandIn::colourList(const Request& request) {
  const QString library = decoded(request, "library");
  // The shelf gives an empty list both for an unknown library and for one without colours, so this
  // check is what separates "invalid_library" from "empty".
  if (!mShelf.contains(library)) return result("invalid_library");
  const auto colours = mShelf.colours(library);
  if (colours.isEmpty()) return result("empty");
  const QString illuminant = QString::fromUtf8(request.headers.value("ill"));
  const QString observer = QString::fromUtf8(request.headers.value("obs"));
  QJsonArray entries;
  for (const auto& colour : colours) entries.append(listEntry(colour, illuminant, observer));
  // The entries are serialised to text first, because the reply carries them as one encrypted
  // string and not as nested JSON.
  const QString list = QString::fromUtf8(QJsonDocument(QJsonObject{{"colors", entries}}).toJson(QJsonDocument::Compact));
  return {{"result", "success"}, {"list", T7NPrivacy::Encrypt(list, mKeys.colorList)}};
}

QJsonObject LibraryServerStandIn::colourReference(const Request& request) {
  const QString library = decoded(request, "library");
  if (!mShelf.contains(library)) return result("invalid_library");
  const QString name = decoded(request, "reference");
  for (const auto& colour : mShelf.colours(library)) {
    if (colour->name.compare(name, Qt::CaseInsensitive) != 0) continue;
    // Sends the colour as it is stored, spectrum included, whereas colourList reduces a spectral
    // colour to Lab values.
    const QString json = QString::fromUtf8(QJsonDocument(colourJson(colour)).toJson(QJsonDocument::Compact));
    return {{"result", "success"}, {"data", T7NPrivacy::Encrypt(json, mKeys.libraryData)}};
  }
  return result("empty");
}

QJsonObject LibraryServerStandIn::addColours(const Request& request) {
  const QString library = decoded(request, "library");
  if (library.trimmed().isEmpty()) return result("empty_name");
  // Needed for more than the reply: the shelf's addColours dereferences its lookup and must not be
  // given an unknown name.
  if (!mShelf.contains(library)) return result("invalid_library");
  // The body is encrypted text holding a JSON array. Text that doesn't decrypt to such an array
  // ends as "format_error" before the library is opened.
  const QJsonDocument body = QJsonDocument::fromJson(T7NPrivacy::Decrypt(QString::fromUtf8(request.body), mKeys.colorUpload).toUtf8());
  if (!body.isArray()) return result("format_error");
  if (body.array().isEmpty()) return result("no_colors");
  QList<std::shared_ptr<CMColor>> colours;
  for (const QJsonValue& entry : body.array()) {
    const QJsonObject record = entry.toObject();
    const QString type = record.value("type").toString();
    if (type == QLatin1String("lab")) colours << std::make_shared<CMLab>(&record);
    else if (type == QLatin1String("spectral")) colours << std::make_shared<cmSpectral>(&record);
    else colours << nullptr;  // counted as an error
  }
  return {{"result", "complete"}, {"errors", mShelf.addColours(library, colours)}};
}

QJsonObject LibraryServerStandIn::deleteColours(const Request& request) {
  const QString library = decoded(request, "library");
  if (library.trimmed().isEmpty()) return result("empty_name");
  // As in addColours, the shelf relies on this check, since it looks the library up without
  // testing the result.
  if (!mShelf.contains(library)) return result("invalid_library");
  const QJsonDocument body = QJsonDocument::fromJson(request.body);
  if (!body.isArray()) return result("format_error");
  if (body.array().isEmpty()) return result("no_references");
  QStringList names;
  // The body is plain JSON here, not encrypted. An entry that isn't a string becomes an empty
  // name, which counts as an error unless a colour has that name.
  for (const QJsonValue& name : body.array()) names << name.toString();
  return {{"result", "complete"}, {"errors", mShelf.deleteColours(library, names)}};
}
