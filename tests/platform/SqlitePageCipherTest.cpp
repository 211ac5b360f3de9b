#include <QRandomGenerator>
#include <array>
#include <set>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/Sqlite.h"
#include "platform/SqlitePageCipher.h"
#include "support/TempFolder.h"

using namespace Sqlite;

namespace {

std::vector<unsigned char> bytes(size_t size, quint32 seed) {
  std::vector<unsigned char> out(size);
  QRandomGenerator random(seed);
  for (auto& byte : out) byte = static_cast<unsigned char>(random.bounded(256));
  return out;
}

TEST(SqlitePageCipherTest, QuickRoutinesGiveTheLibrarysBytes) {
  ASSERT_TRUE(PageCipher::install()) << "the quick page routines were not put in place for this SQLCipher";

  // Pages of the sizes the library enciphers (a block, a page less its reserve, a first page less
  // its salt too), under keys that change between calls and back, both ways, so that a context
  // kept from the call before never leaks into the next; and runs of pages under one key each
  // way, whose context goes on from the page before.
  struct Page {
    int size;
    quint32 keySeed;
    bool encrypt;
  };
  const Page pages[] = {{16, 1, true},    {976, 1, true},  {976, 2, true}, {960, 1, false}, {976, 1, true},
                        {4048, 3, false}, {976, 2, false}, {976, 2, false}, {16, 2, false}, {976, 2, false},
                        {16, 2, true},    {976, 2, true},  {976, 2, true}};
  quint32 seed = 100;
  for (const Page& page : pages) {
    const auto key = bytes(32, page.keySeed), iv = bytes(16, ++seed), in = bytes(size_t(page.size), ++seed);
    std::vector<unsigned char> library(in.size()), quick(in.size());
    ASSERT_TRUE(PageCipher::encipher(false, page.encrypt, key.data(), 32, iv.data(), in.data(), page.size, library.data()));
    ASSERT_TRUE(PageCipher::encipher(true, page.encrypt, key.data(), 32, iv.data(), in.data(), page.size, quick.data()));
    EXPECT_EQ(quick, library) << page.size << " bytes, key " << page.keySeed << (page.encrypt ? " enciphered" : " deciphered");
  }

  // A page enciphered or deciphered where it lies, as the library may.
  for (const bool encrypt : {true, false}) {
    const auto key = bytes(32, 4), iv = bytes(16, 40), in = bytes(976, 41);
    std::vector<unsigned char> library(in.size()), inPlace = in;
    ASSERT_TRUE(PageCipher::encipher(false, encrypt, key.data(), 32, iv.data(), in.data(), 976, library.data()));
    for (int round = 0; round < 2; ++round) {
      inPlace = in;
      ASSERT_TRUE(PageCipher::encipher(true, encrypt, key.data(), 32, iv.data(), inPlace.data(), 976, inPlace.data()));
      EXPECT_EQ(inPlace, library) << (encrypt ? "enciphered" : "deciphered") << " in place, round " << round;
    }
  }

  // The HMAC over a page and its number, under the keys a file is given and at the edges of
  // the hash's block.
  for (const int keySize : {32, 1, 20, 64}) {
    const auto key = bytes(size_t(keySize), quint32(keySize)), in = bytes(1008, 7), number = bytes(4, 8);
    std::array<unsigned char, 20> library{}, quick{};
    ASSERT_TRUE(PageCipher::authenticate(false, key.data(), keySize, in.data(), 1008, number.data(), 4, library.data()));
    ASSERT_TRUE(PageCipher::authenticate(true, key.data(), keySize, in.data(), 1008, number.data(), 4, quick.data()));
    EXPECT_EQ(quick, library) << "key of " << keySize << " bytes";
  }

  // The key derivation of a file's key (the library's 64,000 iterations) and of its HMAC key (two),
  // and lengths that end inside a hash's block.
  struct Derivation {
    int passSize, iterations, keySize;
  };
  for (const Derivation& derivation : {Derivation{6, 64000, 32}, Derivation{32, 2, 32}, Derivation{0, 1, 20},
                                       Derivation{64, 3, 45}}) {
    const auto pass = bytes(size_t(derivation.passSize), 11), salt = bytes(16, 12);
    std::vector<unsigned char> library(size_t(derivation.keySize)), quick(size_t(derivation.keySize));
    ASSERT_TRUE(PageCipher::deriveKey(false, pass.data(), derivation.passSize, salt.data(), 16, derivation.iterations,
                                      derivation.keySize, library.data()));
    ASSERT_TRUE(PageCipher::deriveKey(true, pass.data(), derivation.passSize, salt.data(), 16, derivation.iterations,
                                      derivation.keySize, quick.data()));
    EXPECT_EQ(quick, library) << derivation.iterations << " iterations into " << derivation.keySize << " bytes";
  }
}

// The IVs come from a batch drawn at once: every one handed out once, and a child process, which
// starts with a copy of its parent's batch, never hands out the bytes its parent goes on with.
TEST(SqlitePageCipherTest, RandomBytesAreNeverHandedOutTwice) {
  ASSERT_TRUE(PageCipher::install());
  using Iv = std::array<unsigned char, 48>;  // a page's reserve
  std::set<Iv> seen;
  for (int i = 0; i < 1000; ++i) {  // several batches
    Iv iv{};
    ASSERT_TRUE(PageCipher::randomBytes(true, iv.data(), int(iv.size())));
    EXPECT_TRUE(seen.insert(iv).second) << "the bytes of draw " << i << " were handed out before";
  }
  std::array<unsigned char, 1024> large{};  // longer than the batch holds at once
  ASSERT_TRUE(PageCipher::randomBytes(true, large.data(), int(large.size())));
  EXPECT_NE(large, decltype(large){});

  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Iv iv{};
    const bool drawn = PageCipher::randomBytes(true, iv.data(), int(iv.size()));
    const bool written = drawn && ::write(pipe[1], iv.data(), iv.size()) == ssize_t(iv.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe[1]);
  Iv parents{}, childs{};
  ASSERT_TRUE(PageCipher::randomBytes(true, parents.data(), int(parents.size())));
  ssize_t got = 0;
  while (got < ssize_t(childs.size())) {
    const ssize_t n = ::read(pipe[0], childs.data() + got, childs.size() - size_t(got));
    if (n <= 0) break;
    got += n;
  }
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(got, ssize_t(childs.size())) << "the child drew no bytes";
  EXPECT_NE(childs, parents) << "the child handed out its parent's next IV";
}

class SqlitePageCipherFileTest : public TempFolderTest {
protected:
  void TearDown() override {
    PageCipher::useLibraryRoutines(false);
    TempFolderTest::TearDown();
  }

  // A keyed file of many pages: a record of a few hundred kibibytes runs over hundreds of them.
  void write(const QString& name, const QByteArray& record) {
    Connection db(path(name), QStringLiteral("secret"), Connection::OpenMode::Create);
    db.exec(QStringLiteral("create table jobs (id integer, data text)"));
    for (int id = 1; id <= 3; ++id)
      db.prepare(QStringLiteral("insert into jobs values (?, ?)")).bindInt64(1, id).bindBlob(2, record).step();
  }
  static QByteArray readBack(const QString& file, int id) {
    Connection db(file, QStringLiteral("secret"), Connection::OpenMode::OpenExisting);
    Statement query = db.prepare(QStringLiteral("select data from jobs where id = ?"));
    query.bindInt64(1, id);
    return query.step() ? query.columnBlob(0) : QByteArray();
  }
};

TEST_F(SqlitePageCipherFileTest, FilesWrittenEitherWayReadTheOther) {
  ASSERT_TRUE(PageCipher::install());
  const auto random = bytes(300 * 1024, 21);
  const QByteArray record(reinterpret_cast<const char*>(random.data()), qsizetype(random.size()));
  for (const bool quickWrites : {true, false}) {
    const QString name = quickWrites ? QStringLiteral("quick.db") : QStringLiteral("library.db");
    PageCipher::useLibraryRoutines(!quickWrites);
    write(name, record);
    PageCipher::useLibraryRoutines(quickWrites);
    EXPECT_EQ(readBack(path(name), 2), record) << name.toStdString();
    // A wrong key is refused as before.
    EXPECT_THROW(Connection(path(name), QStringLiteral("wrong"), Connection::OpenMode::OpenExisting), SqliteException);
  }
}

}  // namespace
