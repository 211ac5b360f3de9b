#include "colour/NamedColourProfile.h"

#include <QtEndian>
#include <array>

namespace T7NCM {

namespace {

// The fixed part of the ICC namedColor2Type: signature, reserved, vendor flag, count, device
// coordinates, prefix and suffix; then per entry a 32-byte root name, three PCS words and the
// device coordinates' words.
constexpr qint64 kNamedColorHeaderBytes = 84;
constexpr qint64 kRootNameBytes = 32;
constexpr qint64 kPcsBytes = 6;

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

// The PCS words of a named colour as Lab. The named-colour tag keeps CIELAB in the legacy 16-bit
// encoding (L* 100 at 0xFF00) in profiles of every version, which is also how Little CMS's own
// transforms read it; the version-4 encoding would put every colour up to 1 ΔE off. A profile
// whose PCS is XYZ has its XYZ converted to Lab under D50 rather than misread as Lab.
cmsCIELab pcsToLab(const cmsUInt16Number pcs[3], bool xyzPcs) {
  cmsCIELab lab;
  if (xyzPcs) {
    cmsCIEXYZ xyz;
    cmsXYZEncoded2Float(&xyz, pcs);
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    return lab;
  }
  cmsLabEncoded2FloatV2(&lab, pcs);
  return lab;
}

}  // namespace

QList<NamedColourEntry> namedColourEntries(cmsHPROFILE profile) {
  QList<NamedColourEntry> entries;
  if (!profile || !namedColourCountFits(profile)) return entries;
  auto* list = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(profile, cmsSigNamedColor2Tag));
  if (!list) return entries;
  const bool xyzPcs = cmsGetPCS(profile) == cmsSigXYZData;
  for (cmsUInt32Number index = 0; index < cmsNamedColorCount(list); ++index) {
    char name[cmsMAX_PATH] = {};
    cmsUInt16Number pcs[3] = {};
    if (!cmsNamedColorInfo(list, index, name, nullptr, nullptr, pcs, nullptr)) break;
    const cmsCIELab lab = pcsToLab(pcs, xyzPcs);
    entries.append({QString::fromLatin1(name), lab.L, lab.a, lab.b});
  }
  return entries;
}

}  // namespace T7NCM
