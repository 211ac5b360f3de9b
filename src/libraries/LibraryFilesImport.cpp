// Reading library and CxF3 files into the colours of a new workspace library, and naming it.

#include "libraries/LibraryFilesImport.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "io/CxF3.h"
#include "library_store/LibraryFiles.h"
#include "texts/Translations.h"

namespace LibraryFilesImport {

namespace {

const QString kUnreadableFile = QStringLiteral("Select a readable CxF or Vexo Orvel library file.");
const QString kUnsupportedFile = QStringLiteral("Only CxF and Vexo Orvel library files are supported.");
const QString kLibraryNotOpened = QStringLiteral("The Vexo Orvel library could not be opened.");
const QString kConflictingIdentifier =
    QStringLiteral("This library reuses one color identifier for conflicting color data and cannot be imported safely.");
const QString kUnimportableKind = QStringLiteral("This library contains a color type that cannot be imported.");
const QString kNothingCompatible = QStringLiteral("No compatible Lab or spectral colors were found in this file.");
// Stands in where an exception or the CxF3 report brings only blank text, so that a refusal still
// carries a reason.
const QString kNotRead = QStringLiteral("The selected library could not be read.");

// Blanks at the ends and letter case make no difference: " d50" and "D50" are the same text.
bool sameText(const QString& first, const QString& second) {
  return first.trimmed().compare(second.trimmed(), Qt::CaseInsensitive) == 0;
}

// The copy handed back: independent of the file, without its identifier, never nameless.
std::shared_ptr<CMColor> importedCopy(const std::shared_ptr<const CMColor>& colour) {
  // Null when the colour cannot be duplicated; the callers differ on that, as a library file is
  // then refused whole while a CxF3 file only loses the entry.
  std::shared_ptr<CMColor> copy = CMColor::Duplicate(colour);
  if (!copy) return nullptr;
  copy->GUID.clear();
  if (copy->name.trimmed().isEmpty()) copy->name = Translations::kUntitledColor();
  return copy;
}

// A refusal of the whole file: no colour, the reason.
void refuse(ImportableFile& result, const QString& reason) {
  // Colours gathered before the refusal go too, since a failure message stands only beside an
  // empty list. The format and the duplicate count stay as they were.
  result.colours.clear();
  result.failureMessage = reason;
}

void readLibraryFile(const QString& file, ImportableFile& result) {
  QList<std::shared_ptr<CMColor>> stored;
  if (!LibraryFiles::readChosenLibraryFile(file, stored)) return refuse(result, kLibraryNotOpened);
  // First record of each identifier: a map, so that a large file costs one look-up per record.
  QHash<QString, std::shared_ptr<CMColor>> firstWithID;
  for (const auto& colour : stored) {
    // The key ignores blanks at the ends and letter case, so " ab1" and "AB1" count as one
    // identifier.
    const QString id = colour->GUID.trimmed().toUpper();
    // Records without an identifier are never compared: two equal ones both come through.
    if (!id.isEmpty()) {
      const auto earlier = firstWithID.constFind(id);
      if (earlier != firstWithID.constEnd()) {
        // A repeat is measured against the first record, not the one before it. Three matching
        // records of one identifier give one colour and a count of 2; a single differing one
        // refuses the file.
        if (!SameImportedColorDefinition(*earlier, colour)) return refuse(result, kConflictingIdentifier);
        ++result.ignoredDuplicateCount;
        continue;
      }
      // The stored record goes into the map, not the copy returned to the caller, whose name may
      // have been filled in.
      firstWithID.insert(id, colour);
    }
    const auto copy = importedCopy(colour);
    if (!copy) return refuse(result, kUnimportableKind);
    result.colours.append(copy);
  }
}

void readCxF3File(const QString& file, ImportableFile& result) {
  ImportReport report;
  const auto colours = CxF3::ImportCxF(file, &report);
  // Nothing found and a problem named: the file or its XML could not be read at all.
  if (report.entriesFound == 0 && !report.problems.isEmpty()) {
    const QString why = report.refusal(QFileInfo(file).fileName());
    return refuse(result, why.trimmed().isEmpty() ? kNotRead : why);
  }
  for (const auto& colour : colours) {
    if (const auto copy = colour ? importedCopy(colour) : nullptr) result.colours.append(copy);
  }
}

}  // namespace

ImportableFile ImportableColors(const QString& file) {
  ImportableFile result;
  const QFileInfo info(file);
  // A folder may be called "inks.vexo" and does exist, hence the separate test for it.
  if (file.isEmpty() || !info.exists() || info.isDir()) {
    result.failureMessage = kUnreadableFile;
    return result;
  }
  const QString fileName = info.fileName().trimmed().toLower();
  try {
    if (fileName.endsWith(QLatin1String(".vexo"))) {
      result.fileFormat = QStringLiteral("VEXO");
      readLibraryFile(file, result);
    } else if (fileName.endsWith(QLatin1String(".cxf"))) {
      result.fileFormat = QStringLiteral("CXF");
      readCxF3File(file, result);
    } else {
      result.failureMessage = kUnsupportedFile;
    }
  } catch (const std::exception& failure) {
    // A throw halfway through a file ends here as a refusal, so no partial list gets out.
    const QString why = LibraryFiles::messageOf(failure);
    refuse(result, why.trimmed().isEmpty() ? kNotRead : why);
  }
  // Reached without a reason when the file was read but gave no colour, as with an empty library.
  // A reason already set is kept.
  if (result.colours.isEmpty() && result.failureMessage.isEmpty()) result.failureMessage = kNothingCompatible;
  return result;
}

bool SameImportedColorDefinition(const std::shared_ptr<const CMColor>& first,
                                 const std::shared_ptr<const CMColor>& second) {
  if (!first || !second) return false;
  // Equal channel counts are settled first, so that the loop below can use one index for both
  // colours.
  if (!sameText(first->ColorSpace(), second->ColorSpace()) || first->ChannelCount() != second->ChannelCount())
    return false;
  for (int index = 0; index < first->ChannelCount(); ++index) {
    // Compared exactly, without a tolerance: L* 50 and 50.001 are conflicting data, not a repeat.
    if (first->CoordinateAtIndex(index) != second->CoordinateAtIndex(index)) return false;
  }
  if (!sameText(first->Comment, second->Comment)) return false;
  const auto* spectral = dynamic_cast<const cmSpectral*>(first.get());
  if (spectral) {
    const auto* other = dynamic_cast<const cmSpectral*>(second.get());
    return other && sameText(spectral->DefaultIll, other->DefaultIll) &&
           sameText(spectral->DefaultObs, other->DefaultObs) && sameText(spectral->MeasurementMode, other->MeasurementMode);
  }
  const auto* lab = dynamic_cast<const CMLab*>(first.get());
  const auto* other = dynamic_cast<const CMLab*>(second.get());
  // A colour that is neither spectral nor Lab matches nothing, so repeating its identifier counts
  // as a conflict.
  return lab && other && sameText(lab->Illuminant(), other->Illuminant()) &&
         sameText(lab->Observer(), other->Observer()) && sameText(lab->MeasurementMode, other->MeasurementMode);
}

QString ImportedLibraryName(const QString& file) {
  if (file.isEmpty()) return {};
  QString name = QFileInfo(file).fileName().trimmed();
  for (const QLatin1String extension : {QLatin1String(".vexo"), QLatin1String(".cxf")}) {
    // Only one extension comes off: "Inks.CxF" gives "Inks", "Inks.cxf.vexo" gives "Inks.cxf". A
    // file named just ".vexo" gives an empty name, and any other ending stays.
    if (name.endsWith(extension, Qt::CaseInsensitive)) return name.chopped(extension.size()).trimmed();
  }
  return name;
}

QString UniqueImportedLibraryName(const QString& file, const std::function<bool(const QString&)>& isFree) {
  const QString base = ImportedLibraryName(file);
  if (base.isEmpty()) return {};
  for (int number = 0; number < kMaxNameCandidates; ++number) {
    // Number 0 is the bare name, so the last candidate tried ends in " v9999".
    const QString candidate = number == 0 ? base : base + QStringLiteral(" v") + QString::number(number);
    if (isFree(candidate)) return candidate;
  }
  return {};
}

bool WorkspaceLibraryNameExists(const QString& name, const std::optional<QJsonObject>& workspaceLibraries) {
  const QString wanted = name.trimmed().toLower();
  // A missing reply answers false just as an unlisted name does, so false alone does not prove
  // that the name is free.
  if (wanted.isEmpty() || !workspaceLibraries) return false;
  const QJsonValue libraries = workspaceLibraries->value(QStringLiteral("libraries"));
  if (!libraries.isArray()) return false;
  for (const QJsonValue& library : libraries.toArray()) {
    if (!library.isObject()) continue;
    // An entry without a text display name reads as empty and cannot match, since a blank wanted
    // name has already returned.
    if (library.toObject().value(QStringLiteral("display_name")).toString().trimmed().toLower() == wanted) return true;
  }
  return false;
}

}  // namespace LibraryFilesImport
