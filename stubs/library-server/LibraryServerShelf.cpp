/*
 * Keeps a list of name and file pairs in memory and mirrors it to a JSON index, while the colours
 * themselves stay in the library files. Reading and editing colours opens the file behind a name
 * through SpotColorLibrary for just that call, so no library stays loaded between calls. The
 * methods that change the list make or remove the file first, then alter the list, then rewrite
 * the index.
 */
#include "LibraryServerShelf.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "colour/CMColor.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/SafeFile.h"

namespace {
const QString kIndex = QStringLiteral("libraries.json");
}

LibraryServerShelf::LibraryServerShelf(const QString& folder) : mFolder(folder) {
  QDir().mkpath(folder);
  QFile index(QDir(folder).filePath(kIndex));
  // A folder without an index gives an empty shelf, and so does an index that doesn't parse,
  // because its array is then empty.
  if (!index.open(QIODevice::ReadOnly)) return;
  for (const QJsonValue& entry : QJsonDocument::fromJson(index.readAll()).array()) {
    const QJsonObject record = entry.toObject();
    mEntries.append({record.value("name").toString(), record.value("file").toString()});
  }
}

QStringList LibraryServerShelf::names() const {
  QStringList all;
  for (const Entry& entry : mEntries) all << entry.name;
  return all;
}

qsizetype LibraryServerShelf::indexOf(const QString& name) const {
  for (qsizetype i = 0; i < mEntries.size(); ++i)
    if (mEntries[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// The pointer leads into mEntries, so it must not be kept across a call that adds or removes
// entries.
const LibraryServerShelf::Entry* LibraryServerShelf::find(const QString& name) const {
  const qsizetype index = indexOf(name);
  return index < 0 ? nullptr : &mEntries[index];
}

bool LibraryServerShelf::contains(const QString& name) const { return indexOf(name) >= 0; }

QString LibraryServerShelf::pathOf(const Entry& entry) const { return QDir(mFolder).filePath(entry.file); }

void LibraryServerShelf::saveIndex() const {
  QJsonArray records;
  for (const Entry& entry : mEntries) records.append(QJsonObject{{"name", entry.name}, {"file", entry.file}});
  SafeFile::write(QDir(mFolder).filePath(kIndex), QJsonDocument(records).toJson());
}

bool LibraryServerShelf::create(const QString& name) {
  if (contains(name)) return false;
  // The file gets a fresh UUID as its name, so the library's own name may hold characters a file
  // system refuses, and a rename never has to touch the file.
  const Entry entry{name, QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".vexo")};
  if (!SpotColorLibrary(pathOf(entry)).Live()) return false;
  mEntries.append(entry);
  saveIndex();
  return true;
}

bool LibraryServerShelf::rename(const QString& from, const QString& to) {
  const qsizetype index = indexOf(from);
  // A taken target is refused unless it is the same name in other letter case: "Demo" to "DEMO"
  // passes, though contains("DEMO") is true.
  if (index < 0 || (contains(to) && from.compare(to, Qt::CaseInsensitive) != 0)) return false;
  mEntries[index].name = to;
  saveIndex();
  return true;
}

bool LibraryServerShelf::remove(const QString& name) {
  const qsizetype index = indexOf(name);
  if (index < 0) return false;
  QFile::remove(pathOf(mEntries[index]));
  mEntries.removeAt(index);
  saveIndex();
  return true;
}

bool LibraryServerShelf::put(const QString& name, const QByteArray& file) {
  if (contains(name)) return false;
  const Entry entry{name, QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".vexo")};
  // The bytes must be on disk before they can be checked, since SpotColorLibrary opens a path.
  // Whether it throws or isn't live, the file is deleted again and the list stays as it was.
  if (!SafeFile::write(pathOf(entry), file)) return false;
  bool library = false;
  try {
    library = SpotColorLibrary(pathOf(entry)).Live();
  } catch (const std::exception&) {
  }
  if (!library) {
    QFile::remove(pathOf(entry));
    return false;
  }
  mEntries.append(entry);
  saveIndex();
  return true;
}

std::optional<QByteArray> LibraryServerShelf::file(const QString& name) const {
  const Entry* entry = find(name);
  if (!entry) return std::nullopt;
  QFile library(pathOf(*entry));
  if (!library.open(QIODevice::ReadOnly)) return std::nullopt;
  return library.readAll();
}

QList<std::shared_ptr<CMColor>> LibraryServerShelf::colours(const QString& name) const {
  const Entry* entry = find(name);
  return entry ? SpotColorLibrary(pathOf(*entry)).Colors : QList<std::shared_ptr<CMColor>>();
}

// The name must be on the shelf, because the result of find is dereferenced unchecked; callers ask
// contains first. A null colour and a name the library already has each count as an error, and the
// rest are still added: of three colours with one null and one duplicate, the answer is 2.
int LibraryServerShelf::addColours(const QString& name, const QList<std::shared_ptr<CMColor>>& colours) {
  SpotColorLibrary library(pathOf(*find(name)));
  int errors = 0;
  for (const auto& colour : colours) {
    if (!colour || library.hasColorWithName(colour->name) || !library.addColor(colour)) ++errors;
  }
  return errors;
}

int LibraryServerShelf::deleteColours(const QString& name, const QStringList& colourNames) {
  SpotColorLibrary library(pathOf(*find(name)));
  int errors = 0;
  // A name that isn't found counts as an error and the loop goes on, so one bad name doesn't stop
  // the others.
  for (const QString& colourName : colourNames) {
    const auto colour = std::find_if(library.Colors.cbegin(), library.Colors.cend(), [&](const auto& each) {
      return each->name.compare(colourName, Qt::CaseInsensitive) == 0;
    });
    if (colour == library.Colors.cend() || !library.DeleteColor(*colour)) ++errors;
  }
  return errors;
}
