// Swatch files and named-colour profiles read into Lab colours for a library.

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <array>
#include <lcms2.h>

#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "io/AdobeColor.h"
#include "libraries/LibraryFilesImport.h"
#include "libraries/store/SpotColorLibrary.h"

namespace LibraryFilesImport {

namespace {

// The fixed part of the ICC namedColor2Type: signature, reserved, vendor flag, count, device
// coordinates, prefix and suffix; then per entry a 32-byte root name, three PCS words and the
// device coordinates' words.
constexpr qint64 kNamedColorHeaderBytes = 84;
constexpr qint64 kRootNameBytes = 32;
constexpr qint64 kPcsBytes = 6;

std::shared_ptr<CMColor> labColour(const QString& name, double L, double a, double b, const ImportConditions& conditions) {
  auto colour = std::make_shared<CMLab>(L, a, b, conditions.illuminant, conditions.observer);
  colour->MeasurementMode = conditions.measurementMode;
  colour->name = name;
  return colour;
}

// Whether the tag's bytes hold every entry its count claims. Little CMS sizes its list by that
// count before it reads an entry, so a crafted count would otherwise cost memory of its choosing.
bool namedColourCountFits(cmsHPROFILE profile) {
  const cmsUInt32Number tagBytes = cmsReadRawTag(profile, cmsSigNamedColor2Tag, nullptr, 0);
  if (tagBytes < kNamedColorHeaderBytes) return false;
  std::array<uchar, kNamedColorHeaderBytes> header{};
  if (cmsReadRawTag(profile, cmsSigNamedColor2Tag, header.data(), cmsUInt32Number(header.size())) < header.size())
    return false;
  const quint32 count = qFromBigEndian<quint32>(header.data() + 12);
  const quint32 deviceCoordinates = qFromBigEndian<quint32>(header.data() + 16);
  if (deviceCoordinates > cmsMAXCHANNELS) return false;
  const qint64 entryBytes = kRootNameBytes + kPcsBytes + 2 * qint64(deviceCoordinates);
  return qint64(count) * entryBytes <= qint64(tagBytes) - kNamedColorHeaderBytes;
}

// The PCS words of a named colour as Lab: CIELAB as version 4 encodes it, or, for a profile
// whose PCS is XYZ, its XYZ converted to Lab under D50 rather than misread as Lab.
cmsCIELab pcsToLab(const cmsUInt16Number pcs[3], bool xyzPcs) {
  cmsCIELab lab;
  if (xyzPcs) {
    cmsCIEXYZ xyz;
    cmsXYZEncoded2Float(&xyz, pcs);
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    return lab;
  }
  lab.L = pcs[0] / 65535.0 * 100.0;
  lab.a = pcs[1] / 65535.0 * 255.0 - 128.0;
  lab.b = pcs[2] / 65535.0 * 255.0 - 128.0;
  return lab;
}

QList<std::shared_ptr<CMColor>> namedColours(cmsHPROFILE profile, const ImportConditions& conditions) {
  QList<std::shared_ptr<CMColor>> colours;
  if (!namedColourCountFits(profile)) return colours;
  auto* list = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(profile, cmsSigNamedColor2Tag));
  if (!list) return colours;
  const bool xyzPcs = cmsGetPCS(profile) == cmsSigXYZData;
  for (cmsUInt32Number index = 0; index < cmsNamedColorCount(list); ++index) {
    char name[cmsMAX_PATH] = {};
    cmsUInt16Number pcs[3] = {};
    if (!cmsNamedColorInfo(list, index, name, nullptr, nullptr, pcs, nullptr)) break;
    const cmsCIELab lab = pcsToLab(pcs, xyzPcs);
    colours.append(labColour(QString::fromLatin1(name), lab.L, lab.a, lab.b, conditions));
  }
  return colours;
}

}  // namespace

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
  if (file.isEmpty() || !input.open(QIODevice::ReadOnly)) return colours;
  const AdobeColor swatches(input.readAll(), QFileInfo(file).fileName());
  for (const AdobeColorBlock& swatch : swatches.ColorBlocks) {
    if (swatch.ColorSpace != AdobeColorBlock::AdobeColorSpaces::Lab) continue;
    colours.append(labColour(swatch.Name, swatch.values[0], swatch.values[1], swatch.values[2], conditions));
  }
  return colours;
}

QList<std::shared_ptr<CMColor>> importSpotFromICC(const QString& file, const ImportConditions& conditions) {
  if (file.isEmpty() || !QFileInfo(file).isFile()) return {};
  try {
    const auto profile = T7NCM::ICCProfile::openFile(file);
    if (T7NCM::DeviceClassName(profile).trimmed().toLower() != QLatin1String("namedcolor")) return {};
    return namedColours(profile->handle(), conditions);
  } catch (const RuntimeException&) {
    return {};  // no profile
  }
}

}  // namespace LibraryFilesImport
