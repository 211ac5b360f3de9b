// The stand-in portal's library content as the content sync reads it: pages of a colour
// library's colours, a managed library's colour references per measurement condition, and the
// artifact files the download listener serves.
#include <QJsonDocument>

#include "PortalStandInStore.h"

namespace {

// Expects the JSON text in column 0 and runs the statement to its end. Text that does not parse to
// an object becomes an empty object, so the list still has one entry per row.
QJsonArray objectsOf(Sqlite::Statement& statement) {
  QJsonArray list;
  while (statement.step()) list.append(QJsonDocument::fromJson(statement.columnText(0).toUtf8()).object());
  return list;
}

}  // namespace

// Walks the list that libraries() returns for the kind and takes the first entry whose id matches
// without regard to case.
std::optional<QJsonObject> PortalStandInStore::listedLibrary(const QString& workspaceID, const QString& kind,
                                                             const QString& libraryID) {
  for (const QJsonValue& entry : libraries(workspaceID, kind)) {
    const QJsonObject library = entry.toObject();
    if (library.value("library_id").toString().compare(libraryID, Qt::CaseInsensitive) == 0) return library;
  }
  return std::nullopt;
}

// Limit 100 with offset 200 gives the 201st to 300th colour; an offset past the end gives an empty
// array. Ordering by rowid keeps successive pages from overlapping while the table is unchanged.
QJsonArray PortalStandInStore::colorsPage(const QString& workspaceID, const QString& libraryID, qint64 offset,
                                          qint64 limit) {
  auto statement = mDb->prepare(QStringLiteral(
      "SELECT body FROM colors WHERE lower(workspace_id) = lower(?) AND lower(library_id) = lower(?)"
      " ORDER BY rowid LIMIT ? OFFSET ?"));
  // The SQL takes the limit before the offset, the reverse of the parameter order.
  statement.bindText(1, workspaceID).bindText(2, libraryID).bindInt64(3, limit).bindInt64(4, offset);
  return objectsOf(statement);
}

qint64 PortalStandInStore::colorCount(const QString& workspaceID, const QString& libraryID) {
  // Uses the same filter as colorsPage(), so that the total agrees with what paging through the
  // library yields.
  auto statement = mDb->prepare(QStringLiteral(
      "SELECT COUNT(*) FROM colors WHERE lower(workspace_id) = lower(?) AND lower(library_id) = lower(?)"));
  statement.bindText(1, workspaceID).bindText(2, libraryID);
  return statement.step() ? statement.columnInt64(0) : 0;
}

void PortalStandInStore::addReferences(const QString& workspaceID, const QString& libraryID, const QString& condition,
                                       const QJsonArray& references) {
  // New rows continue after the stored ones: with 3 references present, two more get positions 3
  // and 4. This relies on positions running from 0 without gaps.
  const qint64 first = referenceCount(workspaceID, libraryID, condition);
  Sqlite::Transaction transaction(*mDb);
  for (qsizetype i = 0; i < references.size(); ++i) {
    // Ids are stored in lower case and the condition in upper case. references() and
    // referenceCount() fold only their arguments, so they would miss rows written otherwise.
    mDb->prepare(QStringLiteral("INSERT INTO managed_references (workspace_id, library_id, condition, position, body)"
                                " VALUES (lower(?), lower(?), upper(?), ?, ?)"))
        .bindText(1, workspaceID)
        .bindText(2, libraryID)
        .bindText(3, condition)
        .bindInt64(4, first + i)
        .bindText(5, QString::fromUtf8(QJsonDocument(references[i].toObject()).toJson(QJsonDocument::Compact)))
        .step();
  }
  transaction.commit();
}

QJsonArray PortalStandInStore::references(const QString& workspaceID, const QString& libraryID,
                                          const QString& condition, qint64 offset, qint64 limit) {
  auto statement = mDb->prepare(QStringLiteral(
      "SELECT body FROM managed_references WHERE workspace_id = lower(?) AND library_id = lower(?)"
      " AND condition = upper(?) ORDER BY position LIMIT ? OFFSET ?"));
  statement.bindText(1, workspaceID).bindText(2, libraryID).bindText(3, condition);
  statement.bindInt64(4, limit).bindInt64(5, offset);
  return objectsOf(statement);
}

// Also gives addReferences() its next position, so it must count by the same three keys.
qint64 PortalStandInStore::referenceCount(const QString& workspaceID, const QString& libraryID,
                                          const QString& condition) {
  auto statement = mDb->prepare(QStringLiteral(
      "SELECT COUNT(*) FROM managed_references WHERE workspace_id = lower(?) AND library_id = lower(?)"
      " AND condition = upper(?)"));
  statement.bindText(1, workspaceID).bindText(2, libraryID).bindText(3, condition);
  return statement.step() ? statement.columnInt64(0) : 0;
}

void PortalStandInStore::setArtifactFile(const QString& downloadName, const QByteArray& bytes) {
  // Replacing relies on the name being unique in the table; otherwise a second call would add a
  // row.
  mDb->prepare(QStringLiteral("INSERT OR REPLACE INTO artifact_files (name, bytes) VALUES (?, ?)"))
      .bindText(1, downloadName)
      .bindBlob(2, bytes)
      .step();
}

std::optional<QByteArray> PortalStandInStore::artifactFile(const QString& downloadName) {
  auto statement = mDb->prepare(QStringLiteral("SELECT bytes FROM artifact_files WHERE name = ?"));
  statement.bindText(1, downloadName);
  // An unknown name gives no value, which a caller can tell from a stored file of zero bytes.
  if (!statement.step()) return std::nullopt;
  return statement.columnBlob(0);
}
