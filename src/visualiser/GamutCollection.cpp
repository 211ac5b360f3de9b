/*
 * Samples the surface of a device gamut and turns it into a closed mesh of facets under one scene
 * node. Constructor prepares a transform in each direction between Lab and the profile's device
 * colours, checks their layouts and then hands over to Crush. Crush sends a grid of saturated
 * colours through RoundTrip, and makeTriangle joins the returned colours into facets. The
 * transforms and Size must be set before Crush runs, since RoundTrip reads them.
 */
#include "visualiser/GamutCollection.h"

#include <QtEndian>

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMProfiles.h"
#include "platform/Errors.h"

namespace {

constexpr int kLabBytes = 24;
constexpr double kChroma = 128;
// 24 rings of 4 end at L* 4, one step above the black pole.
constexpr double kLightnessStep = 4;
constexpr double kHueStep = 30;

std::shared_ptr<CMLab> pole(double L) {
  return std::make_shared<CMLab>(L, 0, 0, QStringLiteral("D50"), QStringLiteral("2"));
}

}  // namespace

void GamutCollection::Constructor(const std::shared_ptr<T7NCM::ICCProfile>& givenProfile, int givenIntent) {
  Triangles.clear();
  profile = givenProfile;
  intent = givenIntent;
  const auto lab = T7NCM::ICCProfile::createLab4();
  const QString space = T7NCM::ColorSpaceName(profile).trimmed().toLower();
  if (space == QLatin1String("rgb")) {
    deviceFormat = TYPE_RGB_DBL;
    Size = 24;
  } else {
    // Four-byte floats per channel, so a CMYK colour takes 4 * 4 = 16 bytes.
    deviceFormat = profile->floatFormat(4);
    Size = 4 * int(cmsChannelsOf(profile->colorSpace()));
  }
  lab2device = T7NCM::ColorTransform::create(*lab, TYPE_Lab_DBL, *profile, deviceFormat, cmsUInt32Number(intent), 0);
  device2lab = T7NCM::ColorTransform::create(*profile, deviceFormat, *lab, TYPE_Lab_DBL, cmsUInt32Number(intent), 0);
  // A device format that does not fill exactly `Size` bytes would let a round trip write past its
  // buffer: such a transform counts as one that could not be made.
  const cmsUInt32Number channels = T_CHANNELS(deviceFormat);
  // The byte field of a Little CMS format holds 0 for 8-byte doubles; TYPE_RGB_DBL thus gives 3 *
  // 8 = 24, which matches Size.
  const cmsUInt32Number width = T_BYTES(deviceFormat) == 0 ? 8 : T_BYTES(deviceFormat);
  if (int(channels * width) != Size || (lab2device && !lab2device->hasLayout(3, 8, channels, width)))
    lab2device.reset();
  if (int(channels * width) != Size || (device2lab && !device2lab->hasLayout(channels, width, 3, 8)))
    device2lab.reset();
  Crush();
}

std::shared_ptr<CMLab> GamutCollection::RoundTrip(const CMLab& sample) const {
  if (!lab2device || !device2lab)
    throw NilObjectException(QStringLiteral("The gamut of this profile cannot be shown: Little CMS made no "
                                            "transform for it. Choose another CMYK profile."));
  QByteArray labBuffer(kLabBytes, '\0');
  auto* bytes = reinterpret_cast<uchar*>(labBuffer.data());
  qToLittleEndian(sample.L(), bytes);
  qToLittleEndian(sample.a(), bytes + 8);
  qToLittleEndian(sample.b(), bytes + 16);
  QByteArray device(Size, '\0');
  lab2device->apply(labBuffer.constData(), device.data());
  // The result overwrites the input, as both are one Lab colour of 24 bytes.
  device2lab->apply(device.constData(), labBuffer.data());
  return std::make_shared<CMLab>(labBuffer);
}

void GamutCollection::Crush() {
  node = Scene3D::Node::create();
  const auto top = pole(100);
  const auto bottom = pole(0);
  // P[r][k]: ring r (L* 100 - 4r, from 1) and hue k (30k degrees); hue 12 is hue 0 again.
  QList<QList<std::shared_ptr<CMLab>>> P(kRings + 1);
  for (int r = 1; r <= kRings; ++r) {
    for (int k = 0; k < kHues; ++k) P[r] << RoundTrip(*T7NCM::LCH2Lab(100 - kLightnessStep * r, kChroma, kHueStep * k));
    // The seam reuses the same object, so P[r][k + 1] needs no wrap-around and the solid closes
    // exactly.
    P[r] << P[r][0];
  }
  for (int k = 0; k < kHues; ++k) makeTriangle({top, P[1][k], P[1][k + 1]}, node);
  for (int r = 1; r < kRings; ++r)
    for (int k = 0; k < kHues; ++k) {
      makeTriangle({P[r][k], P[r + 1][k], P[r + 1][k + 1]}, node);
      makeTriangle({P[r + 1][k + 1], P[r][k + 1], P[r][k]}, node);
    }
  for (int k = 0; k < kHues; ++k) makeTriangle({P[kRings][k], bottom, P[kRings][k + 1]}, node);
}

// Neighbouring facets share their corner objects, so Clip runs again on a corner for each facet
// that uses it. It has to come before the facet is built from the corners.
void GamutCollection::makeTriangle(const QList<std::shared_ptr<CMLab>>& corners, const Scene3D::NodePtr& parent) {
  for (const auto& corner : corners) corner->Clip();
  auto facet = std::make_shared<Triangle3D>();
  facet->Constructor(&corners);
  parent->addChild(facet->node);
  Triangles << facet;
}
