// The colours of a library: name tests, adding one or a batch, updating, renaming, deleting,
// keeping the table and the list in step. For a portal-backed library the portal steps
// (SpotColorLibraryPortalColors.cpp) come first.

#include <QJsonDocument>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/T7NExtensions.h"

namespace {

// Serves two refusals in UpdateColorConfirmed: a colour of a kind that cannot be stored, and an
// exception that carries no text of its own.
const QString kCouldNotUpdate = QStringLiteral("The color could not be updated.");

}  // namespace

// Must accept the same kinds as colourJson. A kind added to one and not to the other would pass
// this test and then fail in insertRow or rewriteRow, or the reverse.
bool SpotColorLibrary::storable(const CMColor& colour) {
  return dynamic_cast<const cmSpectral*>(&colour) || dynamic_cast<const CMLab*>(&colour);
}

// Returns nullopt for any other kind of colour, which the row writers take as a refusal before
// they touch the database.
std::optional<QJsonObject> SpotColorLibrary::colourJson(const CMColor& colour) {
  if (const auto* spectral = dynamic_cast<const cmSpectral*>(&colour)) return spectral->toJson();
  if (const auto* lab = dynamic_cast<const CMLab*>(&colour)) return lab->toJson();
  return std::nullopt;
}

// Names are equal when their nameKey is. During a batch the key set answers instead of a scan of
// the list, so it is right only as long as appendAdded enters each colour it appends.
bool SpotColorLibrary::hasColorWithName(const QString& colourName) const {
  const QString key = LibraryFiles::nameKey(colourName);
  if (mBatch) return mBatch->names.contains(key);
  for (const std::shared_ptr<CMColor>& colour : Colors) {
    if (colour && LibraryFiles::nameKey(colour->name) == key) return true;
  }
  return false;
}

bool SpotColorLibrary::CanAddSpot(const std::shared_ptr<const CMColor>& colour) const {
  if (!colour || LibraryFiles::nameKey(colour->name).isEmpty()) return false;
  return !hasColorWithName(colour->name);
}

// Reads the table rather than the list, and passes over the colour's own row by id, so its present
// name does not count as taken. A database that is closed or fails to answer means no.
bool SpotColorLibrary::CanRenameSpot(const std::shared_ptr<const CMColor>& colour, const QString& newName) {
  if (!colour || !db) return false;
  const QString key = LibraryFiles::nameKey(newName);
  try {
    // Compared here rather than in SQL: SQLite folds ASCII letters only, and LIKE would take
    // "%" and "_" in a name for patterns.
    Sqlite::Statement rows = db->prepare(QStringLiteral("select id, name from colors"));
    while (rows.step()) {
      if (rows.columnText(0) == colour->GUID) continue;
      if (LibraryFiles::nameKey(rows.columnText(1)) == key) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SpotColorLibrary::addColor(const std::shared_ptr<CMColor>& colour) {
  // Cleared before the first check, so a refused add leaves no name from an earlier one behind.
  lastAddedColorName.clear();
  if (!mayChange()) return false;
  if (!colour || !storable(*colour) || !reopenIfClosed()) return false;
  try {
    // This changes the caller's object, so the name found here is also the one that goes to the
    // portal, the row and the list.
    giveUniqueName(*colour);
    // giveUniqueName has just found a free name, so what is refused here is a name whose key is
    // empty.
    if (!CanAddSpot(colour)) return false;
    // The portal assigns the id, so this branch leaves before a local one is made. addPortalColour
    // writes the row and appends to the list itself.
    if (isPortalBacked()) return addPortalColour(colour);
    // A colour keeps the id it came with unless a row already has it; sharing one would make
    // storedRow and deleteRow, which search by id, hit the wrong row.
    if (colour->GUID.isEmpty() || rowCarriesID(colour->GUID)) colour->GUID = T7NExtensions::GUID();
    // The row goes in before the list entry, so a failed insert leaves the list as it was.
    if (!insertRow(*colour)) return false;
    appendAdded(colour);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// All or nothing: returns the number added, or -1 with the reason in error. With 10 colours in the
// list and a batch of 5 whose third fails, the list has grown to 12; undo rolls back the two rows
// and cuts the list to 10 again.
qint64 SpotColorLibrary::AddColorsToLocalCache(const QList<std::shared_ptr<CMColor>>& colours, QString& error) {
  error.clear();
  if (isPortalBacked()) {
    error = QStringLiteral("Portal library colors must be imported through the Portal.");
    return -1;
  }
  if (!reopenIfClosed()) {
    error = QStringLiteral("The local library cache is unavailable.");
    return -1;
  }
  if (colours.isEmpty()) return 0;
  const qsizetype before = Colors.size();
  std::optional<Sqlite::Transaction> transaction;
  // Whatever ends the batch early: the transaction rolls back as it goes, the list is trimmed.
  const auto undo = [&] {
    transaction.reset();
    // Without this, later name and id tests would go on being answered from the index of a batch
    // that was rolled back.
    mBatch.reset();
    Colors.resize(before);
  };
  try {
    transaction.emplace(*db);
    beginBatchIndex();
    for (const std::shared_ptr<CMColor>& colour : colours) {
      if (addColor(colour)) continue;
      error = LastMutationError.isEmpty() ? QStringLiteral("A color could not be written to the local library cache.")
                                          : LastMutationError;
      undo();
      return -1;
    }
    // Commit can throw too. The index and the old size are still at hand then, and the catch below
    // undoes the batch like any other failure.
    transaction->commit();
    mBatch.reset();
    return Colors.size() - before;
  } catch (const std::exception& failure) {
    undo();
    error = LibraryFiles::messageOf(failure);
    if (error.isEmpty()) error = QStringLiteral("The local library cache could not be completed.");
    return -1;
  }
}

bool SpotColorLibrary::UpdateColorConfirmed(const std::shared_ptr<CMColor>& colour) {
  if (!mayChange()) return false;
  if (!colour || colour->GUID.trimmed().isEmpty() || !listHoldsGUID(colour->GUID) || !reopenIfClosed()) return false;
  try {
    // Read before anything is changed: updateOnPortal compares the colour with the stored name and
    // data, and the rowid fixes which row is rewritten.
    const std::optional<StoredRow> row = storedRow(colour->GUID);
    if (!row) return false;
    if (isPortalBacked() && !updateOnPortal(*colour, *row)) return false;
    // For a portal-backed library updateOnPortal has already refused such a colour with its own
    // message, so in effect this check speaks for local libraries.
    if (!storable(*colour)) {
      LastMutationError = kCouldNotUpdate;
      return false;
    }
    // The object may have been closed during the portal call, hence the second reopen. The type is
    // written as well, since the colour may have turned from spectral to Lab, 0 to 1.
    if (!reopenIfClosed() || !rewriteRow(row->rowid, *colour, true)) {
      if (isPortalBacked())
        reportPortalStepWithoutCache(QStringLiteral(
            "The color was updated on the portal, but the local cache could not be updated. Synchronization will refresh it."));
      return false;
    }
    if (isPortalBacked()) tellListsContentChanged();
    return true;
  } catch (const std::exception& failure) {
    LastMutationError = LibraryFiles::messageOf(failure);
    if (LastMutationError.isEmpty()) LastMutationError = kCouldNotUpdate;
    return false;
  }
}

void SpotColorLibrary::updateColor(const std::shared_ptr<CMColor>& colour) { UpdateColorConfirmed(colour); }

bool SpotColorLibrary::RenameColor(const std::shared_ptr<CMColor>& colour, const QString& newName) {
  if (!mayChange()) return false;
  try {
    // A null colour, a library that does not reopen and a missing row all end as nullopt; the
    // order of the tests keeps the null pointer from being followed.
    const std::optional<StoredRow> row = colour && reopenIfClosed() ? storedRow(colour->GUID) : std::nullopt;
    if (!row) return false;
    if (isPortalBacked() && !renameOnPortal(*colour, newName)) return false;
    // Set after the portal has agreed, so its refusal leaves the old name, and before rewriteRow,
    // which takes both the name column and the JSON from the object.
    colour->name = newName;
    if (!reopenIfClosed() || !rewriteRow(row->rowid, *colour, false)) return false;
    if (isPortalBacked()) tellListsContentChanged();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SpotColorLibrary::DeleteColor(const std::shared_ptr<CMColor>& colour) {
  if (!mayChange()) return false;
  if (!colour || !reopenIfClosed()) return false;
  if (isPortalBacked() && !deleteOnPortal(*colour)) return false;
  // The portal's answer may have come while a list closed this object.
  if (!reopenIfClosed() || !deleteRow(*colour)) {
    if (isPortalBacked())
      reportPortalStepWithoutCache(QStringLiteral(
          "The color was removed from the portal, but the local cache could not be updated. Synchronization will refresh it."));
    return false;
  }
  for (qsizetype index = 0; index < Colors.size(); ++index) {
    // Matched by pointer, not by id or name. The loop stops at the first match, as removal shifts
    // the indexes after it.
    if (Colors[index] == colour) {
      Colors.removeAt(index);
      break;
    }
  }
  if (isPortalBacked()) tellListsContentChanged();
  return true;
}

// --- Rows --------------------------------------------------------------------------------------

void SpotColorLibrary::giveUniqueName(CMColor& colour) const {
  const QString base = colour.name.trimmed();
  QString candidate = base;
  // The number is added to the base, not to the last candidate: with "Red" and "Red 2" taken, the
  // result is "Red 3", not "Red 2 2". Two colours named "Red" in one batch become "Red" and "Red
  // 2", because the batch index already holds the first.
  for (qint64 number = 2; hasColorWithName(candidate); ++number)
    candidate = base + QLatin1Char(' ') + QString::number(number);
  colour.name = candidate;
}

// Call this once the row is written. It is the shared last step of local and portal adds, and
// keeps the batch index level with the list.
void SpotColorLibrary::appendAdded(const std::shared_ptr<CMColor>& colour) {
  Colors.append(colour);
  lastAddedColorName = colour->name;
  if (mBatch) {
    mBatch->names.insert(LibraryFiles::nameKey(colour->name));
    mBatch->ids.insert(colour->GUID);
  }
}

void SpotColorLibrary::beginBatchIndex() {
  BatchIndex index;
  // Names come from the list and ids from the table, the same sources that hasColorWithName and
  // rowCarriesID use outside a batch.
  for (const std::shared_ptr<CMColor>& colour : Colors) {
    if (colour) index.names.insert(LibraryFiles::nameKey(colour->name));
  }
  // Read inside the batch's transaction, which keeps other writers out until it ends.
  Sqlite::Statement ids = db->prepare(QStringLiteral("select id from colors"));
  while (ids.step()) index.ids.insert(ids.columnText(0));
  // Installed last, so a read that throws leaves no half-filled index in use.
  mBatch = std::move(index);
}

// Database errors are not caught here; they reach addColor, which reports the add as failed.
bool SpotColorLibrary::rowCarriesID(const QString& id) {
  if (mBatch) return mBatch->ids.contains(id);
  Sqlite::Statement row = db->prepare(QStringLiteral("select 1 from colors where id = ? limit 1"));
  return row.bindText(1, id).step();
}

bool SpotColorLibrary::listHoldsGUID(const QString& id) const {
  for (const std::shared_ptr<CMColor>& colour : Colors) {
    if (colour && colour->GUID.compare(id, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// If several rows share an id, the lowest rowid is taken, so repeated calls agree. No such row and
// a failed query both give nullopt.
std::optional<SpotColorLibrary::StoredRow> SpotColorLibrary::storedRow(const QString& id) {
  if (!db) return std::nullopt;
  try {
    Sqlite::Statement row =
        db->prepare(QStringLiteral("select rowid, name, data from colors where id = ? order by rowid limit 1"));
    if (!row.bindText(1, id).step()) return std::nullopt;
    return StoredRow{row.columnInt64(0), row.columnText(1), row.columnText(2)};
  } catch (const Sqlite::SqliteException&) {
    return std::nullopt;
  }
}

bool SpotColorLibrary::insertRow(const CMColor& colour) {
  const std::optional<QJsonObject> json = colourJson(colour);
  if (!json) return false;
  try {
    db->prepare(QStringLiteral("insert into colors (id, name, data, type) values (?, ?, ?, ?)"))
        .bindText(1, colour.GUID)
        .bindText(2, colour.name)
        .bindUtf8(3, QJsonDocument(*json).toJson(QJsonDocument::Compact))
        .bindInt64(4, dynamic_cast<const CMLab*>(&colour) ? 1 : 0)
        .step();
    return true;
  } catch (const Sqlite::SqliteException&) {
    return false;
  }
}

// Finds the row by rowid and leaves its id column alone. True means the statement ran, not that a
// row matched.
bool SpotColorLibrary::rewriteRow(qint64 rowid, const CMColor& colour, bool withType) {
  const std::optional<QJsonObject> json = colourJson(colour);
  if (!json) return false;
  try {
    Sqlite::Statement update = db->prepare(withType ? QStringLiteral("update colors set name = ?, data = ?, type = ? where rowid = ?")
                                                    : QStringLiteral("update colors set name = ?, data = ? where rowid = ?"));
    update.bindText(1, colour.name).bindUtf8(2, QJsonDocument(*json).toJson(QJsonDocument::Compact));
    if (withType) update.bindInt64(3, dynamic_cast<const CMLab*>(&colour) ? 1 : 0);
    // The rowid is the last placeholder, so its position moves: fourth when the type is bound
    // third, otherwise third.
    update.bindInt64(withType ? 4 : 3, rowid).step();
    return true;
  } catch (const Sqlite::SqliteException&) {
    return false;
  }
}

bool SpotColorLibrary::deleteRow(const CMColor& colour) {
  try {
    // By its id, which a rename in memory does not change. A colour without one can only be
    // told by its name as well, lest every row without an id go with it.
    if (!colour.GUID.trimmed().isEmpty()) {
      // Removes all rows with this id, and succeeds as well when there are none.
      db->prepare(QStringLiteral("delete from colors where id = ?")).bindText(1, colour.GUID).step();
    } else {
      db->prepare(QStringLiteral("delete from colors where id = ? and name = ?"))
          .bindText(1, colour.GUID)
          .bindText(2, colour.name)
          .step();
    }
    return true;
  } catch (const Sqlite::SqliteException&) {
    return false;
  }
}
