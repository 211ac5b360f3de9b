// The server client's operations on whole libraries: list, create, rename, delete, upload and
// download.

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QUuid>
#include <algorithm>
#include <cerrno>

#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "database/Sqlite.h"
#include "platform/Errors.h"
#include "platform/T7NPrivacy.h"
#include "platform/WriteFailure.h"
#include "library_server/ServerReply.h"
#include "library_server/T7NServerSocket.h"

namespace {

const QString kNoLibrarySent = QStringLiteral("The server sent no library. Try again, or ask its administrator "
                                              "whether the library is still there.");

const QStringList kColourColumns = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("data"),
                                    QStringLiteral("type")};

// The name a server gives a library becomes one component of a file name in the library folder:
// never a path, a hidden file or a device name, whatever the server sent. The store's rule makes
// it one component; a server's name is held to more than a typed one.
QString fileNameComponent(const QString& libraryName) {
  QString name = LibraryFiles::fileNameComponent(libraryName).trimmed();
  while (name.startsWith(u'.')) name.remove(0, 1);
  // Room left for ".vexo" and the number the library folder adds to a name that is taken, within
  // the 255 bytes a file name may have.
  while (name.toUtf8().size() > 240) name.chop(1);
  return name.isEmpty() ? QStringLiteral("Library") : name;
}

// Whether the file is a library file of ours: enciphered with the library key, with the tables
// and columns of a library. It is opened read-only and distrusted as any file from outside, so
// that nothing in it runs and nothing of it changes; a file that fails is never copied into the
// library folder.
bool isLibraryFile(const QString& file) {
  using Sqlite::Connection;
  try {
    Connection probe(file, LibraryFiles::cipherKey(), Connection::OpenMode::ReadOnly, Connection::Origin::Outside);
    const QStringList columns = probe.columnNames(QStringLiteral("colors"));
    const bool library = probe.tableNames().contains(QStringLiteral("version")) &&
                         std::all_of(kColourColumns.begin(), kColourColumns.end(),
                                     [&](const QString& column) { return columns.contains(column); });
    if (!library) qWarning().noquote() << "The downloaded file is no colour library; it was not stored.";
    return library;
  } catch (const std::exception& error) {
    qWarning().noquote() << "The downloaded library could not be opened; it was not stored:" << error.what();
    return false;
  }
}

}  // namespace

void T7NServerSocket::ListLibraries(const QString& address) {
  if (busy) return;
  Libraries.clear();
  emit GotLibraries();
  Colors.clear();
  emit GotColors();
  ClearRequestHeaders();
  myAddress = address;
  CurrentCommand = QStringLiteral("library_list");
  Execute(true);
}

void T7NServerSocket::processLibraryList(const QJsonObject& reply) {
  Libraries.clear();
  try {
    if (ServerReply::is(ServerReply::text(reply, QStringLiteral("result")), "empty")) return;
    for (const QJsonValue& name : reply.value(QStringLiteral("list")).toArray()) {
      if (!name.isString()) throw ServerReply::WrongMember(QStringLiteral("A library name is no text."));
      Libraries.append(name.toString());
    }
  } catch (const RuntimeException& error) {
    qWarning().noquote() << "The server's library list was read up to a fault:" << error.message();
  }
}

void T7NServerSocket::CreateLibrary(const QString& name) {
  if (busy) return;
  ClearRequestHeaders();
  CurrentCommand = QStringLiteral("new_library");
  SetRequestHeader("name", Encoded(name.trimmed()));
  Execute(true);
}

void T7NServerSocket::RenameLibrary(const QString& original, const QString& newName) {
  if (busy) return;
  ClearRequestHeaders();
  CurrentCommand = QStringLiteral("rename_library");
  SetRequestHeader("original", Encoded(original));
  SetRequestHeader("new", Encoded(newName));
  Execute(true);
}

void T7NServerSocket::DeleteLibrary(const QString& name) {
  if (busy) return;
  ClearRequestHeaders();
  CurrentCommand = QStringLiteral("delete_library");
  SetRequestHeader("library", Encoded(name));
  Execute(true);
}

void T7NServerSocket::UploadLibrary(const QString& file, const QString& name) {
  if (busy || file.isEmpty() || !QFileInfo(file).isFile()) return;
  ClearRequestHeaders();
  CurrentCommand = QStringLiteral("upload_library");
  QFile library(file);
  if (!library.open(QIODevice::ReadOnly))
    throw IOException(QStringLiteral("The library file \"%1\" could not be opened: %2").arg(file, library.errorString()));
  const QByteArray bytes = library.readAll();
  if (library.error() != QFileDevice::NoError)
    throw IOException(QStringLiteral("The library file \"%1\" could not be read: %2").arg(file, library.errorString()));
  QString libraryName = name.trimmed();
  if (libraryName.isEmpty()) libraryName = SpotColorLibrary::DisplayNameForFile(file).trimmed();
  if (libraryName.isEmpty()) libraryName = SpotColorLibrary::FileNameToLibraryname(QFileInfo(file).fileName()).trimmed();
  SetRequestHeader("name", Encoded(libraryName));
  SetRequestContent(bytes, "application/octet-stream");
  Execute(true);
}

void T7NServerSocket::DownloadLibrary() {
  if (busy) return;
  mDownloadRefusal = kNoLibrarySent;
  if (CurrentLibrary.trimmed().isEmpty()) {
    emit GotLibrary(QString());
    return;
  }
  ClearRequestHeaders();
  CurrentCommand = QStringLiteral("get_library");
  if (serverAPIVersion <= 0) {
    // A server without an API version cannot be told a library name it would read safely.
    mDownloadRefusal = QStringLiteral("The server is too old to send a library safely. Ask its administrator to "
                                      "update it.");
    emit GotLibrary(QString());
    return;
  }
  SetRequestHeader("library", Encoded(CurrentLibrary));
  SetRequestHeader("reference", QString());
  Execute(true);
}

void T7NServerSocket::LibraryDownloaded(const QJsonObject& reply) {
  QString data;
  try {
    data = ServerReply::text(reply, QStringLiteral("data"));
  } catch (const ServerReply::WrongMember&) {
    // no library in it, as with none at all
  }
  const QByteArray library = data.isEmpty() ? QByteArray() : T7NPrivacy::DecryptBytes(data, settings().libraryDataKey);
  mDownloadRefusal = kNoLibrarySent;
  emit GotLibrary(library.isEmpty() ? QString() : StoreDownload(library));
}

// Writes the library to a new temporary file, imports it into the library store and removes the
// file again. The server name of the library when the store took it, else empty.
QString T7NServerSocket::StoreDownload(const QByteArray& library) {
  const QString temporary =
      QDir::temp().filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".vexo"));
  QFile file(temporary);
  // A new file only: nothing already lying in the shared temporary folder is written through.
  errno = 0;
  const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                       file.write(library) == library.size() && file.flush();
  const int systemError = errno;
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    qWarning().noquote() << "The downloaded library could not be written to" << temporary << ":" << file.errorString();
    LibraryFiles::removeDatabaseFile(temporary);
    mDownloadRefusal = QStringLiteral("It could not be written to the temporary folder. ") +
                       WriteFailure::describe(systemError);
    return {};
  }
  if (!isLibraryFile(temporary)) {
    LibraryFiles::removeDatabaseFile(temporary);
    mDownloadRefusal = QStringLiteral("What the server sent is no Vexo Orvel color library, or the library is damaged; "
                                      "it was not stored. Ask the server's administrator to upload it again.");
    return {};
  }
  const auto imported = SpotColorLibrary::ImportLibrary(temporary, fileNameComponent(CurrentLibrary));
  // Reading a library whose header asks for write-ahead logging made its side files too.
  LibraryFiles::removeDatabaseFile(temporary);
  if (!imported || !imported->Live()) {
    mDownloadRefusal = QStringLiteral("It could not be read whole and added to your libraries: the library may be "
                                      "damaged, or the library folder full. Ask the server's administrator to check "
                                      "the library, or free some space, and download it again.");
    return {};
  }
  mDownloadRefusal.clear();
  return CurrentLibrary;
}
