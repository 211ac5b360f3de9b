#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <array>
#include <lcms2.h>

// Small ICC profiles that tests write with Little CMS, so that no test depends on the shipped
// profiles or on the machine's own. Header-only: programs that include it link Little CMS
// through the colour library.
namespace IccTestProfiles {

// The test CMYK model, linear in relative Lab so that the tables reproduce it exactly:
// L* = 100 - 45c - 50m - 10y - 84k, a* = -35c + 72m - 6y, b* = -50c - 4m + 92y (coverages 0 to 1).
inline cmsCIELab testCmykLab(double c, double m, double y, double k) {
  return {100 - 45 * c - 50 * m - 10 * y - 84 * k, -35 * c + 72 * m - 6 * y, -50 * c - 4 * m + 92 * y};
}

namespace detail {

inline int forwardSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
  const cmsCIELab lab = testCmykLab(in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0);
  cmsFloat2LabEncoded(out, &lab);
  return TRUE;
}

// The exact inverse of the model without black, clipped to 0 to 100 %.
inline int inverseSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
  cmsCIELab lab;
  cmsLabEncoded2Float(&lab, in);
  const double m[3][3] = {{-45, -50, -10}, {-35, 72, -6}, {-50, -4, 92}};
  const double v[3] = {lab.L - 100, lab.a, lab.b};
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double whole = det(m);
  for (int column = 0; column < 3; ++column) {
    double replaced[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) replaced[i][j] = j == column ? v[i] : m[i][j];
    const double coverage = det(replaced) / whole;
    out[column] = cmsUInt16Number(coverage <= 0 ? 0 : coverage >= 1 ? 65535 : coverage * 65535 + 0.5);
  }
  out[3] = 0;
  return TRUE;
}

inline cmsPipeline* table(int inputs, int outputs, int gridPoints, cmsSAMPLER16 sampler) {
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, cmsUInt32Number(inputs), cmsUInt32Number(outputs));
  cmsStage* grid = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(gridPoints), cmsUInt32Number(inputs),
                                          cmsUInt32Number(outputs), nullptr);
  cmsStageSampleCLut16bit(grid, sampler, nullptr, 0);
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(inputs), nullptr));
  cmsPipelineInsertStage(pipeline, cmsAT_END, grid);
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(outputs), nullptr));
  return pipeline;
}

inline void writeDescription(cmsHPROFILE profile, const QString& description) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  const std::wstring text = description.toStdWString();
  cmsMLUsetWide(mlu, "en", "US", text.c_str());
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
}

inline bool save(cmsHPROFILE profile, const QString& path) {
  const bool saved = cmsSaveProfileToFile(profile, QFile::encodeName(path).constData());
  cmsCloseProfile(profile);
  return saved;
}

}  // namespace detail

// A CMYK output profile of the test model whose media white is `paper` (absolute D50 Lab).
inline bool writeCmykProfile(const QString& path, const QString& description, const cmsCIELab& paper = {94, 1, -3}) {
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  detail::writeDescription(profile, description);
  cmsCIEXYZ white;
  cmsLab2XYZ(nullptr, &white, &paper);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, &white);
  cmsPipeline* forward = detail::table(4, 3, 5, detail::forwardSampler);
  cmsPipeline* inverse = detail::table(3, 4, 9, detail::inverseSampler);
  cmsWriteTag(profile, cmsSigAToB0Tag, forward);
  cmsWriteTag(profile, cmsSigBToA0Tag, inverse);
  cmsPipelineFree(forward);
  cmsPipelineFree(inverse);
  return detail::save(profile, path);
}

// The built-in sRGB profile, optionally with a description of the test's choosing.
inline bool writeSRGBProfile(const QString& path, const QString& description = {}) {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  if (!description.isEmpty()) detail::writeDescription(profile, description);
  return detail::save(profile, path);
}

// One entry of a named-colour profile: its root name and its three PCS words.
struct NamedColour {
  QString name;
  std::array<cmsUInt16Number, 3> pcs;
};

// The entry of a Lab colour: its words in the legacy encoding, which the named-colour tag keeps
// in profiles of every version.
inline NamedColour namedLab(const QString& name, double L, double a, double b) {
  const cmsCIELab lab{L, a, b};
  NamedColour entry{name, {}};
  cmsFloat2LabEncodedV2(entry.pcs.data(), &lab);
  return entry;
}

// A named-colour profile (class "nmcl") of the entries, with a Lab PCS or, given xyzPcs, an XYZ
// one, of the ICC version given.
inline bool writeNamedColourProfile(const QString& path, const QList<NamedColour>& entries, bool xyzPcs = false,
                                    double version = 4.3) {
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, version);
  cmsSetDeviceClass(profile, cmsSigNamedColorClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, xyzPcs ? cmsSigXYZData : cmsSigLabData);
  detail::writeDescription(profile, QStringLiteral("Test named colours"));
  cmsNAMEDCOLORLIST* list = cmsAllocNamedColorList(nullptr, cmsUInt32Number(entries.size()), 0, "", "");
  for (const NamedColour& entry : entries) {
    cmsUInt16Number pcs[3] = {entry.pcs[0], entry.pcs[1], entry.pcs[2]};
    cmsAppendNamedColor(list, entry.name.toLatin1().constData(), pcs, nullptr);
  }
  cmsWriteTag(profile, cmsSigNamedColor2Tag, list);
  cmsFreeNamedColorList(list);
  return detail::save(profile, path);
}

}  // namespace IccTestProfiles
