// The registry of library files: lists, names, look-ups.
#include <QFile>
#include <QSet>
#include <atomic>
#include <thread>

#include "LibraryStoreFixture.h"

namespace {

class LibraryRegistryTest : public LibraryStoreTest {
protected:
  // A managed catalogue library as the portal's synchronisation leaves it, registered.
  static std::shared_ptr<SpotColorLibrary> provided(const QString& fileName, const QString& displayName) {
    auto made = std::make_shared<SpotColorLibrary>(fileOf(fileName));
    EXPECT_TRUE(made->SetPortalMetadata("cat-" + fileName, "ws-1", displayName, true, false, "r1"));
    SpotColorLibrary::LibraryRegister(made.get(), true);
    return made;
  }
  static QStringList shownNames(const QStringList& files) {
    QStringList names;
    for (const QString& file : files) names << SpotColorLibrary::DisplayNameForFile(file);
    return names;
  }
};

TEST_F(LibraryRegistryTest, AFileIsListedOnceInTheListOfItsKind) {
  auto inks = library("Inks");
  SpotColorLibrary::LibraryRegister(inks.get(), true);
  SpotColorLibrary::LibraryRegister(inks.get(), false);
  EXPECT_EQ(SpotColorLibrary::UserLibraries(), QStringList{fileOf("Inks")});

  ASSERT_TRUE(inks->SetPortalMetadata("cat-1", "ws-1", "Catalogue inks", true, false, "r1"));
  SpotColorLibrary::LibraryRegister(inks.get(), true);
  EXPECT_TRUE(SpotColorLibrary::UserLibraries().isEmpty());
  EXPECT_EQ(SpotColorLibrary::OEMLIbraries(), QStringList{fileOf("Inks")});
  EXPECT_EQ(SpotColorLibrary::DisplayNameForFile(fileOf("Inks")), "Catalogue inks");

  SpotColorLibrary::LIbraryDeregister(inks.get());
  EXPECT_TRUE(SpotColorLibrary::ListLibraries(false).isEmpty());
  EXPECT_TRUE(SpotColorLibrary::CanAddLibraryWithName("catalogue INKS"));
}

TEST_F(LibraryRegistryTest, NamesMatchTrimmedWithoutLetterCaseAndUserLibrariesWin) {
  library("Inks", {lab("User colour")});
  provided("catalogue", "inks");
  auto found = SpotColorLibrary::GetLibrary("INKS", false);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->file(), fileOf("Inks"));
  EXPECT_EQ(namesOf(found->Colors), QStringList{"User colour"});
  EXPECT_TRUE(SpotColorLibrary::GetLibrary(" inks ", true)->Colors.isEmpty());
  EXPECT_EQ(SpotColorLibrary::GetLibrary("Paper", false), nullptr);

  for (const char* taken : {"Inks", " inks ", "INKS\t"}) EXPECT_FALSE(SpotColorLibrary::CanAddLibraryWithName(taken));
  // Letter case is folded for all of Unicode, not only A to Z.
  library("Ärger");
  EXPECT_FALSE(SpotColorLibrary::CanAddLibraryWithName("ÄRGER"));
  EXPECT_TRUE(SpotColorLibrary::CanAddLibraryWithName("Inks 2"));
  EXPECT_TRUE(SpotColorLibrary::CanAddLibraryWithName(""));
}

TEST_F(LibraryRegistryTest, ProvidedLibrariesComeFirstEachGroupInNameOrder) {
  for (const char* name : {"beta", " gamma", "Alpha"}) library(name);
  provided("z-file", "Ace");
  provided("a-file", "Zed");
  EXPECT_EQ(shownNames(SpotColorLibrary::ListLibraries(false)), QStringList({"Ace", "Zed", "Alpha", "beta", " gamma"}));
  EXPECT_EQ(shownNames(SpotColorLibrary::ListLibraries(true)), QStringList({"Alpha", "beta", " gamma"}));

  QStringList files = {fileOf("beta"), fileOf("Alpha"), fileOf("z-file")};
  SpotColorLibrary::SortLibraries(files);
  EXPECT_EQ(shownNames(files), QStringList({"Ace", "Alpha", "beta"}));
}

TEST_F(LibraryRegistryTest, TheExtensionLeavesALibraryNameInAnyLetterCase) {
  const QList<QPair<QString, QString>> cases = {
      {"Spot.vexo", "Spot"}, {"Spot.VEXO", "Spot"}, {"Spot.txt", "Spot.txt"}, {" Spot.vexo", " Spot"}, {".vexo", ""}};
  for (const auto& [fileName, name] : cases) EXPECT_EQ(SpotColorLibrary::FileNameToLibraryname(fileName), name);
}

TEST_F(LibraryRegistryTest, AFileThatDoesNotOpenIsNamedByItsFileNameAndAskedAgainNextTime) {
  const QString later = fileOf("later");
  QFile garbage(later);
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(2048, 'x'));
  garbage.close();
  EXPECT_EQ(SpotColorLibrary::DisplayNameForFile(later), "later");

  ASSERT_TRUE(QFile::remove(later));
  SpotColorLibrary made(later);
  ASSERT_TRUE(made.SetPortalMetadata("lib-1", "ws-1", " Shared ", false, true, "r1"));
  EXPECT_EQ(SpotColorLibrary::DisplayNameForFile(later), "Shared");

  // Asking about a file that is not there names it without making it.
  EXPECT_EQ(SpotColorLibrary::DisplayNameForFile(fileOf("gone")), "gone");
  EXPECT_FALSE(QFile::exists(fileOf("gone")));
  EXPECT_EQ(SpotColorLibrary::DisplayNameForFile({}), "");
}

// Same file: the same place on disk, whatever path leads there; letter case counts where the
// file system says so.
TEST_F(LibraryRegistryTest, SameFileComparesWhereThePathsLead) {
  library("Spot");
  const QString spot = fileOf("Spot");
  EXPECT_TRUE(SpotColorLibrary::SameFile(spot, QDir(folder()).filePath("../Libraries/Spot.vexo")));
  ASSERT_TRUE(QFile::link(spot, path("link.vexo")));
  EXPECT_TRUE(SpotColorLibrary::SameFile(spot, path("link.vexo")));
  EXPECT_FALSE(SpotColorLibrary::SameFile(spot, fileOf("spot")));
  EXPECT_FALSE(SpotColorLibrary::SameFile(spot, {}));
  EXPECT_TRUE(SpotColorLibrary::FileKey({}).isEmpty());
  // A file that is gone keeps its key, so it can still be taken out of the lists.
  const QString key = SpotColorLibrary::FileKey(spot);
  ASSERT_TRUE(QFile::remove(spot));
  EXPECT_EQ(SpotColorLibrary::FileKey(spot), key);
}

// The portal worker reads the lists while the user-interface thread changes them.
// Every read on the other thread, made while the lists are emptied and filled again, gives a
// list of this test's files, each at most once.
TEST_F(LibraryRegistryTest, TheListsMayBeReadFromAnotherThreadWhileTheyChange) {
  QList<std::shared_ptr<SpotColorLibrary>> libraries;
  QSet<QString> files;
  for (int i = 0; i < 10; ++i) {
    libraries << library(QString("Library %1").arg(i));
    files << fileOf(QString("Library %1").arg(i));
  }
  std::atomic<bool> started{false}, done{false};
  std::atomic<qint64> reads{0}, wrongReads{0};
  const auto wrong = [&](const QStringList& listed) {
    const QSet<QString> distinct(listed.begin(), listed.end());
    return distinct.size() != listed.size() || !files.contains(distinct);
  };
  std::thread reader([&] {
    started = true;
    do {
      if (wrong(SpotColorLibrary::ListLibraries(false)) || wrong(SpotColorLibrary::UserLibraries())) ++wrongReads;
      SpotColorLibrary::CanAddLibraryWithName("Library 3");
      ++reads;
    } while (!done);
  });
  while (!started) std::this_thread::yield();
  for (int round = 0; round < 100; ++round) {
    for (const auto& made : libraries) SpotColorLibrary::LIbraryDeregister(made.get());
    for (const auto& made : libraries) SpotColorLibrary::LibraryRegister(made.get(), round % 2 == 0);
  }
  done = true;
  reader.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(wrongReads, 0);
  EXPECT_EQ(SpotColorLibrary::UserLibraries().size(), 10);
}

}  // namespace
