#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include "colour/T7NCMProfiles.h"
#include "platform/Folders.h"
#include "support/IccTestProfiles.h"
#include "support/TempFolder.h"

// A fresh resources folder, application data folder and profile store under the test's own
// root; the colour-management module state is forgotten after each test.
class ColourManagementTest : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(resources()));
    ASSERT_TRUE(QDir().mkpath(store()));
    Folders::setResourcesFolder(resources());
    T7NCM::setSystemFolder(applicationData());
    T7NCM::setCmykFolder(store());
  }

  QString resources() const { return path("resources"); }
  QString applicationData() const { return path("ApplicationData/Vexo Orvel 2"); }
  QString store() const { return path("ApplicationData/Vexo Orvel 2/cmyk"); }
  QString toleranceFile() const { return QDir(applicationData()).filePath("tolerance.json"); }

  // A CMYK profile shipped in the resources folder, or added by the user to the store.
  void ship(const QString& fileName, const QString& description, const cmsCIELab& paper = {94, 1, -3}) {
    ASSERT_TRUE(IccTestProfiles::writeCmykProfile(QDir(resources()).filePath(fileName), description, paper));
  }
  void add(const QString& fileName, const QString& description, const cmsCIELab& paper = {94, 1, -3}) {
    ASSERT_TRUE(IccTestProfiles::writeCmykProfile(QDir(store()).filePath(fileName), description, paper));
  }

  static void writeText(const QString& file, const QByteArray& text) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
  }
};
