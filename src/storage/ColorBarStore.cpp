// The saved colour bars: table "colorbar" of "colorbars.db" and the sorted list in memory.

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "model/PatchSet.h"
#include "portal_state/QVDPortal.h"
#include "storage/T7NApp.h"

namespace T7NApp {

namespace {

// A colour bar from a stored record; nullptr when the text is blank or no JSON object.
PatchSetPtr colorBarFromRecord(const QString& data) {
  if (data.trimmed().isEmpty()) return nullptr;
  const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
  if (!document.isObject()) return nullptr;
  const QJsonObject record = document.object();
  return std::make_shared<PatchSet>(&record, false);
}

// Stores the bar's record under a fresh identifier and reads it back, in one transaction so that
// a bar that cannot be read back leaves no row. The bar read back, or nullptr.
PatchSetPtr storeColorBar(const PatchSetPtr& colorBar, bool withNotes) {
  const auto database = ColorBars();
  if (!colorBar || !database) return nullptr;
  const QJsonObject record = colorBar->toJSON(false, true, withNotes, true);
  const QString id = record.value(QLatin1String("id")).toString().trimmed();
  if (id.isEmpty()) return nullptr;

  Sqlite::Transaction transaction(*database);
  database->prepare(QStringLiteral("insert into colorbar (id, data) values (?, ?)"))
      .bindText(1, id)
      .bindText(2, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)))
      .step();
  PatchSetPtr stored = getColorBarWithID(id);
  if (!stored) return nullptr;  // rolled back with the transaction
  transaction.commit();
  return stored;
}

void listColorBar(const PatchSetPtr& colorBar) {
  ColorBarList().append(colorBar);
  sortColorBarList();
  tellColorBarListChanged();
}

}  // namespace

ColorBarDB::ColorBarDB() {
  CreateTables = [this](Sqlite::Connection& database) { return Event_CreateTables(database); };
  AddInitialData = [this](Sqlite::Connection& database) { return Event_AddInitialData(database); };
  Update = [this](Sqlite::Connection& database, qint64 version) { return Event_Update(database, version); };
  connect(this, &SQLiteHelper::Error, this, &ColorBarDB::Event_Error);
}

bool ColorBarDB::Event_AddInitialData(Sqlite::Connection&) { return true; }

bool ColorBarDB::Event_CreateTables(Sqlite::Connection& database) {
  database.exec(QStringLiteral("create table colorbar ( id text, data text )"));
  return true;
}

void ColorBarDB::Event_Error(SQLiteHelper::SQLErrorType) {}

// There is one schema version: a file below it (none this store wrote) is refused.
qint64 ColorBarDB::Event_Update(Sqlite::Connection&, qint64) { return 0; }

void LoadColorBars() {
  const auto database = ColorBars();
  if (!database) return;
  QStringList records;
  try {
    Sqlite::Statement query = database->prepare(QStringLiteral("select data from colorbar"));
    while (query.step()) records << query.columnText(0);
  } catch (const Sqlite::SqliteException&) {
    return;
  }
  for (const QString& data : records) {
    try {
      if (PatchSetPtr colorBar = colorBarFromRecord(data)) ColorBarList().append(colorBar);
    } catch (const std::exception&) {
      // A record that cannot become a colour bar stays in the table and out of the list.
    }
  }
  sortColorBarList();
}

bool addColorBar(const PatchSetPtr& colorBar) {
  try {
    const PatchSetPtr stored = storeColorBar(colorBar, false);
    if (!stored) return false;
    listColorBar(stored);
    QVDPortal::BeginContentSync();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

PatchSetPtr AddMigratedColorBar(const PatchSetPtr& colorBar) {
  try {
    const PatchSetPtr stored = storeColorBar(colorBar, true);
    if (stored) listColorBar(stored);
    return stored;
  } catch (const std::exception&) {
    return nullptr;
  }
}

PatchSetPtr getColorBarWithID(const QString& id) {
  try {
    const auto database = ColorBars();
    if (!database) return nullptr;
    Sqlite::Statement query = database->prepare(QStringLiteral("select data from colorbar where id = ?"));
    query.bindText(1, id);
    if (!query.step()) return nullptr;
    return colorBarFromRecord(query.columnText(0));
  } catch (const std::exception&) {
    return nullptr;
  }
}

QString GetDistinctColorBarName(const QString& name) {
  QSet<QString> taken;
  for (const PatchSetPtr& colorBar : ColorBarList()) {
    if (colorBar) taken.insert(NormalizedText(colorBar->Name));
  }
  const QString base = name.trimmed();
  QString candidate = base;
  for (qint64 counter = 2; taken.contains(candidate.toLower()); ++counter) {
    candidate = base + QLatin1Char(' ') + QString::number(counter);
  }
  return candidate;
}

bool removeColorbar(const PatchSetPtr& colorBar) {
  const auto database = ColorBars();
  if (!colorBar || colorBar->ID.isEmpty() || !database) return false;
  try {
    database->prepare(QStringLiteral("delete from colorbar where id = ?")).bindText(1, colorBar->ID).step();
  } catch (const Sqlite::SqliteException&) {
    return false;
  }
  if (ColorBarList().removeOne(colorBar)) tellColorBarListChanged();
  return true;
}

void sortColorBarList() {
  auto& list = ColorBarList();
  std::stable_sort(list.begin(), list.end(), [](const PatchSetPtr& a, const PatchSetPtr& b) {
    if (!a || !b) return a && !b;  // entries that are none go last
    return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
  });
}

}  // namespace T7NApp
