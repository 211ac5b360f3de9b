#include "cloud_libraries/TintoryCache.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <memory>
#include <mutex>

#include "platform/Folders.h"
#include "database/Sqlite.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "cloud_libraries/TintoryManager.h"
#include "cloud_libraries/TintorySession.h"

namespace {

// Making a file and its table is one step for all threads.
std::mutex gCreateMutex;

const QString kCreateTable =
    QStringLiteral("CREATE TABLE cache ( id  TEXT not null primary key, version INTEGER, category INTEGER, data TEXT);");
const char* const kConnectionSettings[] = {
    "PRAGMA synchronous=NORMAL;", "PRAGMA cache_size=-10000;", "PRAGMA temp_store=MEMORY;",
    "PRAGMA locking_mode=NORMAL;", "PRAGMA automatic_index=ON;", "PRAGMA optimize;",
    "PRAGMA auto_vacuum=INCREMENTAL;"};

std::unique_ptr<Sqlite::Connection> openFile(const QString& file) {
  std::lock_guard guard(gCreateMutex);
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
    throw IOException(QStringLiteral("The caches folder could not be made."));
  }
  const bool exists = QFileInfo::exists(file);
  using Mode = Sqlite::Connection::OpenMode;
  auto connection = std::make_unique<Sqlite::Connection>(file, Tintory::CacheKey(), exists ? Mode::OpenExisting : Mode::Create);
  if (!exists) {
    try {
      connection->exec(kCreateTable);
    } catch (...) {
      connection.reset();
      QFile::remove(file);  // ours, and without its table of no use to anyone
      throw;
    }
  }
  for (const char* setting : kConnectionSettings) connection->tryExec(QString::fromLatin1(setting));
  return connection;
}

// The calling thread's connection to the catalogue's cache, opened at its first use; none
// while no cache is chosen or its file failed.
Sqlite::Connection* cache(Tintory::Catalogue& catalogue) {
  Tintory::Session& session = catalogue.session();
  Tintory::CacheConnection& mine = session.connections.mine();
  QString file;
  quint64 generation = 0;
  {
    std::lock_guard guard(session.mutex);
    if (!session.cacheChosen || session.cacheFailed) {
      mine.connection.reset();
      return nullptr;
    }
    file = session.cacheFile;
    generation = session.cacheGeneration;
  }
  if (mine.connection && mine.generation == generation) return mine.connection.get();
  mine.connection.reset();
  try {
    mine.connection = openFile(file);
    mine.generation = generation;
    return mine.connection.get();
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The cloud library cache cannot be used; libraries are read from the service:"
                         << failure.what();
    std::lock_guard guard(session.mutex);
    if (session.cacheGeneration == generation) session.cacheFailed = true;
    return nullptr;
  }
}

QString safeName(const QString& folded) {
  static const QRegularExpression kSafe(QStringLiteral("^[a-z0-9@._+-]{0,100}$"));
  if (kSafe.match(folded).hasMatch()) return folded;
  return QString::fromLatin1(QCryptographicHash::hash(folded.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace

namespace Tintory {

QString CacheKey() { return Settings().cacheKey; }

QString CacheFileFor(const QString& email) {
  const QString name = QStringLiteral("vexo-tintory-") + safeName(email.trimmed().toLower()) + QStringLiteral(".cache");
  return QDir(Folders::caches()).absoluteFilePath(name);
}

void Initialize(Catalogue& catalogue, const QString& email) {
  Manager::ClearUnauthorized(catalogue);
  Session& session = catalogue.session();
  std::lock_guard guard(session.mutex);
  if (session.cacheChosen && session.cacheEmail.trimmed().toLower() == email.trimmed().toLower()) return;
  session.cacheChosen = true;
  session.cacheEmail = email;
  session.cacheFile = CacheFileFor(email);
  session.cacheFailed = false;
  ++session.cacheGeneration;
}

bool DBERROR(Catalogue& catalogue) {
  std::lock_guard guard(catalogue.session().mutex);
  return catalogue.session().cacheFailed;
}

QString initializedEmail(Catalogue& catalogue) {
  std::lock_guard guard(catalogue.session().mutex);
  return catalogue.session().cacheEmail;
}

void EmptyCache(Catalogue& catalogue) {
  if (Sqlite::Connection* db = cache(catalogue)) db->tryExec(QStringLiteral("DELETE FROM cache"));
}

bool HasLibraryColorsCached(Catalogue& catalogue, const LibraryPtr& library) {
  Sqlite::Connection* db = library ? cache(catalogue) : nullptr;
  if (!db) return false;
  try {
    const auto [id, version] = CatalogueRead(catalogue, library, [](const Library& l) { return std::pair(l.ID, l.CustomLibraryFileVersion); });
    QList<qint64> outdated;
    bool current = false;
    {
      Sqlite::Statement rows = db->prepare(QStringLiteral("SELECT id, version FROM cache where id = ?"));
      rows.bindText(1, id);
      while (rows.step()) {
        const qint64 stored = rows.columnInt64(1);
        if (stored < version) outdated.append(stored);
        if (stored == version) current = true;
      }
    }
    for (const qint64 stored : std::as_const(outdated)) {
      Sqlite::Statement remove = db->prepare(QStringLiteral("DELETE FROM cache WHERE id = ? and version = ?"));
      remove.bindText(1, id).bindInt64(2, stored);
      remove.step();
    }
    return current;
  } catch (const std::exception&) {
    return false;
  }
}

bool LoadLibraryColorsFromCache(Catalogue& catalogue, const LibraryPtr& library) {
  Sqlite::Connection* db = library ? cache(catalogue) : nullptr;
  if (!db) return false;
  try {
    const auto [id, version] = CatalogueRead(catalogue, library, [](const Library& l) { return std::pair(l.ID, l.CustomLibraryFileVersion); });
    Sqlite::Statement row = db->prepare(QStringLiteral("SELECT data FROM cache WHERE id = ? AND version = ?"));
    row.bindText(1, id).bindInt64(2, version);
    if (!row.step()) return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(row.columnBlob(0), &error);
    if (!document.isObject()) return false;
    const QJsonObject reply = document.object();
    const QList<ColorPtr> colours = VexoColor::ColorsFromJSON(&reply);
    CatalogueChange(catalogue, [&] {
      library->Colors = colours;
      library->hasLoaded = true;
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void UpdateLibraryColors(Catalogue& catalogue, const LibraryPtr& library, const QJsonObject* reply) {
  Sqlite::Connection* db = library && reply ? cache(catalogue) : nullptr;
  if (!db) return;
  try {
    const auto [id, version, category] = CatalogueRead(catalogue, library, [](const Library& l) {
      return std::tuple(l.ID, l.CustomLibraryFileVersion, qint64(l.Category));
    });
    const QByteArray data = QJsonDocument(*reply).toJson(QJsonDocument::Compact);
    // Both or neither: a failed insertion keeps the row there was.
    Sqlite::Transaction transaction(*db);
    Sqlite::Statement remove = db->prepare(QStringLiteral("DELETE FROM cache where id = ?"));
    remove.bindText(1, id).step();
    Sqlite::Statement insert = db->prepare(QStringLiteral("INSERT INTO cache (id, version, category, data) VALUES (?, ?, ?, ?)"));
    insert.bindText(1, id).bindInt64(2, version).bindInt64(3, category).bindUtf8(4, data).step();
    transaction.commit();
  } catch (const std::exception& failure) {
    qWarning().noquote() << "A cloud library's colours could not be cached:" << failure.what();
  }
}

void VerifyLibraryInclusion(Catalogue& catalogue, const QList<LibraryPtr>& libraries) {
  Sqlite::Connection* db = libraries.isEmpty() ? nullptr : cache(catalogue);
  if (!db || !libraries.first()) return;
  try {
    QList<std::pair<QString, qint64>> listed;
    const qint64 category = CatalogueRead(catalogue, libraries.first(), [](const Library& l) { return qint64(l.Category); });
    CatalogueChange(catalogue, [&] {
      for (const LibraryPtr& library : libraries) {
        if (library) listed.append({library->ID, library->CustomLibraryFileVersion});
      }
    });
    QStringList outdated;
    {
      Sqlite::Statement rows = db->prepare(QStringLiteral("SELECT id, version, category FROM cache WHERE category = ?"));
      rows.bindInt64(1, category);
      while (rows.step()) {
        const QString id = rows.columnText(0);
        const qint64 version = rows.columnInt64(1);
        const auto found = std::find_if(listed.begin(), listed.end(), [&](const auto& l) {
          return l.first.compare(id, Qt::CaseInsensitive) == 0;
        });
        if ((found == listed.end() || found->second > version) && !outdated.contains(id)) outdated.append(id);
      }
    }
    for (const QString& id : std::as_const(outdated)) {
      Sqlite::Statement remove = db->prepare(QStringLiteral("DELETE FROM cache WHERE id = ?"));
      remove.bindText(1, id);
      try {
        remove.step();
      } catch (const std::exception&) {
        // the next one is tried all the same
      }
    }
  } catch (const std::exception&) {
    // nothing is pruned this time
  }
}

}  // namespace Tintory
