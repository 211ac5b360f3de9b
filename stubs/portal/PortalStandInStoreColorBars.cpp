// The stand-in portal's colour bars, kept in the data file so that a restarted stand-in still
// has them (PROTOCOL.md, "Colour bars").
#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

#include "PortalStandInStore.h"

namespace {

// Made on first use, so that a data file written before colour bars existed gains the table.
void ensureTable(Sqlite::Connection& db) {
  // The whole record lives as JSON in body; the other columns repeat its ids only so that the
  // queries can match and key on them. They hold lower-cased text, which is what lets the look-ups
  // compare letter case aside.
  db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS color_bars (workspace_id TEXT NOT NULL,"
                         " color_bar_id TEXT NOT NULL, source_app TEXT NOT NULL, source_id TEXT NOT NULL,"
                         " body TEXT NOT NULL, PRIMARY KEY (workspace_id, color_bar_id))"));
}

QString jsonText(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Steps the bound statement once and reads its column 0, so the query passed in must select body
// first. No row gives none, while a body that does not parse as JSON gives an empty object.
std::optional<QJsonObject> firstRecord(Sqlite::Statement& statement) {
  if (!statement.step()) return std::nullopt;
  return QJsonDocument::fromJson(statement.columnText(0).toUtf8()).object();
}

QString timestamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

}  // namespace

QList<QJsonObject> PortalStandInStore::colorBars(const QString& workspaceID) {
  // Each look-up makes sure of the table before it prepares its query, because SQLite refuses to
  // prepare a statement that names a missing table.
  ensureTable(*mDb);
  // The rowid order is the order of creation: an insert takes a rowid after the highest one, and
  // an edit updates its row in place.
  auto statement =
      mDb->prepare(QStringLiteral("SELECT body FROM color_bars WHERE workspace_id = lower(?) ORDER BY rowid"));
  statement.bindText(1, workspaceID.trimmed());
  QList<QJsonObject> records;
  while (statement.step()) records << QJsonDocument::fromJson(statement.columnText(0).toUtf8()).object();
  return records;
}

std::optional<QJsonObject> PortalStandInStore::colorBar(const QString& workspaceID, const QString& colorBarID) {
  ensureTable(*mDb);
  auto statement = mDb->prepare(
      QStringLiteral("SELECT body FROM color_bars WHERE workspace_id = lower(?) AND color_bar_id = lower(?)"));
  statement.bindText(1, workspaceID.trimmed()).bindText(2, colorBarID.trimmed());
  return firstRecord(statement);
}

std::optional<QJsonObject> PortalStandInStore::colorBarOfSource(const QString& workspaceID, const QString& sourceApp,
                                                                const QString& sourceID) {
  ensureTable(*mDb);
  auto statement = mDb->prepare(QStringLiteral(
      "SELECT body FROM color_bars WHERE workspace_id = lower(?) AND source_app = lower(?) AND source_id = lower(?)"));
  // Trimmed here as addColorBar trims before storing; lower() in the query then folds the case, in
  // ASCII letters only.
  statement.bindText(1, workspaceID.trimmed()).bindText(2, sourceApp.trimmed()).bindText(3, sourceID.trimmed());
  return firstRecord(statement);
}

QJsonObject PortalStandInStore::addColorBar(const QString& workspaceID, const QJsonObject& members,
                                            const QString& createdBy) {
  ensureTable(*mDb);
  // The record keeps the letter case of "source_id" while its column is folded: " Ab-1 " is
  // returned as "Ab-1" and matched as "ab-1". "source_app" is lower-cased in both. Without a
  // "definition" among the members, the record has no such key.
  const QJsonObject record{{"workspace_id", workspaceID.trimmed()},
                           {"color_bar_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {"source_app", members.value("source_app").toString().trimmed().toLower()},
                           {"source_id", members.value("source_id").toString().trimmed()},
                           {"revision", 1},
                           {"display_name", members.value("display_name").toString().trimmed()},
                           {"created_by", createdBy},
                           {"updated_at", timestamp()},
                           {"definition", members.value("definition")}};
  mDb->prepare(QStringLiteral("INSERT INTO color_bars (workspace_id, color_bar_id, source_app, source_id, body)"
                              " VALUES (lower(?), lower(?), lower(?), lower(?), ?)"))
      .bindText(1, workspaceID.trimmed())
      .bindText(2, record.value("color_bar_id").toString())
      .bindText(3, record.value("source_app").toString())
      .bindText(4, record.value("source_id").toString())
      .bindText(5, jsonText(record))
      .step();
  return record;
}

std::optional<QJsonObject> PortalStandInStore::editColorBar(const QString& workspaceID, const QString& colorBarID,
                                                            const QJsonObject& changes) {
  // This look-up also makes the table, so the UPDATE below can rely on it.
  auto record = colorBar(workspaceID, colorBarID);
  if (!record) return std::nullopt;
  for (auto change = changes.begin(); change != changes.end(); ++change) record->insert(change.key(), change.value());
  record->insert("revision", record->value("revision").toInteger() + 1);
  // Set after the changes are merged, so an "updated_at" among them does not survive.
  record->insert("updated_at", timestamp());
  // An UPDATE rather than a replacing insert: the row keeps its rowid, and with it the bar's place
  // in colorBars.
  mDb->prepare(
         QStringLiteral("UPDATE color_bars SET body = ? WHERE workspace_id = lower(?) AND color_bar_id = lower(?)"))
      .bindText(1, jsonText(*record))
      .bindText(2, workspaceID.trimmed())
      .bindText(3, colorBarID.trimmed())
      .step();
  return record;
}
