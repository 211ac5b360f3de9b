/*
 * Checks how the shared bookmark list is read from its enciphered file by Load() and written back
 * by Sync(), with the passwords kept in the credential store and out of the file. A loading test
 * puts passwords in the store and text in the file, calls Load() and compares listed(); a saving
 * test fills the list, calls Sync() and reads the file and the store. Load() can write too: it
 * moves passwords found in the file to the store and sets a damaged file aside. The last tests
 * cover two processes saving at once and a disk that takes no more data.
 */
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "platform/Errors.h"
#include "library_server/ServerBookmarkFixture.h"
#include "platform/ModalQuestions.h"
#include "platform/PendingFiles.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"

namespace {

// A credential store that keeps nothing, as one that refuses every write.
class RefusingCredentialStore : public CredentialStore {
public:
  // write() returns nothing, so a refused password shows only when it is read back, and here that
  // finds none.
  std::optional<QString> read(const QString&) override { return std::nullopt; }
  void write(const QString&, const QString&) override {}
  void remove(const QString&) override {}
};

// The key depends on address and user name alone, so a throwaway bookmark with null nickname and
// password gives the key of the real one.
QString keyOf(const QString& url, const QString& user) { return ServerBookmark(QString(), url, user, QString()).CredentialKey(); }

// One file content and the list it must load as. `name` becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct LoadCase {
  const char* name;
  QByteArray file;
  QStringList expected;  // "nickname|url|user|password"
};

// GoogleTest finds this by its name and argument type and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class BookmarkLoadTest : public ServerBookmarkTest, public ::testing::WithParamInterface<LoadCase> {};

// The files hold no passwords; "pw-ann" and "pw-cy" come from the store, which the test fills
// first. A record without a user name and a null element are passed over without the file counting
// as damaged, and a missing name loads as an empty nickname.
const LoadCase kLoadCases[] = {
    {"SecondOfThreeWithoutUserName",
     R"([{"name":"A","username":"ann","url":"10.0.0.1"},{"name":"B","url":"10.0.0.2"},)"
     R"({"name":"C","username":"cy","url":"10.0.0.3"}])",
     {"A|10.0.0.1|ann|pw-ann", "C|10.0.0.3|cy|pw-cy"}},
    {"NullBetweenTwoRecords", R"([{"name":"A","username":"ann","url":"10.0.0.1"},null,{"username":"cy","url":"10.0.0.3"}])",
     {"A|10.0.0.1|ann|pw-ann", "|10.0.0.3|cy|pw-cy"}},
    {"SpacesKeptAsRead", R"([{"name":"  Press room ","username":" ann ","url":" 10.0.0.1 "}])",
     {"  Press room | 10.0.0.1 | ann |pw-ann"}},
    {"TwoIdenticalRecords", R"([{"name":"A","username":"ann","url":"10.0.0.1"},{"name":"A","username":"ann","url":"10.0.0.1"}])",
     {"A|10.0.0.1|ann|pw-ann", "A|10.0.0.1|ann|pw-ann"}},
    {"NumbersAndBooleansAsText", R"([{"name":7,"username":"ann","url":"10.0.0.1","other":true}])", {"7|10.0.0.1|ann|pw-ann"}},
    // Kept for the user to give the password on use.
    {"PasswordTheStoreLacks", R"([{"name":"N","username":"nobody","url":"10.0.0.9"}])", {"N|10.0.0.9|nobody|"}},
};

TEST_P(BookmarkLoadTest, ReadsTheRecordsItCanUseInFileOrder) {
  mStore->write(keyOf("10.0.0.1", "ann"), "pw-ann");
  mStore->write(keyOf("10.0.0.3", "cy"), "pw-cy");
  writeBookmarkFile(GetParam().file);
  const QByteArray before = rawBookmarkFile();
  ServerBookmark::Load();
  EXPECT_EQ(listed(), GetParam().expected);
  EXPECT_EQ(rawBookmarkFile(), before);  // nothing moved, so nothing rewritten
  EXPECT_FALSE(ServerBookmark::WasDamaged());
}

INSTANTIATE_TEST_SUITE_P(Files, BookmarkLoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerBookmarkTest, DisplayNameIsTheNicknameUnlessBlankAndValidityNeedsAddressUserAndPassword) {
  // A nickname of spaces counts as blank and gives way to the address; one with letters is
  // returned with its spaces.
  EXPECT_EQ(ServerBookmark("  ", "10.0.0.1", "ann", "pw").DisplayName(), "10.0.0.1");
  EXPECT_EQ(ServerBookmark(" Press ", "10.0.0.1", "ann", "pw").DisplayName(), " Press ");
  // Spaces around a value do not make it invalid, but a value of nothing but spaces counts as
  // missing.
  EXPECT_TRUE(ServerBookmark("", " 10.0.0.1 ", " ann ", " pw ").Valid());
  EXPECT_FALSE(ServerBookmark("N", "10.0.0.1", "ann", "  ").Valid());
  EXPECT_FALSE(ServerBookmark("N", " ", "ann", "pw").Valid());
  EXPECT_FALSE(ServerBookmark("N", "10.0.0.1", "", "pw").Valid());
  // The key follows the trimmed address and user name alone, and no pair reads as another.
  EXPECT_EQ(keyOf(" 10.0.0.1 ", " ann"), keyOf("10.0.0.1", "ann"));
  // Joined with a plain space, both pairs would read "a b c" and share one password.
  EXPECT_NE(keyOf("a b", "c"), keyOf("a", "b c"));
}

TEST_F(ServerBookmarkTest, WithoutAFileOrWithABlankOneTheListIsEmptyAndTheFileStays) {
  ServerBookmark::Load();
  EXPECT_TRUE(ServerBookmark::bookmarks().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(bookmarkFile()));

  // A file with only white space is an empty list, not a damaged one, so it is neither rewritten
  // nor set aside.
  writeBookmarkFile("  \n ");
  const QByteArray before = rawBookmarkFile();
  ServerBookmark::Load();
  EXPECT_TRUE(ServerBookmark::bookmarks().isEmpty());
  EXPECT_EQ(rawBookmarkFile(), before);
}

TEST_F(ServerBookmarkTest, AFileThatIsNoListOfBookmarksIsKeptAsideNotDeleted) {
  // The first content is valid JSON but an object where a list is needed; the second is not JSON
  // at all.
  for (const QByteArray& content : {QByteArray(R"({"name":"A"})"), QByteArray("not json at all")}) {
    writeBookmarkFile(content);
    ServerBookmark::Load();
    EXPECT_TRUE(ServerBookmark::bookmarks().isEmpty());
    EXPECT_TRUE(ServerBookmark::WasDamaged());
    // The file is renamed rather than copied, so its usual name is free again.
    EXPECT_FALSE(QFileInfo::exists(bookmarkFile()));
    ASSERT_FALSE(ServerBookmark::DamagedFile().isEmpty());
    EXPECT_EQ(T7NPrivacy::ReadFile(ServerBookmark::DamagedFile(), ServerBookmark::FilePassword()), content);
  }
  EXPECT_TRUE(QFileInfo::exists(bookmarkFile() + ".damaged"));
  // The second damaged file gets a number because ".damaged" is taken, so the first one is not
  // overwritten.
  EXPECT_TRUE(QFileInfo::exists(bookmarkFile() + ".damaged-2"));
}

// A list with an element that is no bookmark is damaged: kept aside as it is, and the bookmarks
// of its records, before the element and after it, written to a new file.
TEST_F(ServerBookmarkTest, AnElementOfTheWrongKindKeepsTheFileAsideAndTheReadableBookmarks) {
  // The two usable records get their passwords from different places: cy's from the store, ann's
  // from the file itself.
  mStore->write(keyOf("10.0.0.3", "cy"), "pw-cy");
  const QByteArray content = R"([{"name":"A","username":"ann","password":"old-secret","url":"10.0.0.1"},5,)"
                             R"({"username":"cy","url":"10.0.0.3"},"text"])";
  writeBookmarkFile(content);
  ServerBookmark::Load();
  EXPECT_EQ(listed(), (QStringList{"A|10.0.0.1|ann|old-secret", "|10.0.0.3|cy|pw-cy"}));
  EXPECT_TRUE(ServerBookmark::WasDamaged());
  // Two of the four elements are records; 5 and "text" are the ones that make the list damaged.
  EXPECT_EQ(ServerBookmark::BookmarksReadFromDamagedFile(), 2);
  ASSERT_FALSE(ServerBookmark::DamagedFile().isEmpty());
  EXPECT_EQ(T7NPrivacy::ReadFile(ServerBookmark::DamagedFile(), ServerBookmark::FilePassword()), content);
  // The new file keeps the password field but leaves it empty, for ann's record too, whose
  // password is now in the store.
  EXPECT_EQ(bookmarkFileText(), R"([{"name":"A","username":"ann","password":"","url":"10.0.0.1"},)"
                                R"({"name":"","username":"cy","password":"","url":"10.0.0.3"}])");
  EXPECT_EQ(mStore->read(keyOf("10.0.0.1", "ann")), QString("old-secret"));

  ServerBookmark::Load();  // the new file is sound
  EXPECT_FALSE(ServerBookmark::WasDamaged());
  EXPECT_EQ(listed(), (QStringList{"A|10.0.0.1|ann|old-secret", "|10.0.0.3|cy|pw-cy"}));
}

TEST_F(ServerBookmarkTest, PasswordsOfTheEarlierFormMoveToTheCredentialStoreAndOutOfTheFile) {
  // The last argument writes the file plain, without the file password.
  writeBookmarkFile(R"([{"name":"A","username":"ann","password":"s3cret","url":"10.0.0.1"}])", false);
  ServerBookmark::Load();
  EXPECT_EQ(listed(), QStringList{"A|10.0.0.1|ann|s3cret"});
  EXPECT_EQ(mStore->read(keyOf("10.0.0.1", "ann")), QString("s3cret"));
  EXPECT_TRUE(rawBookmarkFile().startsWith("t7n"));  // a plain file is written enciphered
  EXPECT_EQ(bookmarkFileText(), R"([{"name":"A","username":"ann","password":"","url":"10.0.0.1"}])");

  ServerBookmark::Load();  // from the store now
  EXPECT_EQ(listed(), QStringList{"A|10.0.0.1|ann|s3cret"});
}

TEST_F(ServerBookmarkTest, WithoutACredentialStoreTheEarlierFileStaysAndNoPasswordIsWritten) {
  // Replaces the store from SetUp(), so mStore no longer sees what the bookmarks write.
  Credentials::setStore(std::make_shared<RefusingCredentialStore>());
  const QByteArray earlier = R"([{"name":"A","username":"ann","password":"s3cret","url":"10.0.0.1"}])";
  writeBookmarkFile(earlier);
  ServerBookmark::Load();
  EXPECT_EQ(listed(), QStringList{"A|10.0.0.1|ann|s3cret"});
  // The file is the one lasting place of this password until a store has taken it, so loading must
  // leave the file alone.
  EXPECT_EQ(bookmarkFileText(), earlier);  // not moved, so not taken out

  // Sync() leaves the password out of the file even though the store did not keep it.
  ServerBookmark::Sync();
  EXPECT_FALSE(bookmarkFileText().contains("s3cret"));
}

TEST_F(ServerBookmarkTest, SyncWritesCompactOrderedRecordsWithTheSettingAndNoPasswords) {
  // bookmarkFileText() asks for the current file password as well, so reading below follows this
  // change.
  ServerBookmark::setFilePassword("another file password");
  add(" Press ", "10.0.0.1", "ann", "pw-1");
  // The quote in the user name must be escaped in the file and come back plain after loading.
  add("", "https://colours.example:8443", "cy\"q", "pw-2");
  ServerBookmark::Sync();
  EXPECT_EQ(bookmarkFileText(), R"([{"name":" Press ","username":"ann","password":"","url":"10.0.0.1"},)"
                                R"({"name":"","username":"cy\"q","password":"","url":"https://colours.example:8443"}])");
  EXPECT_EQ(mStore->read(keyOf("10.0.0.1", "ann")), QString("pw-1"));
  EXPECT_EQ(mStore->read(keyOf("https://colours.example:8443", "cy\"q")), QString("pw-2"));

  ServerBookmark::Load();
  EXPECT_EQ(listed(), (QStringList{" Press |10.0.0.1|ann|pw-1", "|https://colours.example:8443|cy\"q|pw-2"}));

  // An empty list is saved by deleting the file, not by writing an empty array.
  ServerBookmark::bookmarks().clear();
  ServerBookmark::Sync();
  EXPECT_FALSE(QFileInfo::exists(bookmarkFile()));
  ServerBookmark::Load();
  EXPECT_TRUE(ServerBookmark::bookmarks().isEmpty());
}

TEST_F(ServerBookmarkTest, ABookmarkKeptWithoutItsPasswordDoesNotWipeTheStoredOne) {
  add("N", "10.0.0.9", "nobody", "");
  // The bookmark in the list still has an empty password while the store already has one, as when
  // it is given later; Sync() must not write the empty one over it.
  mStore->write(keyOf("10.0.0.9", "nobody"), "given-later");
  ServerBookmark::Sync();
  EXPECT_EQ(mStore->read(keyOf("10.0.0.9", "nobody")), QString("given-later"));
}

TEST_F(ServerBookmarkTest, TwoBookmarksOfOneAccountKeepTwoPasswords) {
  add("Day", "10.0.0.1", "ann", "pw-day");
  add("Other", "10.0.0.2", "ann", "pw-other");
  // Trimmed, this is the same account as "Day", so both have the same plain key and this one needs
  // an entry of its own.
  add("Night", " 10.0.0.1", "ann ", "pw-night");
  ServerBookmark::Sync();
  ServerBookmark::Load();
  EXPECT_EQ(listed(), (QStringList{"Day|10.0.0.1|ann|pw-day", "Other|10.0.0.2|ann|pw-other", "Night| 10.0.0.1|ann |pw-night"}));
  EXPECT_EQ(mStore->read(keyOf("10.0.0.1", "ann")), QString("pw-day"));

  // Bookmarks of one account that shared the account's entry keep it until each has its own.
  ServerBookmark::bookmarks().clear();
  // The number counts bookmarks of one account, not places in the list: "Night" is third in the
  // list but second for its account. With its own entry gone, it falls back to the account's plain
  // entry, "pw-day".
  mStore->remove(ServerBookmark("", "10.0.0.1", "ann", "").CredentialKey(2));
  ServerBookmark::Load();
  EXPECT_EQ(listed().last(), "Night| 10.0.0.1|ann |pw-day");
}

TEST_F(ServerBookmarkTest, BeforeTheDataFolderIsFixedTheFileCannotBeNamed) {
  T7NCM::setSystemFolder({});
  // Without a folder there is no path to build, so naming the file and saving both throw, while
  // loading ends quietly with an empty list.
  EXPECT_THROW(ServerBookmark::GetServerBookmarkFile(), NilObjectException);
  EXPECT_THROW(ServerBookmark::Sync(), NilObjectException);
  ServerBookmark::Load();  // tells nobody
  EXPECT_TRUE(ServerBookmark::bookmarks().isEmpty());
}

TEST_F(ServerBookmarkTest, TwoProgramsSavingAtOnceLeaveOneWholeFile) {
  // Runs in a child process, which has its own copy of the shared list. Both children save 40
  // bookmarks 60 times under the same addresses and differ in the user name, which tells whose
  // file was left; the returned 0 is the exit code checked below.
  const auto saveManyTimes = [](const QString& tag) {
    ServerBookmark::bookmarks().clear();
    for (int i = 0; i < 40; ++i) add(tag + QString::number(i), "10.0.0." + QString::number(i), tag, "pw");
    for (int round = 0; round < 60; ++round) ServerBookmark::Sync();
    return 0;
  };
  const pid_t first = startChild([&] { return saveManyTimes("first"); });
  const pid_t second = startChild([&] { return saveManyTimes("second"); });
  ASSERT_EQ(exitCodeOf(first), 0);
  ASSERT_EQ(exitCodeOf(second), 0);

  // Parts of two saves mixed together would show as broken JSON, as a count other than 40 or as
  // two user names.
  const QJsonDocument document = QJsonDocument::fromJson(bookmarkFileText().toUtf8());
  ASSERT_TRUE(document.isArray());
  const QJsonArray records = document.array();
  ASSERT_EQ(records.size(), 40);
  const QString owner = records.first().toObject().value("username").toString();
  for (const QJsonValue& record : records) EXPECT_EQ(record.toObject().value("username").toString(), owner);
  // No temporary or lock file may stay behind in the data folder.
  EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files), QStringList{"ServerBookmarks"});
}

}  // namespace

// Bookmarks a full disk does not take are told once, hold for the run and reach their file by
// themselves once the disk has room again.
TEST_F(ServerBookmarkTest, BookmarksAFullDiskDidNotTakeAreToldAndWrittenOnceTheDiskHasRoom) {
  // Failed files are tried again every 20 milliseconds, so the wait of 100 below leaves time for
  // several attempts.
  PendingFiles::setRetryInterval(20);
  QStringList asked;
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
    asked << question.text;
    return QVariant(0);
  });
  add("Press room", "http://127.0.0.1:9100", "anna", "");
  ServerBookmark::Sync();
  ASSERT_TRUE(bookmarkFileText().contains("Press room"));
  {
    // The limit holds while `full` lives; the end of the block lifts it and gives the disk room
    // again.
    const FileSizeLimit full(4);
    add("Second press", "http://127.0.0.1:9101", "ben", "");
    ServerBookmark::Sync();
    ServerBookmark::Sync();  // a second change while the disk is full is not told again
    QTest::qWait(100);       // tried again meanwhile, in vain
    EXPECT_FALSE(bookmarkFileText().contains("Second press"));
  }
  // Two failed saves and the repeated attempts between them must add up to one message.
  ASSERT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
  EXPECT_TRUE(asked[0].contains(QStringLiteral("The server bookmarks could not be saved to \"%1\"").arg(bookmarkFile())))
      << asked[0].toStdString();
  EXPECT_TRUE(asked[0].contains("your changes hold only until the program ends")) << asked[0].toStdString();
  EXPECT_EQ(ServerBookmark::bookmarks().size(), 2);
  // Nothing calls Sync() after the limit is gone, so the second bookmark can reach the file only
  // through the repeated attempts.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bookmarkFileText().contains("Second press"); }, 2000));
  EXPECT_TRUE(PendingFiles::pending().isEmpty()) << PendingFiles::pending().join(", ").toStdString();
}
