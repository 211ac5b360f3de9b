#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class CMColor;
class CMLab;
class QNetworkAccessManager;
class QNetworkReply;

// The client of one colour-library server on the local network: one conversation, at most one
// request outstanding, everything on the user-interface thread. Each operation becomes an HTTP
// POST to the server's "/api" with the action and its arguments as request headers (a body only
// for uploads and colour changes); the JSON reply becomes an event for the owner.
//
// Every operation but Disconnect returns at once and does nothing while `busy`. The object is
// idle again before any event of a reply or failure is raised, so a handler may start the next
// operation. Redirects are not followed, certificates are verified, and credentials are never
// logged. A reply that is not a JSON object, larger than the reply limit, cut off or late ends
// as a connection failure: the command's failure events, then CannotReachServer.
class T7NServerSocket : public QObject {
  Q_OBJECT
public:
  enum class Results : qint64 {
    Success = 0,
    Failed = 1,
    DuplicateName = 2,
    InvalidUser = 3,
    InvalidLibrary = 4,
    CompletedWithErrors = 5,
    LibraryExists = 6,
  };
  Q_ENUM(Results)

  // Settings of every client, with the program's defaults; each cipher key must equal the key
  // the servers use for the same payload.
  struct Settings {
    int timeoutMs = 30000;                        // a request that stays silent this long fails
    qint64 replyLimitBytes = 256LL * 1024 * 1024;  // a larger reply fails (a download's library too)
    qint64 colourListLimit = 20000;               // a colour list of more colours is refused
    // What one colour of a list may take as text, its name included: a list longer than
    // colourListLimit of them is refused before it is read, as it arrives.
    qint64 listedColourBytes = 256;
    QString libraryDataKey = QStringLiteral("#%Kqw$?=*T+mo4#");   // library downloads, colour references
    QString colorUploadKey = QStringLiteral("7[]%%tuYbnkw==?@^");  // the body of an add of colours
    QString colorListKey = QStringLiteral("?&*%#!k-7R^+");         // colour lists
  };
  // The preference that sets colourListLimit, named in the refusal.
  static constexpr const char* kColourListLimitSetting = "servercolorlistlimit";
  static Settings settings();
  static void setSettings(const Settings& settings);

  // The request address of a server address as typed: a host (name, IPv4 or IPv6 address),
  // with or without a port, or an http or https URL, with or without a path. Plain http is
  // used unless https is asked for, on port 8080 when no port is given; "/api" follows the path.
  static QUrl RequestURL(const QString& address);

  // What a colour-list reply of the named library gives: its colours; or no colours and the
  // reason for the user, with its title: for a list of more colours than the setting allows, or
  // longer than they may take (found before the list is parsed), for a list whose text cannot be
  // read, and for a list with an entry that is no colour or has a member of the wrong kind, which
  // the reason names.
  struct ColourList {
    QList<std::shared_ptr<CMLab>> colours;
    QString refusal;
    QString refusalTitle;
  };
  static ColourList ReadColourList(const QJsonObject& reply, const QString& library);

  explicit T7NServerSocket(QObject* parent = nullptr);
  ~T7NServerSocket() override;

  // --- Operations ---------------------------------------------------------------------------

  // Signs in at myAddress; answered by LoginResult. The token of an earlier session is dropped.
  void Login(const QString& userName, const QString& password);
  void ListLibraries(const QString& address);
  void CreateLibrary(const QString& name);
  void RenameLibrary(const QString& original, const QString& newName);
  void DeleteLibrary(const QString& name);
  // Sends the library file under the name (when blank: the library's own display name, else the
  // file name). Nothing happens for a missing file; one that cannot be read is an IOException,
  // with nothing sent.
  void UploadLibrary(const QString& file, const QString& name);
  // Stores CurrentLibrary as a new local library; answered by GotLibrary.
  void DownloadLibrary();
  // Why the last download was not stored, in the user's words; empty once one was stored.
  const QString& DownloadRefusal() const { return mDownloadRefusal; }
  // Colours of the library, as Lab under the illuminant and observer when both are given.
  void ListColors(const QString& library, const QString& illuminant, const QString& observer);
  // One colour of CurrentLibrary; answered by GotReference.
  void GetColorReference(const QString& colourName);
  // Sends the Lab and spectral colours of the list; other kinds are left out.
  void AddColors(const QList<std::shared_ptr<CMColor>>& colours, const QString& library);
  void deleteReferences(const QString& library, const QList<std::shared_ptr<CMColor>>& colours);
  // Abandons the request in flight without an event; the caller resets `busy` itself.
  void Disconnect();

  // --- State --------------------------------------------------------------------------------

  bool busy = false;
  QList<std::shared_ptr<CMLab>> Colors;  // of the last colour list
  QString ColourListRefusal;             // why the last colour list was refused; empty when it was not
  QString ColourListRefusalTitle;        // the title of the message that tells it
  QString CurrentCommand;                // the action of the request being made or last made
  QString CurrentLibrary;                // the server library of colour requests and downloads
  bool done = false;                     // a reply or failure has been handled
  QStringList Libraries;                 // of the last library list, in the server's order
  QString myAddress;
  QString pwd;
  QString token;  // of the last reply; empty when none
  QString usr;

signals:
  void AboutToGetBusy();
  void AddColorResult(T7NServerSocket::Results result);
  void CannotReachServer();
  void DeleteColorsResult(T7NServerSocket::Results result);
  void DeleteLibraryResult(T7NServerSocket::Results result);
  void Denied();
  void GotColors();
  void GotLibraries();
  // The downloaded library's server name, or empty when nothing was stored.
  void GotLibrary(const QString& library);
  void GotReference(const std::shared_ptr<CMColor>& colour);
  void LoginResult(bool accepted, bool admin);
  void NewLibraryResult(T7NServerSocket::Results result);
  void PermissionError();
  void ProhibitedContent();
  void RenameLibraryResult(T7NServerSocket::Results result);
  void ReceivingProgressed(qint64 bytesReceived, qint64 totalBytes);
  void SendingProgressed(qint64 bytesSent, qint64 bytesLeft);

private:
  void ClearRequestHeaders();
  void SetRequestHeader(const QByteArray& name, const QString& value);
  // An argument that names something: hexadecimal UTF-8 once the server speaks API version 1.
  QString Encoded(const QString& argument) const;
  void SetRequestContent(const QByteArray& content, const QByteArray& mimeType);

  void Execute(bool login);
  void populateLoginInformation();
  bool RequestIsSafe() const;
  void connectReply();
  void ReplyFinished();
  void ReplyDataArrived();
  void HandleReply(const QJsonObject& reply);
  void DispatchReply(const QJsonObject& reply);
  void LoginReply(const QJsonObject& reply);
  void ConnectionFailed();
  void FailSoon();

  void processLibraryList(const QJsonObject& reply);
  void LibraryDownloaded(const QJsonObject& reply);
  QString StoreDownload(const QByteArray& library);
  void processColorList(const QJsonObject& reply);
  // The most bytes the reply to the request being made may have.
  qint64 replyLimit() const;
  // A colour list that passed replyLimit: refused as one of too many colours, unread.
  void refuseLongColourList();
  std::shared_ptr<CMColor> ProcessColorReference(const QJsonObject& reply);

  QString mDownloadRefusal;
  QNetworkAccessManager* mNetwork = nullptr;
  QPointer<QNetworkReply> mReply;
  QList<QPair<QByteArray, QString>> mHeaders;
  QByteArray mContent;
  QByteArray mContentType;
  QByteArray mReceived;
  bool mTooLarge = false;
  qint64 serverAPIVersion = 0;
};
