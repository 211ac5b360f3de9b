#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "database/Sqlite.h"
#include "portal_state/QVDPortal.h"
#include "support/TempFolder.h"

// A fresh home with the store started on it: an empty user library folder, an empty registry,
// the default key, no library lists, and a portal state of the test's own for its workspace
// libraries, with no portal client's calls installed.
class LibraryStoreTest : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SpotColorLibrary::Init();
    ASSERT_TRUE(QDir(folder()).exists());
  }
  QVDPortal::PortalState portalState;

  static QString folder() { return SpotColorLibrary::LibraryFolder(); }
  static QString fileOf(const QString& name) { return QDir(folder()).filePath(name + ".vexo"); }

  static std::shared_ptr<CMLab> lab(const QString& name, double L = 50, double a = 10, double b = -20) {
    auto colour = std::make_shared<CMLab>(L, a, b, "D50", "2");
    colour->name = name;
    return colour;
  }
  static std::shared_ptr<cmSpectral> spectral(const QString& name, double level = 0.5) {
    auto colour = std::make_shared<cmSpectral>(QList<double>(36, level), "M1");
    colour->name = name;
    return colour;
  }
  static QStringList namesOf(const QList<std::shared_ptr<CMColor>>& colours) {
    QStringList names;
    for (const auto& colour : colours) names << colour->name;
    return names;
  }
  static QStringList fileNames(const QStringList& files) {
    QStringList names;
    for (const QString& file : files) names << QFileInfo(file).fileName();
    return names;
  }

  // A library made and registered under that name, holding the colours.
  static std::shared_ptr<SpotColorLibrary> library(const QString& name, const QList<std::shared_ptr<CMColor>>& colours = {}) {
    auto made = SpotColorLibrary::createLibrary(name);
    EXPECT_TRUE(made && made->Live()) << name.toStdString();
    for (const auto& colour : colours) EXPECT_TRUE(made->addColor(colour));
    return made;
  }

  // The library's file opened as a plain database with the library key.
  static std::unique_ptr<Sqlite::Connection> connect(const QString& file) {
    return std::make_unique<Sqlite::Connection>(file, LibraryFiles::cipherKey(), Sqlite::Connection::OpenMode::OpenExisting);
  }
  static qint64 rowCount(const QString& file, const QString& table = "colors") {
    auto db = connect(file);
    Sqlite::Statement count = db->prepare("select count(*) from " + table);
    count.step();
    return count.columnInt64(0);
  }
  static QString compact(const QJsonObject& json) {
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
  }
};
