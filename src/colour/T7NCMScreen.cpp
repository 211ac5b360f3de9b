#include "colour/T7NCMScreen.h"

#include <array>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/CMRGB.h"
#include "colour/T7NCMProfiles.h"
#include "platform/Errors.h"

namespace T7NCM {

namespace {

QColor cmykOnScreen(const CMCMYK& cmyk) {
  const auto transform = CMYKtoScreenRGBTransform();
  if (!transform)
    throw NilObjectException(
        QStringLiteral("CMYK colours cannot be shown: the default CMYK profile is missing from the resources."));
  // Every CMYK value is shown through the default profile, whatever profile it names.
  const std::array<float, 4> pixel{float(cmyk.Cyan()), float(cmyk.Magenta()), float(cmyk.Yellow()), float(cmyk.Black())};
  std::array<double, 3> rgb{};
  transform->apply(pixel.data(), rgb.data());
  // Rounded and kept within 0 to 255 as every RGB value is, NaN and infinities included.
  return CMRGB(rgb[0] * 255, rgb[1] * 255, rgb[2] * 255, QStringLiteral("sRGB")).ColorValue();
}

}  // namespace

QColor ScreenSimulation(const std::shared_ptr<CMColor>& colour) {
  if (!colour) throw NilObjectException(QStringLiteral("No colour was given to show on screen."));
  if (const auto lab = std::dynamic_pointer_cast<CMLab>(colour)) return Lab2sRGB(lab)->ColorValue();
  if (const auto rgb = std::dynamic_pointer_cast<CMRGB>(colour)) return rgb->ColorValue();
  if (const auto cmyk = std::dynamic_pointer_cast<CMCMYK>(colour)) return cmykOnScreen(*cmyk);
  return QColor(0, 0, 0);  // spectral, density, XYZ and n-colour values are not converted
}

std::shared_ptr<CMLab> simulateTint(const std::shared_ptr<CMLab>& solid, double percentage) {
  if (!solid) throw NilObjectException(QStringLiteral("No solid colour was given for the tint."));
  const CMLab paper(100, 0, 0, QStringLiteral("D50"), QStringLiteral("2"));
  // Straight line in Lab from the paper white (0 %) to the solid (100 %).
  auto tint = [percentage](double white, double full) { return white - ((white - full) * percentage) / 100; };
  auto result = std::make_shared<CMLab>(tint(paper.L(), solid->L()), tint(paper.a(), solid->a()),
                                        tint(paper.b(), solid->b()), solid->Illuminant(), solid->Observer());
  result->name = solid->name;
  return result;
}

}  // namespace T7NCM
