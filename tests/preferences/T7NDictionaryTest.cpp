/*
 * Checks how a preferences dictionary loads its file, keeps the kinds of its values, saves and
 * deals with content it cannot use. Values set in memory reach the disk only on save or export, as
 * compact JSON that is enciphered when there is a key. Tests therefore write raw bytes before
 * constructing a dictionary, read raw bytes after saving, or build a second dictionary on the same
 * path to see what really passed through the file. The Boolean, double and string accessors read
 * with a key alone and write when a value follows; for integers the two differ in the case of the
 * first letter.
 */
#include <QFile>

#include "platform/T7NPrivacy.h"
#include "preferences/T7NDictionary.h"
#include "support/TempFolder.h"

namespace {

class T7NDictionaryTest : public TempFolderTest {
protected:
  QString prefs() const { return path("Test.prefs"); }

  // A failed ASSERT leaves only this helper, not the test that called it. The file is closed when
  // the function returns, so a dictionary built next finds all the bytes.
  void write(const QString& file, const QByteArray& bytes) const {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  // A file that cannot be opened gives the same empty result as an empty one; tests that care
  // about the difference ask QFile::exists.
  static QByteArray read(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
};

TEST_F(T7NDictionaryTest, AMissingFileGivesAnEmptyDictionaryThatCreatesItOnSave) {
  T7NDictionary dictionary(prefs(), "key");
  EXPECT_TRUE(dictionary.isEmpty());
  EXPECT_FALSE(dictionary.wasDamaged());
  EXPECT_FALSE(dictionary.wasBlank());
  EXPECT_EQ(dictionary.location(), prefs());
  // Loading alone must not create the file; only the save below does.
  EXPECT_FALSE(QFile::exists(prefs()));
  dictionary.StringValue("shortcut", "F5");
  EXPECT_TRUE(dictionary.save());
  EXPECT_EQ(T7NDictionary(prefs(), "key").StringValue("shortcut"), "F5");
}

TEST_F(T7NDictionaryTest, EmptyOrBlankFilesGiveAnEmptyDictionary) {
  for (const QByteArray& content : {QByteArray(), QByteArray(" \r\n\t ")}) {
    write(prefs(), content);
    T7NDictionary dictionary(prefs(), "key");
    EXPECT_TRUE(dictionary.isEmpty());
    EXPECT_FALSE(dictionary.wasDamaged());
    // A blank file is told apart from a missing one by wasBlank and from a broken one by
    // wasDamaged. It stays on disk byte for byte.
    EXPECT_TRUE(dictionary.wasBlank());
    EXPECT_EQ(read(prefs()), content);
  }
}

TEST_F(T7NDictionaryTest, ReadsOfMissingKeysGiveTheDefaultOfTheirKind) {
  const T7NDictionary dictionary;
  EXPECT_FALSE(dictionary.BooleanValue("missing"));
  EXPECT_EQ(dictionary.DoubleValue("missing"), 0.0);
  EXPECT_EQ(dictionary.integerValue("missing"), 0);
  EXPECT_TRUE(dictionary.StringValue("missing").isEmpty());
}

TEST_F(T7NDictionaryTest, SavingNeedsALocation) {
  T7NDictionary unnamed;
  EXPECT_FALSE(unnamed.save());
  T7NDictionary keyed("key");
  EXPECT_FALSE(keyed.save());
  EXPECT_TRUE(keyed.save(prefs(), false));
  EXPECT_EQ(keyed.location(), prefs());
  // The path passed to save becomes the location even when saving fails. An empty path therefore
  // takes the location away, and the plain save after it has nowhere to write.
  EXPECT_FALSE(keyed.save(QString(), false));
  EXPECT_TRUE(keyed.location().isEmpty());
  EXPECT_FALSE(keyed.save());
}

TEST_F(T7NDictionaryTest, TypedValuesSurviveASaveAndReload) {
  for (const QString& key : {QString(), QString("gadmolts#^")}) {
    SCOPED_TRACE(key.toStdString());
    T7NDictionary dictionary(prefs(), key);
    dictionary.IntegerValue("big", 9007199254740993);  // 2^53 + 1: not exact as a double
    dictionary.IntegerValue("negative", -42);
    dictionary.DoubleValue("two", 2.0);
    dictionary.DoubleValue("tenth", 0.1);
    dictionary.DoubleValue("huge", 1e300);
    dictionary.BooleanValue("on", true);
    dictionary.BooleanValue("off", false);
    dictionary.StringValue("text", QString::fromUtf8("\"Grün\" \\ 青\n"));
    dictionary.insert("list", QVariantList{1, "a"});
    ASSERT_TRUE(dictionary.save());

    const QByteArray stored = read(prefs());
    const QByteArray json = key.isEmpty() ? stored : T7NPrivacy::Decrypt(QString::fromLatin1(stored), key).toUtf8();
    // An enciphered file starts with the mark t7n and a plain one with its JSON, so the start of
    // the file tells which of the two it is.
    EXPECT_EQ(stored.startsWith("t7n"), !key.isEmpty());
    // The written form carries the kind: 2.0 keeps its decimal point so that it is read back as a
    // double, while -42 has none and stays a whole number.
    EXPECT_TRUE(json.contains("\"two\":2.0")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"huge\":1.0e+300,")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"negative\":-42,"));
    EXPECT_EQ(json.count(' '), 2);  // compact: the only blanks are the two inside the text
    EXPECT_FALSE(json.contains('\n'));

    T7NDictionary reloaded(prefs(), key);
    EXPECT_EQ(reloaded.integerValue("big"), 9007199254740993);
    EXPECT_EQ(reloaded.integerValue("negative"), -42);
    EXPECT_EQ(reloaded.DoubleValue("two"), 2.0);
    EXPECT_EQ(reloaded.DoubleValue("tenth"), 0.1);
    EXPECT_EQ(reloaded.DoubleValue("huge"), 1e300);
    EXPECT_TRUE(reloaded.BooleanValue("on"));
    EXPECT_FALSE(reloaded.BooleanValue("off"));
    EXPECT_TRUE(reloaded.contains("off"));
    EXPECT_EQ(reloaded.StringValue("text"), QString::fromUtf8("\"Grün\" \\ 青\n"));
    EXPECT_EQ(reloaded.value("list").toList(), (QVariantList{1, "a"}));

    // A second round keeps whole numbers whole and floating-point numbers floating.
    ASSERT_TRUE(reloaded.save());
    EXPECT_EQ(T7NDictionary(prefs(), key).integerValue("big"), 9007199254740993);
    const QByteArray again = key.isEmpty() ? read(prefs()) : T7NPrivacy::Decrypt(QString::fromLatin1(read(prefs())), key).toUtf8();
    EXPECT_TRUE(again.contains("\"two\":2.0"));
    EXPECT_TRUE(again.contains("\"negative\":-42,"));
    EXPECT_TRUE(again.contains("\"big\":9007199254740993,"));
  }
}

TEST_F(T7NDictionaryTest, APlainFileReadsWithAKey) {
  write(prefs(), R"({"shortcut":"F2","count":3})");
  // A key does not oblige the file to be enciphered; plain JSON is read as it stands.
  T7NDictionary dictionary(prefs(), "key");
  EXPECT_EQ(dictionary.StringValue("shortcut"), "F2");
  EXPECT_EQ(dictionary.integerValue("count"), 3);
}

TEST_F(T7NDictionaryTest, NumbersKeepTheKindTheFileGivesThem) {
  // The quotes and number-like text inside a key and a string must not be mistaken for numbers
  // when the kind is worked out. A point or an exponent makes a double, so 1E2 is one and 4 is
  // not.
  write(prefs(), R"({ "say \"2.5\"": 3.0, "text": "1.5 \" 2", "nested": {"inner": 4.5}, "whole": 4, "exp": 1E2 })");
  T7NDictionary dictionary(prefs(), "");
  EXPECT_EQ(dictionary.value(R"(say "2.5")").typeId(), QMetaType::Double);
  EXPECT_EQ(dictionary.value("exp").typeId(), QMetaType::Double);
  EXPECT_EQ(dictionary.value("whole").typeId(), QMetaType::LongLong);
  EXPECT_EQ(dictionary.StringValue("text"), R"(1.5 " 2)");
  ASSERT_TRUE(dictionary.save());
  // Saving sorts the keys and rewrites 1E2 as 100.0, which still reads as a double; the string
  // with a number in it is unchanged.
  EXPECT_EQ(read(prefs()), R"({"exp":100.0,"nested":{"inner":4.5},"say \"2.5\"":3.0,"text":"1.5 \" 2","whole":4})");
}

TEST_F(T7NDictionaryTest, AnUnusableFileIsKeptAsideAndTheDictionaryStartsEmpty) {
  const struct {
    const char* name;
    QByteArray content;
    QString key;
  } cases[] = {
      {"not JSON", "{\"shortcut\":", "key"},
      {"not an object", "[1,2]", ""},
      {"another key", T7NPrivacy::Encrypt(R"({"a":1})", "other key").toLatin1(), "key"},
      {"enciphered, read without key", T7NPrivacy::Encrypt(R"({"a":1})", "key").toLatin1(), ""},
      {"damaged cipher body", "t7n@@@@", "key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(prefs(), c.content);
    T7NDictionary dictionary(prefs(), c.key);
    EXPECT_TRUE(dictionary.isEmpty());
    EXPECT_TRUE(dictionary.wasDamaged());
    EXPECT_TRUE(dictionary.damageReason().contains("Test.prefs"));
    // The kept copy must hold exactly the original bytes, so nothing is lost when the original
    // name is freed for a fresh file.
    EXPECT_EQ(read(dictionary.damagedFile()), c.content);
    EXPECT_FALSE(QFile::exists(prefs()));
    // The next save writes a fresh file and leaves the kept copy alone.
    dictionary.StringValue("shortcut", "F3");
    EXPECT_TRUE(dictionary.save());
    EXPECT_EQ(T7NDictionary(prefs(), c.key).StringValue("shortcut"), "F3");
    EXPECT_EQ(read(dictionary.damagedFile()), c.content);
    // Clears the location for the next case but leaves the damaged copies, so each round meets the
    // names already taken by earlier ones.
    QFile::remove(prefs());
  }
  // Each damaged file got a name of its own.
  EXPECT_TRUE(QFile::exists(prefs() + ".damaged"));
  // There are five cases: the first copy takes the bare suffix and the fifth ends in -5.
  EXPECT_TRUE(QFile::exists(prefs() + ".damaged-5"));
}

TEST_F(T7NDictionaryTest, ExportWritesElsewhereAndKeepsTheLocation) {
  T7NDictionary dictionary(prefs(), "");
  dictionary.IntegerValue("n", 7);
  EXPECT_FALSE(dictionary.Export(QString()));
  EXPECT_TRUE(dictionary.Export(path("copy.prefs")));
  EXPECT_EQ(dictionary.location(), prefs());
  // Exporting writes only the copy; the dictionary's own file still waits for a save.
  EXPECT_FALSE(QFile::exists(prefs()));
  EXPECT_EQ(read(path("copy.prefs")), R"({"n":7})");
}

}  // namespace
