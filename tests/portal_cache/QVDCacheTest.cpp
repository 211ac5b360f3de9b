/*
 * Tests the cache that keeps portal records, manifests, library files, history values and one
 * snapshot as enciphered files below the application data folder. The fixture gives each test a
 * cache; a test saves through it, then reads back through the same cache, through a second one, or
 * straight from the file with the key of its Kind. The helper plant puts damaged or foreign
 * content in place of a file, and a load must then answer "none". Keys are static settings shared
 * by the caches of the process, so the test that changes one sets them back.
 */
#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <atomic>
#include <functional>
#include <thread>
#include <unistd.h>

#include "platform/T7NPrivacy.h"
#include "platform/WorkPool.h"
#include "portal_cache/HistoryValues.h"
#include "portal_cache/QVDCache.h"
#include "support/FileSizeLimit.h"
#include "support/FolderRemoval.h"
#include "support/TempFolder.h"

namespace {

using Kind = QVDCache::Kind;

// The mixed case matters: the user's folder is named from the lower-cased address, and tests load
// with other spellings of it.
const QString kEmail = "A.User@Example.com";
const QString kWorkspace = "ws-1";
const QString kJob = "0123456789abcdef0123456789abcdef";
const QString kLibrary = "lib-1";

QString userFolder(const QString& email) {
  return QString::fromLatin1(
      QCryptographicHash::hash(email.trimmed().toLower().toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Bytes put in place of a file, as another program or a damaged disk might leave them.
void plant(const QString& file, const QByteArray& bytes) {
  // A failed ASSERT leaves this function and not the test that called it, which goes on with
  // whatever file is there. Parent folders are made first, so a file can be planted before the
  // cache has saved anything for that user.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
  out.write(bytes);
}

// Compact, so that its length can serve as the measure of a record's plain text.
QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Uses the key the cache itself would use for the kind, so a reader gets through the cipher and
// meets whatever is wrong with the text inside. The text passes through a QString, so it has to be
// valid UTF-8; the zero byte of the compression mark survives that.
QByteArray enciphered(const QByteArray& text, Kind kind) {
  return T7NPrivacy::Encrypt(QString::fromUtf8(text), QVDCache::Key(kind)).toLatin1();
}

// A file that cannot be opened gives the same empty bytes as an empty one; a test that has to tell
// the two apart checks that the file exists.
QByteArray raw(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The text a record's file holds: deciphered, and expanded behind the mark of compression.
QString storedText(const QString& file, Kind kind) {
  const QByteArray content = T7NPrivacy::ReadUtf8File(file, QVDCache::Key(kind));
  // The length is given because the mark starts with a zero byte, at which a plain C string would
  // end. What follows the mark is in the form qUncompress reads; content without the mark is taken
  // as the text itself.
  const QByteArray mark("\0zlib", 5);
  return QString::fromUtf8(content.startsWith(mark) ? qUncompress(content.mid(mark.size())) : content);
}

// One kind of per-user record, reached through the cache's own operations.
struct RecordKind {
  const char* name;
  QString folder;
  Kind key;
  // The member of the stored wrapper that holds the record's id. The cache compares it with the id
  // asked for when it loads.
  QString idMember;
  // Takes address, workspace, id and record, in this order, and answers whether the record was
  // written.
  std::function<bool(QVDCache&, const QString&, const QString&, const QString&, const QJsonValue&)> save;
  // Answers an undefined value for "none", so that any record that can be saved, object or array,
  // is told apart from it.
  std::function<QJsonValue(const QVDCache&, const QString&, const QString&, const QString&)> load;
};

// Built on first use. The tests that loop over this list hold the three kinds to the same rules,
// and a kind added here is covered by them at once.
const QList<RecordKind>& recordKinds() {
  static const QList<RecordKind> kinds{
      {"QC-history record", "QC History", Kind::QCHistoryRecord, "capture_id", &QVDCache::SaveQCHistoryRecord,
       &QVDCache::LoadQCHistoryRecord},
      {"colour-bar record", "Color Bars", Kind::ColorBarRecord, "source_id", &QVDCache::SaveColorBarRecord,
       &QVDCache::LoadColorBarRecord},
      {"job record", "Job Records", Kind::JobRecord, "source_id", &QVDCache::SaveJobRecord, &QVDCache::LoadJobRecord},
  };
  return kinds;
}

// Each test gets its own cache on its own folder. The path helpers spell out where a file should
// lie without asking the cache, so they also check its naming.
class QVDCacheTest : public TempFolderTest {
protected:
  void SetUp() override {
    // The base goes first because constructing the cache makes its folders, which must land in the
    // test's folder.
    TempFolderTest::SetUp();
    mCache = std::make_unique<QVDCache>();
  }

  QString portal(const QString& relative = {}) const {
    return path("ApplicationData/Vexo Orvel 2/Portal") + (relative.isEmpty() ? "" : "/" + relative);
  }
  // The layout is kind, hashed address, workspace, file. The workspace is given as it is spelt on
  // disk, so one named ".." has to be asked for as "__".
  QString userFile(const QString& kindFolder, const QString& file, const QString& workspace = kWorkspace) const {
    return portal(kindFolder + "/" + userFolder(kEmail) + "/" + workspace + "/" + file);
  }
  QString jobFile(const QString& id = kJob) const { return userFile("Job Records", id + ".cache"); }
  QString libraryFile(const QString& file) const { return portal("Managed Libraries/" + kLibrary + "/" + file); }
  QJsonValue loadJob(const QString& id = kJob) const { return mCache->LoadJobRecord(kEmail, kWorkspace, id); }

  std::unique_ptr<QVDCache> mCache;
};

// Constructing the cache is enough to make the tree; nothing has been saved when the folders are
// looked for.
TEST_F(QVDCacheTest, MakesItsFolderTreeInTheApplicationDataFolder) {
  EXPECT_EQ(mCache->Folder(), portal());
  EXPECT_EQ(mCache->ManagedLibrariesFolder(), portal("Managed Libraries"));
  EXPECT_EQ(mCache->ColorBarsFolder(), portal("Color Bars"));
  EXPECT_EQ(mCache->JobRecordsFolder(), portal("Job Records"));
  EXPECT_EQ(mCache->QCHistoryFolder(), portal("QC History"));
  for (const QString& folder : {mCache->Folder(), mCache->ManagedLibrariesFolder(), mCache->ColorBarsFolder(),
                                mCache->JobRecordsFolder(), mCache->QCHistoryFolder()})
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
}

TEST_F(QVDCacheTest, AFolderThatCannotBeMadeLeavesTheWholeCacheUnavailable) {
  // The fixture's cache has already made this folder, so it is removed and a file put there, which
  // keeps a folder of that name from being made.
  ASSERT_TRUE(removeTestFolder(portal("Job Records")));
  plant(portal("Job Records"), "a file where the folder belongs");
  // A new cache is needed, as the folders are made on construction. One that fails empties the
  // names of all five, although the other four exist, so that saves and loads are refused alike
  // instead of working for some kinds.
  QVDCache cache;
  for (const QString& folder : {cache.Folder(), cache.ManagedLibrariesFolder(), cache.ColorBarsFolder(),
                                cache.JobRecordsFolder(), cache.QCHistoryFolder()})
    EXPECT_TRUE(folder.isEmpty());
  EXPECT_FALSE(cache.SaveSnapshot({{"a", 1}}));
  EXPECT_FALSE(cache.LoadSnapshot());
  EXPECT_FALSE(cache.SaveColorBarRecord(kEmail, kWorkspace, "bar", QJsonObject{{"a", 1}}));
  EXPECT_TRUE(cache.ManagedLibraryFile(kLibrary, "sum", "file.zip").isEmpty());
  EXPECT_FALSE(cache.MarkManagedLibraryGenerated(kLibrary, "r1", 3));
  EXPECT_TRUE(cache.RemoveJobRecord(kEmail, kWorkspace, kJob));  // nothing there to remove
}

TEST_F(QVDCacheTest, RecordsAreFiledPerUserAndWorkspaceInTheirWrappers) {
  const QJsonObject record{{"name", "Proof 1"}, {"values", QJsonArray{1, 2.5}}};
  for (const RecordKind& kind : recordKinds()) {
    SCOPED_TRACE(kind.name);
    // Read anew for each kind, as the saves of the kind before have already raised it.
    const qint64 revision = mCache->Revision();
    // The address differs only in letter case and white space, the workspace only in white space.
    ASSERT_TRUE(kind.save(*mCache, "  " + kEmail.toUpper() + " ", " " + kWorkspace + "\t", " ID-7 ", record));
    EXPECT_GT(mCache->Revision(), revision);
    // QC-history ids are lower-cased and the other two kinds keep their case: " ID-7 " is filed as
    // id-7.cache for the one and ID-7.cache for the others.
    const bool lowerCased = kind.key == Kind::QCHistoryRecord;
    const QString file = userFile(kind.folder, (lowerCased ? "id-7" : "ID-7") + QString(".cache"));
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();

    const QString text = storedText(file, kind.key);
    EXPECT_TRUE(raw(file).startsWith("t7n") && !raw(file).contains("Proof")) << "the file is enciphered";
    // Checked in the text because a parsed object no longer shows the order. A QJsonObject would
    // write its members alphabetically, with cached_at first, so the wrapper cannot simply be
    // written out from one.
    const QStringList order{"\"workspace_id\"", "\"" + kind.idMember + "\"", "\"record\"", "\"cached_at\""};
    for (qsizetype i = 1; i < order.size(); ++i) EXPECT_LT(text.indexOf(order[i - 1]), text.indexOf(order[i])) << text.toStdString();
    const QJsonObject stored = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(stored.value("workspace_id"), kWorkspace);
    EXPECT_EQ(stored.value(kind.idMember), lowerCased ? "id-7" : "ID-7");
    // The time is kept in seconds since 1970 and not in milliseconds, hence the division. A
    // minute's leeway allows for a slow run.
    EXPECT_NEAR(stored.value("cached_at").toDouble(), QDateTime::currentMSecsSinceEpoch() / 1000.0, 60);

    EXPECT_EQ(kind.load(*mCache, kEmail, kWorkspace, "ID-7"), record);
    if (lowerCased) {
      EXPECT_EQ(kind.load(*mCache, kEmail, kWorkspace, "id-7"), record);
    }
    // The same id under another address or another workspace finds nothing, since both are part of
    // the path.
    EXPECT_TRUE(kind.load(*mCache, "b.user@example.com", kWorkspace, "ID-7").isUndefined());
    EXPECT_TRUE(kind.load(*mCache, kEmail, "ws-2", "ID-7").isUndefined());

    // Saving under an id that is taken replaces the record, here an object by an array.
    ASSERT_TRUE(kind.save(*mCache, kEmail, kWorkspace, "ID-7", QJsonArray{"row"}));
    EXPECT_EQ(kind.load(*mCache, kEmail, kWorkspace, "ID-7"), QJsonArray{"row"}) << "records may be arrays";
  }
}

// A job's record of many patches takes no more room in its cached copy than as JSON text: the
// cipher's Base64 stages would make it 1.8 times as large.
TEST_F(QVDCacheTest, ARecordsCachedCopyIsNoLargerThanItsText) {
  QJsonArray patches;
  for (int p = 0; p < 24; ++p) {
    QJsonArray spectrum;
    // As 7 and 36 share no factor, each patch runs through 36 different levels from 0.05 to about
    // 0.88; band 1 of patch 0 is 0.05 + 0.85 * 7 / 36, about 0.215. The last term shifts each
    // patch a little, so that patches do not repeat one another's numbers exactly.
    for (int band = 0; band < 36; ++band) spectrum << 0.05 + 0.85 * ((band * 7 + p * 13) % 36) / 36.0 + p * 1e-4;
    patches << QJsonObject{{"name", QString("Patch %1").arg(p)}, {"reference", spectrum}, {"sample", spectrum},
                           {"note", "Épreuve \"contractuelle\" \\ tab\t"}};
  }
  const QJsonObject record{{"job_snapshot", QJsonObject{{"patches", patches}}}};
  for (const RecordKind& kind : recordKinds()) {
    SCOPED_TRACE(kind.name);
    ASSERT_TRUE(kind.save(*mCache, kEmail, kWorkspace, "big", record));
    const QString file = userFile(kind.folder, "big.cache");
    // Compares the enciphered file, wrapper included, with the bare record's compact text, so
    // compression has to win back what the cipher adds.
    EXPECT_LE(raw(file).size(), json(record).size());
    EXPECT_EQ(kind.load(*mCache, kEmail, kWorkspace, "big"), record);
  }
}

// A refusal holds for saving and loading alike: what cannot be saved must not be found either.
TEST_F(QVDCacheTest, RequestsWithoutUserWorkspaceIdOrRecordAreRefused) {
  const QJsonObject record{{"a", 1}};
  struct Case {
    const char* name;
    QString email, workspace, id;
    QJsonValue record;
  };
  // An address, workspace or id of white space counts as missing. The names of 300 characters pass
  // the usual limit of 255 for one file or folder name. The last three cases have good ids, and
  // only the kind of the record is wrong.
  for (const Case& c : {Case{"no address", " ", kWorkspace, "id", record}, Case{"no workspace", kEmail, "", "id", record},
                        Case{"no id", kEmail, kWorkspace, "\t", record},
                        Case{"id too long for a file name", kEmail, kWorkspace, QString(300, 'f'), record},
                        Case{"workspace too long for a folder name", kEmail, QString(300, 'w'), "id", record},
                        Case{"undefined record", kEmail, kWorkspace, "id", QJsonValue(QJsonValue::Undefined)},
                        Case{"null record", kEmail, kWorkspace, "id", QJsonValue()},
                        Case{"text record", kEmail, kWorkspace, "id", "text"}}) {
    for (const RecordKind& kind : recordKinds()) {
      SCOPED_TRACE(std::string(c.name) + ", " + kind.name);
      EXPECT_FALSE(kind.save(*mCache, c.email, c.workspace, c.id, c.record));
      EXPECT_TRUE(kind.load(*mCache, c.email, c.workspace, c.id).isUndefined());
    }
  }
  // Refused saves must not raise the revision, or those who watch it would reload for nothing.
  EXPECT_EQ(mCache->Revision(), 0);
  // Removing asks that no record be left, which already holds where no user is named, so the
  // answer is true where a save would be refused.
  EXPECT_TRUE(mCache->RemoveJobRecord("", kWorkspace, kJob));
  EXPECT_FALSE(mCache->SaveJobRecordManifest(kEmail, " ", {{"a", 1}}));
}

// A record's file is its id with ".cache" added, so the id "manifest" would name the manifest's
// own file.
TEST_F(QVDCacheTest, AJobRecordNamedManifestNeverTouchesTheManifest) {
  const QJsonObject manifest{{"jobs", QJsonArray{kJob}}};
  ASSERT_TRUE(mCache->SaveJobRecordManifest(kEmail, kWorkspace, manifest));
  EXPECT_TRUE(QFileInfo::exists(userFile("Job Records", "manifest.cache")));
  // Letter case and outer white space make no difference to the refusal. On a file system that
  // ignores case, "MANIFEST.cache" would be the manifest too.
  for (const QString id : {"manifest", " Manifest ", "MANIFEST"}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_FALSE(mCache->SaveJobRecord(kEmail, kWorkspace, id, QJsonObject{{"job", 1}}));
    EXPECT_TRUE(mCache->LoadJobRecord(kEmail, kWorkspace, id).isUndefined());
    // Answers false, unlike the removal of a record that was never saved, because this id is
    // refused and not merely absent.
    EXPECT_FALSE(mCache->RemoveJobRecord(kEmail, kWorkspace, id));
  }
  EXPECT_EQ(mCache->LoadJobRecordManifest(" " + kEmail, kWorkspace + " "), manifest);
  EXPECT_FALSE(mCache->LoadJobRecordManifest(kEmail, "ws-2"));
  // The refusal is for the exact name; an id that begins with it is an ordinary one.
  EXPECT_TRUE(mCache->SaveJobRecord(kEmail, kWorkspace, "manifest-2", QJsonObject{{"job", 2}}));
}

// The catalogue's file does not end in ".cache" and records do, so the id "catalogue.manifest"
// becomes "catalogue.manifest.cache". No id has to be refused here, unlike with job records.
TEST_F(QVDCacheTest, TheColourBarCatalogueLiesBesideTheRecordsWhichNoIdCanReplace) {
  const QJsonObject manifest{{"workspace_id", kWorkspace}, {"color_bars", QJsonArray{QJsonObject{{"a", 1}}}}};
  ASSERT_TRUE(mCache->SaveColorBarManifest(kEmail, kWorkspace, manifest));
  EXPECT_TRUE(QFileInfo::exists(userFile("Color Bars", "catalogue.manifest")));
  for (const QString id : {"catalogue", "catalogue.manifest", "manifest"}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_TRUE(mCache->SaveColorBarRecord(kEmail, kWorkspace, id, QJsonObject{{"bar", 1}}));
  }
  // Loaded after the three records were saved, so it shows that none of them wrote over the
  // catalogue.
  EXPECT_EQ(mCache->LoadColorBarManifest(" " + kEmail, kWorkspace + " "), manifest);
  EXPECT_FALSE(mCache->LoadColorBarManifest(kEmail, "ws-2"));
  EXPECT_FALSE(mCache->LoadJobRecordManifest(kEmail, kWorkspace)) << "the job manifest is another file";
}

TEST_F(QVDCacheTest, RemovingAJobRecordLeavesNoneAndRaisesTheRevision) {
  // Removal succeeds when there was nothing to remove, but the revision then stays at 0, as
  // nothing changed.
  EXPECT_TRUE(mCache->RemoveJobRecord(kEmail, kWorkspace, kJob)) << "never saved";
  EXPECT_EQ(mCache->Revision(), 0);
  ASSERT_TRUE(mCache->SaveJobRecord(kEmail, kWorkspace, kJob, QJsonObject{{"a", 1}}));
  const qint64 saved = mCache->Revision();
  loadJob();
  EXPECT_EQ(mCache->Revision(), saved) << "loading changes nothing";
  // The id is trimmed as in a save, so the blank before it still reaches the same file.
  EXPECT_TRUE(mCache->RemoveJobRecord(kEmail, kWorkspace, " " + kJob));
  EXPECT_GT(mCache->Revision(), saved);
  EXPECT_FALSE(QFileInfo::exists(jobFile()));
  EXPECT_TRUE(loadJob().isUndefined());
}

// Both ids are filed as bar_1.cache, so the second save replaces the first record. The wrapper
// keeps the id as given: a load of "bar/1" finds "bar:1" in it and answers "none" instead of
// handing out the other record.
TEST_F(QVDCacheTest, IdsThatDifferOnlyInAReplacedCharacterShareOneFile) {
  ASSERT_TRUE(mCache->SaveColorBarRecord(kEmail, kWorkspace, "bar/1", QJsonObject{{"v", "slash"}}));
  ASSERT_TRUE(mCache->SaveColorBarRecord(kEmail, kWorkspace, "bar:1", QJsonObject{{"v", "colon"}}));
  EXPECT_TRUE(QFileInfo::exists(userFile("Color Bars", "bar_1.cache")));
  EXPECT_TRUE(mCache->LoadColorBarRecord(kEmail, kWorkspace, "bar/1").isUndefined());
  EXPECT_EQ(mCache->LoadColorBarRecord(kEmail, kWorkspace, "bar:1"), (QJsonObject{{"v", "colon"}}));
}

TEST_F(QVDCacheTest, SafePathComponentReplacesWhatCouldLeaveTheFolder) {
  // Outer white space goes first, then nine characters that separate paths or are barred from
  // Windows names become underscores. Dots are replaced only in a name made of nothing but dots
  // and blanks: ".." becomes "__", while "../x" becomes ".._x", which no longer climbs once its
  // slash is gone.
  const QList<std::pair<QString, QString>> cases{
      {"", ""},
      {"  ", ""},
      {" lib 1 ", "lib 1"},
      {"a/b\\c:d?e*f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {".", "_"},
      {"..", "__"},
      {" ... ", "___"},
      {".. .", "__ _"},  // Windows would drop the trailing " ." and leave ".."
      {"..a", "..a"},
      {"a..b", "a..b"},
      {"../x", ".._x"},
      {"Überprüfung.zip", "Überprüfung.zip"},
  };
  for (const auto& [text, safe] : cases) EXPECT_EQ(QVDCache::SafePathComponent(text), safe) << text.toStdString();
}

TEST_F(QVDCacheTest, HostileIdsStayInsideTheirFolders) {
  // Each of these serves in turn as workspace, job id, library id, revision and file name, so each
  // part of a path is tried with it.
  const QStringList hostile{"..", ".", "../../../../escaped", "/tmp/escaped", "..\\..\\escaped", "C:\\escaped", ".. ."};
  for (const QString& id : hostile) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_TRUE(mCache->SaveJobRecord(kEmail, id, id, QJsonObject{{"id", id}}));
    // The replaced spelling is used for the path alone; the record is still found under the id as
    // given.
    EXPECT_EQ(mCache->LoadJobRecord(kEmail, id, id), (QJsonObject{{"id", id}}));
    EXPECT_TRUE(mCache->SaveManagedLibraryReferences(id, id, QJsonArray{id}));
    EXPECT_TRUE(mCache->MarkManagedLibraryGenerated(id, id, 1));
    const QString artifact = mCache->ManagedLibraryFile(id, id, id);
    const QString generated = mCache->ManagedLibraryGeneratedFile(id, id);
    // The file need not exist for this: the path itself must lie below the libraries' folder.
    EXPECT_TRUE(artifact.startsWith(portal("Managed Libraries/")));
    EXPECT_TRUE(generated.startsWith(portal("Managed Libraries/")) && generated.contains("/Versions/"));
  }
  // Every file and folder made lies below the kind folders, one folder per id.
  QDirIterator all(root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  // Walks the test's whole folder, hidden entries included, and not just the portal's, so that a
  // file written one or two levels too high is seen.
  while (all.hasNext()) {
    const QString entry = all.next();
    const QString relative = QDir(portal()).relativeFilePath(entry);
    // The two parent folders are allowed by name. For the rest the prefix is not enough: a
    // neighbour called "Portal2" also starts with the portal's path, but its relative path starts
    // with "..".
    EXPECT_TRUE(entry == path("ApplicationData") || entry == path("ApplicationData/Vexo Orvel 2") ||
                (entry.startsWith(portal()) && !relative.startsWith("..")))
        << entry.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists("/tmp/escaped"));
  // Shows that ".." and "." keep folders of their own, "__" and "_", and do not fall together.
  EXPECT_TRUE(QFileInfo(userFile("Job Records", "__.cache", "__")).isFile());
  EXPECT_TRUE(QFileInfo(userFile("Job Records", "_.cache", "_")).isFile());
  EXPECT_TRUE(QFileInfo(portal("Managed Libraries/__/references.cache")).isFile());
}

// Every reader of the cache meets the same damaged file: each must answer "none".
TEST_F(QVDCacheTest, DamagedFilesReadAsMissing) {
  // A well-formed wrapper for the very job asked for, so that under the foreign key nothing but
  // the cipher can make the load fail.
  const QJsonObject snapshotLike{{"workspace_id", kWorkspace}, {"source_id", kJob}, {"record", QJsonObject{}}};
  struct Damage {
    const char* name;
    // Takes the kind because most damage must be enciphered with the key of the file it replaces.
    // Otherwise the wrong key would hide what the case is about.
    std::function<QByteArray(Kind)> content;
  };
  const QList<Damage> damages{
      {"garbage", [](Kind) { return QByteArray("t7n%%%not base64\x01\xff"); }},
      {"enciphered text cut short", [](Kind kind) { return enciphered(R"({"revision":"r1"})", kind).left(20); }},
      {"another key", [&](Kind) { return T7NPrivacy::Encrypt(json(snapshotLike), "some other key").toLatin1(); }},
      {"blank", [](Kind) { return QByteArray(" \n\t "); }},
      {"a JSON array", [](Kind kind) { return enciphered("[1,2]", kind); }},
      {"a JSON number", [](Kind kind) { return enciphered("42", kind); }},
      {"broken JSON", [](Kind kind) { return enciphered(R"({"record":)", kind); }},
  };
  struct Reader {
    // Names the reader in a failure's trace, since the same damages run through all of them.
    const char* name;
    QString file;
    Kind key;
    std::function<bool()> found;
  };
  ASSERT_TRUE(mCache->MakeManagedLibraryFolder(kLibrary));
  // The marker's reader also asks for the generated file. Without one it would answer "no"
  // whatever the marker held, and the case would show nothing. Opening for writing is enough to
  // make it, and the temporary closes it again.
  ASSERT_TRUE(QFile(mCache->ManagedLibraryGeneratedFile(kLibrary, "r1")).open(QIODevice::WriteOnly));
  const QList<Reader> readers{
      {"job record", jobFile(), Kind::JobRecord, [&] { return !loadJob().isUndefined(); }},
      {"colour bar", userFile("Color Bars", "bar.cache"), Kind::ColorBarRecord,
       [&] { return !mCache->LoadColorBarRecord(kEmail, kWorkspace, "bar").isUndefined(); }},
      {"QC history", userFile("QC History", "cap.cache"), Kind::QCHistoryRecord,
       [&] { return !mCache->LoadQCHistoryRecord(kEmail, kWorkspace, "cap").isUndefined(); }},
      {"manifest", userFile("Job Records", "manifest.cache"), Kind::JobManifest,
       [&] { return mCache->LoadJobRecordManifest(kEmail, kWorkspace).has_value(); }},
      {"colour-bar catalogue", userFile("Color Bars", "catalogue.manifest"), Kind::ColorBarManifest,
       [&] { return mCache->LoadColorBarManifest(kEmail, kWorkspace).has_value(); }},
      {"references", libraryFile("references.cache"), Kind::LibraryReferences,
       [&] { return mCache->ManagedLibraryReferencesAreCurrent(kLibrary, "r1") ||
                    !mCache->LoadManagedLibraryReferences(kLibrary, "r1").isUndefined(); }},
      {"generated marker", libraryFile("generated-r1.cache"), Kind::GeneratedMarker,
       [&] { return mCache->ManagedLibraryGeneratedIsCurrent(kLibrary, "r1"); }},
      {"snapshot", portal("workspace-access.cache"), Kind::Snapshot, [&] { return mCache->LoadSnapshot().has_value(); }},
  };
  // Eight readers meet seven damages each, 56 cases in all.
  for (const Reader& reader : readers) {
    for (const Damage& damage : damages) {
      SCOPED_TRACE(std::string(reader.name) + ", " + damage.name);
      // Replaces the content of the case before, so the damages do not add up.
      plant(reader.file, damage.content(reader.key));
      EXPECT_FALSE(reader.found());
      // Contrast this with compressed content that claims too much, which is moved aside on
      // loading.
      EXPECT_TRUE(QFileInfo::exists(reader.file)) << "a load leaves the file for the next save";
    }
  }
}

// Text that begins with the mark of compression is expanded to the length the four bytes after
// the mark state, set aside first: JSON text there ("{\"aa") claims two gigabytes. A file whose
// stream claims more than deflate makes is damaged: kept aside, as the snapshot's reader keeps
// its own aside and tells the user.
TEST_F(QVDCacheTest, CompressedContentClaimingMoreThanItCanExpandToIsKeptAside) {
  const QByteArray mark("\0zlib", 5);
  // The four bytes after the mark, {"aa, read as a length with the high byte first, are 0x7B226161
  // or 2065850721. Only 29 bytes follow, and as deflate expands at most about a thousandfold, they
  // could give some 30 kilobytes. The claim can thus be refused before any memory is set aside.
  const QByteArray claimsTwoGigabytes = mark + R"({"aa":"bb","workspace_id":"ws-1"})";
  ASSERT_TRUE(mCache->MakeManagedLibraryFolder(kLibrary));
  // As above, the marker is only read to some effect while the generated file exists.
  ASSERT_TRUE(QFile(mCache->ManagedLibraryGeneratedFile(kLibrary, "r1")).open(QIODevice::WriteOnly));
  const struct {
    const char* name;
    QString file;
    Kind key;
    std::function<bool()> found;
  } readers[] = {
      {"job record", jobFile(), Kind::JobRecord, [&] { return !loadJob().isUndefined(); }},
      {"manifest", userFile("Job Records", "manifest.cache"), Kind::JobManifest,
       [&] { return mCache->LoadJobRecordManifest(kEmail, kWorkspace).has_value(); }},
      {"colour-bar catalogue", userFile("Color Bars", "catalogue.manifest"), Kind::ColorBarManifest,
       [&] { return mCache->LoadColorBarManifest(kEmail, kWorkspace).has_value(); }},
      {"references", libraryFile("references.cache"), Kind::LibraryReferences,
       [&] { return mCache->ManagedLibraryReferencesAreCurrent(kLibrary, "r1"); }},
      {"generated marker", libraryFile("generated-r1.cache"), Kind::GeneratedMarker,
       [&] { return mCache->ManagedLibraryGeneratedIsCurrent(kLibrary, "r1"); }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.name);
    plant(reader.file, enciphered(claimsTwoGigabytes, reader.key));
    EXPECT_FALSE(reader.found());
    // The load itself moves the file to the name with ".damaged" added, so a second load finds no
    // file at all.
    EXPECT_FALSE(QFileInfo::exists(reader.file));
    EXPECT_TRUE(QFileInfo::exists(reader.file + ".damaged"));
    QFile::remove(reader.file + ".damaged");
  }
  // A record compressed as the cache writes it still reads.
  const QJsonObject record{{"name", "Proof"}};
  // The damaged job file has been moved away by now, so this save starts from an empty place.
  ASSERT_TRUE(mCache->SaveJobRecord(kEmail, kWorkspace, kJob, record));
  EXPECT_EQ(loadJob(), record);

  const QString snapshot = portal("workspace-access.cache");
  plant(snapshot, enciphered(claimsTwoGigabytes, Kind::Snapshot));
  EXPECT_FALSE(mCache->LoadSnapshot());
  // The snapshot takes two steps where the others take one: after the load this tells that a file
  // was there but could not be read, and the call below then puts it aside and gives its new name.
  EXPECT_TRUE(mCache->SnapshotUnreadable());
  EXPECT_EQ(mCache->KeepUnreadableSnapshotAside(), snapshot + ".damaged");
}

// A good path is not enough for a record to be handed out: the wrapper must name the workspace and
// the id asked for, and hold an object or an array.
TEST_F(QVDCacheTest, StoredMembersOfTheWrongKindOrForAnotherRequestReadAsMissing) {
  // There is no cached_at in it, and the first case still reads, so loading does not depend on
  // that time.
  const QJsonObject good{{"workspace_id", kWorkspace}, {"source_id", kJob}, {"record", QJsonObject{{"a", 1}}}};
  // Changes one member of the good wrapper at a time; an undefined value leaves the member out.
  // What fails is then due to that member alone.
  const auto with = [&](const QString& member, const QJsonValue& value) {
    QJsonObject wrapper = good;
    if (value.isUndefined()) wrapper.remove(member);
    else wrapper.insert(member, value);
    return wrapper;
  };
  struct Case {
    const char* name;
    QJsonObject wrapper;
    bool found;
  };
  // The stored workspace is compared without regard to letter case and outer white space, so "
  // WS-1 " still answers for "ws-1". An id that is no text never matches.
  const QList<Case> cases{
      {"intact", good, true},
      {"ids spelt otherwise", with("workspace_id", " WS-1 "), true},
      {"another workspace", with("workspace_id", "ws-2"), false},
      {"no workspace", with("workspace_id", QJsonValue::Undefined), false},
      {"workspace a number", with("workspace_id", 1), false},
      {"another job", with("source_id", "fedcba9876543210fedcba9876543210"), false},
      {"job id an object", with("source_id", QJsonObject{{"id", kJob}}), false},
      {"record text", with("record", "text"), false},
      {"record a number", with("record", 5), false},
      {"record null", with("record", QJsonValue()), false},
      {"no record", with("record", QJsonValue::Undefined), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plant(jobFile(), enciphered(json(c.wrapper), Kind::JobRecord));
    // An undefined value is the sign of "none", so found is its opposite.
    EXPECT_EQ(!loadJob().isUndefined(), c.found);
  }
  // Plain JSON, as an editor might leave it, reads all the same.
  plant(jobFile(), json(good));
  // Deciphering passes over content that was never enciphered, so plain JSON goes through the same
  // checks.
  EXPECT_EQ(loadJob(), (QJsonObject{{"a", 1}}));

  // The wrapper is right and only the manifest in it is an array, which records may be but a
  // manifest may not.
  plant(userFile("Job Records", "manifest.cache"),
        enciphered(json({{"workspace_id", kWorkspace}, {"manifest", QJsonArray{1}}}), Kind::JobManifest));
  EXPECT_FALSE(mCache->LoadJobRecordManifest(kEmail, kWorkspace)) << "a manifest is an object";
}

TEST_F(QVDCacheTest, ManagedLibraryFilesAreNamedFromTheirIds) {
  // The second argument goes before the file's name with a hyphen, after trimming: " ab12 " and
  // "colours.zip" give "ab12-colours.zip".
  EXPECT_EQ(mCache->ManagedLibraryFile(" " + kLibrary, " ab12 ", "colours.zip"), libraryFile("ab12-colours.zip"));
  // The library's id is part of the file's name as well as of its folder, and the colons of a time
  // become underscores.
  EXPECT_EQ(mCache->ManagedLibraryGeneratedFile(kLibrary, "2024-05-01T10:00:00Z"),
            libraryFile("Versions/lib-1-2024-05-01T10_00_00Z.vexo"));
  // Asking for a path has no effect on disk, so a caller has to make the folder before writing to
  // it.
  EXPECT_FALSE(QFileInfo::exists(libraryFile(""))) << "naming a file makes no folder";
  ASSERT_TRUE(mCache->MakeManagedLibraryFolder(kLibrary));
  EXPECT_TRUE(QFileInfo(libraryFile("Versions")).isDir());
  EXPECT_FALSE(QFileInfo::exists(libraryFile("ab12-colours.zip"))) << "the caller fills it";
  // One blank part is enough for an empty path, whichever of the three it is. A caller has to test
  // for that before opening the file.
  for (const QStringList& parts : QList<QStringList>{{"", "s", "n"}, {"l", " ", "n"}, {"l", "s", ""}})
    EXPECT_TRUE(mCache->ManagedLibraryFile(parts[0], parts[1], parts[2]).isEmpty());
  EXPECT_TRUE(mCache->ManagedLibraryGeneratedFile(kLibrary, " ").isEmpty());
  EXPECT_TRUE(mCache->ManagedLibraryGeneratedFile("", "r1").isEmpty());
}

// The revisions of a library's generated files are listed by their files, and one removed with
// its journal and marker leaves the others and every other library alone.
TEST_F(QVDCacheTest, GeneratedRevisionsAreListedAndRemovedOneByOne) {
  const QString other = QStringLiteral("other-library");
  const auto generate = [&](const QString& library, const QString& revision) {
    // The marker goes first because writing it also makes the library's folders; the generated
    // file could not be opened without them.
    EXPECT_TRUE(mCache->MarkManagedLibraryGenerated(library, revision, 1));
    const QString file = mCache->ManagedLibraryGeneratedFile(library, revision);
    EXPECT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    EXPECT_TRUE(QFile(file + "-journal").open(QIODevice::WriteOnly));
    return file;
  };
  const QString r1 = generate(kLibrary, "2026-01-01T00:00:00Z-c3"), r2 = generate(kLibrary, "r2");
  // The same short revision name in another library, to show that listing and removing stay within
  // one library.
  const QString elsewhere = generate(other, "r1");
  QStringList revisions = mCache->ManagedLibraryGeneratedRevisions(kLibrary);
  // Sorted because the listing promises no order.
  revisions.sort();
  EXPECT_EQ(revisions, (QStringList{"2026-01-01T00_00_00Z-c3", "r2"})) << "as the file names spell them";
  EXPECT_TRUE(mCache->ManagedLibraryGeneratedRevisions("no-such-library").isEmpty());

  // Takes the spelling the listing gave, with underscores for colons. Replacing characters in it
  // again changes nothing, so it names the same files as the revision it came from.
  mCache->RemoveManagedLibraryGenerated(kLibrary, revisions.first());
  EXPECT_FALSE(QFile::exists(r1));
  EXPECT_FALSE(QFile::exists(r1 + "-journal"));
  const QDir folder(QDir(mCache->ManagedLibrariesFolder()).filePath(kLibrary));
  // The marker goes with the file. One left behind would call the revision current again as soon
  // as a file of that name appeared.
  EXPECT_FALSE(folder.exists("generated-2026-01-01T00_00_00Z-c3.cache"));
  EXPECT_TRUE(mCache->ManagedLibraryGeneratedIsCurrent(kLibrary, "r2"));
  EXPECT_TRUE(mCache->ManagedLibraryGeneratedIsCurrent(other, "r1"));
  EXPECT_EQ(mCache->ManagedLibraryGeneratedRevisions(kLibrary), QStringList{"r2"});
  EXPECT_TRUE(QFile::exists(elsewhere));
}

// Two things must hold for "current": the generated file exists, and a marker names the revision.
// The steps below take away one at a time.
TEST_F(QVDCacheTest, AGeneratedRevisionIsCurrentWhileItsFileAndMarkerRemain) {
  const auto generate = [&](const QString& revision) {
    // Makes an empty file, as the check looks for its presence and not at its content.
    return QFile(mCache->ManagedLibraryGeneratedFile(kLibrary, revision)).open(QIODevice::WriteOnly);
  };
  EXPECT_FALSE(mCache->MarkManagedLibraryGenerated(kLibrary, "", 10));
  ASSERT_TRUE(mCache->MarkManagedLibraryGenerated(kLibrary, "r1", 10));
  EXPECT_FALSE(mCache->ManagedLibraryGeneratedIsCurrent(kLibrary, "r1")) << "no generated file yet";
  ASSERT_TRUE(generate("r1"));
  EXPECT_TRUE(mCache->ManagedLibraryGeneratedIsCurrent(kLibrary, "r1"));
  EXPECT_FALSE(mCache->ManagedLibraryGeneratedIsCurrent(kLibrary, "r2"));

  // Each revision has a marker of its own, and generated.cache is written over with the latest, so
  // marking r2 leaves r1 current.
  ASSERT_TRUE(mCache->MarkManagedLibraryGenerated(kLibrary, "r2", 12));
  ASSERT_TRUE(generate("r2"));
  EXPECT_TRUE(mCache->ManagedLibraryGeneratedIsCurrent(kLibrary, "r1")) << "its own marker remains";
  EXPECT_TRUE(mCache->ManagedLibraryGeneratedIsCurrent(kLibrary, "r2"));
  const QJsonObject last = QJsonDocument::fromJson(
      T7NPrivacy::ReadFile(libraryFile("generated.cache"), QVDCache::Key(Kind::GeneratedMarker)).toUtf8()).object();
  // The whole document is compared, so a member added to the marker shows up here.
  EXPECT_EQ(last, (QJsonObject{{"revision", "r2"}, {"color_count", 12}}));

  // Without its own marker a revision falls back to the one generated last.
  ASSERT_TRUE(QFile::remove(libraryFile("generated-r1.cache")));
  // The r1 file is still there, but generated.cache now names r2, so the fallback does not answer
  // for r1.
  EXPECT_FALSE(mCache->ManagedLibraryGeneratedIsCurrent(kLibrary, "r1"));
  plant(libraryFile("generated.cache"), enciphered(R"({"updated_at":"r1"})", Kind::GeneratedMarker));
  EXPECT_TRUE(mCache->ManagedLibraryGeneratedIsCurrent(kLibrary, "r1")) << "an older marker names it updated_at";

  // The marker of r2 is left in place here, so it is the missing file alone that makes the answer
  // "no".
  ASSERT_TRUE(QFile::remove(mCache->ManagedLibraryGeneratedFile(kLibrary, "r2")));
  EXPECT_FALSE(mCache->ManagedLibraryGeneratedIsCurrent(kLibrary, "r2")) << "its file is gone";
}

TEST_F(QVDCacheTest, ReferencesAreCurrentOnlyUnderTheRevisionTheyWereSavedUnder) {
  const QJsonArray references{QJsonObject{{"page", 1}}};
  // A response of null is refused just like a blank library id; arrays and objects are what can be
  // kept.
  EXPECT_FALSE(mCache->SaveManagedLibraryReferences(kLibrary, "r1", QJsonValue()));
  EXPECT_FALSE(mCache->SaveManagedLibraryReferences(" ", "r1", references));
  ASSERT_TRUE(mCache->SaveManagedLibraryReferences(kLibrary, "2024-05-01 r1", references));
  const QJsonObject stored = QJsonDocument::fromJson(
      T7NPrivacy::ReadFile(libraryFile("references.cache"), QVDCache::Key(Kind::LibraryReferences)).toUtf8()).object();
  // The revision is stored as given, under updated_at, with its blank: it does not become part of
  // a file name, so nothing in it is replaced.
  EXPECT_EQ(stored, (QJsonObject{{"updated_at", "2024-05-01 r1"}, {"response", references}}));

  struct Case {
    QString revision;
    bool current;
  };
  // Letter case is ignored but outer white space is not: "2024-05-01 R1" matches what was saved
  // and " 2024-05-01 r1" does not. An empty revision matches nothing.
  for (const Case& c : {Case{"2024-05-01 r1", true}, Case{"2024-05-01 R1", true}, Case{" 2024-05-01 r1", false},
                        Case{"2024-05-02 r1", false}, Case{"", false}}) {
    SCOPED_TRACE(c.revision.toStdString());
    EXPECT_EQ(mCache->ManagedLibraryReferencesAreCurrent(kLibrary, c.revision), c.current);
    // The check and the load have to agree, or a caller told that the references are current would
    // then get none.
    EXPECT_EQ(mCache->LoadManagedLibraryReferences(kLibrary, c.revision), c.current ? QJsonValue(references) : QJsonValue(QJsonValue::Undefined));
  }
}

// No address or workspace is passed, so a later save for another user replaces the snapshot. Whose
// it is can be told from its content alone.
TEST_F(QVDCacheTest, TheSnapshotIsOneDocumentForEveryUser) {
  const QJsonObject snapshot{{"email", "a@example.com"}, {"workspaces_response", QJsonObject{{"workspaces", QJsonArray{}}}}};
  EXPECT_FALSE(mCache->LoadSnapshot());
  ASSERT_TRUE(mCache->SaveSnapshot(snapshot));
  // A second cache reads it, which shows that it came from the file and not from the first one's
  // memory.
  EXPECT_EQ(QVDCache().LoadSnapshot(), snapshot);
  EXPECT_EQ(QJsonDocument::fromJson(T7NPrivacy::ReadFile(portal("workspace-access.cache"), QVDCache::SnapshotKey()).toUtf8()).object(),
            snapshot);
}

TEST_F(QVDCacheTest, AKeyIsASettingThatFilesFollow) {
  // The default is pinned as a literal because files written by earlier runs can be read with no
  // other key. Changing it would lose them their contents.
  EXPECT_EQ(QVDCache::Key(Kind::JobRecord), "KLMWharfe-ZT-Dus-b4");
  ASSERT_TRUE(mCache->SaveJobRecord(kEmail, kWorkspace, kJob, QJsonObject{{"a", 1}}));
  // The key is static and takes effect at once for caches that already exist, but files on disk
  // are not enciphered anew.
  QVDCache::setKey(Kind::JobRecord, "another key");
  EXPECT_TRUE(loadJob().isUndefined()) << "written under the old key";
  ASSERT_TRUE(mCache->SaveJobRecord(kEmail, kWorkspace, kJob, QJsonObject{{"a", 2}}));
  EXPECT_EQ(loadJob(), (QJsonObject{{"a", 2}}));
  QVDCache::resetKeys();
  // The last save was made under the other key and replaced the file from the first save, so going
  // back to the default finds nothing it can read.
  EXPECT_TRUE(loadJob().isUndefined());
  EXPECT_EQ(QVDCache::Key(Kind::GeneratedMarker), "KLMWharfe-Biltong-Fumarolic-b4");
}

// A write that cannot happen fails and leaves the document that was there.
TEST_F(QVDCacheTest, AFailedWriteKeepsTheOldDocument) {
  const QJsonObject old{{"v", 1}};
  // Digits that do not repeat, so that a compressed record is as large as its text.
  QByteArray digits;
  // A hash gives 64 hexadecimal digits, so 3125 rounds reach 200000. Each digit carries half a
  // byte, so even well compressed the record stays far above the limit of 4096 bytes set below.
  for (int i = 0; digits.size() < 200000; ++i)
    digits += QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex();
  const QJsonObject large{{"v", QString::fromLatin1(digits)}};
  ASSERT_TRUE(mCache->SaveJobRecord(kEmail, kWorkspace, kJob, old));
  ASSERT_TRUE(mCache->SaveSnapshot(old));
  ASSERT_TRUE(mCache->SaveManagedLibraryReferences(kLibrary, "r1", old));
  const qint64 revision = mCache->Revision();
  {
    // The limit holds to the end of this block, so the loads after it run under normal conditions.
    // The old documents are small enough to have been saved before it.
    FileSizeLimit fullDisk(4096);
    EXPECT_FALSE(mCache->SaveJobRecord(kEmail, kWorkspace, kJob, large));
    EXPECT_FALSE(mCache->SaveSnapshot(large));
    // Saved under r2, so that a document half replaced would show: below, r1 must still be the
    // current revision with its old response.
    EXPECT_FALSE(mCache->SaveManagedLibraryReferences(kLibrary, "r2", large));
  }
  EXPECT_EQ(mCache->Revision(), revision) << "nothing changed";
  EXPECT_EQ(loadJob(), old);
  EXPECT_EQ(mCache->LoadSnapshot(), old);
  EXPECT_EQ(mCache->LoadManagedLibraryReferences(kLibrary, "r1"), old);

  // The second way to fail a write: the folder refuses new files.
  if (geteuid() != 0) {  // the superuser writes into a read-only folder all the same
    const QString folder = QFileInfo(jobFile()).path();
    // The record's own file stays writable, so the refusal shows that a save needs to make a file
    // in the folder and does not write over the old one in place.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(mCache->SaveJobRecord(kEmail, kWorkspace, kJob, QJsonObject{{"v", 2}}));
    // Given back before any check that could end the test, so that the folder can be emptied
    // afterwards.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(loadJob(), old);
  }

  // A folder in place of the file.
  ASSERT_TRUE(QDir().mkpath(userFile("Color Bars", "bar.cache")));
  EXPECT_FALSE(mCache->SaveColorBarRecord(kEmail, kWorkspace, "bar", old));
  EXPECT_TRUE(mCache->LoadColorBarRecord(kEmail, kWorkspace, "bar").isUndefined());
  ASSERT_TRUE(QDir().mkpath(libraryFile("generated-r1.cache")));
  EXPECT_FALSE(mCache->MarkManagedLibraryGenerated(kLibrary, "r1", 1));
  // The revision's own marker is written before the common one. When it fails, generated.cache
  // must not be written, or the fallback would name a revision whose marking was reported as
  // failed.
  EXPECT_FALSE(QFileInfo::exists(libraryFile("generated.cache"))) << "the fallback follows a marker only";
}

TEST_F(QVDCacheTest, AReaderNeverMissesARecordAnotherThreadRewrites) {
  // Both bodies are long and differ in each character, so a load that met half of one save and
  // half of another would equal neither.
  const QJsonObject first{{"version", 1}, {"body", QString(4000, 'a')}};
  const QJsonObject second{{"version", 2}, {"body", QString(4000, 'b')}};
  ASSERT_TRUE(mCache->SaveJobRecord(kEmail, kWorkspace, kJob, first));
  // Shared between the threads, hence atomic: the writer ends the loop below through it.
  std::atomic<bool> writing = true;
  std::atomic<int> failedSaves = 0;
  std::thread writer([&] {
    // Starts with the second record, as the first is already on disk, and then alternates, so each
    // of the 200 saves changes the content.
    for (int i = 0; i < 200; ++i)
      if (!mCache->SaveJobRecord(kEmail, kWorkspace, kJob, i % 2 ? first : second)) ++failedSaves;
    writing = false;
  });
  int loads = 0, misses = 0;
  while (writing) {
    const QJsonValue found = loadJob();
    ++loads;
    // The record exists from before the writer starts, so "none" is as much a miss as a mixture.
    if (found != first && found != second) ++misses;
  }
  // Joined before the count of failed saves is read, so that the last save is in it.
  writer.join();
  EXPECT_EQ(failedSaves, 0);
  EXPECT_EQ(misses, 0) << "of " << loads << " loads";
  // With no load at all, zero misses would prove nothing.
  EXPECT_GT(loads, 0);
}

TEST_F(QVDCacheTest, TwoCachesOnOneHomeSeeEachOthersRecords) {
  // Both caches work out the same folder, as two running programs on one home would.
  QVDCache other;
  ASSERT_TRUE(mCache->SaveJobRecord(kEmail, kWorkspace, kJob, QJsonObject{{"by", "first"}}));
  EXPECT_EQ(other.LoadJobRecord(kEmail, kWorkspace, kJob), (QJsonObject{{"by", "first"}}));
  ASSERT_TRUE(other.SaveJobRecord(kEmail, kWorkspace, kJob, QJsonObject{{"by", "second"}}));
  // This cache saved the first record itself, so an answer from memory would be out of date here.
  EXPECT_EQ(loadJob(), (QJsonObject{{"by", "second"}}));
  EXPECT_TRUE(other.RemoveJobRecord(kEmail, kWorkspace, kJob));
  EXPECT_TRUE(loadJob().isUndefined());
  EXPECT_TRUE(mCache->RemoveJobRecord(kEmail, kWorkspace, kJob)) << "already gone";
}

}  // namespace

namespace {

// Patches get numbered names so that an outline, which drops them, clearly differs from the full
// record. The "rows" member stands beside them to show what an outline keeps.
QJsonObject jobRecord(const QString& name, int patches) {
  QJsonArray listed;
  for (int i = 0; i < patches; ++i) listed.append(QJsonObject{{"name", QStringLiteral("Patch %1").arg(i)}});
  return {{"job_name", name}, {"job_snapshot", QJsonObject{{"rows", 1}, {"patches", listed}}}};
}

// The cloud history values kept for a later run read back for their account and workspace only;
// a damaged file reads as none.
TEST_F(QVDCacheTest, HistoryValuesAreKeptPerUserAndWorkspace) {
  QVDCache cache;
  const QJsonObject json{{"scope", "ws-1:user:True:True"},
                         {"workspace_id", kWorkspace},
                         {"total", 1},
                         {"records", QJsonArray{QJsonObject{{"job_id", "job-1"}, {"colors", QJsonArray{"Cyan"}}}}}};
  ASSERT_TRUE(cache.SaveHistoryValues(kEmail, kWorkspace, QVDPortal::HistoryValues(json)));
  // Another spelling of the same address reaches the same values, as with records.
  const auto kept = cache.LoadHistoryValues(" a.user@example.COM ", kWorkspace);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->toJson(), json);
  EXPECT_FALSE(cache.LoadHistoryValues("someone@example.com", kWorkspace));
  EXPECT_FALSE(cache.LoadHistoryValues(kEmail, "ws-2"));

  // Finds the file by its ending, so the test does not depend on the rest of its name.
  QDirIterator files(cache.QCHistoryFolder(), {"*.values"}, QDir::Files, QDirIterator::Subdirectories);
  ASSERT_TRUE(files.hasNext());
  const QString file = files.next();
  // Cuts the enciphered bytes, not the text in them, as an incomplete copy of the file would.
  plant(file, raw(file).chopped(8));
  EXPECT_FALSE(cache.LoadHistoryValues(kEmail, kWorkspace));
}

// Values of many jobs are kept in pieces, which read back whole; content whose pieces do not add
// up, or do not expand to the lengths they begin with, reads as none.
TEST_F(QVDCacheTest, ManyJobsValuesAreKeptInPiecesThatReadBackWhole) {
  // As the shell makes the program's: the pieces expand and the file is deciphered on its pool.
  WorkPool pool(2);
  // The cache is given the pool's address, so the pool is declared first and thereby outlives it.
  QVDCache cache(&pool);
  QJsonArray records;
  for (int n = 0; n < 40000; ++n) {
    // The first colour repeats every 997 jobs, so job 997 is "Tone 0" again, while the ink and the
    // ids differ for each job. That gives both shared texts and enough distinct ones to need more
    // than one piece.
    records << QJsonObject{{"job_id", QString("job-%1").arg(n)},
                           {"capture_id", QString("capture-%1").arg(n)},
                           {"colors", QJsonArray{QString("Tone %1").arg(n % 997), QString("Ink %1").arg(n)}},
                           {"fields", QJsonArray{QJsonObject{{"key", "Press"}, {"value", QString("P%1").arg(n)}}}}};
  }
  const QJsonObject json{{"scope", "ws-1:user:True:True"}, {"workspace_id", kWorkspace}, {"total", 40000}, {"records", records}};
  ASSERT_TRUE(cache.SaveHistoryValues(kEmail, kWorkspace, QVDPortal::HistoryValues(json)));
  const auto kept = cache.LoadHistoryValues(kEmail, kWorkspace);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->toJson(), json);
  // Equal values alone would not show that the pool was used, since reading works without one too.
  EXPECT_GT(pool.helpersLent(), 0) << "the reading never reached the cache's pool";
  const auto alone = QVDCache().LoadHistoryValues(kEmail, kWorkspace);
  ASSERT_TRUE(alone) << "read without a pool";
  EXPECT_EQ(alone->toJson(), json);

  QDirIterator files(cache.QCHistoryFolder(), {"*.values"}, QDir::Files, QDirIterator::Subdirectories);
  ASSERT_TRUE(files.hasNext());
  const QString file = files.next();
  const QString key = QVDCache::Key(Kind::QCHistoryRecord);
  const QByteArray content = T7NPrivacy::ReadUtf8File(file, key);
  // Twelve bytes, again counted by hand because of the leading zero. It begins like the mark of a
  // single stream, so the longer mark has to be told apart from the shorter.
  const QByteArray mark("\0zlib pieces", 12);
  ASSERT_TRUE(content.startsWith(mark));
  // Reads four bytes with the high one first: 00 00 01 02 gives 258. The cast to quint8 keeps a
  // byte above 0x7f from being taken as negative and setting the higher bits.
  const auto lengthAt = [&](qsizetype at) {
    quint32 length = 0;
    for (int i = 0; i < 4; ++i) length = (length << 8) | quint8(content[at + i]);
    return qsizetype(length);
  };
  // After the mark come pieces, each with its length in front. The first length stands at 12, so
  // the second stands at 12 + 4 + the first piece's length.
  const qsizetype second = mark.size() + 4 + lengthAt(mark.size());
  ASSERT_LT(second, content.size()) << "more than one piece";
  struct Damage {
    const char* name;
    QByteArray content;
  };
  QByteArray pastTheEnd = content;
  // Sets the high byte of the second length, which then claims at least 2130706432 bytes, far more
  // than the file holds.
  pastTheEnd[second] = char(0x7f);
  QByteArray damagedPiece = content;
  // Aims at the middle of the second piece. Exclusive or with a value other than zero always
  // changes the byte, whatever it was.
  damagedPiece[second + 4 + lengthAt(second) / 2] ^= char(0x5a);
  // Each piece begins with the length it expands to: the last one here claims half of it.
  qsizetype last = mark.size();
  while (last + 4 + lengthAt(last) < content.size()) last += 4 + lengthAt(last);
  // The piece's own first four bytes are the length qCompress wrote for the expanded data, so they
  // stand four bytes after the piece's length in the file.
  const quint32 claimed = quint32(lengthAt(last + 4)) / 2;
  QByteArray longerThanItsLength = content;
  // Writes the number back in the same order, high byte first, by shifts of 24, 16, 8 and 0.
  for (int i = 0; i < 4; ++i) longerThanItsLength[last + 4 + i] = char(claimed >> (24 - 8 * i));
  // A save cut short (here by a full disk) leaves the kept values as they were.
  QJsonObject more = json;
  // A changed total makes these values differ from the kept ones, so the load below can tell which
  // of the two the file holds.
  more.insert("total", 40001);
  {
    FileSizeLimit fullDisk(4096);
    EXPECT_FALSE(cache.SaveHistoryValues(kEmail, kWorkspace, QVDPortal::HistoryValues(more)));
  }
  const auto afterTheCut = cache.LoadHistoryValues(kEmail, kWorkspace);
  ASSERT_TRUE(afterTheCut);
  EXPECT_EQ(afterTheCut->toJson(), json);

  // A file of the earlier layout, four pieces of a quarter of the bytes each, reads back whole.
  const QByteArray bytes = kept->toBytes();
  // Rounded up so that four pieces are enough: 10 bytes would make a quarter of 3 and pieces of 3,
  // 3, 3 and 1.
  const qsizetype quarter = (bytes.size() + 3) / 4;
  QByteArray earlier = mark;
  for (qsizetype from = 0; from < bytes.size(); from += quarter) {
    const QByteArray piece = qCompress(bytes.mid(from, quarter), 1);
    for (int i = 0; i < 4; ++i) earlier += char(quint32(piece.size()) >> (24 - 8 * i));
    earlier += piece;
  }
  // Written over the cache's own file under the same key, so that loading goes the normal way and
  // just the division into pieces differs.
  ASSERT_TRUE(T7NPrivacy::WriteUtf8File(earlier, key, file));
  const auto earlierKept = cache.LoadHistoryValues(kEmail, kWorkspace);
  ASSERT_TRUE(earlierKept) << "the earlier layout";
  EXPECT_EQ(earlierKept->toJson(), json);

  // Content cut after a piece has nothing wrong in the pieces that remain; only the values' own
  // size shows that the last one is gone. The single stream expands properly but carries the
  // shorter mark, which is not accepted for values.
  for (const Damage& damage : {Damage{"cut short", content.chopped(3)}, Damage{"cut after a piece", content.first(last)},
                               Damage{"a length past the end", pastTheEnd},
                               Damage{"a piece that does not expand", damagedPiece},
                               Damage{"a piece longer than its length", longerThanItsLength},
                               Damage{"one stream", QByteArray("\0zlib", 5) + qCompress(kept->toBytes())}}) {
    SCOPED_TRACE(damage.name);
    // The file is written whole for each case, so no damage carries over from the one before.
    ASSERT_TRUE(T7NPrivacy::WriteUtf8File(damage.content, key, file));
    EXPECT_FALSE(cache.LoadHistoryValues(kEmail, kWorkspace));
  }
}

}  // namespace

// An outline keeps all of the record but its patches, which it only counts, and follows every
// rewrite of the file, by this cache or another.
TEST_F(QVDCacheTest, AJobRecordsOutlineCountsItsPatchesAndFollowsItsFile) {
  // Asks the cache afresh each time, so the checks below see whether an outline read earlier is
  // dropped once the file has changed.
  const auto outline = [&] { return mCache->LoadJobRecordOutline(kEmail, kWorkspace, kJob); };
  EXPECT_TRUE(outline().isUndefined());
  ASSERT_TRUE(mCache->SaveJobRecord(kEmail, kWorkspace, kJob, jobRecord("First", 3)));
  const QJsonObject first = outline().toObject();
  EXPECT_EQ(first.value("job_name"), "First");
  // Three patches come back as three nulls: the length of the list still gives the count, and
  // other members of the snapshot are kept.
  EXPECT_EQ(first.value("job_snapshot").toObject(),
            (QJsonObject{{"rows", 1}, {"patches", QJsonArray{QJsonValue::Null, QJsonValue::Null, QJsonValue::Null}}}));
  // Saved by another cache, so this one is not told of the change and has to notice it from the
  // file.
  ASSERT_TRUE(QVDCache().SaveJobRecord(kEmail, kWorkspace, kJob, jobRecord("Second, renamed", 2)));
  EXPECT_EQ(outline().toObject().value("job_name"), "Second, renamed");
  EXPECT_EQ(outline().toObject().value("job_snapshot").toObject().value("patches").toArray().size(), 2);
  ASSERT_TRUE(mCache->RemoveJobRecord(kEmail, kWorkspace, kJob));
  // An outline already read must not outlive the record it was made from.
  EXPECT_TRUE(outline().isUndefined());
  ASSERT_TRUE(mCache->SaveJobRecord(kEmail, kWorkspace, kJob, QJsonArray{1, 2}));
  EXPECT_EQ(outline(), (QJsonArray{1, 2})) << "what is no object comes as loaded";
}
