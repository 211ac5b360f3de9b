#pragma once

#include <QList>
#include <lcms2.h>
#include <memory>

#include "visualiser/SceneGraph.h"
#include "visualiser/Triangle3D.h"

class CMLab;
namespace T7NCM {
class ColorTransform;
class ICCProfile;
}  // namespace T7NCM

// The gamut solid of one ICC profile: 576 facets through the colours that the profile gives back
// for very saturated Lab samples (chroma 128, twelve hues, lightness 96 down to 4), closed by
// white and black poles on the neutral axis, every facet's front facing out of the solid.
class GamutCollection {
public:
  // Builds the transforms and the whole solid with the rendering intent. No profile is a
  // NilObjectException; a profile Little CMS cannot make a transform for is one too, at the first
  // round trip, leaving an empty `node`. The solid stays as far as it got.
  void Constructor(const std::shared_ptr<T7NCM::ICCProfile>& profile, int intent);

  std::shared_ptr<T7NCM::ColorTransform> device2lab;
  int intent = 0;
  std::shared_ptr<T7NCM::ColorTransform> lab2device;
  Scene3D::NodePtr node;
  std::shared_ptr<T7NCM::ICCProfile> profile;
  int Size = 0;  // bytes of one device colour
  cmsUInt32Number deviceFormat = 0;
  QList<std::shared_ptr<Triangle3D>> Triangles;

  static constexpr int kRings = 24;
  static constexpr int kHues = 12;

private:
  void Crush();
  std::shared_ptr<CMLab> RoundTrip(const CMLab& lab) const;
  void makeTriangle(const QList<std::shared_ptr<CMLab>>& corners, const Scene3D::NodePtr& parent);
};
