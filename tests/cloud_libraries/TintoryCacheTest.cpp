/*
 * Exercises the cache of library colours, which keeps one keyed SQLite file per account.
 * Initialize ties the catalogue to an account and has to come first; store() then feeds a made-up
 * colour reply through UpdateLibraryColors. Questions are put with newly built Library records
 * that carry only an ID, version and category, so colours found in them must have been loaded by
 * the call under test. What is really on disk is read back over a separate connection.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "TintoryFixture.h"
#include "platform/Folders.h"
#include "database/Sqlite.h"

namespace {

using Tintory::Library;
using Tintory::LibraryPtr;

class TintoryCache : public TintoryTest {
protected:
  // Each call gives a separate record with no colours loaded, so two records with the same ID
  // share nothing but what the cache holds.
  static LibraryPtr library(const QString& id, qint64 version, Library::Categories category = Library::Categories::Custom) {
    auto record = std::make_shared<Library>();
    record->ID = id;
    record->CustomLibraryFileVersion = version;
    record->Category = category;
    return record;
  }
  static QJsonObject coloursReply(const QString& name) {
    return {{"data", QJsonArray{QJsonObject{{"name", name}, {"labValue", QJsonObject{{"channel1", 40}}}}}}};
  }
  void store(const LibraryPtr& record, const QString& colourName = QStringLiteral("Stored")) {
    // The reply is a local whose address is passed on, so the pointer is good only until store()
    // returns.
    const QJsonObject reply = coloursReply(colourName);
    Tintory::UpdateLibraryColors(catalogue, record, &reply);
  }
  // The rows of the account's file, "id:version:category", read with a connection of its own.
  QStringList rows(const QString& email = kEmail) const {
    // OpenExisting is used because reading the rows should not bring a file into being.
    Sqlite::Connection db(Tintory::CacheFileFor(email), Tintory::CacheKey(), Sqlite::Connection::OpenMode::OpenExisting);
    // Sorting by id makes the expected lists independent of the order of storing. In the third
    // column Custom reads as 0 and Shared as 1.
    Sqlite::Statement query = db.prepare("SELECT id, version, category FROM cache ORDER BY id");
    QStringList found;
    while (query.step()) {
      found << QStringLiteral("%1:%2:%3").arg(query.columnText(0)).arg(query.columnInt64(1)).arg(query.columnInt64(2));
    }
    return found;
  }
  static QStringList cacheFiles() { return QDir(Folders::caches()).entryList(QDir::Files); }
};

TEST_F(TintoryCache, TheSameAccountKeepsItsFileAndAnotherOpensItsOwn) {
  Tintory::Initialize(catalogue, QStringLiteral(" Colourist@Orvel.TEST "));
  store(library("L1", 1));
  EXPECT_EQ(Tintory::initializedEmail(catalogue), " Colourist@Orvel.TEST ");
  Tintory::Initialize(catalogue, kEmail);
  // Spaces and case do not make another account, so the second call changes nothing and the
  // address stays as it was first spelled.
  EXPECT_EQ(Tintory::initializedEmail(catalogue), " Colourist@Orvel.TEST ");
  EXPECT_TRUE(Tintory::HasLibraryColorsCached(catalogue, library("L1", 1)));
  EXPECT_EQ(cacheFiles(), QStringList{"vexo-tintory-colourist@orvel.test.cache"});

  Tintory::Initialize(catalogue, QStringLiteral("other@orvel.test"));
  EXPECT_FALSE(Tintory::HasLibraryColorsCached(catalogue, library("L1", 1)));
  store(library("L2", 1));
  // Going back to the first account finds its row again and not the one stored for the other, so
  // switching neither clears nor mixes the files.
  Tintory::Initialize(catalogue, kEmail);
  EXPECT_TRUE(Tintory::HasLibraryColorsCached(catalogue, library("L1", 1)));
  EXPECT_FALSE(Tintory::HasLibraryColorsCached(catalogue, library("L2", 1)));
  EXPECT_EQ(cacheFiles().size(), 2);

  Sqlite::Connection db(Tintory::CacheFileFor(kEmail), Tintory::CacheKey(), Sqlite::Connection::OpenMode::OpenExisting);
  Sqlite::Statement schema = db.prepare("SELECT sql FROM sqlite_master WHERE type = 'table'");
  ASSERT_TRUE(schema.step());
  // SQLite keeps the text of the statement as it was written, so even the two spaces after "id"
  // count.
  EXPECT_EQ(schema.columnText(0), "CREATE TABLE cache ( id  TEXT not null primary key, version INTEGER, category INTEGER, data TEXT)");
  // No second row: the cache table is the only one in the file.
  EXPECT_FALSE(schema.step());
}

TEST_F(TintoryCache, RowsServeOnlyTheVersionTheyWereStoredFor) {
  Tintory::Initialize(catalogue, kEmail);
  store(library("Old", 1));
  // The question itself has an effect: finding version 1 when 2 is wanted deletes the row, as the
  // next line shows.
  EXPECT_FALSE(Tintory::HasLibraryColorsCached(catalogue, library("Old", 2)));
  EXPECT_TRUE(rows().isEmpty());  // an older version is of no further use

  store(library("Ahead", 3));
  const LibraryPtr behind = library("Ahead", 2);
  // The other way round, the stored version 3 is newer than the 2 asked for. The row is not
  // served, but it is kept.
  EXPECT_FALSE(Tintory::HasLibraryColorsCached(catalogue, behind));
  EXPECT_FALSE(Tintory::LoadLibraryColorsFromCache(catalogue, behind));
  EXPECT_FALSE(behind->hasLoaded);
  EXPECT_EQ(rows(), QStringList{"Ahead:3:0"});

  // Storing replaces the row with the same id even when the new version is lower, and the category
  // and colours change with it.
  store(library("Ahead", 1, Library::Categories::Shared), "Replaced");
  EXPECT_EQ(rows(), QStringList{"Ahead:1:1"});
  const LibraryPtr current = library("Ahead", 1);
  EXPECT_TRUE(Tintory::LoadLibraryColorsFromCache(catalogue, current));
  EXPECT_TRUE(current->hasLoaded);
  ASSERT_EQ(current->Colors.size(), 1);
  EXPECT_EQ(current->Colors[0]->name, "Replaced");
}

TEST_F(TintoryCache, ARowThatIsNotJsonLoadsNothingAndStays) {
  Tintory::Initialize(catalogue, kEmail);
  store(library("Bad", 1));
  {
    Sqlite::Connection db(Tintory::CacheFileFor(kEmail), Tintory::CacheKey(), Sqlite::Connection::OpenMode::OpenExisting);
    // The row is spoilt over a connection that closes at the end of this block, before the cache
    // reads the file again.
    db.exec("UPDATE cache SET data = '{not json'");
  }
  const LibraryPtr bad = library("Bad", 1);
  // This answer rests on the row's version and not on its data, so a true here does not promise
  // that loading will succeed.
  EXPECT_TRUE(Tintory::HasLibraryColorsCached(catalogue, bad));
  EXPECT_FALSE(Tintory::LoadLibraryColorsFromCache(catalogue, bad));
  EXPECT_FALSE(bad->hasLoaded);
  EXPECT_EQ(rows(), QStringList{"Bad:1:0"});
}

TEST_F(TintoryCache, PruningDropsTheCategorysRowsThatAreNoLongerListedOrAreOutdated) {
  Tintory::Initialize(catalogue, kEmail);
  store(library("A", 1));
  store(library("B", 2));
  store(library("C", 1));
  store(library("D", 1, Library::Categories::Shared));
  // An empty list names no category to check, so nothing is dropped.
  Tintory::VerifyLibraryInclusion(catalogue, {});
  EXPECT_EQ(rows().size(), 4);
  // The rows of the first library's category are checked against every library listed.
  Tintory::VerifyLibraryInclusion(catalogue, {library("a", 1), library("B", 3), library("D", 9, Library::Categories::Shared)});
  // A stays because "a" matches it regardless of case. B goes because version 3 is listed and 2 is
  // stored, and C goes because it is not listed. D is Shared while the first library is Custom, so
  // it is not checked and stays despite the listed version 9.
  EXPECT_EQ(rows(), (QStringList{"A:1:0", "D:1:1"}));

  Tintory::EmptyCache(catalogue);
  EXPECT_TRUE(rows().isEmpty());
  // Emptying removes the rows but leaves the file itself in place.
  EXPECT_EQ(cacheFiles().size(), 1);
}

TEST_F(TintoryCache, AFileThatCannotBeReadIsLeftAloneAndTheServiceServes) {
  const QString id = addLibrary("custom", "House", 2);
  ASSERT_TRUE(QDir().mkpath(Folders::caches()));
  {
    // Written with a different key, the file exists under the account's name but cannot be read
    // with the cache's own key.
    Sqlite::Connection other(Tintory::CacheFileFor(kEmail), "another key", Sqlite::Connection::OpenMode::Create);
    other.exec("CREATE TABLE cache (id TEXT)");
  }
  // The bytes are taken before Initialize so that the comparison further down can show the file
  // was not rewritten.
  const QByteArray before = [&] {
    QFile file(Tintory::CacheFileFor(kEmail));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  Tintory::Initialize(catalogue, kEmail);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(Tintory::Manager::LoadLibrary(catalogue, library(id, 1)));
  EXPECT_TRUE(Tintory::DBERROR(catalogue));
  // Both loads reached the service, since nothing could be cached after the first. A working cache
  // would have needed one request.
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kColors), 2);
  QFile file(Tintory::CacheFileFor(kEmail));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);

  Tintory::Initialize(catalogue, QStringLiteral("COLOURIST@orvel.test"));  // the same account: not tried again
  EXPECT_TRUE(Tintory::DBERROR(catalogue));
  Tintory::Initialize(catalogue, QStringLiteral("second@orvel.test"));
  // The error belongs to the account's file, so another account starts without it and can store
  // again.
  EXPECT_FALSE(Tintory::DBERROR(catalogue));
  store(library(id, 1));
  EXPECT_TRUE(Tintory::HasLibraryColorsCached(catalogue, library(id, 1)));
}

TEST_F(TintoryCache, TheFileIsNamedByTheAccountOnlyWhereThatIsASafeName) {
  const auto nameOf = [](const QString& email) { return QFileInfo(Tintory::CacheFileFor(email)).fileName(); };
  // The expected name hashes the address after trimming and lower-casing, so spellings that differ
  // only in those respects share one file.
  const auto hashed = [](const QString& folded) {
    return "vexo-tintory-" + QCryptographicHash::hash(folded.toUtf8(), QCryptographicHash::Sha256).toHex() + ".cache";
  };
  // Dots, plus signs, hyphens and the @ may stand in the name as they are.
  EXPECT_EQ(nameOf(" A.B+c@X-Y.org "), "vexo-tintory-a.b+c@x-y.org.cache");
  EXPECT_EQ(nameOf(""), "vexo-tintory-.cache");
  // Each address breaks the plain form in its own way: path separators, a letter outside ASCII,
  // 101 characters, or a space inside.
  for (const QString& email : {QStringLiteral("../../evil"), QStringLiteral("a/b@x.org"), QStringLiteral("a\\b@x.org"),
                              QStringLiteral("zoë@x.org"), QString(101, QLatin1Char('a')), QStringLiteral("a b@x.org")}) {
    EXPECT_EQ(nameOf(email), hashed(email.trimmed().toLower())) << email.toStdString();
    // Even "../../evil" must end up directly in the caches folder.
    EXPECT_EQ(QFileInfo(Tintory::CacheFileFor(email)).dir(), QDir(Folders::caches()));
  }
}

}  // namespace
