// Builds the branding store "branding.sqlite": the three pictures of tools/branding/ in table
// `resource` (name, Base64 of the PNG file), enciphered with the branding store key.
//
// Usage: make_branding_store <output file> <picture folder> [key]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "edition/OEMControl.h"
#include "database/Sqlite.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  if (arguments.size() < 3) {
    std::fprintf(stderr, "usage: make_branding_store <output file> <picture folder> [key]\n");
    return 2;
  }
  const QString output = arguments[1];
  const QDir pictures(arguments[2]);
  const QString key = arguments.size() > 3 ? arguments[3] : OEMControl::brandingStoreKey();
  QFile::remove(output);
  try {
    Sqlite::Connection store(output, key, Sqlite::Connection::OpenMode::Create);
    store.exec(QStringLiteral("create table resource (name text primary key, data text)"));
    for (const char* name : {"qvd_logo_black.png", "qvd_logo_white.png", "OrvelQR.png"}) {
      QFile file(pictures.filePath(QLatin1String(name)));
      if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        return 1;
      }
      store.prepare(QStringLiteral("insert into resource (name, data) values (?, ?)"))
          .bindText(1, QLatin1String(name))
          .bindText(2, QString::fromLatin1(file.readAll().toBase64()))
          .step();
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
