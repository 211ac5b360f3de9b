// The saved colour bars: table "colorbar" of "colorbars.db" and the sorted list in memory of
// those of the active account and workspace; the open database and the save listener.

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <memory>
#include <optional>

#include "colour_bar_store/ColorBarStore.h"
#include "job_history/HistorySalvage.h"
#include "model/PatchSet.h"
#include "platform/ProcessState.h"
#include "portal_state/QVDPortal.h"
#include "preferences/StorageSettings.h"

namespace T7NApp {

namespace {

const QString kColorBarFile = QLatin1String(kColorBarFileName);
constexpr qint64 kPageCacheMegabytes = 10;

struct ModuleState {
  std::shared_ptr<Sqlite::Connection> colorBars;
};

// Process-wide as the saves are: the colour-bar file and the history are the installation's.
// What is told is each client's own registration.
SaveListeners& saveListeners() {
  static SaveListeners listeners;
  return listeners;
}

ModuleState& module() {
  static ModuleState state;
  return state;
}

// A mark as stored: none is kept as null, so that every bar bound to none reads alike.
Sqlite::Statement& bindMark(Sqlite::Statement& statement, int index, const QString& mark) {
  return mark.isEmpty() ? statement.bindNull(index) : statement.bindText(index, mark);
}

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
PatchSetPtr storeColorBar(const PatchSetPtr& colorBar, bool withNotes, const ColorBarOwner& owner) {
  const auto database = ColorBars();
  if (!colorBar || !database) return nullptr;
  const QJsonObject record = colorBar->toJSON(false, true, withNotes, true);
  const QString id = record.value(QLatin1String("id")).toString().trimmed();
  if (id.isEmpty()) return nullptr;

  Sqlite::Transaction transaction(*database);
  Sqlite::Statement insert =
      database->prepare(QStringLiteral("insert into colorbar (id, data, account, workspace) values (?, ?, ?, ?)"));
  insert.bindText(1, id).bindText(2, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
  bindMark(insert, 3, owner.account);
  bindMark(insert, 4, owner.workspace).step();
  PatchSetPtr stored = getColorBarWithID(id);
  if (!stored) return nullptr;  // rolled back with the transaction
  transaction.commit();
  return stored;
}

void listColorBar(ColorBarRegistry& registry, const PatchSetPtr& colorBar, const ColorBarOwner& owner) {
  registry.colorBars.append(colorBar);
  registry.local.append({colorBar, owner});
  sortColorBarList(registry);
  tellColorBarListChanged(registry);
}

// A store's bars bound to none are taken by the owner: from now on they are its bars alone.
void bindUnboundColorBars(Sqlite::Connection& database, const ColorBarOwner& owner) {
  Sqlite::Statement update =
      database.prepare(QStringLiteral("update colorbar set account = ?, workspace = ? where workspace is null"));
  bindMark(update, 1, owner.account);
  bindMark(update, 2, owner.workspace).step();
}

// The records of the owner's bars, in the order stored.
QStringList ownedRecords(Sqlite::Connection& database, const ColorBarOwner& owner) {
  QStringList records;
  if (!owner.bound()) {
    Sqlite::Statement query = database.prepare(QStringLiteral("select data from colorbar where workspace is null"));
    while (query.step()) records << query.columnText(0);
    return records;
  }
  Sqlite::Statement query = database.prepare(
      QStringLiteral("select data from colorbar where workspace = ? and coalesce(account, '') = ?"));
  query.bindText(1, owner.workspace).bindText(2, owner.account);
  while (query.step()) records << query.columnText(0);
  return records;
}

// Takes the local bars listed so far out of the list; the portal's stay.
void unlistLocalColorBars(ColorBarRegistry& registry) {
  for (const auto& [colorBar, owner] : std::as_const(registry.local)) registry.colorBars.removeOne(colorBar);
  registry.local.clear();
}

}  // namespace

ColorBarOwner ActiveColorBarOwner(QVDPortal::PortalState& portal) {
  const auto workspace = portal.SelectedWorkspace();
  const QString workspaceID = workspace ? workspace->ID.trimmed().toLower() : QString();
  if (workspaceID.isEmpty()) return {};
  return {portal.AuthenticatedUserID().trimmed().toLower(), workspaceID};
}

ColorBarDB::ColorBarDB() {
  CreateTables = [this](Sqlite::Connection& database) { return Event_CreateTables(database); };
  AddInitialData = [this](Sqlite::Connection& database) { return Event_AddInitialData(database); };
  Update = [this](Sqlite::Connection& database, qint64 version) { return Event_Update(database, version); };
  connect(this, &SQLiteHelper::Error, this, &ColorBarDB::Event_Error);
}

bool ColorBarDB::Event_AddInitialData(Sqlite::Connection&) { return true; }

bool ColorBarDB::Event_CreateTables(Sqlite::Connection& database) {
  database.exec(QStringLiteral("create table colorbar ( id text, data text, account text, workspace text )"));
  return true;
}

void ColorBarDB::Event_Error(SQLiteHelper::SQLErrorType) {}

// Version 1 to 2: the marks of the account and workspace, none for the bars already stored.
qint64 ColorBarDB::Event_Update(Sqlite::Connection& database, qint64 currentVersion) {
  if (currentVersion != 1) return currentVersion == kVersion ? kVersion : -1;
  if (!database.tryExec(QStringLiteral("alter table colorbar add column account text")) ||
      !database.tryExec(QStringLiteral("alter table colorbar add column workspace text")))
    return -1;
  return 2;
}

int CopyReadableColorBars(const QString& damagedFile, const QString& key, Sqlite::Connection& into) {
  std::unique_ptr<Sqlite::Connection> from;
  try {
    from = std::make_unique<Sqlite::Connection>(damagedFile, key, Sqlite::Connection::OpenMode::ReadOnly);
  } catch (const Sqlite::SqliteException&) {
    return 0;  // not even its schema reads
  }
  // Row by row, so that a damaged page costs the rows on it and no others.
  QList<qint64> rows;
  try {
    Sqlite::Statement ids = from->prepare(QStringLiteral("select rowid from colorbar"));
    while (ids.step()) rows << ids.columnInt64(0);
  } catch (const Sqlite::SqliteException&) {
    // the rows found before the damaged page are still copied
  }
  static constexpr int kColumns = 4;
  std::optional<Sqlite::Statement> read;
  try {
    read = from->prepare(QStringLiteral("select id, data, account, workspace from colorbar where rowid = ?"));
  } catch (const Sqlite::SqliteException&) {
    return 0;  // a file of version 1, without the marks, which the damage kept from its upgrade
  }
  Sqlite::Transaction transaction(into);
  Sqlite::Statement write =
      into.prepare(QStringLiteral("insert into colorbar (id, data, account, workspace) values (?, ?, ?, ?)"));
  int copied = 0;
  for (const qint64 row : std::as_const(rows)) {
    QStringList values;
    try {
      read->reset();
      read->bindInt64(1, row);
      if (!read->step()) continue;
      for (int column = 0; column < kColumns; ++column) values << read->columnText(column);
    } catch (const Sqlite::SqliteException&) {
      continue;
    }
    write.reset();
    for (int column = 0; column < kColumns; ++column) {
      if (values[column].isNull()) write.bindNull(column + 1);
      else write.bindText(column + 1, values[column]);
    }
    write.step();
    ++copied;
  }
  transaction.commit();
  return copied;
}

void LoadColorBars(ColorBarRegistry& registry) {
  const auto database = ColorBars();
  if (!database) return;
  const ColorBarOwner owner = ActiveColorBarOwner(registry.portal());
  QStringList records;
  try {
    Sqlite::Transaction transaction(*database);
    if (owner.bound()) bindUnboundColorBars(*database, owner);
    records = ownedRecords(*database, owner);
    transaction.commit();
  } catch (const Sqlite::SqliteException&) {
    return;
  }
  unlistLocalColorBars(registry);
  for (const QString& data : records) {
    try {
      if (PatchSetPtr colorBar = colorBarFromRecord(data)) {
        registry.colorBars.append(colorBar);
        registry.local.append({colorBar, owner});
      }
    } catch (const std::exception&) {
      // A record that cannot become a colour bar stays in the table and out of the list.
    }
  }
  registry.listedOwner = owner;
  sortColorBarList(registry);
  tellColorBarListChanged(registry);
}

void FollowColorBarOwner(ColorBarRegistry& registry) {
  if (registry.listedOwner != ActiveColorBarOwner(registry.portal())) LoadColorBars(registry);
}

std::optional<ColorBarOwner> ListedColorBarOwner(const ColorBarRegistry& registry, const PatchSetPtr& colorBar) {
  for (const auto& [listed, owner] : std::as_const(registry.local)) {
    if (listed == colorBar) return owner;
  }
  return std::nullopt;
}

bool addColorBar(ColorBarRegistry& registry, const PatchSetPtr& colorBar) {
  try {
    const ColorBarOwner owner = ActiveColorBarOwner(registry.portal());
    const PatchSetPtr stored = storeColorBar(colorBar, false, owner);
    if (!stored) return false;
    listColorBar(registry, stored, owner);
    tellSaved();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

PatchSetPtr AddMigratedColorBar(ColorBarRegistry& registry, const PatchSetPtr& colorBar) {
  try {
    const ColorBarOwner owner = ActiveColorBarOwner(registry.portal());
    const PatchSetPtr stored = storeColorBar(colorBar, true, owner);
    if (stored) listColorBar(registry, stored, owner);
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

QString GetDistinctColorBarName(const ColorBarRegistry& registry, const QString& name) {
  QSet<QString> taken;
  for (const PatchSetPtr& colorBar : registry.colorBars) {
    if (colorBar) taken.insert(NormalizedText(colorBar->Name));
  }
  const QString base = name.trimmed();
  QString candidate = base;
  for (qint64 counter = 2; taken.contains(candidate.toLower()); ++counter) {
    candidate = base + QLatin1Char(' ') + QString::number(counter);
  }
  return candidate;
}

bool removeColorbar(ColorBarRegistry& registry, const PatchSetPtr& colorBar) {
  const auto database = ColorBars();
  if (!colorBar || colorBar->ID.isEmpty() || !database) return false;
  try {
    database->prepare(QStringLiteral("delete from colorbar where id = ?")).bindText(1, colorBar->ID).step();
  } catch (const Sqlite::SqliteException&) {
    return false;
  }
  registry.local.removeIf([&](const QPair<PatchSetPtr, ColorBarOwner>& listed) { return listed.first == colorBar; });
  if (registry.colorBars.removeOne(colorBar)) tellColorBarListChanged(registry);
  return true;
}

void sortColorBarList(ColorBarRegistry& registry) {
  auto& list = registry.colorBars;
  std::stable_sort(list.begin(), list.end(), [](const PatchSetPtr& a, const PatchSetPtr& b) {
    if (!a || !b) return a && !b;  // entries that are none go last
    return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
  });
}

std::shared_ptr<Sqlite::Connection> ColorBars() { return module().colorBars; }

void setColorBars(std::shared_ptr<Sqlite::Connection> database) { module().colorBars = std::move(database); }

void resetColorBars() { module() = ModuleState{}; }
const ProcessState::OnReset kResetWithTheProcess(&resetColorBars);

std::shared_ptr<Sqlite::Connection> OpenColorBarDatabase(const QString& folder, ColorBarRecovery* recovery) {
  const QString file = QDir(folder).filePath(kColorBarFile);
  const QString key = StorageSettings::colorBarDatabaseKey();
  auto database = ColorBarDB().GetDatabase(file, key, ColorBarDB::kVersion);
  // Bars saved into a damaged file would be lost with it, and a read of a damaged page is
  // refused at any later statement: the file goes aside now. One that another key or another
  // copy of the program keeps from opening is left alone.
  if (HistorySalvage::isDamaged(database, file, key)) {
    database.reset();
    const QString aside = HistorySalvage::keepAside(file);
    if (aside.isEmpty()) return nullptr;
    database = ColorBarDB().GetDatabase(file, key, ColorBarDB::kVersion);
    ColorBarRecovery found{aside, 0};
    if (database) {
      try {
        found.recoveredBars = CopyReadableColorBars(aside, key, *database);
      } catch (const Sqlite::SqliteException& error) {
        qWarning().noquote() << "The colour bars of the damaged file could not be copied:" << error.what();
      }
    }
    if (recovery) *recovery = found;
  }
  SQLiteHelper::Optimize(database.get(), kPageCacheMegabytes);
  return database;
}

void tellColorBarListChanged(const ColorBarRegistry& colorBars) {
  if (const auto listener = colorBars.listener) listener();
}

SaveListeners::Registration listenToSaves(SaveListeners::Listener listener) { return saveListeners().add(std::move(listener)); }

void tellSaved() { saveListeners().tell(); }

}  // namespace T7NApp
