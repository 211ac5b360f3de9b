// Swatch files and named-colour profiles read into Lab colours for a library.

#include <QFile>
#include <QFileInfo>

#include "colour/CMLab.h"
#include "colour/NamedColourProfile.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "io/AdobeColor.h"
#include "libraries/LibraryFilesImport.h"
#include "library_store/SpotColorLibrary.h"

namespace LibraryFilesImport {

namespace {

// Both importers build their colours here. L, a and b are passed on as the file gave them; the
// conditions only label them with a light, an observer and a measurement mode, and nothing is
// recalculated.
std::shared_ptr<CMColor> labColour(const QString& name, double L, double a, double b, const ImportConditions& conditions) {
  auto colour = std::make_shared<CMLab>(L, a, b, conditions.illuminant, conditions.observer);
  colour->MeasurementMode = conditions.measurementMode;
  colour->name = name;
  return colour;
}

QList<std::shared_ptr<CMColor>> namedColours(cmsHPROFILE profile, const ImportConditions& conditions) {
  QList<std::shared_ptr<CMColor>> colours;
  for (const T7NCM::NamedColourEntry& entry : T7NCM::namedColourEntries(profile))
    colours.append(labColour(entry.name, entry.L, entry.a, entry.b, conditions));
  return colours;
}

}  // namespace

// Only the first colour of the current library is looked at: if it is spectral, its conditions are
// used. An empty library, or one that starts with a plain Lab colour, falls through to the default
// tolerance set, and without that set there is no answer.
std::optional<ImportConditions> importConditions(const SpotColorLibrary* currentLibrary) {
  if (currentLibrary && !currentLibrary->Colors.isEmpty()) {
    if (const auto* spectral = dynamic_cast<const cmSpectral*>(currentLibrary->Colors.first().get()))
      return ImportConditions{spectral->MeasurementMode, spectral->DefaultIll, spectral->DefaultObs};
  }
  const auto tolerances = T7NCM::defaultTolerance();
  if (!tolerances) return std::nullopt;
  return ImportConditions{T7NCM::MeasurementModeToString(tolerances->defaultMCondition), tolerances->defaultIll,
                          tolerances->DefaultObs};
}

QList<std::shared_ptr<CMColor>> ImportFromAdobe(const QString& file, const ImportConditions& conditions) {
  QList<std::shared_ptr<CMColor>> colours;
  QFile input(file);
  // An empty path, an unreadable file and a file without Lab swatches all give the same empty
  // list, so the caller cannot tell them apart.
  if (file.isEmpty() || !input.open(QIODevice::ReadOnly)) return colours;
  const AdobeColor swatches(input.readAll(), QFileInfo(file).fileName());
  for (const AdobeColorBlock& swatch : swatches.ColorBlocks) {
    // Swatches in other colour spaces are dropped, not converted, because their values would
    // otherwise be taken for L, a and b. Five swatches of which two are Lab give two colours.
    if (swatch.ColorSpace != AdobeColorBlock::AdobeColorSpaces::Lab) continue;
    colours.append(labColour(swatch.Name, swatch.values[0], swatch.values[1], swatch.values[2], conditions));
  }
  return colours;
}

QList<std::shared_ptr<CMColor>> importSpotFromICC(const QString& file, const ImportConditions& conditions) {
  if (file.isEmpty() || !QFileInfo(file).isFile()) return {};
  try {
    const auto profile = T7NCM::ICCProfile::openFile(file);
    // The class name is trimmed and lower-cased first, so "NamedColor" matches too; a profile of
    // another class yields an empty list.
    if (T7NCM::DeviceClassName(profile).trimmed().toLower() != QLatin1String("namedcolor")) return {};
    // The list is complete before the local profile goes out of scope, so the handle is used only
    // while its owner lives.
    return namedColours(profile->handle(), conditions);
  } catch (const RuntimeException&) {
    return {};  // no profile
  }
}

}  // namespace LibraryFilesImport
