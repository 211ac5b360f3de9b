/*
 * Checks the lock's rules through AdminLock and, beside it, through the encrypted file it leaves
 * behind. A test prepares the store by calls or by writing JSON straight into the file, drops the
 * module's memory with restart(), and then asks what the next run would see. Passwords, records in
 * old or broken form, sent events, damaged stores and a full disk are covered. The order matters:
 * the file has to be in place before the first query after a restart, since that query loads it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTest>
#include <functional>

#include "colour/T7NCMProfiles.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "platform/PendingFiles.h"
#include "settings/AdminLock.h"
#include "preferences/T7NDictionary.h"
#include "platform/T7NPrivacy.h"
#include "preferences/Preferences.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace {

class AdminLockStoreTest : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    T7NCM::setSystemFolder(path("data"));
    QDir().mkpath(path("data"));
    restart();
  }

  // The module as a new run of the program finds it: only the file is left.
  static void restart() {
    // Forgets what the module holds in memory and sets the low hashing count again, which keeps
    // the many password checks here quick. The file stays as it is.
    AdminLock::reset();
    AdminLock::setPasswordIterations(1000);
  }
  QString storeFile() const { return QDir(path("data")).filePath(AdminLock::kFileName); }
  // Reads through a dictionary of its own, so the answer is what the file holds and not what
  // AdminLock remembers.
  QString storedRecord() const {
    T7NDictionary dictionary(storeFile(), AdminLock::fileKey());
    return dictionary.value("pwd").toString();
  }
  // The assertion stands in a helper: when it fails it leaves only the helper, and the calling
  // test goes on with the failure noted.
  void writeStore(const QString& json, const QString& key) {
    ASSERT_TRUE(T7NPrivacy::WriteFile(json, key, storeFile()));
  }
};

TEST_F(AdminLockStoreTest, WithoutAFileOnlyABlankPasswordMatchesAndUnlockingIsRefused) {
  EXPECT_FALSE(AdminLock::GetIsLocked());
  EXPECT_FALSE(AdminLock::GetHasPassword());
  EXPECT_TRUE(AdminLock::ValidPassword(""));
  EXPECT_TRUE(AdminLock::ValidPassword("  \t"));
  EXPECT_FALSE(AdminLock::ValidPassword("x"));
  // A blank password matches when none is set, yet it does not unlock: ValidPassword and SetLocked
  // follow different rules for it.
  EXPECT_FALSE(AdminLock::SetLocked("", false)) << "unlocking with a blank password, even without one set";
  EXPECT_TRUE(AdminLock::RemoveAdminLockPassword("anything"));
  EXPECT_FALSE(QFile::exists(storeFile())) << "removing no password changes nothing";
}

TEST_F(AdminLockStoreTest, PasswordsIgnoreLetterCaseAndOuterBlanksAndSurviveARestart) {
  // Stored with a capital umlaut and a trailing blank, later matched in lower and in upper case,
  // so folding has to reach beyond ASCII letters.
  ASSERT_TRUE(AdminLock::SetAdminPassword("", "Ärger Lock "));
  EXPECT_FALSE(AdminLock::GetIsLocked()) << "setting a password leaves the lock as it was";
  ASSERT_TRUE(AdminLock::SetLocked("", true));
  restart();
  EXPECT_TRUE(AdminLock::GetIsLocked());
  EXPECT_FALSE(AdminLock::SetLocked("ärger lock x", false));
  EXPECT_TRUE(AdminLock::GetIsLocked());
  EXPECT_TRUE(AdminLock::SetLocked("  ÄRGER LOCK", false));
  EXPECT_FALSE(AdminLock::GetIsLocked());
  EXPECT_FALSE(AdminLock::SetAdminPassword("wrong", "other1"));
  ASSERT_TRUE(AdminLock::SetAdminPassword("ärger lock", "  "));
  EXPECT_FALSE(AdminLock::GetHasPassword()) << "a blank new password leaves none";
}

TEST_F(AdminLockStoreTest, APasswordHeldInTheClearIsConvertedAndStillValid) {
  writeStore(R"({"pwd":"oldsecret","locked":true})", AdminLock::fileKey());
  // This first query loads the file and rewrites the clear password as a hash, so it has to come
  // before storedRecord() looks at the file.
  EXPECT_TRUE(AdminLock::GetIsLocked());
  EXPECT_TRUE(storedRecord().startsWith("$pbkdf2-sha256$i=1000$")) << storedRecord().toStdString();
  EXPECT_TRUE(AdminLock::ValidPassword("OldSecret"));
}

TEST_F(AdminLockStoreTest, EachRecordIsCheckedWithItsOwnCountAndAHostileCountMatchesNothing) {
  ASSERT_TRUE(AdminLock::SetAdminPassword("", "first1"));
  const QString record = storedRecord();
  restart();
  // The record was hashed with 1000 rounds and the setting is now 2000. The check passes only if
  // it takes the count from the record.
  AdminLock::setPasswordIterations(2000);
  EXPECT_TRUE(AdminLock::ValidPassword("first1")) << "a record written under another setting stays valid";

  const QStringList parts = record.split('$');  // "", "pbkdf2-sha256", "i=1000", salt, digest
  ASSERT_EQ(parts.size(), 5);
  // Salt and digest stay the genuine ones, so the count alone can cause the refusal: zero,
  // negative, very large, or not plain digits.
  for (const QString& count : {QString("i=0"), QString("i=-5"), QString("i=10000001"), QString("i=2147483647"),
                               QString("i=1e3"), QString("i=")}) {
    writeStore(QString(R"({"pwd":"$pbkdf2-sha256$%1$%2$%3"})").arg(count, parts[3], parts[4]), AdminLock::fileKey());
    restart();
    // An unusable record still counts as a password. Otherwise a broken count would leave the lock
    // without one.
    EXPECT_TRUE(AdminLock::GetHasPassword());
    EXPECT_FALSE(AdminLock::ValidPassword("first1")) << count.toStdString();
  }
  // The first ten characters of the right digest: a matching beginning must not pass for the
  // whole.
  writeStore(QString(R"({"pwd":"$pbkdf2-sha256$%1$%2$%3"})").arg(parts[2], parts[3], parts[4].left(10)),
             AdminLock::fileKey());
  restart();
  EXPECT_FALSE(AdminLock::ValidPassword("first1")) << "a cut digest";
}

TEST_F(AdminLockStoreTest, LockingSendsItsEventEachTimeARefusalSendsNothing) {
  QStringList events;
  // The recorder writes into the local list by reference, so it is taken off at the end, before
  // the list goes. The event's second parameter carries the new state.
  GA4::setEventRecorder([&](const QString& name, const GA4::Parameters& parameters) {
    events << name + ":" + parameters.value(1).second.toString();
  });
  ASSERT_TRUE(AdminLock::SetAdminPassword("", "first1"));
  ASSERT_TRUE(AdminLock::SetLocked("", true));
  // Locking what is locked already still sends an event, hence two "locked" entries in a row.
  ASSERT_TRUE(AdminLock::SetLocked("", true));
  EXPECT_FALSE(AdminLock::SetLocked("wrong", false));
  ASSERT_TRUE(AdminLock::SetLocked("first1", false));
  ASSERT_TRUE(AdminLock::SetLocked("", true));
  // The lock is on here and the removal opens it, but without an event: the list ends with the
  // "locked" of the call before.
  ASSERT_TRUE(AdminLock::RemoveAdminLockPassword("first1"));
  EXPECT_EQ(events, QStringList({"admin_lock_change:locked", "admin_lock_change:locked", "admin_lock_change:unlocked",
                                 "admin_lock_change:locked"}));
  EXPECT_FALSE(AdminLock::GetIsLocked());
  GA4::setEventRecorder({});
}

// A damaged store opens locked and is saved locked, so a restart cannot unlock it; a new password
// set with a blank current one is the way back.
TEST_F(AdminLockStoreTest, ADamagedStoreStaysLockedAcrossARestartUntilANewPasswordIsSet) {
  // Three depths of damage: bytes that do not decrypt, a sound file under another key, and one
  // that decrypts with the right key but holds an array where an object is needed. The last two
  // say "locked": false, which must not be believed.
  const struct {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"garbage", [&] {
         QFile file(storeFile());
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("not a dictionary at all");
       }},
      {"another key", [&] { writeStore(R"({"locked":false})", "some other key"); }},
      {"a JSON array", [&] { writeStore(R"([{"locked":false}])", AdminLock::fileKey()); }},
  };
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.name);
    // Clears what the case before left in the folder, so that each case meets only its own damage.
    for (const QString& file : QDir(path("data")).entryList(QDir::Files)) QFile::remove(QDir(path("data")).filePath(file));
    restart();
    damaged.damage();
    // This query meets the damage and saves the locked state. After the next restart the lock is
    // read from that saved file.
    EXPECT_TRUE(AdminLock::GetIsLocked());
    EXPECT_TRUE(AdminLock::WasDamaged());
    restart();
    EXPECT_TRUE(AdminLock::GetIsLocked()) << "saved locked";
    EXPECT_FALSE(AdminLock::SetLocked("", false));
    // The blank current password is accepted because no password survived the damage. Unlocking
    // then needs the new one.
    ASSERT_TRUE(AdminLock::SetAdminPassword("", "Recover1"));
    ASSERT_TRUE(AdminLock::SetLocked("recover1", false));
    restart();
    EXPECT_FALSE(AdminLock::GetIsLocked());
  }
}

// What the start writes back to the lock file (a damaged one locked, a password in the clear
// hashed) is told when a full disk does not take it, holds for the run and reaches the file once
// the disk has room.
TEST_F(AdminLockStoreTest, WhatTheStartWritesBackAFullDiskDidNotTakeIsToldAndWrittenOnceItHasRoom) {
  // Each case is asked twice: whether the state holds in memory, which it must even on a full
  // disk, and whether it has reached the file, which it must only later.
  const struct {
    const char* name;
    QString stored;
    std::function<bool()> holds;    // in this run
    std::function<bool()> written;  // in the file
  } cases[] = {
      {"damaged", QStringLiteral("not a dictionary at all"), [] { return AdminLock::GetIsLocked(); },
       [&] { return T7NDictionary(storeFile(), AdminLock::fileKey()).BooleanValue("locked"); }},
      {"in the clear", QStringLiteral(R"({"pwd":"oldsecret","locked":false})"),
       [] { return AdminLock::ValidPassword("OldSecret"); }, [&] { return storedRecord().startsWith("$pbkdf2-sha256$"); }},
  };
  QStringList told;
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
    told << question.text;
    return QVariant(0);
  });
  PendingFiles::setRetryInterval(20);
  for (const auto& start : cases) {
    SCOPED_TRACE(start.name);
    for (const QString& file : QDir(path("data")).entryList(QDir::Files)) QFile::remove(QDir(path("data")).filePath(file));
    restart();
    T7NApp::reset();
    told.clear();
    // Written before the limit applies and under the module's own key, so the first case decrypts
    // well and fails only as a dictionary.
    ASSERT_TRUE(T7NPrivacy::WriteFile(start.stored, AdminLock::fileKey(), storeFile()));
    {
      // The limit lasts until this block closes; the retries after it find room.
      const FileSizeLimit full(4);
      AdminLock::Init();
      QTest::qWait(100);  // tried again meanwhile, in vain
      EXPECT_FALSE(start.written());
    }
    // One message although the write was tried several times: a failed retry does not ask again.
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("The administrator lock could not be saved to \"%1\"").arg(storeFile())))
        << told[0].toStdString();
    EXPECT_TRUE(start.holds());
    // No further call to AdminLock is made here: the pending write has to get through by its own
    // retry while the events are processed.
    EXPECT_TRUE(QTest::qWaitFor(start.written, 2000));
    EXPECT_TRUE(PendingFiles::pending().isEmpty()) << PendingFiles::pending().join(", ").toStdString();
  }
}

}  // namespace
