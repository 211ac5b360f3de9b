// The enciphered file that keeps secrets on a machine without a reachable credential store.
#include <QFile>
#include <sys/stat.h>

#include "platform/FileCredentialStore.h"
#include "platform/PendingFiles.h"
#include "platform/SafeFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace {

const QString kEntry = QStringLiteral("portal-refresh-token");
const QString kSecret = QStringLiteral("rt-7f3c9a51d2e84b60");

// A missing file gives a marker instead of empty bytes, so a comparison can tell it from a file of
// length zero.
QByteArray contentOf(const QString& file) {
  QFile stored(file);
  return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray("(missing)");
}

// ASSERT_TRUE needs a void function and on failure leaves just this helper; the calling test runs
// on.
void writeContent(const QString& file, const QByteArray& bytes) {
  QFile stored(file);
  ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
  stored.write(bytes);
}

// Keeps the nine permission bits; gives 0 for a file that cannot be examined, which then fails a
// comparison with 0600.
mode_t modeOf(const QString& file) {
  struct stat status {};
  return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? (status.st_mode & 0777) : 0;
}

// The process umask for the life of a test, so that files come out as loose as it lets them.
class Umask {
public:
  // umask installs the new mask and returns the old one, which the destructor puts back.
  explicit Umask(mode_t mask) : mPrevious(::umask(mask)) {}
  ~Umask() { ::umask(mPrevious); }

private:
  mode_t mPrevious;
};

}  // namespace

class FileCredentialStoreTest : public TempFolderTest {
protected:
  QString folder() const { return path("data"); }
};

TEST_F(FileCredentialStoreTest, ASecretOutlivesTheStoreInPrivateFilesThatDoNotHoldItInClear) {
  // With a mask of 0 the system strips no permission bits, so a file created as 0666 would show as
  // 0666, and the 0600 expected below must come from the store itself.
  const Umask permissive(0);
  // The temporary store is gone at the end of this statement, so what the next one reads has to
  // come from disk.
  FileCredentialStore(folder()).write(kEntry, kSecret);

  FileCredentialStore nextRun(folder());
  EXPECT_EQ(nextRun.read(kEntry), kSecret);
  EXPECT_EQ(nextRun.read("another entry"), std::nullopt);
  for (const QString& file : {nextRun.file(), nextRun.keyFile()}) EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
  const QByteArray stored = contentOf(nextRun.file());
  EXPECT_FALSE(stored.contains(kSecret.toUtf8()));

  // Each save is enciphered afresh: the same secret never gives the same bytes twice.
  nextRun.write(kEntry, kSecret);
  EXPECT_NE(contentOf(nextRun.file()), stored);

  // Removing the last secret leaves no secrets file; the key stays for the next one.
  nextRun.remove(kEntry);
  EXPECT_FALSE(QFile::exists(nextRun.file()));
  EXPECT_TRUE(QFile::exists(nextRun.keyFile()));
  EXPECT_EQ(FileCredentialStore(folder()).read(kEntry), std::nullopt);
}

TEST_F(FileCredentialStoreTest, FilesLeftReadableByOthersAreNarrowedToTheOwnerBeforeTheSecretGoesIn) {
  const Umask permissive(0);
  FileCredentialStore store(folder());
  store.write(kEntry, kSecret);
  ASSERT_TRUE(QFile::setPermissions(store.file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
  // Confirms the loosened starting state; without it the later check for 0600 could pass with
  // nothing having been narrowed.
  ASSERT_EQ(modeOf(store.file()), 0644u);
  store.write(kEntry, QStringLiteral("rt-next"));
  EXPECT_EQ(modeOf(store.file()), 0600u);
  EXPECT_EQ(FileCredentialStore(folder()).read(kEntry), "rt-next");
}

TEST_F(FileCredentialStoreTest, AFileThatCannotBeTrustedIsKeptAsideAndTheStoreStartsEmpty) {
  const struct {
    const char* name;
    std::function<void(const FileCredentialStore&)> damage;
    // Whether the key file too is expected under a ".damaged" name. A key of 32 other bytes stays
    // in place although it cannot open the secrets; one of 16 bytes is moved aside. A lost key
    // leaves nothing to move.
    bool keyKeptAside;
  } cases[] = {
      {"not ours", [](const auto& store) { writeContent(store.file(), "refresh=rt-plain\n"); }, false},
      {"cut within the magic", [](const auto& store) { writeContent(store.file(), contentOf(store.file()).left(4)); }, false},
      {"cut before the tag", [](const auto& store) { writeContent(store.file(), contentOf(store.file()).left(30)); }, false},
      {"one byte lost at the end", [](const auto& store) { writeContent(store.file(), contentOf(store.file()).chopped(1)); }, false},
      {"a byte of the body changed",
       [](const auto& store) {
         QByteArray bytes = contentOf(store.file());
         // Flips the lowest bit of one byte, so the length stays right and just the content
         // differs.
         bytes[24] = char(bytes[24] ^ 0x01);
         writeContent(store.file(), bytes);
       },
       false},
      {"the key lost", [](const auto& store) { QFile::remove(store.keyFile()); }, false},
      {"another key", [](const auto& store) { writeContent(store.keyFile(), QByteArray(32, 'k')); }, false},
      {"the key cut short", [](const auto& store) { writeContent(store.keyFile(), QByteArray(16, 'k')); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString caseFolder = path(c.name);
    FileCredentialStore(caseFolder).write(kEntry, kSecret);
    FileCredentialStore before(caseFolder);
    c.damage(before);
    // Taken after the damage and before the new store reads the folder, to show that the copy set
    // aside is byte for byte the damaged file.
    const QByteArray damaged = contentOf(before.file());

    FileCredentialStore store(caseFolder);
    EXPECT_EQ(store.read(kEntry), std::nullopt);
    EXPECT_FALSE(QFile::exists(store.file()));
    EXPECT_EQ(contentOf(store.file() + ".damaged"), damaged);
    EXPECT_EQ(QFile::exists(store.keyFile() + ".damaged"), c.keyKeptAside);

    // Signing in again saves afresh, readable by the next run.
    store.write(kEntry, QStringLiteral("rt-new"));
    EXPECT_EQ(FileCredentialStore(caseFolder).read(kEntry), "rt-new");
  }
}

TEST_F(FileCredentialStoreTest, AnEmptyFileLeftByAnInterruptedFirstWriteIsNoSecretAndNotDamage) {
  QDir().mkpath(folder());
  FileCredentialStore store(folder());
  writeContent(store.file(), QByteArray());
  writeContent(store.keyFile(), QByteArray());
  EXPECT_EQ(store.read(kEntry), std::nullopt);
  store.write(kEntry, kSecret);
  EXPECT_EQ(FileCredentialStore(folder()).read(kEntry), kSecret);
  EXPECT_FALSE(QFile::exists(store.file() + ".damaged"));
  EXPECT_FALSE(QFile::exists(store.keyFile() + ".damaged"));
  // The helper created the empty key file with whatever the umask allowed; filling it must narrow
  // the permissions as well.
  EXPECT_EQ(modeOf(store.keyFile()), 0600u);
}

TEST_F(FileCredentialStoreTest, TwoCopiesOfTheProgramKeepOneKeyAndEachOthersSecrets) {
  FileCredentialStore first(folder()), second(folder());
  // Both stores look at the folder while it is still empty, so each later works from a view the
  // other has made out of date. The removal at the end, made by the second store, must leave
  // rt-renewed in place rather than lose it or bring back the older rt-first.
  EXPECT_EQ(first.read(kEntry), std::nullopt);
  EXPECT_EQ(second.read(kEntry), std::nullopt);
  first.write(kEntry, QStringLiteral("rt-first"));
  second.write(QStringLiteral("other"), QStringLiteral("secret-second"));
  first.write(kEntry, QStringLiteral("rt-renewed"));
  second.remove(QStringLiteral("other"));
  FileCredentialStore next(folder());
  EXPECT_EQ(next.read(kEntry), "rt-renewed");
  EXPECT_EQ(next.read(QStringLiteral("other")), std::nullopt);
}

TEST_F(FileCredentialStoreTest, ASecretThatCannotBeWrittenStaysForTheRun) {
  // A plain file takes the folder's path, so neither the secrets nor the key can be created
  // beneath it.
  writeContent(path("data"), "a file where the folder should be");
  FileCredentialStore store(folder());
  store.write(kEntry, kSecret);
  EXPECT_EQ(store.read(kEntry), kSecret);
  EXPECT_EQ(FileCredentialStore(folder()).read(kEntry), std::nullopt);
}

// Signed out while a full disk kept the secret back: what waited is dropped, never written later.
TEST_F(FileCredentialStoreTest, ASecretRemovedWhileAFullDiskKeptItBackIsNeverWrittenLater) {
  FileCredentialStore store(folder());
  {
    const FileSizeLimit full(4);
    store.write(kEntry, kSecret);
    // Without this check the test could pass because nothing had been waiting.
    ASSERT_TRUE(PendingFiles::pending().contains(store.file()));
    store.remove(kEntry);
  }
  // Runs once the limit is out of scope, so a write still waiting could now succeed and create the
  // file.
  EXPECT_TRUE(PendingFiles::writeAll());
  EXPECT_FALSE(QFile::exists(store.file()));
  EXPECT_EQ(FileCredentialStore(folder()).read(kEntry), std::nullopt);
}
