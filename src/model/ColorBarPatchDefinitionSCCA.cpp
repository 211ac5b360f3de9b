// Substrate-corrected colorimetric aims: the process aims moved to the substrate that was
// actually printed on, scaled in XYZ by measured over reference substrate.

#include <algorithm>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Errors.h"

namespace {

const QString kD50 = QStringLiteral("D50");
const QString kTwoDegrees = QStringLiteral("2");

const CMLab& required(const std::shared_ptr<CMLab>& lab, const char* what) {
  if (!lab) throw NilObjectException(QStringLiteral("The substrate correction needs %1.").arg(QLatin1String(what)));
  return *lab;
}

QList<double> toXYZ(const CMLab& lab) { return T7NCM::Lab2XYZ(lab.L(), lab.a(), lab.b()); }

}  // namespace

std::shared_ptr<CMLab> ColorBarPatchDefinition::AdaptLab(const std::shared_ptr<CMLab>& aim,
                                                         const std::shared_ptr<CMLab>& referenceSubstrate,
                                                         const std::shared_ptr<CMLab>& measuredSubstrate,
                                                         const std::shared_ptr<CMLab>& black) {
  const CMLab& A = required(aim, "an aim");
  const QList<double> a = toXYZ(A);
  const QList<double> r = toXYZ(required(referenceSubstrate, "the reference substrate"));
  const QList<double> m = toXYZ(required(measuredSubstrate, "the measured substrate"));
  const QList<double> k = black ? toXYZ(*black) : toXYZ(CMLab(0, 0, 0, kD50, kTwoDegrees));
  // Only the black's X anchors the scaling, and only when it lies below zero.
  const double anchor = std::min(0.0, k[0]);

  QList<double> corrected;
  for (int c = 0; c < 3; ++c) {
    const double divisor = r[c] - anchor;
    // A reference substrate at the anchor cannot scale anything: the aim is kept as it is.
    if (divisor == 0) return std::make_shared<CMLab>(A.L(), A.a(), A.b(), kD50, kTwoDegrees);
    const double s = (m[c] - r[c]) / divisor;
    corrected.append((1 + s) * a[c] - anchor * s);
  }
  const QList<double> lab = T7NCM::XYZ2Lab(corrected[0], corrected[1], corrected[2]);
  return std::make_shared<CMLab>(lab[0], lab[1], lab[2], kD50, kTwoDegrees);
}

std::shared_ptr<CMLab> ColorBarPatchDefinition::AdaptNeutral(const std::shared_ptr<CMLab>& lightness,
                                                             const std::shared_ptr<CMLab>& chromaticity, double cyan) {
  const CMLab& P = required(lightness, "a lightness");
  const CMLab& S = required(chromaticity, "a measured substrate");
  const double weight = 1 - cyan / 100;
  return std::make_shared<CMLab>(P.L(), S.a() * weight, S.b() * weight, kD50, kTwoDegrees);
}

void ColorBarPatchDefinition::ApplySCCA(const std::shared_ptr<CMLab>& referenceSubstrate,
                                        const std::shared_ptr<CMLab>& measuredSubstrate,
                                        const std::shared_ptr<CMLab>& black) {
  if (PatchType == PatchTypes::Substrate) {
    // Every substrate patch takes the set's measured substrate, not its own sample.
    const CMLab& measured = required(measuredSubstrate, "the measured substrate");
    isAdapted = true;
    setReferenceValue(nullptr);
    ProcessLab = measured.Copy();
    return;
  }
  if (!ProcessValue) return;
  setReferenceValue(nullptr);
  if (PatchType == PatchTypes::Gray) {
    if (!mSampleValue) throw NilObjectException(QStringLiteral("The grey patch \"%1\" has no sample.").arg(Title));
    ProcessLab = AdaptNeutral(mSampleValue->ToLab(), measuredSubstrate, ProcessValue->Cyan());
  } else {
    ProcessLab = AdaptLab(ReferenceLab(), referenceSubstrate, measuredSubstrate, black);
  }
  isAdapted = true;
}
