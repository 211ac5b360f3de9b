#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/T7NPrivacy.h"
#include "support/TestWorkPool.h"
#include "support/TempFolder.h"

using namespace T7NPrivacy;

namespace {

const QString kKey = QStringLiteral("Orvel key");

QByteArray contentOf(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(T7NPrivacy, RoundTripsEveryKindOfText) {
  QString longText;
  for (int i = 0; i < 5000; ++i) longText += QStringLiteral("{\"patch\":%1,\"name\":\"Cyan\"}\n").arg(i);
  const QString texts[] = {QString(), "a", "{\"L\":50.5}", QString::fromUtf8("Grün, 日本, 🎨, \t\r\n"), longText,
                           "123456" /* inner text of one whole block: a whole block of padding */};
  for (const QString& text : texts) {
    const QString enciphered = Encrypt(text, kKey);
    EXPECT_TRUE(enciphered.startsWith("t7n"));
    EXPECT_FALSE(enciphered.contains(u'\n') || enciphered.contains(u'\r'));
    EXPECT_NE(enciphered.mid(3), text.toUtf8().toBase64());
    EXPECT_EQ(Decrypt(enciphered, kKey), text) << text.left(40).toStdString();
  }
  // A key outside ASCII and a key of blanks are keys like any other.
  EXPECT_EQ(Decrypt(Encrypt("x", QString::fromUtf8("schlüssel")), QString::fromUtf8("schlüssel")), "x");
  EXPECT_EQ(Decrypt(Encrypt("x", " "), " "), "x");
  EXPECT_NE(Encrypt("x", " "), "x");
}

TEST(T7NPrivacy, ManyKeysInTurnEachKeepTheirOwnText) {
  // More keys than the schedules kept per thread, taken in turn: each must still be its own.
  QStringList keys;
  for (int i = 0; i < 7; ++i) keys << QStringLiteral("key-%1").arg(i);
  QStringList enciphered;
  for (const QString& key : keys) enciphered << Encrypt("text of " + key, key);
  for (int round = 0; round < 3; ++round) {
    for (qsizetype i = keys.size() - 1; i >= 0; --i) {
      EXPECT_EQ(Decrypt(enciphered[i], keys[i]), "text of " + keys[i]);
      EXPECT_EQ(Decrypt(enciphered[i], keys[(i + 1) % keys.size()]), "");
    }
  }
  EXPECT_EQ(QSet<QString>(enciphered.begin(), enciphered.end()).size(), keys.size());
}

TEST(T7NPrivacy, BytesThatAreNoTextRoundTripAndMatchTheTextForm) {
  QByteArray file("SQLite format 3\0", 16);
  for (int i = 0; i < 4096; ++i) file += char(i * 7 % 256);  // every byte value, invalid UTF-8 among them
  const QString enciphered = EncryptBytes(file, kKey);
  EXPECT_TRUE(enciphered.startsWith("t7n"));
  EXPECT_EQ(DecryptBytes(enciphered, kKey), file);
  EXPECT_TRUE(DecryptBytes(enciphered, "another key").isEmpty());
  // A text's two forms are one: each routine reads the other's output.
  EXPECT_EQ(EncryptBytes(QByteArray("{\"a\":1}"), kKey), Encrypt("{\"a\":1}", kKey));
  EXPECT_EQ(DecryptBytes(Encrypt(QString::fromUtf8("Grün"), kKey), kKey), QString::fromUtf8("Grün").toUtf8());
  EXPECT_EQ(DecryptBytes("[1,2]", kKey), QByteArray("[1,2]"));
  // Megabytes, deciphered in pieces side by side on the pool the caller hands, every piece chained
  // from the one before, and alone without one.
  QByteArray large(5 * 1024 * 1024 + 3, Qt::Uninitialized);
  for (qsizetype i = 0; i < large.size(); ++i) large[i] = char((i * 31 + i / 4099) % 256);
  const QString largeBody = EncryptBytes(large, kKey);
  for (WorkPool* pool : {&testWorkPool(), static_cast<WorkPool*>(nullptr)}) {
    SCOPED_TRACE(pool ? "on the pool" : "alone");
    EXPECT_EQ(DecryptBytes(largeBody, kKey, pool), large);
    EXPECT_TRUE(DecryptBytes(QString(largeBody).replace(largeBody.size() / 2, 1, u'*'), kKey, pool).isEmpty())
        << "a character outside the alphabet in the middle of a piece";
  }
}

TEST(T7NPrivacy, KnownAnswerOfTheScheme) {
  // Blowfish-CBC, 16 key bytes, zero chaining value, PKCS #7 padding; the same answer as
  // `openssl enc -bf-cbc -K 30313233343536373839616263646566 -iv 0` of the inner Base64 text.
  EXPECT_EQ(Encrypt("{\"a\":1}", "0123456789abcdef"), "t7ntYTf0ZapXdDvDF1iWlAV9w==");
  EXPECT_EQ(Encrypt("", "0123456789abcdef"), "t7n9fiuLi5DO5I=");
  EXPECT_EQ(Decrypt("t7ntYTf0ZapXdDvDF1iWlAV9w==", "0123456789abcdef"), "{\"a\":1}");
  // Many blocks of text outside ASCII, checked against the same command's answer by its digest.
  QString longText;
  for (int i = 0; i < 3000; ++i)
    longText += QString::fromUtf8("{\"patch_%1\":\"Grün 日本 🎨\",\"v\":%1.5}\n").arg(i);
  const QByteArray longAnswer = Encrypt(longText, "0123456789abcdef").toLatin1();
  EXPECT_EQ(longAnswer.size(), 241403);
  EXPECT_EQ(QCryptographicHash::hash(longAnswer, QCryptographicHash::Sha256).toHex(),
            "fccbc5fce4b96bf10d25035b9846c7c3bbf3841fcba3b30e2c8a3e7a6e972acb");
  // Only the first 56 key bytes count.
  const QString key56(56, u'k');
  EXPECT_EQ(Encrypt("x", key56 + "A"), Encrypt("x", key56 + "B"));
  EXPECT_NE(Encrypt("x", key56.left(55) + "A"), Encrypt("x", key56.left(55) + "B"));
}

TEST(T7NPrivacy, WhatEarlierCopiesEncipheredStillReadsAndIsWrittenTheSame) {
  // Written by the copy that called Blowfish's own routines, before the cipher went through EVP:
  // a key of one byte, of nine, outside ASCII and longer than the 56 bytes that count.
  struct Case {
    const char* key;
    const char* text;
    const char* stored;
  };
  const Case cases[] = {
      {" ", "", "t7noW2hcfPIvO0="},
      {" ", "123456", "t7nEMlpchM0++/8j4hOJ2zNUw=="},
      {" ", "{\"name\":\"Grün 🎨\",\"L\":50.25}", "t7n3koQcz5CkYJh+1A9y/dL6f3DCeECghXhGLCI+RTRiiXTGPPS9qxGMtnj8WbSZAbv"},
      {"Orvel key", "", "t7n6hGSV0tfJiA="},
      {"Orvel key", "123456", "t7n+uYfiCM1j2eCPdzS1O8pYQ=="},
      {"Orvel key", "{\"name\":\"Grün 🎨\",\"L\":50.25}", "t7ntQtCtGJdMIximiMTqoU8bYLUbvz3Q3WCkG3YfUyfJWKDWv0KRWaJIo5plPf6fV/0"},
      {"Schlüssel 日本", "", "t7nOyNM3nV7V0M="},
      {"Schlüssel 日本", "123456", "t7n0lN7DEVkFeAxXMZKDsedSQ=="},
      {"Schlüssel 日本", "{\"name\":\"Grün 🎨\",\"L\":50.25}", "t7ntOhNk1rQPK0jYHyjWrSEr+nXWhOpAFiSB7pYmhRM/EoM9BwzOIYCJoPHglOtfo8/"},
      {"a key of more than fifty-six bytes: ümlaut ümlaut ümlaut ümlaut!", "", "t7nFIZHWpV3gQk="},
      {"a key of more than fifty-six bytes: ümlaut ümlaut ümlaut ümlaut!", "123456", "t7nqN+TLhkTANhX/U+NlXtWUA=="},
      {"a key of more than fifty-six bytes: ümlaut ümlaut ümlaut ümlaut!", "{\"name\":\"Grün 🎨\",\"L\":50.25}", "t7nJvlhhhEbKUwF7zP/gilsECyLYHwlBVR0KrNS22PSxouLzOsuZBKT4s39veAx2BjO"},
  };
  for (const Case& c : cases) {
    const QString key = QString::fromUtf8(c.key), text = QString::fromUtf8(c.text);
    EXPECT_EQ(Decrypt(QLatin1String(c.stored), key), text) << c.key << " / " << c.text;
    EXPECT_EQ(Encrypt(text, key), QLatin1String(c.stored)) << c.key << " / " << c.text;
  }
  // Megabytes, deciphered in pieces side by side on the tests' pool.
  QByteArray large(5 * 1024 * 1024 + 3, Qt::Uninitialized);
  for (qsizetype i = 0; i < large.size(); ++i) large[i] = char((i * 31 + i / 4099) % 256);
  const QString body = EncryptBytes(large, kKey);
  EXPECT_EQ(body.size(), 9320699);
  EXPECT_EQ(QCryptographicHash::hash(body.toLatin1(), QCryptographicHash::Sha256).toHex(),
            "ba00fdc7ddcbb7c0e11a53dcbfe6b0cf233c6c9e7bdb528c38425d84bf638f5a");
  EXPECT_EQ(DecryptBytes(body, kKey, &testWorkPool()), large);
}

TEST(T7NPrivacy, PlainTextAndEmptyKeysPassThrough) {
  EXPECT_EQ(Encrypt("{\"a\":1}", ""), "{\"a\":1}");
  EXPECT_EQ(Decrypt("t7nAAAA", ""), "t7nAAAA");
  EXPECT_EQ(Decrypt("{\"a\":1}", kKey), "{\"a\":1}");
  EXPECT_EQ(Decrypt("t7", kKey), "t7");
  EXPECT_EQ(Decrypt("", kKey), "");
}

TEST(T7NPrivacy, MarkerIgnoresCaseAndBadBodiesGiveEmptyText) {
  const QString enciphered = Encrypt("secret", kKey);
  EXPECT_EQ(Decrypt("T7N" + enciphered.mid(3), kKey), "secret");
  EXPECT_EQ(Decrypt("T7n" + enciphered.mid(3), kKey), "secret");
  EXPECT_EQ(Decrypt(enciphered + "\r\n", kKey), "secret");  // an editor's line ending

  EXPECT_EQ(Decrypt("t7n", kKey), "");
  EXPECT_EQ(Decrypt("t7n is not enciphered", kKey), "");
  EXPECT_EQ(Decrypt("t7nAAAA", kKey), "");                   // not a whole cipher block
  EXPECT_EQ(Decrypt(enciphered, "wrong key"), "");
  QString damaged = enciphered;
  damaged[5] = damaged[5] == u'A' ? u'B' : u'A';
  EXPECT_EQ(Decrypt(damaged, kKey), "");
  EXPECT_EQ(Decrypt(enciphered.left(enciphered.size() - 4), kKey), "");  // cut short
  EXPECT_EQ(Decrypt(QString(enciphered).insert(9, u' '), kKey), "");     // a blank inside

  // The closing padding may be left out.
  for (const QString text : {"secret", "secret12", "a longer secret text"}) {
    QString unpadded = Encrypt(text, kKey);
    ASSERT_TRUE(unpadded.endsWith(u'=')) << text.toStdString();
    while (unpadded.endsWith(u'=')) unpadded.chop(1);
    EXPECT_EQ(Decrypt(unpadded, kKey), text);
  }
}

TEST(T7NPrivacy, WrongKeysNeverCrashOrLeakTheText) {
  const QString text = "{\"user\":\"someone\",\"token\":\"abcdef\"}";
  const QString enciphered = Encrypt(text, kKey);
  for (int i = 0; i < 200; ++i) {
    const QString wrong = QStringLiteral("key %1").arg(i);
    EXPECT_NE(Decrypt(enciphered, wrong), text) << wrong.toStdString();
  }
}

using T7NPrivacyFileTest = TempFolderTest;

TEST_F(T7NPrivacyFileTest, WritesAndReadsEncipheredAndPlainFiles) {
  const QString file = path("prefs.json");
  ASSERT_TRUE(WriteFile(QString::fromUtf8("{\"name\":\"Grün\"}"), kKey, file));
  EXPECT_TRUE(contentOf(file).startsWith("t7n"));
  EXPECT_EQ(ReadFile(file, kKey), QString::fromUtf8("{\"name\":\"Grün\"}"));
  EXPECT_EQ(ReadFile(file, "other"), "");

  ASSERT_TRUE(WriteFile("{\"b\":2}", "", file));  // replaces the old file, adds no line ending
  EXPECT_EQ(contentOf(file), "{\"b\":2}");
  EXPECT_EQ(ReadFile(file, kKey), "{\"b\":2}");    // plain files read with a key too
  EXPECT_EQ(QDir(root()).entryList(QDir::Files), QStringList{"prefs.json"});  // no temporary left

  EXPECT_EQ(ReadFile(path("missing.json"), kKey), "");
  EXPECT_EQ(ReadFile("", kKey), "");
  EXPECT_FALSE(WriteFile("x", kKey, ""));
}

TEST_F(T7NPrivacyFileTest, ReadingUtf8GivesWhatReadingTextGives) {
  const QString text = QString::fromUtf8("{\"name\":\"Grün 日本 🎨\"}");
  const QString enciphered = Encrypt(text, kKey);
  QString damaged = enciphered;
  damaged[5] = damaged[5] == u'A' ? u'B' : u'A';
  const struct {
    const char* name;
    QString content;
    QString key;
  } cases[] = {
      {"enciphered", enciphered, kKey},
      {"marker in capitals, line ending", "T7N" + enciphered.mid(3) + "\r\n", kKey},
      {"plain with a key", text, kKey},
      {"plain without a key", text, ""},
      {"enciphered read without a key", enciphered, ""},
      {"wrong key", enciphered, "other"},
      {"damaged", damaged, kKey},
      {"marker alone", "t7n", kKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile file(path("case.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.content.toUtf8());
    file.close();
    EXPECT_EQ(ReadUtf8File(path("case.json"), c.key), ReadFile(path("case.json"), c.key).toUtf8());
  }
  EXPECT_EQ(ReadUtf8File(path("missing.json"), kKey), QByteArray());
}

TEST_F(T7NPrivacyFileTest, TextInUtf8IsWrittenAsTheSameFile) {
  const QString text = QString::fromUtf8("{\"name\":\"Grün 日本 🎨\",\"notes\":\"a\\nb\"}");
  for (const QString& key : {kKey, QString()}) {
    ASSERT_TRUE(WriteFile(text, key, path("text.json")));
    ASSERT_TRUE(WriteUtf8File(text.toUtf8(), key, path("utf8.json")));
    EXPECT_EQ(contentOf(path("utf8.json")), contentOf(path("text.json")));
    EXPECT_EQ(contentOf(path("utf8.json")), Encrypt(text, key).toUtf8());
    ASSERT_TRUE(WriteRefetchableUtf8File(text.toUtf8(), key, path("refetchable.json")));
    EXPECT_EQ(contentOf(path("refetchable.json")), contentOf(path("text.json")));
  }
  EXPECT_EQ(QDir(root()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary left";
  ASSERT_TRUE(WriteUtf8File({}, kKey, path("empty.json")));
  EXPECT_EQ(contentOf(path("empty.json")), Encrypt("", kKey).toLatin1());
  EXPECT_FALSE(WriteUtf8File("x", kKey, path("no such folder/file.json")));
  EXPECT_FALSE(WriteUtf8File("x", kKey, ""));
}

TEST_F(T7NPrivacyFileTest, FailedWriteLeavesTheOldFileIntact) {
  // The temporary file beside a name of 250 characters would exceed the file system's name
  // limit, so the new content cannot be written; the old content must survive.
  const QString file = path(QString(250, u'p'));
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write(Encrypt("old content", kKey).toUtf8());
  old.close();
  EXPECT_FALSE(WriteFile("new content", kKey, file));
  EXPECT_FALSE(WriteRefetchableUtf8File("new content", kKey, file));
  EXPECT_EQ(ReadFile(file, kKey), "old content");
  EXPECT_FALSE(WriteRefetchableUtf8File("x", kKey, root()));

  EXPECT_FALSE(WriteFile("x", kKey, path("no such folder/file.json")));
  EXPECT_FALSE(WriteFile("x", kKey, root()));  // a folder is not a file
  EXPECT_TRUE(QFileInfo(root()).isDir());
}

}  // namespace
