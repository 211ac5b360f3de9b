#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <functional>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include "job_store/T7NAppFixture.h"
#include "support/ChildProcess.h"

// Every file of the program's own that is saved over an old one, on a file system that runs out
// of room halfway through the new content: the save must answer false and keep the old file.
namespace {

// Each kind saves a small first version, then one padded past the room left.
struct FileKind {
  const char* fileName;
  std::function<bool(const QString& file, const QString& padding)> save;
};

// How the room runs out: a small file system of its own (needs root and a mount namespace), or a
// limit on the size of any file the process writes.
enum class Room { SmallFileSystem, FileSizeLimit };

class FullDiskSaveTest : public T7NAppTest, public ::testing::WithParamInterface<std::tuple<FileKind, Room>> {
public:
  using T7NAppTest::bar;
};

void PrintTo(const FileKind& kind, std::ostream* out) { *out << kind.fileName; }

bool saveDictionary(const QString& file, const QString& key, const QString& padding) {
  T7NDictionary dictionary(key);
  dictionary.StringValue(QStringLiteral("Shortcut"), QStringLiteral("F5") + padding);
  return dictionary.save(file, false);
}

bool savePatchSet(const QString& file, const QString& padding, bool job) {
  const auto set = FullDiskSaveTest::bar(QStringLiteral("Night run") + padding);
  return job ? set->saveJobFile(file) : set->saveColorBar(file);
}

const FileKind kKinds[] = {
    {"Preferences.prefs", [](const QString& f, const QString& p) { return saveDictionary(f, QStringLiteral("prefs key"), p); }},
    {"admin.prefs", [](const QString& f, const QString& p) { return saveDictionary(f, QStringLiteral("admin key"), p); }},
    {"tolerance.json",
     [](const QString& f, const QString& p) {
       T7NCM::ToleranceSet tolerances;
       tolerances.CMYKProfileName = QStringLiteral("Coated") + p;
       return tolerances.save(f);
     }},
    {"Night run.vexom", [](const QString& f, const QString& p) { return savePatchSet(f, p, true); }},
    {"Coated bar.vexob", [](const QString& f, const QString& p) { return savePatchSet(f, p, false); }},
};

// The first version of every kind fits in the room; the padded one exceeds even twice the room.
constexpr int kRoomBytes = 16 * 1024;
constexpr int kPaddingChars = 3 * kRoomBytes;

enum ChildResult { kPassed = 0, kNoRoomLimit = 2, kFirstSaveFailed = 3, kSaveReportedSuccess = 4, kOldFileChanged = 5 };

// True when a new file in the folder can no longer grow much beyond kRoomBytes.
bool limitRoom(Room room, const QString& folder) {
  if (room == Room::FileSizeLimit) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kRoomBytes, kRoomBytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // The old file takes at most half of the file system, so the new one gets the rest.
  const QByteArray path = QFile::encodeName(folder);
  const QByteArray size = "size=" + QByteArray::number(2 * kRoomBytes);
  return getuid() == 0 && unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", path.constData(), "tmpfs", 0, size.constData()) == 0;
}

QByteArray contentOf(const QString& file) {
  QFile input(file);
  return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

// Runs in a child process, which alone sees the mount or the limit.
ChildResult saveWithLittleRoom(const FileKind& kind, Room room, const QString& folder) {
  if (!limitRoom(room, folder)) return kNoRoomLimit;
  const QString file = QDir(folder).filePath(QString::fromUtf8(kind.fileName));
  if (!kind.save(file, {})) return kFirstSaveFailed;
  const QByteArray old = contentOf(file);
  if (kind.save(file, QString(kPaddingChars, QLatin1Char('x')))) return kSaveReportedSuccess;
  if (contentOf(file) != old || QDir(folder).entryList(QDir::Files).size() != 1) return kOldFileChanged;
  return kPassed;
}


TEST_P(FullDiskSaveTest, SaveFailsAndKeepsTheOldFile) {
  const auto& [kind, room] = GetParam();
  const QString folder = path("small");
  ASSERT_TRUE(QDir().mkpath(folder));
  const int result = exitCodeOf(startChild([&] { return saveWithLittleRoom(kind, room, folder); }));
  if (result == kNoRoomLimit) GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(result, kPassed) << "3: first save failed, 4: save reported success, 5: old file changed";
}

INSTANTIATE_TEST_SUITE_P(EveryOwnFile, FullDiskSaveTest,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::Values(Room::SmallFileSystem, Room::FileSizeLimit)),
                         [](const auto& info) {
                           QString name = QString::fromUtf8(std::get<0>(info.param).fileName);
                           name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
                           const bool mounted = std::get<1>(info.param) == Room::SmallFileSystem;
                           return (name + (mounted ? QStringLiteral("_SmallFileSystem") : QStringLiteral("_FileSizeLimit")))
                               .toStdString();
                         });

}  // namespace
