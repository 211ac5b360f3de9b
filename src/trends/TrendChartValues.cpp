// The nineteen tests of the trend chart: their captions, the value each takes from a patch, and
// the colour of a key's line.
#include <cmath>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmDensity.h"
#include "model/ColorBarPatchDefinition.h"
#include "trends/TrendChart.h"
#include "texts/Translations.h"

namespace {

using Type = TrendChart::TestType;
using Value = std::optional<double>;

// The marks the model stores in place of a number (not computed, cannot be computed, no
// value) and anything that is no finite number stand for no value, never for a measurement.
Value number(double value) {
  // NaN compares false with everything, so the magnitude test alone would let it through;
  // std::isfinite has to be asked as well. std::abs applies the limit to both signs.
  if (!std::isfinite(value) || std::abs(value) >= T7NCM::kNoValue) return std::nullopt;
  if (value == T7NCM::kNotComputed || value == T7NCM::kUncomputable) return std::nullopt;
  return value;
}

// A difference of two stored numbers, each of which may be a mark.
Value difference(double first, double second) {
  // Each operand is filtered before the subtraction. Two equal marks would otherwise cancel to 0
  // and be plotted as a perfect match.
  const Value a = number(first), b = number(second);
  return a && b ? number(*a - *b) : std::nullopt;
}

// Formulas that give no colour difference store -1 for it.
bool givesNoDifference(const ColorBarPatchDefinition& patch) {
  const auto tolerances = patch.getTolerances();
  // Without tolerances the formula is unknown, so the answer is false and testValue hands the
  // stored number to number() like any other.
  if (!tolerances) return false;
  return tolerances->DeltaEType == T7NCM::DeltaETypes::WeightedLCH ||
         tolerances->DeltaEType == T7NCM::DeltaETypes::EvaluatedOnly;
}

// Signed, sample minus reference: a sample L* of 52 against a reference of 50 gives 2, one of 48
// gives -2. If either colour is missing there is no value.
Value labDifference(const ColorBarPatchDefinition& patch, Type type) {
  const auto sample = patch.getSampleLab();
  const auto reference = patch.ReferenceLab();
  if (!sample || !reference) return std::nullopt;
  switch (type) {
    case Type::DeltaL: return difference(sample->L(), reference->L());
    case Type::DeltaA: return difference(sample->a(), reference->a());
    case Type::DeltaB: return difference(sample->b(), reference->b());
    case Type::DeltaC: return difference(T7NCM::Chroma(sample), T7NCM::Chroma(reference));
    // DeltaH is what remains, since testValue sends only the five Lab differences here. The
    // reference is passed first, unlike in the subtractions above.
    default: return number(T7NCM::DeltaHueAngle(reference, sample));
  }
}

// Needs the sample alone, so a patch without a reference still has values for these five tests.
Value sampleValue(const ColorBarPatchDefinition& patch, Type type) {
  const auto sample = patch.getSampleLab();
  if (!sample) return std::nullopt;
  switch (type) {
    case Type::LStar: return number(sample->L());
    case Type::AStar: return number(sample->a());
    case Type::BStar: return number(sample->b());
    case Type::Chroma: return number(T7NCM::Chroma(sample));
    default: return number(T7NCM::Hue(sample));
  }
}

Value densityValue(const ColorBarPatchDefinition& patch, Type type) {
  const auto sample = patch.GetSampleDensity();
  if (!sample) return std::nullopt;
  // Answered before the reference is looked up, so that a patch without a reference density can
  // still be plotted.
  if (type == Type::Density) return number(sample->Density());
  const auto reference = patch.GetReferenceDensity();
  if (!reference) return std::nullopt;
  // The sample is read in the reference's channel, not in one of its own choosing, so that both
  // densities belong to the same channel.
  return difference(sample->Density(reference->Channel), reference->Density());
}

}  // namespace

QString TrendChart::TestTypeToString(TestType type) {
  switch (type) {
    case Type::DeltaE: return QStringLiteral("Delta E");
    case Type::DeltaL: return QStringLiteral("Delta L*");
    case Type::DeltaA: return QStringLiteral("Delta a*");
    case Type::DeltaB: return QStringLiteral("Delta b*");
    case Type::DeltaC: return QStringLiteral("Delta C");
    case Type::DeltaH: return QStringLiteral("Delta H");
    case Type::ToneValue: return Translations::kToneValue();
    case Type::ToneValueIncrease: return Translations::kToneValueIncrease();
    case Type::DotArea: return Translations::kDotArea();
    case Type::DotGain: return Translations::kDotGain();
    case Type::WeightedDeltaL: return QStringLiteral("wDelta L");
    case Type::WeightedDeltaCH: return QStringLiteral("wDelta CH");
    case Type::LStar: return QStringLiteral("L*");
    case Type::AStar: return QStringLiteral("a*");
    case Type::BStar: return QStringLiteral("b*");
    case Type::Chroma: return QStringLiteral("C");
    case Type::Hue: return QStringLiteral("H\u00BA");  // masculine ordinal indicator, as the product writes it
    case Type::DeltaDensity: return Translations::kDeltaDensity();
    case Type::Density: return QStringLiteral("Density");
  }
  // Reached only with a number that is no enumerator, such as one cast from an int; the caption is
  // then empty. The switch has no default, which lets compilers warn when a new test lacks a
  // caption.
  return {};
}

// Every branch ends in number(), difference() or nullopt, so a caller gets a finite measurement or
// nothing and need not know the marks.
std::optional<double> TrendChart::testValue(const ColorBarPatchDefinition& patch, TestType type) {
  switch (type) {
    case Type::DeltaE:
      // Both conditions are needed: -1 is dropped here only under a formula that stores it as its
      // answer. Under any other formula it goes on to number().
      if (patch.computedDE == -1 && givesNoDifference(patch)) return std::nullopt;
      return number(patch.computedDE);
    case Type::DeltaL:
    case Type::DeltaA:
    case Type::DeltaB:
    case Type::DeltaC:
    case Type::DeltaH: return labDifference(patch, type);
    case Type::ToneValue: return number(patch.SCTV);
    // The gain over the nominal tint: a tone value of 62 on a 50 tint gives 12. A mark in either
    // field gives no value.
    case Type::ToneValueIncrease: return difference(patch.SCTV, patch.TintValue);
    case Type::DotArea: return number(patch.getMeasuredDot());
    case Type::DotGain: return difference(patch.MD, patch.TintValue);
    case Type::WeightedDeltaL: return number(patch.ComputedWL);
    case Type::WeightedDeltaCH: return number(patch.ComputedWCH);
    case Type::LStar:
    case Type::AStar:
    case Type::BStar:
    case Type::Chroma:
    case Type::Hue: return sampleValue(patch, type);
    case Type::DeltaDensity:
    case Type::Density: return densityValue(patch, type);
  }
  return std::nullopt;
}

// The tests run from the special cases to the general one, and the first match wins. The sample is
// not consulted, so a key's line does not change colour with the measurements.
std::shared_ptr<const T7NGUI::ColorGroup> TrendChart::seriesColour(const ColorBarPatchDefinition& patch) {
  using PT = ColorBarPatchDefinition::PatchTypes;
  const auto reference = patch.ReferenceLab();
  const auto fixed = [](int r, int g, int b) { return std::make_shared<const T7NGUI::ColorGroup>(QColor(r, g, b)); };
  // The missing reference has to be caught first, because the last line simulates the colour from
  // it. Even a gray or primary patch without a reference is therefore drawn in SmartBlack.
  if (!reference || patch.PatchType == PT::Black || patch.PatchType == PT::Substrate) return T7NGUI::SmartBlack();
  if (patch.PatchType == PT::Gray) return T7NGUI::smartGray();
  const auto& process = patch.ProcessValue;
  // An overprint that is none of red, green or blue falls through to the simulated colour at the
  // end.
  if (patch.PatchType == PT::Overprint && process) {
    if (process->isRed()) return fixed(255, 0, 0);
    if (process->isGreen()) return fixed(0, 255, 0);
    if (process->isBlue()) return fixed(0, 0, 255);
  }
  if (patch.PatchType == PT::Primary && process) {
    // Channels 0, 1 and 2 get pure cyan, magenta and yellow. Any other channel leaves the switch
    // and takes the simulated colour.
    switch (process->PrimaryChannel()) {
      case 0: return fixed(0, 255, 255);
      case 1: return fixed(255, 0, 255);
      case 2: return fixed(255, 255, 0);
      default: break;
    }
  }
  return std::make_shared<const T7NGUI::ColorGroup>(T7NCM::ScreenSimulation(reference));
}
