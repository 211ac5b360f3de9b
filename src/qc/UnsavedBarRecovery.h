#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLockFile>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

class PatchSet;

// The QC panel's measurements that no save has stored yet, kept in one file of the program's
// data folder so that a quit, a crash or the session ending never costs them.
//
// Each running copy of the program claims a file of its own, "unsaved-measurements.json" or
// "unsaved-measurements-2.json" and on, as many as the disk holds, held by a lock file beside it
// for as long as it runs: two
// copies on one home never write over each other's file, and a copy never reads a file that
// another still holds. A copy that ended without letting go (a crash, a kill) leaves a stale lock
// that the next claim takes over, with the file it guarded. Where several copies left a file, the
// one kept longest ago is taken first and the others are named as waiting: each start restores
// another in turn, since a restored sheet kept again at the quit is then the newest.
class UnsavedBarRecovery {
public:
  using MetadataPair = QPair<QString, QString>;

  // What the panel holds besides the bar: the dashboard's job details, which only a save copies
  // into the bar.
  struct Entries {
    QString jobName;
    QString comment;
    QList<MetadataPair> metadata;
    // When the sheet was last measured or changed, which keeping it again (at a quit, or when
    // another sheet is taken in its place) does not move. None: the file's time stands for it.
    QDateTime measuredAt;
  };
  struct Kept {
    std::shared_ptr<PatchSet> bar;
    Entries entries;
  };
  // Another copy's file that no running copy holds, left for later.
  struct Waiting {
    QString file;
    QString jobName;  // as the dashboard held it; may be empty
    QDateTime keptAt;  // when the sheet was measured, as Found::keptAt
    // What tells two sheets of one job apart: their bar's name (may be empty) and patches.
    QString barName;
    qsizetype patches = 0;
    qsizetype measured = 0;
  };
  // What a claim found in its file.
  struct Found {
    std::optional<Kept> kept;  // none: no file, or a damaged one
    QDateTime keptAt;          // when the sheet was measured; for an older record, the file's time
    QString damagedFile;       // the damaged file, empty when none was found
    QString keptAside;         // where the damaged file went; empty when it could not be moved
    QList<Waiting> waiting;    // the other files left by copies no longer running, oldest first
  };

  explicit UnsavedBarRecovery(const QString& folder);

  // Claims a file, preferring one that a copy no longer running left behind, else the first free
  // one, and reads what it holds. A damaged file is kept aside. False when the folder is unusable
  // or no lock file can be written there (a full disk: the system's reason is noted in
  // WriteFailure): then nothing is kept until a later claim succeeds.
  bool claim(Found& found);
  // Claims the first file that neither exists nor is held, reading nothing: for a copy that could
  // claim none at its start, or moves on from the file it kept. False as claim is.
  bool claimFree();
  // Lets go of the file claimed, as it stands, so that the next start restores it (or offers it),
  // and claims a free one for what comes next. Without a free one nothing is claimed: the next
  // keep claims again.
  void moveOn();
  // Lets go of the file claimed and claims a waiting one instead (the user asked for it), which
  // it reads as claim does. False, with the old claim given up, when another copy took it meanwhile.
  bool claimWaiting(const QString& file, Found& found);
  bool claimed() const { return mLock != nullptr; }
  const QString& file() const { return mFile; }
  const QString& folder() const { return mFolder; }
  // The sheets kept in the folder beside the one claimed that no running copy holds, as a claim
  // would name them.
  QList<Waiting> waiting() const { return waitingBeside(mFile); }

  // The whole record in the file, through the safe write: a failure (a full disk) keeps the
  // previous file and answers false.
  bool keep(PatchSet& bar, const Entries& entries);
  // Nothing left to keep: the file goes.
  void forget();

  // The record's bytes, and the bar and entries read back from them; none when unreadable.
  static QByteArray record(PatchSet& bar, const Entries& entries);
  static std::optional<Kept> read(const QByteArray& bytes);

private:
  QString slotFile(int slot) const;
  // The slots whose files are in the folder, ascending; and how many slots at most can be taken
  // (each taken slot has its file or its lock there), so that the search for a free one ends.
  QList<int> keptSlots() const;
  int slotsInUseAtMost() const;
  // The slot's lock, taken; none when another copy holds it or it cannot be written (then
  // `unwritable` is set and the system's error noted).
  std::unique_ptr<QLockFile> tryLockSlot(int slot, bool& unwritable) const;
  static void warnNoneClaimed(const QString& folder, bool unwritable);
  Found readClaimed() const;
  QList<Waiting> waitingBeside(const QString& claimedFile) const;

  QString mFolder;
  QString mFile;
  std::unique_ptr<QLockFile> mLock;
};
