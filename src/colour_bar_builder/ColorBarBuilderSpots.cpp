// The rules every spot-colour page shares: the tint list, and the checks by which one press adds
// all its colours or none of them.
#include <cmath>

#include "colour/CMColor.h"
#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "controls/CheckboxLists.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

// A press adds at most this many colours, whatever the number of tints.
constexpr int kMaxColoursPerPress = 5;

// Every printed or measured colour lies far inside these bounds, which leave room for a
// reading's noise on black, fluorescent whites and rounding: a value beyond them is the peer's
// fault, not a colour.
constexpr double kMinLightness = -10;
constexpr double kMaxLightness = 200;
constexpr double kMaxOpponent = 500;

QString wholePercent(double tint) { return QString::number(std::lround(tint)); }

}  // namespace

void ColorBarBuilder::spotTintList_Opening(CheckBoxListMultiple* list) {
  QList<int> tints;
  for (int tint = 100; tint >= 5; tint -= 5) tints << tint;
  tints << 4 << 3 << 2 << 1;
  for (const int tint : tints) list->addItem(QString::number(tint) + QLatin1Char('%'), tint);
  list->item(0)->setSelected(true);
}

QList<double> ColorBarBuilder::tickedTints(const CheckBoxListMultiple* list) {
  QList<double> tints;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected()) tints << list->RowTagAt(row).toDouble();
  return tints;
}

std::optional<QList<ColorBarBuilder::Patch>> ColorBarBuilder::spotPatches(
    const std::shared_ptr<PatchSet>& bar, const QList<std::shared_ptr<CMColor>>& colours,
    const CheckBoxListMultiple* tints, LightTest lightTest) {
  if (colours.size() > kMaxColoursPerPress) {
    T7NApp::T7NMessageBox(Translations::kSpotColorPatchLimit(), Translations::kSpotColorPatchLimitExplanation());
    return std::nullopt;
  }
  const QList<double> ticked = tickedTints(tints);
  QList<Patch> patches;
  for (const auto& colour : colours) {
    if (lightTest == LightTest::Test && !bar->isCompatible(colour)) {
      messageIncompatible(colour);
      return std::nullopt;
    }
    // The list's own colour stays as the library holds it; only the copy takes the bar's light.
    const std::shared_ptr<CMColor> copy = CMColor::Duplicate(colour);
    if (!copy) {
      T7NApp::T7NMessageBox(Translations::kError(), Translations::kProblemAddingColor());
      return std::nullopt;
    }
    if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(copy))
      bar->getTolerances()->updateSpectralColorimetry(spectral);
    const QString key = copy->name.trimmed().toLower();
    for (const double tint : ticked)
      if (bar->hasSpotColor(key, tint)) {
        messageDuplicateSpot(copy->name, tint);
        return std::nullopt;
      }
    if (ticked.isEmpty()) {
      T7NApp::T7NMessageBox(Translations::kNoSelection(), Translations::kSelectTint());
      return std::nullopt;
    }
    for (const double tint : ticked)
      if (const Patch patch = ColorBarPatchDefinition::CreateGenericReference(copy, tint)) patches << patch;
  }
  return patches;
}

void ColorBarBuilder::addSpotColors(const QList<std::shared_ptr<CMColor>>& colours,
                                    const CheckBoxListMultiple* tints) {
  const std::shared_ptr<PatchSet> bar = patchSet();
  if (!bar) return;
  if (const auto patches = spotPatches(bar, colours, tints)) handOver(*patches);
}

void ColorBarBuilder::handOver(const QList<Patch>& patches) { emit AddPatches(patches); }

void ColorBarBuilder::messageIncompatible(const std::shared_ptr<CMColor>& colour) {
  if (std::dynamic_pointer_cast<CMLab>(colour))
    T7NApp::T7NMessageBox(Translations::kIncompatible(), Translations::kIncompatibleLabMessage());
  else
    T7NApp::T7NMessageBox(Translations::kIncompatibleMeasurement(),
                          Translations::kIncompatibleMeasurementModeMessage());
}

// The name as stored, then the tint after a space: a name ending in a number would run into it
// ("Orange 1001100%.").
void ColorBarBuilder::messageDuplicateSpot(const QString& name, double tint) {
  T7NApp::T7NMessageBox(Translations::kDuplicatePatch(), Translations::kDuplicateSpotDescription() +
                                                             QLatin1Char(' ') + name + QLatin1Char(' ') +
                                                             wholePercent(tint) + QStringLiteral("%.\n\n") +
                                                             Translations::kMakeUniqueSelection());
}

bool ColorBarBuilder::plausibleLab(const std::shared_ptr<CMLab>& lab) {
  if (!lab) return false;
  const double L = lab->L(), a = lab->a(), b = lab->b();
  // Written so that NaN fails every comparison.
  return L >= kMinLightness && L <= kMaxLightness && std::abs(a) <= kMaxOpponent && std::abs(b) <= kMaxOpponent;
}

void ColorBarBuilder::messageDuplicateName() {
  T7NApp::T7NMessageBox(Translations::kDuplicatePatch(), Translations::kColorBarPatchDuplicateName());
}
