/*
 * Sends requests to the cloud colour-library service and turns its replies into JSON objects or
 * library records. GetData blocks the calling thread and leaves its outcome in flags kept per
 * thread in the catalogue's session. GetColors and GetLibrary start a transfer through APICall
 * instead and answer later by signals, by way of ReplyFinished and ContentReceived. Both paths
 * work on a copy of the run's settings, send the account as two headers and hold colour replies to
 * the same limit. The flags have to be read on the thread that made the request, before its next
 * one resets them.
 */
#include "cloud_libraries/TintoryManager.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <limits>
#include <mutex>

#include "platform/EnvironmentSettings.h"
#include "platform/Errors.h"
#include "platform/JsonCount.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "cloud_libraries/TintorySession.h"
#include "cloud_libraries/TintoryTransport.h"
#include "platform/ProcessState.h"

namespace {

// The settings of the run, which every session's requests read.
struct RunSettings {
  // Guards `settings`, which is copied in and out whole, so a reader cannot see one field from
  // before a change and another from after it.
  std::mutex mutex;
  Tintory::ServiceSettings settings;
};

// Built on the first call, so the settings exist even when a static initialiser elsewhere asks for
// them early.
RunSettings& run() {
  static RunSettings held;
  return held;
}

// The reference stays good after mine() releases its lock: the entry belongs to the calling
// thread, and adding entries for other threads does not move it.
Tintory::Outcome& outcomeOf(Tintory::Catalogue& catalogue) { return catalogue.session().outcomes.mine(); }

// A header value may not end the header early or smuggle in another.
bool sendable(const QByteArray& value) {
  return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

// A 204 passes here, but its empty body is not JSON, so AnswerOf still reports it as a failed
// connection.
bool succeeded(int status) { return status >= 200 && status < 300; }
bool refusesAccount(int status) { return status == 401 || status == 403; }

}  // namespace

namespace Tintory {

// Returns a copy, so a request under way keeps the settings it started with while setSettings
// changes those of later ones.
ServiceSettings Settings() {
  std::lock_guard guard(run().mutex);
  return run().settings;
}

void setSettings(const ServiceSettings& settings) {
  std::lock_guard guard(run().mutex);
  run().settings = settings;
}
const ProcessState::OnReset kResetWithTheProcess([] { setSettings({}); });

// Only composes the settings; they take effect once handed to setSettings. The values held now are
// the fallbacks for unset variables.
ServiceSettings SettingsFromEnvironment() {
  ServiceSettings settings = Settings();
  settings.baseURL = EnvironmentSettings::value("ORVEL_CLOUD_URL", settings.baseURL).trimmed();
  settings.caFile = EnvironmentSettings::value("ORVEL_CLOUD_CA_FILE", settings.caFile);
  return settings;
}

Manager::Manager(Catalogue& catalogue, QObject* parent) : QObject(parent), mCatalogue(catalogue) { SetHeaders(); }

Manager::~Manager() = default;

bool Manager::FailedToConnect(Catalogue& catalogue) { return outcomeOf(catalogue).failedToConnect; }
bool Manager::Unauthorized(Catalogue& catalogue) { return outcomeOf(catalogue).unauthorized; }
void Manager::ClearUnauthorized(Catalogue& catalogue) { outcomeOf(catalogue).unauthorized = false; }

// Runs at construction and again in APICall, so an asynchronous request sends the account as it is
// at that moment, while GetData sends the one read last.
void Manager::SetHeaders() {
  mEmail = mCatalogue.email().toUtf8();
  mPassword = mCatalogue.password().toUtf8();
}

void Manager::SetRequestContent(const QByteArray& body, const QByteArray& contentType) {
  mBody = body;
  mContentType = contentType;
}

// Encodes the slash too, so "a/b" becomes "a%2Fb" and an identifier cannot add a level to the
// path.
QString Manager::PathSegment(const QString& identifier) { return QString::fromLatin1(QUrl::toPercentEncoding(identifier)); }

// Falls back to the bytes as received when the charset is unknown or the text does not fit it,
// leaving the verdict to the JSON parser. In ISO-8859-1, for example, the single byte E9 comes out
// as the two bytes C3 A9.
QByteArray Manager::CleanEncoding(const QByteArray& text, const QByteArray& charset) {
  const QByteArray declared = charset.trimmed().toLower();
  if (declared.isEmpty() || declared == "utf-8" || declared == "utf8") return text;
  QStringDecoder decoder(declared.constData());
  if (!decoder.isValid()) return text;
  const QString decoded = decoder.decode(text);
  return decoder.hasError() ? text : decoded.toUtf8();
}

QString Manager::ColourReplyRefusal(const QByteArray& body) {
  const ServiceSettings settings = Settings();
  const qint64 limit = settings.maxColours;
  // Divides before multiplying so that a huge limit cannot overflow; it is capped at the largest
  // qint64 instead. With the defaults the allowance is 20000 * 768 = 15,360,000 bytes, and a body
  // of exactly that size still passes.
  const qint64 bytes = limit > std::numeric_limits<qint64>::max() / settings.colourReplyBytesPerColour
                           ? std::numeric_limits<qint64>::max()
                           : limit * settings.colourReplyBytesPerColour;
  const auto raise = [](const QString& reason) {
    return reason + QStringLiteral(" Raise the setting \u201C%1\u201D to load it.").arg(QLatin1String(kColourLimitSetting));
  };
  if (body.size() > bytes) {
    return raise(QStringLiteral("The cloud library's colors take %1 bytes, more than the %2 colors that are read may take.")
                     .arg(body.size())
                     .arg(limit));
  }
  // A short reply can still list too many colours, so the members of "data" are counted as well.
  // Without a count there is no refusal here, and the parser decides.
  const std::optional<qint64> listed =
      JsonCount::arrayMember(body, QLatin1StringView("data"), std::numeric_limits<qint64>::max());
  if (listed && *listed > limit)
    return raise(QStringLiteral("The cloud library holds %1 colors, more than the %2 that are read.").arg(*listed).arg(limit));
  return {};
}

std::optional<QJsonObject> Manager::GetData(const QString& path, bool post, bool colours) {
  Tintory::Outcome& outcome = outcomeOf(mCatalogue);
  // Cleared first, so that an early return cannot leave the flags of the thread's previous request
  // standing.
  outcome = {};
  try {
    if (!sendable(mEmail) || !sendable(mPassword)) {
      qWarning().noquote() << "The cloud library account holds a line break or NUL and cannot be sent.";
      outcome.unauthorized = true;
      return std::nullopt;
    }
    const ServiceSettings settings = Settings();
    TintoryTransport::Request request;
    request.url = TintoryTransport::serviceURL(settings.baseURL, path);
    request.method = post ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
    request.headers = {{"vexo-email", mEmail}, {"vexo-password", mPassword}};
    if (post) request.body = mBody;
    request.contentType = mContentType;
    const TintoryTransport::Reply reply = TintoryTransport::send(request, settings, mCatalogue.session().requests);
    if (!reply.received) {
      qWarning().noquote() << "The cloud colour-library service gave no reply:" << reply.failure;
      outcome.failedToConnect = true;
      return std::nullopt;
    }
    if (colours && succeeded(reply.status)) {
      // Checked before AnswerOf parses the body, which is what keeps an oversized reply from being
      // built in memory. Neither flag is set for it.
      if (const QString refusal = ColourReplyRefusal(reply.body); !refusal.isEmpty()) {
        qWarning().noquote() << refusal;
        return std::nullopt;
      }
    }
    return AnswerOf(reply.status, reply.body, reply.charset);
  } catch (const std::exception& failure) {
    qWarning().noquote() << "A cloud colour-library request failed:" << failure.what();
    return std::nullopt;
  }
}

std::optional<QJsonObject> Manager::AnswerOf(int status, const QByteArray& body, const QByteArray& charset) {
  Tintory::Outcome& outcome = outcomeOf(mCatalogue);
  outcome = {};
  // An error status is no answer, whatever its body holds: taken as data, a 503 would stand in
  // the cache as a library without colours.
  if (!succeeded(status)) {
    qWarning().noquote() << "The cloud colour-library service refused the request with HTTP" << status;
    // 401 and 403 speak of the account; other failing statuses, such as 404 or 503, count as a
    // failed connection.
    if (refusesAccount(status)) {
      outcome.unauthorized = true;
    } else {
      outcome.failedToConnect = true;
    }
    return std::nullopt;
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(CleanEncoding(body, charset), &error);
  if (document.isNull()) {
    qWarning().noquote() << "The cloud colour-library service answered with something that is not JSON (HTTP"
                         << status << "):" << error.errorString();
    outcome.failedToConnect = true;
    return std::nullopt;
  }
  if (document.isArray()) return std::nullopt;
  const QJsonObject object = document.object();
  // An object with a "message" member is taken as a refusal of the account even under a successful
  // status, so no data may be read from it.
  if (object.contains(QStringLiteral("message"))) {
    outcome.unauthorized = true;
    return std::nullopt;
  }
  return object;
}

bool Manager::GetColors(const QString& libraryID) {
  FunctionCalled = Functions::ColorList;
  try {
    APICall(QStringLiteral("libraries/") + PathSegment(libraryID) + QStringLiteral("/colors"));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Unlike GetColors, which only returns false, this also emits Failed and Freed when the request
// cannot be started.
bool Manager::GetLibrary(const QString& libraryID) {
  FunctionCalled = Functions::OneLibrary;
  try {
    APICall(QStringLiteral("libraries/") + PathSegment(libraryID));
    return true;
  } catch (const std::exception&) {
    emit Failed();
    emit Freed();
    return false;
  }
}

// Throws when the request cannot be sent, so callers need a try block. Nothing has been sent by
// then, and ReplyFinished will not run.
void Manager::APICall(const QString& path) {
  isAsync = true;
  progress = 0;
  Busy = true;
  SetHeaders();
  if (!sendable(mEmail) || !sendable(mPassword)) throw IOException(QStringLiteral("The account cannot be sent."));
  const ServiceSettings settings = Settings();
  TintoryTransport::Request request;
  request.url = TintoryTransport::serviceURL(settings.baseURL, path);
  request.method = QByteArrayLiteral("GET");
  request.headers = {{"vexo-email", mEmail}, {"vexo-password", mPassword}};
  if (!request.url.isValid()) throw IOException(QStringLiteral("The cloud library address is not a valid https address."));
  if (!mNetwork) mNetwork = new QNetworkAccessManager(this);
  QNetworkReply* reply = TintoryTransport::start(*mNetwork, request, settings, settings.asyncTimeoutMs);
  // With `this` as context the connection ends with the manager, so a reply finishing later does
  // not call into a destroyed object.
  connect(reply, &QNetworkReply::finished, this, [this, reply] { ReplyFinished(reply); });
}

void Manager::ReplyFinished(QNetworkReply* reply) {
  // Deferred, because this runs inside the reply's own finished signal and the reply is still read
  // below.
  reply->deleteLater();
  const TintoryTransport::Reply result = TintoryTransport::finish(*reply);
  // A transfer that failed raises nothing: no reply arrived to be handled.
  if (result.received) ContentReceived(result.status, result.body, result.charset);
}

void Manager::ContentReceived(int status, const QByteArray& content, const QByteArray& charset) {
  if (!isAsync) return;
  // Copied because a slot connected to Freed may start another request on this instance and change
  // FunctionCalled before the switch is done.
  const Functions kind = FunctionCalled;
  if (kind != Functions::LibraryList && kind != Functions::OneLibrary && kind != Functions::CollectionList &&
      kind != Functions::ColorList) {
    return;
  }
  // Remembers whether Freed went out, so that the handler below emits it just once. An HTTP 500
  // gives Freed from the handler and then Failed; a single library answered by an array gives
  // Freed from its case and then only Failed.
  bool freed = false;
  const auto notBusy = [&] {
    freed = true;
    NotBusy();
  };
  try {
    if (!succeeded(status)) throw IOException(QStringLiteral("The service answered with HTTP %1.").arg(status));
    if (kind == Functions::ColorList) {
      if (const QString refusal = ColourReplyRefusal(content); !refusal.isEmpty()) {
        qWarning().noquote() << refusal;
        throw IOException(refusal);
      }
    }
    const bool decode = kind == Functions::LibraryList || kind == Functions::CollectionList;
    const QJsonDocument document = QJsonDocument::fromJson(decode ? CleanEncoding(content, charset) : content);
    if (document.isNull()) throw JSONException(QStringLiteral("The reply is not JSON."));
    const QJsonObject object = document.object();
    // Null for a JSON array. The list builders are handed that null, while the single library case
    // treats it as a failure.
    const QJsonObject* answer = document.isObject() ? &object : nullptr;
    switch (kind) {
    case Functions::LibraryList: {
      // Built before notBusy, so a record that cannot be read ends in Freed and Failed without a
      // result signal.
      const QList<LibraryPtr> libraries = Library::LibraryListFromJSON(answer);
      notBusy();
      emit LibraryList(libraries);
      break;
    }
    case Functions::OneLibrary:
      notBusy();
      if (!answer) throw JSONException(QStringLiteral("The reply holds no library."));
      emit GotLibrary(std::make_shared<Library>(answer));
      break;
    case Functions::CollectionList: {
      const QList<CollectionPtr> collections = Collection::CollectionsFromJSON(answer);
      notBusy();
      emit GotCollectionList(collections);
      break;
    }
    // Only ColorList gets here, since the check at the top lets no other kind through.
    default: {
      const QList<ColorPtr> colours = VexoColor::ColorsFromJSON(answer);
      notBusy();
      emit GotColors(colours);
    }
    }
  } catch (const std::exception&) {
    if (!freed) NotBusy();
    emit Failed();
  }
}

}  // namespace Tintory
