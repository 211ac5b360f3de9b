#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "TestCertificate.h"

class QTcpSocket;
class CloudLibraryListener;

// A stand-in for the maker's cloud colour-library service on 127.0.0.1, over HTTPS with a
// certificate made at start: accounts checked on every request ("vexo-email", "vexo-password"),
// the four categories of libraries, versioned libraries with their collections and colours, and
// the creation of libraries, collections and colours. Tests script faults per action, and read
// the requests it received and how many each action had.
class CloudLibraryStandIn : public QObject {
  Q_OBJECT
public:
  static constexpr auto kDemoEmail = "demo@orvel.test";
  static constexpr auto kDemoPassword = "orvel-demo";

  // Actions, as faults and counts name them.
  static constexpr auto kCategory = "category";            // GET libraries/<category>
  static constexpr auto kLibrary = "library";              // GET libraries/<id>
  static constexpr auto kCollections = "collections";      // GET libraries/<id>/collections
  static constexpr auto kColors = "colors";                // GET libraries/<id>/colors
  static constexpr auto kCreateLibrary = "create-library";  // POST libraries
  static constexpr auto kCreateCollection = "create-collection";  // POST libraries/<id>/collections
  static constexpr auto kCreateColors = "create-colors";          // POST libraries/<id>/colors

  struct Fault {
    enum class Kind {
      Message,        // a refusal: {"message": ...}
      NotJson,        // an HTML error page
      TopLevelArray,  // a JSON array in place of the object
      Stall,          // no answer at all
      Oversize,       // a JSON object of `size` bytes
      BumpVersion,    // the library asked about gets a new version, then the answer as usual
      Latin1,         // the usual answer in ISO-8859-1, declared so
      Redirect,       // 302 to `text`
      Status          // `status` with `text` as the body
    };
    Kind kind = Kind::Message;
    int times = -1;  // how many requests it strikes; -1: every one
    int status = 500;
    QByteArray text;
    qint64 size = 0;
  };

  struct Request {
    QByteArray method;
    QString path;    // as sent, percent-encoding kept
    QString action;  // empty for a path no action answers
    QHash<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;
  };

  explicit CloudLibraryStandIn(QObject* parent = nullptr);
  ~CloudLibraryStandIn() override;

  // Listens on 127.0.0.1 at the port (0: one the system picks). False when it cannot.
  bool start(quint16 port = 0);
  quint16 port() const;
  QString baseURL() const;  // https://127.0.0.1:<port>/api
  const QSslCertificate& certificate() const { return mCertificate.certificate; }
  bool writeCertificate(const QString& file) const;

  void addAccount(const QString& email, const QString& password);
  // A library listed under the category's path word ("custom", "shared", "purchased",
  // "other_materials"); its identifier, unless one is given.
  QString addLibrary(const QString& category, const QString& name, qint64 version = 1, const QString& id = {});
  QString addCollection(const QString& libraryID, const QString& name);
  // A colour object as the service answers it; its "id", "customLibraryId" and
  // "customCollectionId" are set here.
  QString addColour(const QString& libraryID, const QString& collectionID, QJsonObject colour);
  // `count` plain colours named "<prefix> n".
  void addColours(const QString& libraryID, const QString& collectionID, int count, const QString& prefix = QStringLiteral("Colour"));
  void setLibraryMember(const QString& libraryID, const QString& key, const QJsonValue& value);
  void bumpVersion(const QString& libraryID);
  void removeLibrary(const QString& libraryID);
  qint64 versionOf(const QString& libraryID) const;
  // The demo account with a few libraries in each category.
  void seedDemo();

  void setFault(const QString& action, const Fault& fault) { mFaults.insert(action, fault); }
  void clearFaults() { mFaults.clear(); }
  QList<Request> requests() const { return mRequests; }
  int requestCount(const QString& action) const;
  void clearRequests() { mRequests.clear(); }
  // Called with each request as it arrives, before it is answered.
  void setRequestObserver(std::function<void(const Request&)> observer) { mObserver = std::move(observer); }

private:
  friend class CloudLibraryListener;
  struct LibraryRecord {
    QString category;
    QJsonObject fields;
    QJsonArray collections;
    QJsonArray colours;
  };

  void handle(Request request, QTcpSocket* socket);
  // The action and the library a path names; an empty action for none.
  std::pair<QString, QString> route(const Request& request) const;
  // True when a scripted fault answered (or withheld the answer).
  bool applyFault(const QString& action, const QString& libraryID, QTcpSocket* socket, bool* latin1);
  bool authorised(const Request& request) const;
  QJsonObject answer(const QString& action, const QString& libraryID, const Request& request, int* status);
  QJsonObject create(const QString& action, const QString& libraryID, const QByteArray& body, int* status);
  void reply(QTcpSocket* socket, int status, const QByteArray& body, const QByteArray& contentType,
             const QByteArray& extraHeader = {});
  LibraryRecord* find(const QString& libraryID);
  const LibraryRecord* find(const QString& libraryID) const;
  QString newID();

  TestCertificate mCertificate;
  std::unique_ptr<CloudLibraryListener> mListener;
  QHash<QString, QString> mAccounts;  // e-mail (lower-cased) -> password
  QList<LibraryRecord> mLibraries;
  QHash<QString, Fault> mFaults;
  QList<Request> mRequests;
  std::function<void(const Request&)> mObserver;
  QList<QPointer<QTcpSocket>> mStalled;
  quint64 mLastID = 0;
};
