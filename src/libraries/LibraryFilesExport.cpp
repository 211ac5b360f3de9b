// Writing library colours to ASE, library and CxF3 files; export file names; file moves.

#include "libraries/LibraryFilesExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "io/AdobeColor.h"
#include "io/CxF3Writer.h"
#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/Errors.h"
#include "platform/WriteFailure.h"
#include "texts/Translations.h"

namespace LibraryFilesExport {

namespace {

QString fewerWritten(qsizetype written, qsizetype asked) {
  return QStringLiteral("Only %1 of %2 colors could be written.").arg(written).arg(asked);
}

// A Lab colour as stored, a spectral one under its own illuminant and observer; none otherwise.
std::shared_ptr<const CMLab> exportedLab(const std::shared_ptr<CMColor>& colour) {
  if (auto lab = std::dynamic_pointer_cast<const CMLab>(colour)) return lab;
  if (const auto spectral = std::dynamic_pointer_cast<const cmSpectral>(colour)) return spectral->ToLab();
  return nullptr;
}

// What the library writer takes: copies, so that numbering a name or giving an identifier in
// the file leaves the library on show as it is.
QList<std::shared_ptr<CMColor>> libraryCopies(const QList<std::shared_ptr<CMColor>>& colours) {
  QList<std::shared_ptr<CMColor>> copies;
  for (const auto& colour : colours) {
    if (!colour || colour->name.trimmed().isEmpty()) continue;
    if (auto copy = CMColor::Duplicate(colour)) copies.append(copy);
  }
  return copies;
}

// A name beside the target, so that the rename that replaces it stays on one file system.
QString partFileBeside(const QString& path) {
  const QFileInfo target(path);
  return target.absoluteDir().filePath(QStringLiteral(".%1.%2.part")
                                           .arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
}

// Adds the copies to the library file; the reason when it cannot hold every one of them.
QString fillLibraryFile(const QString& file, const QList<std::shared_ptr<CMColor>>& copies) {
  SpotColorLibrary library(file, false);
  if (!library.Live()) return QStringLiteral("The file is not a Vexo Orvel library, or it cannot be written here.");
  QString error;
  const qint64 added = library.AddColorsToLocalCache(copies, error);
  library.disconnect();
  if (added < 0) return error;
  if (added < copies.size()) return fewerWritten(added, copies.size());
  return {};
}

// The store builds a new library behind a lock file, which tells no reason when the folder
// refuses it; the system is asked by making the missing file itself, which is removed again.
void noteWhyNoFileCanBeMade(const QString& file) {
  if (WriteFailure::last() != 0) return;
  QFile probe(file);
  errno = 0;
  if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    probe.close();
    probe.remove();
    return;
  }
  WriteFailure::note(errno);
}

QString failureText(const std::exception& failure) {
  const QString message = LibraryFiles::messageOf(failure);
  return message.trimmed().isEmpty() ? Translations::kProblemSavingFile() : message;
}

}  // namespace

QString ExportLibraryFileName(const QString& displayName, const QString& extension) {
  QString name = displayName.trimmed();
  if (name.isEmpty()) name = QStringLiteral("Library");
  for (const QChar refused : QStringLiteral("/\\:?*\"<>|")) name.replace(refused, QLatin1Char('-'));
  const QString suffix = extension.trimmed().toLower();
  return suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
}

void moveFileTo(const QString& file, const QString& folder) {
  if (folder.isEmpty() || file.isEmpty()) return;
  if (!QDir().mkpath(folder)) return;
  const QFileInfo source(file);
  if (!source.exists()) return;
  const QString base = source.completeBaseName();
  const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
  const QDir target(folder);
  QString candidate = source.fileName();
  for (qint64 number = 2; target.exists(candidate); ++number)
    candidate = base + QLatin1Char(' ') + QString::number(number) + suffix;
  QFile moved(file);
  if (!moved.rename(target.filePath(candidate)))
    throw IOException(QStringLiteral("“%1” could not be moved to “%2”: %3").arg(source.fileName(), folder, moved.errorString()));
}

QString writeASE(const QList<std::shared_ptr<CMColor>>& colours, const QString& path) {
  try {
    AdobeColor swatches;
    for (const auto& colour : colours) {
      const auto lab = exportedLab(colour);
      if (!lab) continue;
      AdobeColorBlock block;
      block.Name = colour->name;
      block.values = {lab->L(), lab->a(), lab->b(), 0};
      swatches.ColorBlocks.append(block);
    }
    // Read back before the file is replaced: a swatch the format cannot carry is found now.
    const AdobeColor written(swatches.bytes(AdobeFormats::ASE), QFileInfo(path).fileName());
    if (written.ColorBlocks.size() < swatches.ColorBlocks.size())
      return fewerWritten(written.ColorBlocks.size(), swatches.ColorBlocks.size());
    swatches.Save(path, AdobeFormats::ASE);
    return {};
  } catch (const std::exception& failure) {
    return failureText(failure);
  }
}

QString writeLibraryFile(const QList<std::shared_ptr<CMColor>>& colours, const QString& path) {
  // An existing library takes the colours in one transaction, which leaves it as it was when
  // anything fails; it may be open elsewhere in the program, so it is never replaced.
  if (QFileInfo::exists(path)) return fillLibraryFile(path, libraryCopies(colours));
  const QString part = partFileBeside(path);
  QString reason = fillLibraryFile(part, libraryCopies(colours));
  if (!reason.isEmpty() && !QFileInfo::exists(part)) noteWhyNoFileCanBeMade(part);
  if (reason.isEmpty() && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
    WriteFailure::note(errno);
    reason = QStringLiteral("The library file could not be saved under its name.");
  }
  if (!reason.isEmpty()) LibraryFiles::removeDatabaseFile(part);
  return reason;
}

QString writeCxF3(const QList<std::shared_ptr<CMColor>>& colours, const QString& path) {
  try {
    CxF3Writer writer;
    writer.create(colours, true);
    writer.Save(path);
  } catch (const std::exception& failure) {
    return failureText(failure);
  }
  return QFileInfo::exists(path) ? QString() : Translations::kProblemSavingFile();
}

}  // namespace LibraryFilesExport
