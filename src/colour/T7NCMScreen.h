#pragma once

#include <QColor>
#include <memory>

class CMColor;
class CMLab;

namespace T7NCM {

// The opaque colour in which a colour value is painted: Lab through sRGB, RGB as it is, CMYK
// through the default CMYK profile; every other kind is black. NilObjectException for no value,
// and for CMYK without the default CMYK profile.
QColor ScreenSimulation(const std::shared_ptr<CMColor>& colour);

// The Lab of a tint of the solid at the given percentage, on the straight line from the paper
// white (100, 0, 0) to the solid; named like the solid. NilObjectException for no solid.
std::shared_ptr<CMLab> simulateTint(const std::shared_ptr<CMLab>& solid, double percentage);

}  // namespace T7NCM
