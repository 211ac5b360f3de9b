#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <functional>
#include <memory>

#include "LibraryServerShelf.h"

class QTcpSocket;
class LibraryServerListener;

// A stand-in colour-library server on 127.0.0.1: POST "/api" with the action and its arguments
// as request headers, JSON replies. Accounts sign in for a session token; actions that change
// libraries need an administrator. Names travel as hexadecimal UTF-8 while the stand-in
// announces API version 1 (header "api"), plainly with no version. Library downloads, colour
// lists and colour references are enciphered with the program's cipher routine, as is the body
// of an add of colours. Tests read the requests it received and script a fault per action.
class LibraryServerStandIn : public QObject {
  Q_OBJECT
public:
  static constexpr auto kDemoUser = "demo";
  static constexpr auto kDemoPassword = "orvel-demo";
  static constexpr auto kViewerUser = "viewer";
  static constexpr auto kViewerPassword = "orvel-view";

  // The cipher keys of the three payloads; they must be the program's.
  struct Keys {
    QString libraryData = QStringLiteral("#%Kqw$?=*T+mo4#");
    QString colorUpload = QStringLiteral("7[]%%tuYbnkw==?@^");
    QString colorList = QStringLiteral("?&*%#!k-7R^+");
  };

  // What a scripted fault does with a request of its action instead of answering it.
  struct Fault {
    enum class Kind {
      Reply,       // `status` and `body` as they are
      Stall,       // no answer, the connection left open
      DropMidway,  // the head and half of `body`, then the connection closed
      Oversize,    // a JSON reply of `size` bytes
    };
    Kind kind = Kind::Reply;
    int status = 200;
    QByteArray body;
    qint64 size = 0;
    int times = -1;  // how many requests it strikes; -1: every one

    // A reply {"result": code}.
    static Fault result(const QByteArray& code);
    static Fault reply(int status, const QByteArray& body);
    static Fault stall();
    static Fault dropMidway(const QByteArray& body);
    static Fault oversize(qint64 size);
  };

  struct Request {
    QByteArray method;
    QString path;
    QHash<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;
    QString action;
  };

  // The libraries live in `folder` (made when missing).
  explicit LibraryServerStandIn(const QString& folder, QObject* parent = nullptr);
  ~LibraryServerStandIn() override;

  // Listens on 127.0.0.1 at the port (0: one the system picks); with a certificate over TLS.
  bool start(quint16 port = 0);
  bool startSecure(const QSslCertificate& certificate, const QSslKey& key);
  quint16 port() const;
  // "127.0.0.1:<port>", as a user types a server address.
  QString address() const;

  void addAccount(const QString& user, const QString& password, bool admin);
  // The demo accounts (an administrator and a viewer) and, on an empty shelf, three libraries.
  void seedDemo();
  LibraryServerShelf& shelf() { return mShelf; }

  // 1 announces API version 1 and reads names as hexadecimal; 0 announces none.
  void setAPIVersion(int version) { mAPIVersion = version; }
  void setKeys(const Keys& keys) { mKeys = keys; }
  const Keys& keys() const { return mKeys; }

  void setFault(const QString& action, const Fault& fault) { mFaults.insert(action, fault); }
  void clearFaults() { mFaults.clear(); }
  void setRequestObserver(std::function<void(const Request&)> observer) { mObserver = std::move(observer); }
  QList<Request> requests() const { return mRequests; }
  void clearRequests() { mRequests.clear(); }
  // A request header's value with the hexadecimal encoding undone while a version is announced.
  QString decoded(const Request& request, const QByteArray& header) const;

private:
  friend class LibraryServerListener;
  void handle(const Request& request, QTcpSocket* socket);
  bool applyFault(const Request& request, QTcpSocket* socket);
  void send(QTcpSocket* socket, int status, const QByteArray& body);
  QJsonObject answer(const Request& request);
  QJsonObject login(const Request& request);
  std::optional<QString> signedIn(const Request& request) const;
  QJsonObject act(const Request& request);
  QJsonObject changeLibraries(const Request& request);
  QJsonObject readLibraries(const Request& request);
  QJsonObject colourList(const Request& request);
  QJsonObject colourReference(const Request& request);
  QJsonObject addColours(const Request& request);
  QJsonObject deleteColours(const Request& request);

  struct Account {
    QString password;
    bool admin = false;
  };
  LibraryServerShelf mShelf;
  std::unique_ptr<LibraryServerListener> mListener;
  QHash<QString, Account> mAccounts;
  QHash<QString, QString> mSessions;  // token -> user
  int mAPIVersion = 1;
  Keys mKeys;
  QHash<QString, Fault> mFaults;
  QList<Request> mRequests;
  std::function<void(const Request&)> mObserver;
  QList<QPointer<QTcpSocket>> mStalled;
};
