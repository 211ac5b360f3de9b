#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

#include "cloud_libraries/Tintory.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace Tintory {

class Catalogue;

// The settings of the cloud colour-library service: the application shell sets them at
// start-up; every request reads the ones in force when it starts.
// The preference that sets ServiceSettings::maxColours, named in the refusal.
inline constexpr const char* kColourLimitSetting = "cloudcolorlimit";

struct ServiceSettings {
  QString baseURL;  // the service's API address: https, path "/api"; nothing is sent while empty
  QString caFile;   // PEM certificates trusted besides the system's; empty: the system's only
  QString cacheKey = QStringLiteral("Kzvmb-6183:9047[=]tq53#^&hyx#");  // the cache files' key
  QString countryID = QStringLiteral("5c9e1f0a3b7d2e4f6a8c0b1d");      // sent with a new library
  qint64 maxReplyBytes = 64LL * 1024 * 1024;  // a longer reply is refused as a failed transfer
  qint64 maxColours = 20000;                  // a library of more colours is refused
  // What one colour of a reply may take, names and notes included: a colour reply longer than
  // maxColours of them is refused before it is read.
  qint64 colourReplyBytesPerColour = 768;
  int requestTimeoutMs = 30000;
  int asyncTimeoutMs = 60000;
};

ServiceSettings Settings();
void setSettings(const ServiceSettings& settings);
// ORVEL_CLOUD_URL and ORVEL_CLOUD_CA_FILE over the settings held; blank ones count as unset.
ServiceSettings SettingsFromEnvironment();

// The HTTPS client of the cloud colour-library service, one instance per request, and the
// catalogue it keeps for the program: the libraries the service lists, by category.
//
// Each request is made for a catalogue, whose session it belongs to: it sends the catalogue's
// account and counts among its requests under way.
//
// Threads: synchronous requests may be made on any thread (the catalogue loader makes them on
// its worker). What a request came to (FailedToConnect, Unauthorized) is kept by its catalogue
// for the thread that made it, so a job learns the outcome of its own requests, whatever other
// threads do. The catalogue's lists and the records in them are changed only under one lock;
// other threads are handed copies (CopyOf).
class Manager : public QObject {
  Q_OBJECT
public:
  // The reply an asynchronous request waits for.
  enum class Functions { None = 0, LibraryList = 1, OneLibrary = 2, CollectionList = 3, ColorList = 4 };

  // Fixes the account headers this instance sends from the catalogue's account.
  explicit Manager(Catalogue& catalogue, QObject* parent = nullptr);
  ~Manager() override;

  // What the calling thread's last synchronous request for the catalogue came to: it was not
  // sent or brought no whole JSON reply (FailedToConnect), or the service refused it
  // (Unauthorized).
  static bool FailedToConnect(Catalogue& catalogue);
  static bool Unauthorized(Catalogue& catalogue);
  static void ClearUnauthorized(Catalogue& catalogue);

  // The body, and its type, of this instance's next request.
  void SetRequestContent(const QByteArray& body, const QByteArray& contentType);
  // One request of `path` (relative to the address's "/v1/"), waited for on the calling thread.
  // The reply object, or none when the request failed or was refused (see FailedToConnect and
  // Unauthorized) or its reply was a JSON array. A reply of colours is first held to the colour
  // limit (ColourReplyRefusal): one beyond it is none as well.
  std::optional<QJsonObject> GetData(const QString& path, bool post, bool colours = false);
  // What a whole reply of the HTTP status, with its body in the declared character set, comes
  // to for the calling thread, as GetData reads it: the reply object, or none with
  // FailedToConnect or Unauthorized telling why (a status outside 200-299 always fails).
  std::optional<QJsonObject> AnswerOf(int status, const QByteArray& body, const QByteArray& charset);
  // Why a reply of colours is not read, naming the setting that allows it: it is longer than the
  // colours the settings allow may take, or lists more of them (counted in its text, before
  // anything is built). Empty when it may be read.
  static QString ColourReplyRefusal(const QByteArray& body);

  // Asynchronous requests; the reply arrives as Freed and then one result event or Failed.
  bool GetColors(const QString& libraryID);
  bool GetLibrary(const QString& libraryID);

  // The catalogue operations, each on the catalogue it is given and whose records it reads or
  // changes under that catalogue's lock.
  static QList<Library::Categories> ListCategories(Catalogue& catalogue, bool forced);
  static QList<Library::Categories> ListCategories(Catalogue& catalogue, bool forced,
                                                   const QList<Library::Categories>& categories);
  static QList<LibraryPtr> GetLibraryList(Catalogue& catalogue, Library::Categories category, bool forced);
  static QList<LibraryPtr> GetLibraryArray(Catalogue& catalogue, Library::Categories category);
  static LibraryPtr GetCurrent(Catalogue& catalogue, const LibraryPtr& library);
  static bool LoadLibrary(Catalogue& catalogue, const LibraryPtr& library);
  static bool ListCollections(Catalogue& catalogue, const LibraryPtr& library);
  static int TotalLibraryCount(Catalogue& catalogue);
  static QString LibraryCategoryToString(Library::Categories category, bool caption);
  // A copy of a catalogue record made under the catalogue's lock; none for none.
  static LibraryPtr CopyOf(Catalogue& catalogue, const LibraryPtr& library);

  // Content created in the account's custom libraries, records of the catalogue; true when the
  // service took it.
  static bool Create(Catalogue& catalogue, const LibraryPtr& library);
  static bool Create(Catalogue& catalogue, const LibraryPtr& library, const CollectionPtr& collection);
  static bool Create(Catalogue& catalogue, const CollectionPtr& collection, const QList<ColorPtr>& colours);

  // An identifier as one path segment of an address.
  static QString PathSegment(const QString& identifier);

  bool Busy = false;
  double progress = 0;
  QVariant Tag;

signals:
  void Failed();
  void Freed();
  void GotCollectionList(const QList<Tintory::CollectionPtr>& collections);
  void GotColors(const QList<Tintory::ColorPtr>& colours);
  void GotLibrary(const Tintory::LibraryPtr& library);
  void LibraryList(const QList<Tintory::LibraryPtr>& libraries);

private:
  void APICall(const QString& path);
  void SetHeaders();
  void ContentReceived(int status, const QByteArray& content, const QByteArray& charset);
  void ReplyFinished(QNetworkReply* reply);
  void NotBusy() { emit Freed(); }
  // The reply text as UTF-8, converted from the character set the reply declares.
  static QByteArray CleanEncoding(const QByteArray& text, const QByteArray& charset);

  Catalogue& mCatalogue;
  QByteArray mEmail;
  QByteArray mPassword;
  QByteArray mBody;
  QByteArray mContentType;
  Functions FunctionCalled = Functions::None;
  bool isAsync = false;
  QNetworkAccessManager* mNetwork = nullptr;
};

}  // namespace Tintory
