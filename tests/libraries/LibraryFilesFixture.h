#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <memory>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "portal_state/QVDPortal.h"
#include "support/TempFolder.h"

// The colours and files that the library file tests write and read.
struct LibraryFileMakers {
  static std::shared_ptr<CMLab> lab(const QString& name, double L = 50, double a = 10, double b = -20,
                                    const QString& illuminant = "D50", const QString& observer = "2") {
    auto colour = std::make_shared<CMLab>(L, a, b, illuminant, observer);
    colour->name = name;
    return colour;
  }
  static std::shared_ptr<cmSpectral> spectral(const QString& name, double level = 0.5, const QString& mode = "M1") {
    QList<double> reflectances;
    for (int band = 0; band < 36; ++band) reflectances << level + band * 0.001;
    auto colour = std::make_shared<cmSpectral>(reflectances, mode);
    colour->name = name;
    return colour;
  }
  static QStringList namesOf(const QList<std::shared_ptr<CMColor>>& colours) {
    QStringList names;
    for (const auto& colour : colours) names << colour->name;
    return names;
  }

  // A library file of our own kind at `path`, holding the colours as given (identifiers too).
  static void writeLibrary(const QString& path, const QList<std::shared_ptr<CMColor>>& colours) {
    SpotColorLibrary library(path, false);
    ASSERT_TRUE(library.Live()) << path.toStdString();
    for (const auto& colour : colours) ASSERT_TRUE(library.addColor(colour)) << colour->name.toStdString();
    library.disconnect();
  }
  // The library file opened as a plain database with the library key.
  static std::unique_ptr<Sqlite::Connection> connect(const QString& file) {
    return std::make_unique<Sqlite::Connection>(file, LibraryFiles::cipherKey(), Sqlite::Connection::OpenMode::OpenExisting);
  }
  static QByteArray digest(const QString& file) {
    QFile input(file);
    return input.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(input.readAll(), QCryptographicHash::Sha256) : QByteArray();
  }
};

// A fresh home with the library store started on it and the default tolerance set.
class LibraryFilesTest : public TempFolderTest, public LibraryFileMakers {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SpotColorLibrary::Init();
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
  }

  QString file(const QString& name) const { return path(name); }
};
