// The portal's cache on disk: whatever a file deciphers to reads as a document or as none, and a
// file whose compressed content does not expand is kept aside; nothing else may escape, crash,
// hang or claim memory beyond what its content can expand to.
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "platform/T7NPrivacy.h"
#include "portal_cache/QVDCache.h"

namespace {

const QString kEmail = QStringLiteral("fuzz@example.com");
const QString kWorkspace = QStringLiteral("ws-1");

// Replaces the content of every file of the folder with the input, enciphered as the cache does.
void plantIn(const QString& folder, const QByteArray& content, QVDCache::Kind kind) {
  QDirIterator files(folder, {QStringLiteral("*.cache")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) T7NPrivacy::WriteUtf8File(content, QVDCache::Key(kind), files.next());
}

}  // namespace

ORVEL_FUZZ_TARGET(PortalCache) {
  const QByteArray content = FuzzInput::bytes(data, size);
  {
    // Each input starts from no cache, so that files kept aside do not pile up run after run.
    const QString folder = QVDCache().Folder();
    if (folder.isEmpty() || !QFileInfo(folder).isAbsolute()) std::abort();
    QDir(folder).removeRecursively();
  }
  QVDCache fresh;
  if (fresh.Folder().isEmpty()) std::abort();
  // A manifest and a record written as the cache writes them, then replaced by the input.
  fresh.SaveJobRecordManifest(kEmail, kWorkspace, QJsonObject{{QStringLiteral("records"), 0}});
  plantIn(fresh.JobRecordsFolder(), content, QVDCache::Kind::JobManifest);
  fresh.LoadJobRecordManifest(kEmail, kWorkspace);
  fresh.SaveJobRecord(kEmail, kWorkspace, QStringLiteral("job"), QJsonObject{{QStringLiteral("name"), 1}});
  plantIn(fresh.JobRecordsFolder(), content, QVDCache::Kind::JobRecord);
  fresh.LoadJobRecord(kEmail, kWorkspace, QStringLiteral("job"));
  fresh.LoadJobRecordOutline(kEmail, kWorkspace, QStringLiteral("job"));

  fresh.SaveSnapshot(QJsonObject{{QStringLiteral("cached_at"), 1}});
  T7NPrivacy::WriteUtf8File(content, QVDCache::SnapshotKey(), fresh.SnapshotFile());
  const bool loaded = fresh.LoadSnapshot().has_value();
  if (loaded == fresh.SnapshotUnreadable()) std::abort();
  fresh.KeepUnreadableSnapshotAside();
}
