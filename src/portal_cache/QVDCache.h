#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <optional>

#include "portal_cache/HistoryValues.h"

class WorkPool;

// The portal's store on disk, the folder "Portal" in the application data folder:
//   Color Bars/<user>/<workspace>/<source id>.cache         colour-bar records
//   Color Bars/<user>/<workspace>/catalogue.manifest        the colour-bar catalogue last settled
//   Job Records/<user>/<workspace>/<source id>.cache        measured-job records
//   Job Records/<user>/<workspace>/manifest.cache           the job manifest
//   QC History/<user>/<workspace>/<capture id>.cache        QC-history records
//   QC History/<user>/<workspace>/cloud-history.values      the cloud history values last collected
//   Managed Libraries/<library>/<checksum>-<file name>      downloaded artifacts
//   Managed Libraries/<library>/references.cache            the library's reference list
//   Managed Libraries/<library>/Versions/<library>-<revision>.vexo   generated library files
//   Managed Libraries/<library>/generated[-<revision>].cache        markers of what was generated
//   workspace-access.cache                                  the offline snapshot
// <user> is the SHA-256 of the e-mail address (trimmed, lower-cased) in hexadecimal; every other
// component is made safe (SafePathComponent). Each document is JSON text enciphered with its
// kind's key (a setting), written whole through T7NPrivacy::WriteFile, which replaces a file only
// once the new text is on disk: a reader on another thread or in another copy of the program
// finds the old document or the new one, never a torn one.
//
// The cache holds nothing in memory but its folders and the outlines of the job records it was
// asked for (LoadJobRecordOutline). It never throws: a failure comes back as nothing or false.
// Every operation may be called from any thread.
//
// The shell makes the program's cache beside its portal state with the program's pool, on which a
// large document's deciphering and the kept history values' expansion are split; a cache made
// without one (a tool's, a test's that only asks where a file lies) reads on the asking thread.
class QVDCache {
public:
  // Creates the folders; when one cannot be made, every folder stays unset and the operations
  // that need one give nothing. The pool, when given, outlives the cache.
  explicit QVDCache(WorkPool* pool = nullptr);

  // "Portal" and its kind folders; empty when unavailable.
  QString Folder() const { return mFolder; }
  QString ManagedLibrariesFolder() const { return mManagedLibrariesFolder; }
  QString ColorBarsFolder() const { return mColorBarsFolder; }
  QString JobRecordsFolder() const { return mJobRecordsFolder; }
  QString QCHistoryFolder() const { return mQCHistoryFolder; }

  // --- Per-user documents ------------------------------------------------------------------
  // Ids are trimmed (a capture id also lower-cased); an empty e-mail, workspace id or id gives
  // nothing. A loaded record is an object or an array, as saved; an undefined value means none.

  QJsonValue LoadQCHistoryRecord(const QString& email, const QString& workspaceID, const QString& captureID) const;
  bool SaveQCHistoryRecord(const QString& email, const QString& workspaceID, const QString& captureID,
                           const QJsonValue& record);
  QJsonValue LoadColorBarRecord(const QString& email, const QString& workspaceID, const QString& sourceID) const;
  bool SaveColorBarRecord(const QString& email, const QString& workspaceID, const QString& sourceID,
                          const QJsonValue& record);
  // A job record's id is a job id; "manifest" is refused, since the manifest has that file.
  QJsonValue LoadJobRecord(const QString& email, const QString& workspaceID, const QString& sourceID) const;
  bool SaveJobRecord(const QString& email, const QString& workspaceID, const QString& sourceID, const QJsonValue& record);
  // A digest of the job record's file as it lies on disk, read but not deciphered; empty when
  // there is none. Equal digests stand for the same stored record, so what was decoded from it
  // may be kept.
  QByteArray JobRecordDigest(const QString& email, const QString& workspaceID, const QString& sourceID) const;
  // How the job record's file lies on disk, told without reading it: its file number, size and
  // modification time; the default when there is none. Every write replaces the file with a new
  // one, which the file number tells apart even when size and time match (the file system's clock
  // moves in steps of milliseconds), so a digest taken under one stamp stands while the stamp
  // stays.
  struct FileStamp {
    qint64 size = -1;
    quint64 inode = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
  };
  FileStamp JobRecordStamp(const QString& email, const QString& workspaceID, const QString& sourceID) const;
  // The job record with the patches of its job snapshot each left as null: they are nearly all of
  // its 100-200 KB, and a check of the record only counts them. Kept with the stamp of the file
  // it was read from, so that a record checked again costs a look at the stamp; a file written
  // since, here or by another copy of the program, is read again. Non-objects come as loaded.
  QJsonValue LoadJobRecordOutline(const QString& email, const QString& workspaceID, const QString& sourceID) const;
  // True when no such record remains (also when there never was one).
  bool RemoveJobRecord(const QString& email, const QString& workspaceID, const QString& sourceID);
  std::optional<QJsonObject> LoadJobRecordManifest(const QString& email, const QString& workspaceID) const;
  bool SaveJobRecordManifest(const QString& email, const QString& workspaceID, const QJsonObject& manifest);
  // The cloud history values last collected for the account's workspace, kept for the next run
  // to check against the portal rather than read again job by job. Beside the QC-history records
  // under a name none of theirs can have; none when missing, damaged or of another workspace.
  std::optional<QVDPortal::HistoryValues> LoadHistoryValues(const QString& email, const QString& workspaceID) const;
  bool SaveHistoryValues(const QString& email, const QString& workspaceID, const QVDPortal::HistoryValues& values);
  // When the kept values were last written and their length, so that values read from them can
  // tell whether they still stand for the file; none while there is no file.
  std::optional<std::pair<qint64, qint64>> HistoryValuesStamp(const QString& email, const QString& workspaceID) const;
  std::optional<QJsonObject> LoadColorBarManifest(const QString& email, const QString& workspaceID) const;
  bool SaveColorBarManifest(const QString& email, const QString& workspaceID, const QJsonObject& manifest);

  // --- Catalogue libraries (shared by every user of the computer) ----------------------------

  // The paths below make nothing on disk: asking where a file belongs (as the sync's estimate
  // does for every listed library) must leave no folder behind. A writer makes the library's
  // folders first with MakeManagedLibraryFolder.
  // Where the artifact belongs (it need not exist); empty when an id cannot be formed.
  QString ManagedLibraryFile(const QString& libraryID, const QString& checksum, const QString& fileName) const;
  // "Versions/<library>-<revision>.vexo" of the library (it need not exist); empty when it cannot be formed.
  QString ManagedLibraryGeneratedFile(const QString& libraryID, const QString& revision) const;
  // Makes the library's folder and its "Versions" folder when missing; false when they cannot be made.
  bool MakeManagedLibraryFolder(const QString& libraryID) const;
  // Every library file built so far, of every library and revision ("Versions/*.vexo").
  QStringList GeneratedLibraryFiles() const;
  // True while the generated file of the revision exists and its marker (or, without one, the
  // last marker written) names that revision.
  bool ManagedLibraryGeneratedIsCurrent(const QString& libraryID, const QString& revision) const;
  bool MarkManagedLibraryGenerated(const QString& libraryID, const QString& revision, qint64 colourCount);
  // The revisions whose generated files the library's "Versions" folder holds, as their file
  // names spell them (SafePathComponent).
  QStringList ManagedLibraryGeneratedRevisions(const QString& libraryID) const;
  // Removes the revision's generated file with its journal, and its marker once the file is gone.
  void RemoveManagedLibraryGenerated(const QString& libraryID, const QString& revision) const;
  bool ManagedLibraryReferencesAreCurrent(const QString& libraryID, const QString& revision) const;
  // The stored list when it was saved under exactly that revision.
  QJsonValue LoadManagedLibraryReferences(const QString& libraryID, const QString& revision) const;
  bool SaveManagedLibraryReferences(const QString& libraryID, const QString& revision, const QJsonValue& references);

  // --- The offline snapshot -------------------------------------------------------------------

  bool SaveSnapshot(const QJsonObject& snapshot);
  // The stored snapshot, or nothing when missing, blank, unreadable under the key or not an object.
  std::optional<QJsonObject> LoadSnapshot() const;
  // The snapshot's file is there but does not read as one (cut short, changed, or blank), or one
  // that did not was kept aside and none has been saved since.
  bool SnapshotUnreadable() const;
  // Keeps a snapshot file that does not read aside as "….damaged", as other damaged files are:
  // the path it was kept as; empty when none was to be kept or it could not be moved.
  QString KeepUnreadableSnapshotAside();
  QString SnapshotFile() const;

  // Rises with every record saved or removed by this program, so that what was derived from the
  // cache can be kept while it stays.
  qint64 Revision() const { return mRevision.load(); }

  // --- The cipher keys: settings with the program's defaults -----------------------------------
  enum class Kind {
    QCHistoryRecord,
    ColorBarRecord,
    ColorBarManifest,
    JobRecord,
    JobManifest,
    Snapshot,
    LibraryReferences,
    GeneratedMarker
  };
  static QString Key(Kind kind);
  static void setKey(Kind kind, const QString& key);
  // Every key back to its default (tests).
  static void resetKeys();
  // The snapshot's key, as earlier callers name it.
  static QString SnapshotKey() { return Key(Kind::Snapshot); }
  static void setSnapshotKey(const QString& key) { setKey(Kind::Snapshot, key); }

  // Trimmed; each of / \ : ? * " < > | becomes "_", and a text of dots only has each dot
  // replaced, so no component names its own folder or the one above.
  static QString SafePathComponent(const QString& text);

private:
  QString QCHistoryRecordFile(const QString& email, const QString& workspaceID, const QString& captureID) const;
  QString ColorBarRecordFile(const QString& email, const QString& workspaceID, const QString& sourceID) const;
  QString JobRecordFile(const QString& email, const QString& workspaceID, const QString& sourceID) const;
  QString JobRecordManifestFile(const QString& email, const QString& workspaceID) const;
  QString HistoryValuesFile(const QString& email, const QString& workspaceID) const;
  QString ManagedLibraryFolder(const QString& libraryID) const;
  QString ManagedLibraryVersionsFolder(const QString& libraryID) const;
  QString ManagedLibraryGeneratedMarkerFile(const QString& libraryID, const QString& revision) const;

  WorkPool* const mPool;
  QString mFolder;
  QString mManagedLibrariesFolder;
  QString mColorBarsFolder;
  QString mJobRecordsFolder;
  QString mQCHistoryFolder;
  std::atomic<qint64> mRevision{0};

  struct KeptOutline {
    FileStamp stamp;
    QJsonObject outline;
  };
  mutable std::mutex mOutlinesMutex;
  mutable QHash<QString, KeptOutline> mOutlines;  // by e-mail, workspace and id
};
