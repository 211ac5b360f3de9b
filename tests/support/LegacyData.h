#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <memory>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/Folders.h"
#include "database/Sqlite.h"
#include "preferences/StorageSettings.h"
#include "colour_bar_store/ColorBarStore.h"

// The previous version's data as it left it in the application-data folder ("Vexo Orvel"), written
// with the program's own library and colour-bar store code under the settings' keys: no such data
// exists on this platform to copy.
namespace LegacyData {

inline QString root() { return QDir(Folders::applicationData()).absoluteFilePath(QStringLiteral("Vexo Orvel")); }
inline QString librariesFolder() { return QDir(root()).absoluteFilePath(QStringLiteral("Libraries")); }
inline QString library(const QString& fileName) { return QDir(librariesFolder()).absoluteFilePath(fileName); }
inline QString colorBarsFile() { return QDir(root()).absoluteFilePath(QStringLiteral("colorbars.db")); }

inline QList<std::shared_ptr<CMColor>> labColours(int count, const QString& prefix = QStringLiteral("Ink")) {
  QList<std::shared_ptr<CMColor>> colours;
  for (int i = 0; i < count; ++i) {
    auto lab = std::make_shared<CMLab>(20 + (i % 600) * 0.1, -5 + i / 600, 7, "D50", "2");
    lab->name = QStringLiteral("%1 %2").arg(prefix).arg(i);
    colours << lab;
  }
  return colours;
}

// A legacy library file of `labCount` Lab colours and one spectral colour, plus `unreadable`
// rows of a kind the store does not load. Answers the file.
inline QString writeLibrary(const QString& fileName, int labCount, int unreadable = 0, bool spectral = true) {
  QDir().mkpath(librariesFolder());
  const QString file = library(fileName);
  SpotColorLibrary made(file, false);
  if (!made.Live()) return {};
  QList<std::shared_ptr<CMColor>> colours = labColours(labCount);
  if (spectral) {
    auto paper = std::make_shared<cmSpectral>(QList<double>(36, 0.8), "M1");
    paper->name = QStringLiteral("Paper");
    colours << paper;
  }
  QString error;
  if (!colours.isEmpty() && made.AddColorsToLocalCache(colours, error) != colours.size()) return {};
  for (int i = 0; i < unreadable; ++i) {
    made.getDB()->prepare(QStringLiteral("insert into colors (id, name, data, type) values (?, ?, '{}', 7)"))
        .bindText(1, QStringLiteral("odd-%1").arg(i))
        .bindText(2, QStringLiteral("Odd %1").arg(i))
        .step();
  }
  made.disconnect();
  return file;
}

// A colour-bar record of `patches` spot patches in the store's form.
inline QString colorBarRecord(const QString& id, const QString& name, int patches) {
  QJsonObject record{{"id", id}, {"name", name}};
  for (int i = 0; i < patches; ++i) {
    record.insert(QStringLiteral("patch_%1").arg(i),
                  QJsonObject{{"title", QStringLiteral("Spot %1").arg(i)},
                              {"patchtype", 1},
                              {"lab", QStringLiteral("%1 10 -20").arg(40 + i)}});
  }
  return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// The legacy "colorbars.db" holding these records, one row each, in order.
inline bool writeColorBars(const QStringList& records) {
  QDir().mkpath(root());
  const auto database = T7NApp::ColorBarDB().GetDatabase(colorBarsFile(), StorageSettings::colorBarDatabaseKey(),
                                                         T7NApp::ColorBarDB::kVersion);
  if (!database) return false;
  for (const QString& data : records)
    database->prepare(QStringLiteral("insert into colorbar (id, data) values ('', ?)")).bindText(1, data).step();
  return true;
}

inline QByteArray bytes(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

}  // namespace LegacyData
