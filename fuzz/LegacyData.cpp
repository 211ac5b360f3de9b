// The previous version's files as the migration finds them: the input is both its colour-bar
// database and one of its library files, read through the scan and the inventory every start
// makes. The colour-bar database is taken without its key, so that the input reaches SQLite's
// reading of the file and the migration's untrusted open of it rather than the cipher's check.
#include <QDir>
#include <QFile>

#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"
#include "library_store/LibraryFiles.h"
#include "portal/QVDMigrationInventory.h"
#include "portal/QVDPortalConnection.h"
#include "preferences/StorageSettings.h"
#include "colour_bar_store/ColorBarStore.h"

namespace {

void writeAs(const QByteArray& content, const QString& file) {
  QFile out(file);
  if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(content);
}

}  // namespace

ORVEL_FUZZ_TARGET(LegacyData) {
  FuzzInput::startColourScience();
  StorageSettings::setColorBarDatabaseKey(QString());
  // A short bound on the colour-bar text, so that databases beyond it are reached with inputs of a
  // fuzzer's size.
  QVDMigrationInventory::setMaximumColorBarBytes(4096);
  const QString root = QDir(Folders::applicationData()).absoluteFilePath(QStringLiteral("Vexo Orvel"));
  const QString libraries = QDir(root).absoluteFilePath(QStringLiteral("Libraries"));
  QDir().mkpath(libraries);
  const QByteArray content = FuzzInput::bytes(data, size);
  const QString colorBars = QDir(root).absoluteFilePath(QString::fromLatin1(T7NApp::kColorBarFileName));
  const QString library = QDir(libraries).absoluteFilePath(QStringLiteral("Legacy") + LibraryFiles::kExtension);
  writeAs(content, colorBars);
  writeAs(content, library);
  QVDPortal::PortalState portal;  // nobody signed in
  const T7NApp::ColorBarRegistry listed(portal);
  QVDPortal::PortalClient client(portal);
  QVDMigrationInventory inventory(client);
  inventory.Refresh(listed);
  QFile::remove(colorBars);
  QFile::remove(library);
}
