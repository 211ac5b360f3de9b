#include "portal_cache/QVDCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QDebug>
#include <QJsonDocument>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/stat.h>

#include "platform/Folders.h"
#include "platform/JsonWriter.h"
#include "platform/ProcessState.h"
#include "platform/SafeFile.h"
#include "platform/WorkPool.h"
#include "platform/T7NPrivacy.h"

namespace {
// The shell's OEMControl names the program, but it lives above this library.
const QString kApplicationTitle = QStringLiteral("Vexo Orvel 2");
const QString kSnapshotFile = QStringLiteral("workspace-access.cache");
const QString kCacheSuffix = QStringLiteral(".cache");
const QString kManifestName = QStringLiteral("manifest");
// Beside the colour-bar records, under a name no record's file can have (theirs end in ".cache").
const QString kColorBarManifestFile = QStringLiteral("catalogue.manifest");
// Beside the QC-history records, whose files end in ".cache".
const QString kHistoryValuesFile = QStringLiteral("cloud-history.values");
const QString kReferencesFile = QStringLiteral("references.cache");
const QString kLastGeneratedMarker = QStringLiteral("generated.cache");
const QLatin1String kWorkspaceIDMember("workspace_id");
const QLatin1String kRecordMember("record");
const QLatin1String kUpdatedAtMember("updated_at");
const QLatin1String kRevisionMember("revision");

std::mutex gKeyMutex;

QString defaultKey(QVDCache::Kind kind) {
  switch (kind) {
  case QVDCache::Kind::QCHistoryRecord: return QStringLiteral("KLMWharfe-ZT-Cadenzo-b4");
  case QVDCache::Kind::ColorBarRecord: return QStringLiteral("KLMWharfe-Tunsa-Pix-b4");
  case QVDCache::Kind::JobRecord: return QStringLiteral("KLMWharfe-ZT-Dus-b4");
  case QVDCache::Kind::JobManifest: return QStringLiteral("KLMWharfe-ZT-Dus-Plombert-b4");
  case QVDCache::Kind::ColorBarManifest: return QStringLiteral("KLMWharfe-Tunsa-Pix-Plombert-b4");
  case QVDCache::Kind::Snapshot: return QStringLiteral("KLMWharfe-Tindrelow-Gusto-b4");
  case QVDCache::Kind::LibraryReferences: return QStringLiteral("KLMWharfe-Biltong-Quavermost-b4");
  case QVDCache::Kind::GeneratedMarker: return QStringLiteral("KLMWharfe-Biltong-Fumarolic-b4");
  }
  return {};
}

QHash<int, QString>& keys() {
  static QHash<int, QString> set;
  return set;
}

// How one kind of per-user record names itself inside its wrapper.
struct RecordKind {
  QVDCache::Kind key;
  QLatin1String idMember;
};
const RecordKind kQCHistory{QVDCache::Kind::QCHistoryRecord, QLatin1String("capture_id")};
const RecordKind kColorBar{QVDCache::Kind::ColorBarRecord, QLatin1String("source_id")};
const RecordKind kJob{QVDCache::Kind::JobRecord, QLatin1String("source_id")};

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isRecord(const QJsonValue& value) { return value.isObject() || value.isArray(); }

// The job manifest has the file a job record of this id would have ("manifest.cache"; on a
// file system that ignores letter case, whatever its spelling).
bool isManifestID(const QString& sourceID) { return sameText(sourceID.trimmed(), kManifestName); }

// The folder, made when missing; empty when it cannot be made.
QString madeFolder(const QString& folder) { return !folder.isEmpty() && QDir().mkpath(folder) ? folder : QString(); }

// Empty without a folder: an empty path would otherwise mean the working folder.
QString child(const QString& folder, const QString& name) {
  return folder.isEmpty() || name.isEmpty() ? QString() : QDir(folder).absoluteFilePath(name);
}

// The user's folder is named after the address's digest, which neither reveals the address nor
// depends on its spelling.
QString userFolderName(const QString& email) {
  return QString::fromLatin1(QCryptographicHash::hash(email.toUtf8(), QCryptographicHash::Sha256).toHex());
}

double secondsSinceEpoch() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// The cipher writes Base64 of an encipherment of Base64, which makes a file 1.8 times the text it
// holds: a job's record of some hundred kilobytes would take twice that again on disk. Records are
// therefore compressed before they are enciphered, behind a mark that no JSON text begins with;
// a file written without it is read as it stands.
const QByteArray kCompressedMark = QByteArrayLiteral("\0zlib");
constexpr int kCompressionLevel = 1;  // most of the gain for the least time: JSON repeats itself

QByteArray compressed(const QByteArray& json) { return kCompressedMark + qCompress(json, kCompressionLevel); }

// The kept history values are compressed in pieces that expand side by side: in one stream, the
// expanding alone took some 90 ms of a first opening of the search page at 100,000 jobs. After
// the mark, each piece is its compressed length (four bytes, most significant first) and its bytes.
// The pieces are small and read a few at a time, each let go of once its values are read: four
// pieces of a quarter of the whole each, expanded into the whole before it was read, held the
// bytes of 100,000 jobs twice over beside the values read from them. A file of the earlier four
// pieces reads as well.
const QByteArray kPiecesMark = QByteArrayLiteral("\0zlib pieces");
constexpr qsizetype kPieceSize = 2 << 20;
// Pieces expanded or compressed at once, side by side on the program's pool. Each piece's thread
// keeps what the allocator gave it for the rest of the run: sixteen left the program 5 to 17 MB
// more resident than four, for some 10 ms.
constexpr qsizetype kPiecesAtOnce = 4;
// Deflate makes no stream smaller than about a thousandth of what it expands to: a piece that
// claims more is damaged, and nothing is set aside for it.
constexpr qsizetype kMostExpansion = 1032;

// The pieces are made and compressed a few at a time, side by side on the pool, each slice let
// go of once it is compressed: made whole and compressed side by side, the bytes of 100,000 jobs
// were held three times over (the whole, the slices and their compression), a hundred megabytes
// above the values. One after another, the pieces of 100,000 jobs took some 0.4 s at the end of
// every collection.
QByteArray compressedInPieces(const QVDPortal::HistoryValues& values, WorkPool* pool) {
  const qsizetype size = values.keptSize();
  const qsizetype count = (size + kPieceSize - 1) / kPieceSize;
  QByteArray content = kPiecesMark;
  for (qsizetype first = 0; first < count; first += kPiecesAtOnce) {
    const qsizetype now = std::min(kPiecesAtOnce, count - first);
    std::vector<QByteArray> pieces(static_cast<size_t>(now));
    WorkPool::runOn(pool, now, [&](qsizetype i) {
      pieces[size_t(i)] = qCompress(values.toBytes((first + i) * kPieceSize, kPieceSize), kCompressionLevel);
    });
    for (const QByteArray& piece : pieces) {
      if (piece.isEmpty()) return {};
      const quint32 length = qToBigEndian(quint32(piece.size()));
      content.append(reinterpret_cast<const char*>(&length), sizeof length);
      content.append(piece);
    }
  }
  return content;
}

// The pieces of content made by compressedInPieces, expanded a few side by side as the values'
// reading comes to them. Nothing is given when it is not such content or a length goes past its
// end; a piece that does not expand to the length it claims ends the reading.
class ExpandedPieces : public QVDPortal::HistoryValues::KeptPieces {
public:
  ExpandedPieces(const QByteArray& content, WorkPool* pool) : mPool(pool) {
    if (!content.startsWith(kPiecesMark)) return;
    for (qsizetype at = kPiecesMark.size(); at < content.size();) {
      if (content.size() - at < 4) {
        fail();
        return;
      }
      const auto length = qFromBigEndian<quint32>(content.constData() + at);
      at += 4;
      if (length == 0 || qsizetype(length) > content.size() - at) {
        fail();
        return;
      }
      const QByteArrayView piece(content.constData() + at, qsizetype(length));
      // Each piece starts with the length it expands to (four bytes, most significant first).
      const qsizetype expanded = piece.size() < 4 ? 0 : qsizetype(qFromBigEndian<quint32>(piece.data()));
      if (expanded == 0 || expanded > kMostExpansion * piece.size()) {
        fail();
        return;
      }
      mPieces.push_back({piece, expanded});
      mSize += expanded;
      at += qsizetype(length);
    }
  }
  qsizetype size() const override { return mSize; }
  QByteArray next() override {
    if (mNext == mExpanded.size()) expandMore();
    if (mNext == mExpanded.size()) return {};
    return std::exchange(mExpanded[size_t(mNext++)], {});
  }

private:
  struct Piece {
    QByteArrayView compressed;
    qsizetype expanded;
  };
  void fail() {
    mPieces.clear();
    mSize = 0;
  }
  void expandMore() {
    const qsizetype first = mDone;
    const qsizetype count = std::min<qsizetype>(kPiecesAtOnce, qsizetype(mPieces.size()) - first);
    if (count <= 0) return;
    std::vector<QByteArray> expanded(static_cast<size_t>(count));
    WorkPool::runOn(mPool, count, [&](qsizetype i) {
      const Piece& piece = mPieces[size_t(first + i)];
      QByteArray part = qUncompress(reinterpret_cast<const uchar*>(piece.compressed.data()), piece.compressed.size());
      if (part.size() == piece.expanded) expanded[size_t(i)] = std::move(part);
    });
    mDone += count;
    mExpanded = std::move(expanded);
    mNext = 0;
    // A piece that did not expand ends the pieces there.
    for (qsizetype i = 0; i < count; ++i) {
      if (mExpanded[size_t(i)].isEmpty()) {
        mExpanded.resize(size_t(i));
        mDone = qsizetype(mPieces.size());
        break;
      }
    }
  }

  WorkPool* const mPool;  // none: the pieces expand one after another
  std::vector<Piece> mPieces;
  qsizetype mSize = 0;
  qsizetype mDone = 0;  // pieces expanded so far
  std::vector<QByteArray> mExpanded;  // the latest few, those not given yet
  qsizetype mNext = 0;
};

// The JSON text of a file's deciphered content; none when compressed content does not expand.
// The stream starts with the length it expands to, which is set aside before a byte is expanded:
// a length more than deflate can make of the stream is damage, and nothing is set aside for it.
std::optional<QByteArray> jsonOf(const QByteArray& content) {
  if (!content.startsWith(kCompressedMark)) return content;
  const QByteArrayView stream = QByteArrayView(content).sliced(kCompressedMark.size());
  if (stream.size() < 4) return std::nullopt;
  const qsizetype claimed = qsizetype(qFromBigEndian<quint32>(stream.data()));
  if (claimed > kMostExpansion * (stream.size() - 4)) return std::nullopt;
  QByteArray json = qUncompress(reinterpret_cast<const uchar*>(stream.data()), stream.size());
  if (json.isEmpty() && claimed != 0) return std::nullopt;
  return json;
}

// What becomes of a file whose compressed content does not expand: no copy of ours is made so,
// and the next save would write over what another program or a damaged disk left there.
enum class Unexpanded {
  KeptAside,  // moved aside as "….damaged", and the log says so
  Left,       // left in place for its reader to keep aside and tell (the snapshot)
};

// The stored JSON object of a file read under the key, deciphered on the pool when one is given;
// nothing when the file is missing, blank, enciphered under another key, damaged or not an object.
std::optional<QJsonObject> readObject(const QString& file, const QString& key, WorkPool* pool,
                                      Unexpanded unexpanded = Unexpanded::KeptAside) {
  if (file.isEmpty() || !QFileInfo(file).isFile()) return std::nullopt;
  const std::optional<QByteArray> expanded = jsonOf(T7NPrivacy::ReadUtf8File(file, key, pool));
  if (!expanded) {
    if (unexpanded == Unexpanded::KeptAside)
      qWarning().noquote() << "The portal cache file" << file << "is damaged (its compressed content does not expand); kept"
                           << "aside as" << SafeFile::keepAside(file);
    return std::nullopt;
  }
  const QByteArray& text = *expanded;
  if (text.trimmed().isEmpty()) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(text);
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

// Everything but the snapshot can be fetched or built again, so it is not worth a flush to disk
// per document (which would triple the time of a save); the snapshot, which an offline start
// depends on, is flushed.
bool writeText(const QByteArray& json, const QString& key, const QString& file) {
  return !file.isEmpty() && T7NPrivacy::WriteRefetchableUtf8File(json, key, file);
}
bool writeFlushedText(const QByteArray& json, const QString& key, const QString& file) {
  return !file.isEmpty() && T7NPrivacy::WriteUtf8File(json, key, file);
}

// Whether a stored member holds the requested id; a member of another kind holds none.
bool holds(const QJsonObject& stored, QLatin1String member, const QString& id) {
  const QJsonValue value = stored.value(member);
  return value.isString() && sameText(value.toString().trimmed(), id);
}

QJsonValue none() { return QJsonValue(QJsonValue::Undefined); }
}  // namespace

QVDCache::QVDCache(WorkPool* pool) : mPool(pool) {
  const QString data = Folders::applicationData();
  if (data.isEmpty()) return;
  const QString portal = child(child(data, kApplicationTitle), QStringLiteral("Portal"));
  QStringList folders{portal};
  for (const char* kind : {"Managed Libraries", "Color Bars", "Job Records", "QC History"})
    folders.append(child(portal, QLatin1String(kind)));
  for (const QString& folder : folders) {
    if (madeFolder(folder).isEmpty()) return;
  }
  mFolder = folders[0];
  mManagedLibrariesFolder = folders[1];
  mColorBarsFolder = folders[2];
  mJobRecordsFolder = folders[3];
  mQCHistoryFolder = folders[4];
}

QString QVDCache::Key(Kind kind) {
  std::lock_guard guard(gKeyMutex);
  return keys().value(int(kind), defaultKey(kind));
}
void QVDCache::setKey(Kind kind, const QString& key) {
  std::lock_guard guard(gKeyMutex);
  keys().insert(int(kind), key);
}
void QVDCache::resetKeys() {
  std::lock_guard guard(gKeyMutex);
  keys().clear();
}
const ProcessState::OnReset kResetWithTheProcess(&QVDCache::resetKeys);

QString QVDCache::SafePathComponent(const QString& text) {
  QString safe = text.trimmed();
  for (const QChar reserved : QStringLiteral("/\\:?*\"<>|")) safe.replace(reserved, QLatin1Char('_'));
  // "." and ".." name a folder itself and the one above. Windows also drops the dots and spaces
  // that end a name, so ". ." or ".. ." would come to the same: their dots go as well.
  const bool dotsOnly = std::all_of(safe.cbegin(), safe.cend(), [](QChar c) { return c == u'.' || c.isSpace(); });
  if (dotsOnly) safe.replace(QLatin1Char('.'), QLatin1Char('_'));
  return safe;
}

// --- Per-user documents --------------------------------------------------------------------

namespace {
// kind folder / user / workspace / <name>, its folders made when missing; empty when the kind
// folder is unavailable, the address, workspace or name is blank, or a folder cannot be made.
QString userFile(const QString& kindFolder, const QString& email, const QString& workspaceID, const QString& name) {
  const QString account = email.trimmed().toLower();
  const QString workspace = QVDCache::SafePathComponent(workspaceID);
  if (kindFolder.isEmpty() || account.isEmpty() || workspace.isEmpty() || name.isEmpty()) return {};
  return child(madeFolder(child(child(kindFolder, userFolderName(account)), workspace)), name);
}

QString recordFileName(const QString& id) {
  const QString safe = QVDCache::SafePathComponent(id);
  return safe.isEmpty() ? QString() : safe + kCacheSuffix;
}

QJsonValue loadRecord(const QString& file, const RecordKind& kind, const QString& workspaceID, const QString& id,
                      WorkPool* pool) {
  const auto stored = readObject(file, QVDCache::Key(kind.key), pool);
  if (!stored || !holds(*stored, kWorkspaceIDMember, workspaceID.trimmed()) || !holds(*stored, kind.idMember, id))
    return none();
  const QJsonValue record = stored->value(kRecordMember);
  return isRecord(record) ? record : none();
}

bool saveRecord(const QString& file, const RecordKind& kind, const QString& workspaceID, const QString& id,
                const QJsonValue& record) {
  if (!isRecord(record) || file.isEmpty()) return false;
  JsonWriter::Object wrapper;
  wrapper.add(kWorkspaceIDMember, workspaceID.trimmed())
      .add(kind.idMember, id)
      .add(kRecordMember, record)
      .add(QStringLiteral("cached_at"), secondsSinceEpoch());
  return writeText(compressed(wrapper.toJson()), QVDCache::Key(kind.key), file);
}
std::optional<QJsonObject> loadManifest(const QString& file, QVDCache::Kind kind, const QString& workspaceID,
                                        WorkPool* pool) {
  const auto stored = readObject(file, QVDCache::Key(kind), pool);
  if (!stored || !holds(*stored, kWorkspaceIDMember, workspaceID.trimmed())) return std::nullopt;
  const QJsonValue manifest = stored->value(QLatin1String("manifest"));
  if (!manifest.isObject()) return std::nullopt;
  return manifest.toObject();
}

bool saveManifest(const QString& file, QVDCache::Kind kind, const QString& workspaceID, const QJsonObject& manifest) {
  if (file.isEmpty()) return false;
  JsonWriter::Object wrapper;
  wrapper.add(kWorkspaceIDMember, workspaceID.trimmed())
      .add(QStringLiteral("manifest"), QJsonValue(manifest))
      .add(QStringLiteral("cached_at"), secondsSinceEpoch());
  return writeText(wrapper.toJson(), QVDCache::Key(kind), file);
}

}  // namespace

QString QVDCache::QCHistoryRecordFile(const QString& email, const QString& workspaceID, const QString& captureID) const {
  return userFile(mQCHistoryFolder, email, workspaceID, recordFileName(captureID.trimmed().toLower()));
}

QString QVDCache::ColorBarRecordFile(const QString& email, const QString& workspaceID, const QString& sourceID) const {
  return userFile(mColorBarsFolder, email, workspaceID, recordFileName(sourceID));
}

QString QVDCache::JobRecordFile(const QString& email, const QString& workspaceID, const QString& sourceID) const {
  if (isManifestID(sourceID)) return {};
  return userFile(mJobRecordsFolder, email, workspaceID, recordFileName(sourceID));
}

QString QVDCache::JobRecordManifestFile(const QString& email, const QString& workspaceID) const {
  return userFile(mJobRecordsFolder, email, workspaceID, kManifestName + kCacheSuffix);
}

QString QVDCache::HistoryValuesFile(const QString& email, const QString& workspaceID) const {
  return userFile(mQCHistoryFolder, email, workspaceID, kHistoryValuesFile);
}

std::optional<QVDPortal::HistoryValues> QVDCache::LoadHistoryValues(const QString& email,
                                                                    const QString& workspaceID) const {
  const QString file = HistoryValuesFile(email, workspaceID);
  if (file.isEmpty() || !QFileInfo(file).isFile()) return std::nullopt;
  const QByteArray content = T7NPrivacy::ReadUtf8File(file, Key(Kind::QCHistoryRecord), mPool);
  ExpandedPieces pieces(content, mPool);
  auto values = QVDPortal::HistoryValues::fromBytes(pieces);
  const QJsonValue workspace = values ? values->value(kWorkspaceIDMember) : QJsonValue();
  if (!workspace.isString() || !sameText(workspace.toString().trimmed(), workspaceID.trimmed())) return std::nullopt;
  return values;
}

std::optional<std::pair<qint64, qint64>> QVDCache::HistoryValuesStamp(const QString& email,
                                                                       const QString& workspaceID) const {
  const QString file = HistoryValuesFile(email, workspaceID);
  const QFileInfo info(file);
  if (file.isEmpty() || !info.isFile()) return std::nullopt;
  return std::pair(info.lastModified().toMSecsSinceEpoch(), info.size());
}

bool QVDCache::SaveHistoryValues(const QString& email, const QString& workspaceID,
                                 const QVDPortal::HistoryValues& values) {
  if (values.keptSize() == 0) return false;
  const QByteArray content = compressedInPieces(values, mPool);
  return !content.isEmpty() && writeText(content, Key(Kind::QCHistoryRecord), HistoryValuesFile(email, workspaceID));
}

QJsonValue QVDCache::LoadQCHistoryRecord(const QString& email, const QString& workspaceID,
                                         const QString& captureID) const {
  return loadRecord(QCHistoryRecordFile(email, workspaceID, captureID), kQCHistory, workspaceID, captureID.trimmed(), mPool);
}

bool QVDCache::SaveQCHistoryRecord(const QString& email, const QString& workspaceID, const QString& captureID,
                                   const QJsonValue& record) {
  const bool saved = saveRecord(QCHistoryRecordFile(email, workspaceID, captureID), kQCHistory, workspaceID,
                                captureID.trimmed().toLower(), record);
  if (saved) ++mRevision;
  return saved;
}

QJsonValue QVDCache::LoadColorBarRecord(const QString& email, const QString& workspaceID, const QString& sourceID) const {
  return loadRecord(ColorBarRecordFile(email, workspaceID, sourceID), kColorBar, workspaceID, sourceID.trimmed(), mPool);
}

bool QVDCache::SaveColorBarRecord(const QString& email, const QString& workspaceID, const QString& sourceID,
                                  const QJsonValue& record) {
  const bool saved =
      saveRecord(ColorBarRecordFile(email, workspaceID, sourceID), kColorBar, workspaceID, sourceID.trimmed(), record);
  if (saved) ++mRevision;
  return saved;
}

QJsonValue QVDCache::LoadJobRecord(const QString& email, const QString& workspaceID, const QString& sourceID) const {
  return loadRecord(JobRecordFile(email, workspaceID, sourceID), kJob, workspaceID, sourceID.trimmed(), mPool);
}

bool QVDCache::SaveJobRecord(const QString& email, const QString& workspaceID, const QString& sourceID,
                             const QJsonValue& record) {
  const bool saved = saveRecord(JobRecordFile(email, workspaceID, sourceID), kJob, workspaceID, sourceID.trimmed(), record);
  // Raised only once the new file is in place, so that whoever reads the old revision after it
  // also reads the new record.
  if (saved) ++mRevision;
  return saved;
}

QByteArray QVDCache::JobRecordDigest(const QString& email, const QString& workspaceID, const QString& sourceID) const {
  const QString file = JobRecordFile(email, workspaceID, sourceID);
  QFile stored(file);
  if (file.isEmpty() || !stored.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash digest(QCryptographicHash::Sha1);
  if (!digest.addData(&stored)) return {};
  return digest.result();
}

QVDCache::FileStamp QVDCache::JobRecordStamp(const QString& email, const QString& workspaceID,
                                             const QString& sourceID) const {
  const QString file = JobRecordFile(email, workspaceID, sourceID);
  struct stat stored {};
  if (file.isEmpty() || ::stat(QFile::encodeName(file).constData(), &stored) != 0 || !S_ISREG(stored.st_mode))
    return {};
  return {qint64(stored.st_size), quint64(stored.st_ino),
          qint64(stored.st_mtim.tv_sec) * 1'000'000'000 + stored.st_mtim.tv_nsec};
}

bool QVDCache::RemoveJobRecord(const QString& email, const QString& workspaceID, const QString& sourceID) {
  if (isManifestID(sourceID)) return false;
  const QString file = JobRecordFile(email, workspaceID, sourceID);
  if (file.isEmpty() || !QFileInfo::exists(file)) return true;
  if (QFile::remove(file)) ++mRevision;
  // Another thread or copy of the program may have removed it first: what counts is that it is gone.
  return !QFileInfo::exists(file);
}

std::optional<QJsonObject> QVDCache::LoadJobRecordManifest(const QString& email, const QString& workspaceID) const {
  return loadManifest(JobRecordManifestFile(email, workspaceID), Kind::JobManifest, workspaceID, mPool);
}

bool QVDCache::SaveJobRecordManifest(const QString& email, const QString& workspaceID, const QJsonObject& manifest) {
  return saveManifest(JobRecordManifestFile(email, workspaceID), Kind::JobManifest, workspaceID, manifest);
}

std::optional<QJsonObject> QVDCache::LoadColorBarManifest(const QString& email, const QString& workspaceID) const {
  return loadManifest(userFile(mColorBarsFolder, email, workspaceID, kColorBarManifestFile), Kind::ColorBarManifest,
                      workspaceID, mPool);
}

bool QVDCache::SaveColorBarManifest(const QString& email, const QString& workspaceID, const QJsonObject& manifest) {
  return saveManifest(userFile(mColorBarsFolder, email, workspaceID, kColorBarManifestFile), Kind::ColorBarManifest,
                      workspaceID, manifest);
}

// --- Catalogue libraries -----------------------------------------------------------------------

QString QVDCache::ManagedLibraryFolder(const QString& libraryID) const {
  const QString name = SafePathComponent(libraryID);
  if (mManagedLibrariesFolder.isEmpty() || name.isEmpty()) return {};
  return child(mManagedLibrariesFolder, name);
}

QString QVDCache::ManagedLibraryVersionsFolder(const QString& libraryID) const {
  return child(ManagedLibraryFolder(libraryID), QStringLiteral("Versions"));
}

bool QVDCache::MakeManagedLibraryFolder(const QString& libraryID) const {
  return !madeFolder(ManagedLibraryVersionsFolder(libraryID)).isEmpty();
}

QStringList QVDCache::GeneratedLibraryFiles() const {
  QStringList files;
  if (mManagedLibrariesFolder.isEmpty()) return files;
  for (const QFileInfo& library : QDir(mManagedLibrariesFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QDir versions(child(library.absoluteFilePath(), QStringLiteral("Versions")));
    for (const QFileInfo& file : versions.entryInfoList({QStringLiteral("*.vexo")}, QDir::Files))
      files << file.absoluteFilePath();
  }
  return files;
}

QString QVDCache::ManagedLibraryFile(const QString& libraryID, const QString& checksum, const QString& fileName) const {
  const QString sum = SafePathComponent(checksum);
  const QString name = SafePathComponent(fileName);
  if (sum.isEmpty() || name.isEmpty()) return {};
  return child(ManagedLibraryFolder(libraryID), sum + QLatin1Char('-') + name);
}

QString QVDCache::ManagedLibraryGeneratedFile(const QString& libraryID, const QString& revision) const {
  const QString safeRevision = SafePathComponent(revision);
  if (safeRevision.isEmpty()) return {};
  return child(ManagedLibraryVersionsFolder(libraryID), SafePathComponent(libraryID) + QLatin1Char('-') + safeRevision + QStringLiteral(".vexo"));
}

QString QVDCache::ManagedLibraryGeneratedMarkerFile(const QString& libraryID, const QString& revision) const {
  const QString safeRevision = SafePathComponent(revision);
  if (safeRevision.isEmpty()) return {};
  return child(ManagedLibraryFolder(libraryID), QStringLiteral("generated-") + safeRevision + kCacheSuffix);
}

bool QVDCache::MarkManagedLibraryGenerated(const QString& libraryID, const QString& revision, qint64 colourCount) {
  const QString marker = ManagedLibraryGeneratedMarkerFile(libraryID, revision);
  if (marker.isEmpty() || !MakeManagedLibraryFolder(libraryID)) return false;
  JsonWriter::Object text;
  text.add(kRevisionMember, revision).add(QStringLiteral("color_count"), colourCount);
  const QByteArray json = text.toJson();
  const QString key = Key(Kind::GeneratedMarker);
  if (!writeText(json, key, marker)) return false;
  // Only a fallback for a revision whose own marker went missing: its failure costs nothing.
  writeText(json, key, child(ManagedLibraryFolder(libraryID), kLastGeneratedMarker));
  return true;
}

QStringList QVDCache::ManagedLibraryGeneratedRevisions(const QString& libraryID) const {
  const QString versions = ManagedLibraryVersionsFolder(libraryID);
  if (versions.isEmpty()) return {};
  const QString prefix = SafePathComponent(libraryID) + QLatin1Char('-');
  QStringList revisions;
  for (const QFileInfo& built : QDir(versions).entryInfoList({prefix + QStringLiteral("*.vexo")}, QDir::Files))
    revisions << built.completeBaseName().mid(prefix.size());
  return revisions;
}

void QVDCache::RemoveManagedLibraryGenerated(const QString& libraryID, const QString& revision) const {
  const QString generated = ManagedLibraryGeneratedFile(libraryID, revision);
  if (generated.isEmpty()) return;
  QFile::remove(generated + QStringLiteral("-journal"));
  if (!QFileInfo::exists(generated) || QFile::remove(generated))
    QFile::remove(ManagedLibraryGeneratedMarkerFile(libraryID, revision));
}

bool QVDCache::ManagedLibraryGeneratedIsCurrent(const QString& libraryID, const QString& revision) const {
  const QString generated = ManagedLibraryGeneratedFile(libraryID, revision);
  if (generated.isEmpty() || !QFileInfo::exists(generated)) return false;
  QString marker = ManagedLibraryGeneratedMarkerFile(libraryID, revision);
  if (marker.isEmpty() || !QFileInfo::exists(marker))
    marker = child(ManagedLibraryFolder(libraryID), kLastGeneratedMarker);
  const auto stored = readObject(marker, Key(Kind::GeneratedMarker), nullptr);  // a few bytes
  if (!stored) return false;
  // Markers of earlier versions of the program name the revision "updated_at".
  const QJsonValue named = stored->contains(kRevisionMember) ? stored->value(kRevisionMember)
                                                              : stored->value(kUpdatedAtMember);
  return named.isString() && sameText(named.toString(), revision);
}

namespace {
// The stored references document when it was saved under the revision (neither side trimmed).
std::optional<QJsonObject> referencesOf(const QString& folder, const QString& revision, WorkPool* pool) {
  auto stored = readObject(child(folder, kReferencesFile), QVDCache::Key(QVDCache::Kind::LibraryReferences), pool);
  const QJsonValue savedUnder = stored ? stored->value(kUpdatedAtMember) : QJsonValue();
  if (!savedUnder.isString() || !sameText(savedUnder.toString(), revision)) return std::nullopt;
  return stored;
}
}  // namespace

bool QVDCache::ManagedLibraryReferencesAreCurrent(const QString& libraryID, const QString& revision) const {
  return referencesOf(ManagedLibraryFolder(libraryID), revision, mPool).has_value();
}

QJsonValue QVDCache::LoadManagedLibraryReferences(const QString& libraryID, const QString& revision) const {
  const auto stored = referencesOf(ManagedLibraryFolder(libraryID), revision, mPool);
  const QJsonValue references = stored ? stored->value(QLatin1String("response")) : none();
  return isRecord(references) ? references : none();
}

bool QVDCache::SaveManagedLibraryReferences(const QString& libraryID, const QString& revision,
                                            const QJsonValue& references) {
  if (!isRecord(references) || !MakeManagedLibraryFolder(libraryID)) return false;
  JsonWriter::Object text;
  text.add(kUpdatedAtMember, revision).add(QStringLiteral("response"), references);
  return writeText(text.toJson(), Key(Kind::LibraryReferences), child(ManagedLibraryFolder(libraryID), kReferencesFile));
}

// --- The offline snapshot ------------------------------------------------------------------------

bool QVDCache::SaveSnapshot(const QJsonObject& snapshot) {
  if (mFolder.isEmpty()) return false;
  return writeFlushedText(QJsonDocument(snapshot).toJson(QJsonDocument::Compact), SnapshotKey(), child(mFolder, kSnapshotFile));
}

std::optional<QJsonObject> QVDCache::LoadSnapshot() const {
  if (mFolder.isEmpty()) return std::nullopt;
  return readObject(child(mFolder, kSnapshotFile), SnapshotKey(), mPool, Unexpanded::Left);
}

QString QVDCache::SnapshotFile() const { return child(mFolder, kSnapshotFile); }

bool QVDCache::SnapshotUnreadable() const {
  const QString file = SnapshotFile();
  if (file.isEmpty()) return false;
  if (!QFileInfo(file).isFile()) return QFileInfo(file + QStringLiteral(".damaged")).isFile();
  return !readObject(file, SnapshotKey(), mPool, Unexpanded::Left);
}

QString QVDCache::KeepUnreadableSnapshotAside() {
  const QString file = SnapshotFile();
  if (file.isEmpty() || !QFileInfo(file).isFile() || readObject(file, SnapshotKey(), mPool, Unexpanded::Left)) return {};
  return SafeFile::keepAside(file);
}
