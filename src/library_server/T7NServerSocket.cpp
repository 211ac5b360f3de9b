// The server client's conversation: addresses, headers, sending, and the common handling of
// every reply and failure. The library and colour operations live in their own files.

#include "library_server/T7NServerSocket.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <mutex>

#include "colour/CMLab.h"
#include "library_server/ServerReply.h"
#include "platform/ProcessState.h"

namespace {

std::mutex gSettingsMutex;
T7NServerSocket::Settings& heldSettings() {
  static T7NServerSocket::Settings settings;
  return settings;
}

// A reply whose exchange ended before its last byte: the server could not be reached, hung up,
// was too slow, or the reply was refused (a certificate, a reply too large). An HTTP status of
// its own is a reply like any other, whatever the status says.
bool endedInTransport(const QNetworkReply& reply) {
  const int error = reply.error();
  if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return true;
  return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
         error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

}  // namespace

T7NServerSocket::Settings T7NServerSocket::settings() {
  std::lock_guard guard(gSettingsMutex);
  return heldSettings();
}

void T7NServerSocket::setSettings(const Settings& settings) {
  std::lock_guard guard(gSettingsMutex);
  heldSettings() = settings;
}
const ProcessState::OnReset kResetWithTheProcess([] { T7NServerSocket::setSettings({}); });

QUrl T7NServerSocket::RequestURL(const QString& address) {
  const QString typed = address.trimmed();
  const QString lower = typed.toLower();
  QUrl url;
  if (lower.startsWith(QLatin1String("http:")) || lower.startsWith(QLatin1String("https:"))) {
    url = QUrl(typed, QUrl::StrictMode);
  } else if (QHostAddress(typed).protocol() == QAbstractSocket::IPv6Protocol) {
    url.setScheme(QStringLiteral("http"));
    url.setHost(typed);  // a bare IPv6 address gets its brackets here
  } else {
    url = QUrl(QStringLiteral("http://") + typed, QUrl::StrictMode);
  }
  if (!url.isValid() || url.host().isEmpty()) return {};
  if (url.scheme() == QLatin1String("http") && url.port() == -1) url.setPort(8080);
  QString path = url.path();
  while (path.endsWith(u'/')) path.chop(1);
  url.setPath(path + QStringLiteral("/api"));
  return url;
}

T7NServerSocket::T7NServerSocket(QObject* parent) : QObject(parent), mNetwork(new QNetworkAccessManager(this)) {
  // A request goes to the server the user named or nowhere: a redirect is a reply like any other.
  // Nothing answers the manager's requests for credentials either, so a server or proxy that
  // asks for them gets none.
  mNetwork->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

T7NServerSocket::~T7NServerSocket() { Disconnect(); }

// --- The request being prepared -------------------------------------------------------------

void T7NServerSocket::ClearRequestHeaders() {
  mHeaders.clear();
  mContent.clear();
  mContentType.clear();
}

void T7NServerSocket::SetRequestHeader(const QByteArray& name, const QString& value) {
  for (auto& header : mHeaders) {
    if (header.first == name) {
      header.second = value;
      return;
    }
  }
  mHeaders.append({name, value});
}

QString T7NServerSocket::Encoded(const QString& argument) const {
  return serverAPIVersion > 0 ? QString::fromLatin1(argument.toUtf8().toHex().toUpper()) : argument;
}

void T7NServerSocket::SetRequestContent(const QByteArray& content, const QByteArray& mimeType) {
  mContent = content;
  mContentType = mimeType;
}

void T7NServerSocket::populateLoginInformation() {
  SetRequestHeader("action", CurrentCommand);
  SetRequestHeader("user", usr);
  SetRequestHeader("pass", pwd);
  if (!token.isEmpty()) SetRequestHeader("token", token);
}

// A header value with a line break or NUL would let the text that follows pass for headers or
// a request of its own.
bool T7NServerSocket::RequestIsSafe() const {
  for (const auto& header : mHeaders) {
    if (header.second.contains(u'\r') || header.second.contains(u'\n') || header.second.contains(QChar(0)))
      return false;
  }
  return true;
}

// --- Sending ----------------------------------------------------------------------------------

void T7NServerSocket::Execute(bool login) {
  if (login) populateLoginInformation();
  SetRequestHeader("action", CurrentCommand);
  SetRequestHeader("client_api", QStringLiteral("1"));
  busy = true;
  emit AboutToGetBusy();
  const QUrl url = RequestURL(myAddress);
  if (!url.isValid() || !RequestIsSafe()) {
    qWarning().noquote() << "The" << CurrentCommand << "request was not sent:"
                         << (url.isValid() ? "a header value holds a line break or NUL" : "the server address is not usable");
    FailSoon();
    return;
  }
  QNetworkRequest request(url);
  // An empty value is sent as such ("reference" of a download), not taken for no header.
  for (const auto& [name, value] : std::as_const(mHeaders))
    request.setRawHeader(name, value.isEmpty() ? QByteArray("") : value.toUtf8());
  if (!mContentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, mContentType);
  request.setTransferTimeout(settings().timeoutMs);
  mReceived.clear();
  mTooLarge = false;
  mReply = mNetwork->post(request, mContent);
  connectReply();
}

// A request that cannot be made fails as an unreachable server does: after the caller has
// returned, through the event loop.
void T7NServerSocket::FailSoon() {
  QTimer::singleShot(0, this, [this] { ConnectionFailed(); });
}

void T7NServerSocket::connectReply() {
  QNetworkReply* reply = mReply;
  connect(reply, &QNetworkReply::readyRead, this, &T7NServerSocket::ReplyDataArrived);
  connect(reply, &QNetworkReply::finished, this, &T7NServerSocket::ReplyFinished);
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > replyLimit()) {
      mTooLarge = true;
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
    if (total > 0) emit SendingProgressed(sent, total - sent);
  });
  connect(reply, &QNetworkReply::downloadProgress, this, &T7NServerSocket::ReceivingProgressed);
}

void T7NServerSocket::Disconnect() {
  if (!mReply) return;
  QNetworkReply* reply = mReply;
  mReply = nullptr;
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

// --- Replies ----------------------------------------------------------------------------------

void T7NServerSocket::ReplyDataArrived() {
  if (!mReply || mTooLarge || !mReply->isOpen()) return;
  mReceived += mReply->readAll();
  if (mReceived.size() > replyLimit()) {
    mTooLarge = true;
    mReceived.clear();
    mReply->abort();
  }
}

void T7NServerSocket::ReplyFinished() {
  QNetworkReply* reply = mReply;
  if (!reply) return;
  ReplyDataArrived();
  mReply = nullptr;
  reply->deleteLater();
  // A colour list beyond the colours the setting allows is the server's answer, refused unread.
  if (mTooLarge && replyLimit() < settings().replyLimitBytes) {
    busy = false;
    done = true;
    refuseLongColourList();
    return;
  }
  if (mTooLarge || endedInTransport(*reply)) {
    if (mTooLarge) qWarning().noquote() << "The server's reply to" << CurrentCommand << "is larger than allowed.";
    ConnectionFailed();
    return;
  }
  busy = false;
  const QJsonDocument document = QJsonDocument::fromJson(mReceived);
  mReceived.clear();
  const QString api = QString::fromUtf8(reply->rawHeader("api")).trimmed();
  // Anything but a whole number turns the encoding of names off, as no header does.
  serverAPIVersion = api.isEmpty() ? 0 : api.toLongLong();
  done = true;
  if (!document.isObject()) {
    qWarning().noquote() << "The server's reply to" << CurrentCommand << "is no JSON object.";
    ConnectionFailed();
    return;
  }
  HandleReply(document.object());
}

void T7NServerSocket::HandleReply(const QJsonObject& reply) {
  try {
    token = ServerReply::text(reply, QStringLiteral("token"));
    const QString result = ServerReply::text(reply, QStringLiteral("result"));
    if (ServerReply::is(result, "invalid_user")) {
      token.clear();
      emit LoginResult(false, false);
    } else if (ServerReply::is(result, "no_permission")) {
      emit PermissionError();
    } else if (ServerReply::is(result, "denied")) {
      emit Denied();
    } else if (ServerReply::is(result, "prohibited")) {
      emit ProhibitedContent();
    } else {
      DispatchReply(reply);
    }
  } catch (const RuntimeException& error) {
    qWarning().noquote() << "The server's reply to" << CurrentCommand << "was not used:" << error.message();
  }
}

void T7NServerSocket::LoginReply(const QJsonObject& reply) {
  const QString result = ServerReply::text(reply, QStringLiteral("result"), QStringLiteral("denied"));
  if (ServerReply::is(result, "accepted")) {
    const bool admin = ServerReply::boolean(reply, QStringLiteral("admin"), false);
    token = ServerReply::text(reply, QStringLiteral("token"));
    if (!token.isEmpty()) {
      emit LoginResult(true, admin);
      return;
    }
  }
  usr.clear();
  pwd.clear();
  token.clear();
  emit LoginResult(false, false);
}

void T7NServerSocket::ConnectionFailed() {
  done = true;
  busy = false;
  if (ServerReply::is(CurrentCommand, "library_list")) {
    Libraries.clear();
    Colors.clear();
    emit GotLibraries();
    emit GotColors();
  } else if (ServerReply::is(CurrentCommand, "library_colors")) {
    Colors.clear();
    emit GotColors();
  } else if (ServerReply::is(CurrentCommand, "get_library")) {
    emit GotLibrary(QString());
  }
  emit CannotReachServer();
}

void T7NServerSocket::Login(const QString& userName, const QString& password) {
  if (busy) return;
  Colors.clear();
  Libraries.clear();
  usr = userName;
  pwd = password;
  token.clear();  // a new sign-in never rides on the session of an earlier one
  ClearRequestHeaders();
  CurrentCommand = QStringLiteral("login");
  Execute(true);
}

namespace {

using Results = T7NServerSocket::Results;

// The outcome a reply's "result" gives each action; anything unknown is a failure.
Results createResult(const QString& result) {
  if (ServerReply::is(result, "success")) return Results::Success;
  return ServerReply::is(result, "library_exists") ? Results::DuplicateName : Results::Failed;
}

Results renameResult(const QString& result) {
  if (ServerReply::is(result, "ok")) return Results::Success;
  if (ServerReply::is(result, "library_exists")) return Results::LibraryExists;
  return ServerReply::is(result, "invalid_library") ? Results::InvalidLibrary : Results::Failed;
}

Results deleteResult(const QString& result) {
  if (ServerReply::is(result, "ok")) return Results::Success;
  return ServerReply::is(result, "invalid_library") ? Results::InvalidLibrary : Results::Failed;
}

// Adding and deleting colours differ only in whether an empty library name counts as an unknown
// library (adding) or a failure (deleting).
Results colourChangeResult(const QJsonObject& reply, bool emptyNameIsInvalidLibrary) {
  const QString result = ServerReply::text(reply, QStringLiteral("result"));
  if (ServerReply::is(result, "complete"))
    return ServerReply::number(reply, QStringLiteral("errors"), 0) > 0 ? Results::CompletedWithErrors : Results::Success;
  if (ServerReply::is(result, "invalid_library") || (emptyNameIsInvalidLibrary && ServerReply::is(result, "empty_name")))
    return Results::InvalidLibrary;
  return Results::Failed;
}

}  // namespace

void T7NServerSocket::DispatchReply(const QJsonObject& reply) {
  const auto command = [this](const char* name) { return ServerReply::is(CurrentCommand, name); };
  const QString result = ServerReply::text(reply, QStringLiteral("result"));
  if (command("login")) {
    LoginReply(reply);
  } else if (command("library_list")) {
    processLibraryList(reply);
    emit GotLibraries();
  } else if (command("new_library") || command("upload_library")) {
    emit NewLibraryResult(createResult(result));
  } else if (command("rename_library")) {
    emit RenameLibraryResult(renameResult(result));
  } else if (command("delete_library")) {
    emit DeleteLibraryResult(deleteResult(result));
  } else if (command("get_library")) {
    LibraryDownloaded(reply);
  } else if (command("library_colors")) {
    processColorList(reply);
    emit GotColors();
  } else if (command("get_color")) {
    emit GotReference(ProcessColorReference(reply));
  } else if (command("add_colors")) {
    emit AddColorResult(colourChangeResult(reply, true));
  } else if (command("delete_colors")) {
    emit DeleteColorsResult(colourChangeResult(reply, false));
  }
}
