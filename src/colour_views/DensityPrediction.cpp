/*
 * Lays out a fixed card with a heading over a two-page panel, and fills it from one patch at a
 * time. Page 0 carries the message for a patch without a prediction, page 1 the four values, two
 * of them on coloured swatches. The constructor builds every control once, and the setter
 * afterwards only changes texts, colours and the current page. It starts from the message page and
 * turns to the values last, so the numbers come into view only when all of them belong to the same
 * patch.
 */
#include "colour_views/DensityPrediction.h"

#include <optional>

#include "colour/DensityDE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "controls/LockingLayout.h"
#include "controls/PagePanel.h"
#include "controls/ResultNumbers.h"
#include "controls/RoundRectangle.h"
#include "controls/ThemeLabel.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

namespace {

constexpr int kPageTop = 40;  // the page panel's top: page controls are placed by panel coordinates

std::shared_ptr<const T7NGUI::ColorGroup> group(const QColor& colour) {
  return std::make_shared<const T7NGUI::ColorGroup>(colour);
}

// The sample's density in the prediction's channel, for the density status in force; none when
// the patch lacks what the prediction was made from.
std::optional<double> measuredDensityOf(const ColorBarPatchDefinition& patch, const DensityDE& prediction) {
  // The tolerance set is needed although no tolerance is compared here: it names the density
  // status under which the sample is read.
  const auto tolerances = patch.getTolerances();
  const auto sample = patch.SampleValue();
  if (!tolerances || !sample) return std::nullopt;
  const auto densities = sample->getDensity(tolerances->DefaultDensitystatus);
  if (!densities) return std::nullopt;
  // Reading the prediction's channel rather than the sample's own keeps this number comparable
  // with the optimal density shown below it.
  return densities->Density(prediction.Channel);
}

}  // namespace

DensityPrediction::DensityPrediction(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  CreateControls();
}

RoundRectangle* DensityPrediction::background(QWidget* parent) {
  auto* card = new RoundRectangle(parent);
  card->setGeometry(0, 0, 160, 265);
  card->FillColor = T7NGUI::SmartWhite();
  card->BorderColor = T7NGUI::SmartBlack();
  card->BorderThickness = 1;
  card->CornerSize = 10;
  LockingLayout::lock(card, LockingLayout::LockAll);
  return card;
}

// The place is in the parent's coordinates. The parent also owns the label, as is usual in Qt, so
// the pointers kept in the members are never deleted here.
ThemeLabel* DensityPrediction::label(QWidget* parent, const QString& text, const QString& face, int size,
                                     const QRect& place) {
  auto* label = new ThemeLabel(parent, text, Fonts::font(face, size), Qt::AlignCenter);
  label->setGeometry(place);
  LockingLayout::lock(label, LockingLayout::LockLeft | LockingLayout::LockTop | LockingLayout::LockRight);
  return label;
}

RoundRectangle* DensityPrediction::swatch(QWidget* parent, const QRect& place) {
  auto* swatch = new RoundRectangle(parent);
  swatch->setGeometry(place);
  // Fill and border start out as one white group. Later only the fill is replaced, so the border
  // stays white around a result colour.
  swatch->FillColor = swatch->BorderColor = group(Qt::white);
  swatch->BorderThickness = 1;
  swatch->CornerSize = 18;
  LockingLayout::lock(swatch, LockingLayout::LockLeft | LockingLayout::LockTop | LockingLayout::LockRight);
  return swatch;
}

void DensityPrediction::CreateControls() {
  resize(160, 265);
  setFocusPolicy(Qt::NoFocus);
  auto* card = background(this);
  auto* heading = background(card);  // the two cards lie on top of each other
  label(heading, Translations::kCorrection(), "Arial Bold", 16, QRect(2, 8, 158, 24));

  // Created after the heading card, its sibling, so it is stacked above it; made earlier, it would
  // be covered by that card. Its top of 40 and height of 225 end at the card's height of 265.
  mPagePanel = new PagePanel(card, 2, QRect(0, kPageTop, 160, 225));
  LockingLayout::lock(mPagePanel, LockingLayout::LockLeft | LockingLayout::LockTop | LockingLayout::LockRight);
  QWidget* values = mPagePanel->page(1);
  // Turns a top measured on the whole card into one on the page: 215 becomes 175, and a swatch 30
  // high then ends at 205, within the page's 225.
  const auto at = [](int left, int top, int width, int height) { return QRect(left, top - kPageTop, width, height); };

  // The calls don't follow the order down the page: the tops run from 43 (measured density) to 215
  // (the swatch of the optimum).
  label(values, Translations::kOptimalDE(), "Arial Bold", 14, at(1, 192, 158, 20));
  mOptimalDensity = label(values, ResultNumbers::kNotAvailable, "Arial", 14, at(1, 162, 158, 26));
  label(values, Translations::kOptimalDensity(), "Arial Bold", 14, at(1, 144, 158, 20));
  label(values, Translations::kMeasuredDE(), "Arial Bold", 14, at(0, 85, 158, 20));
  mMeasuredDensity = label(values, ResultNumbers::kNotAvailable, "Arial", 14, at(0, 61, 158, 26));
  label(values, Translations::kMeasuredDensity(), "Arial Bold", 14, at(1, 43, 158, 20));
  mBestColor = swatch(values, at(8, 215, 140, 30));
  // The text is a child of its swatch, so its rectangle counts from the swatch's corner and
  // doesn't go through the page conversion.
  mOptimalDe = label(mBestColor, ResultNumbers::kNotAvailable, "Arial", 14, QRect(1, 0, 135, 30));
  mMeasuredColor = swatch(values, at(8, 107, 140, 30));
  mMeasuredDeltaE = label(mMeasuredColor, ResultNumbers::kNotAvailable, "Arial", 14, QRect(1, 0, 135, 30));

  mLabel3 = new ThemeLabel(mPagePanel->page(0), Translations::kNoCorrectionGuidance(), Fonts::font("Arial", 12),
                           Qt::AlignCenter);
  mLabel3->setWordWrap(true);
  mLabel3->setGeometry(at(20, 44, 120, 190));
  LockingLayout::lock(mLabel3, LockingLayout::LockAll);
}

void DensityPrediction::setPrediction(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  mLabel3->setText(Translations::kNoCorrectionGuidance());
  mPagePanel->setCurrentIndex(0);
  prediciton = patch ? patch->optimal : nullptr;
  // Resetting all four texts before the early return keeps no number of the previous patch behind
  // the message.
  for (ThemeLabel* value : {mMeasuredDensity, mMeasuredDeltaE, mOptimalDensity, mOptimalDe})
    value->setText(ResultNumbers::kNotAvailable);
  // A prediction can only come from a patch, so past this line the patch is not null either.
  if (!prediciton) return;

  // The flag picks the colour of a result: true gives the text's, false the fill's. The measured
  // pair follows the patch's result, the other pair the result expected at the optimum.
  mMeasuredDeltaE->setTextColor(group(T7NCM::DEResultToColor(patch->Result, true)));
  mMeasuredColor->FillColor = group(T7NCM::DEResultToColor(patch->Result, false));
  mOptimalDe->setTextColor(group(T7NCM::DEResultToColor(prediciton->optimalResult, true)));
  mBestColor->FillColor = group(T7NCM::DEResultToColor(prediciton->optimalResult, false));
  mMeasuredColor->update();
  mBestColor->update();

  // Both densities carry the channel in front, so channel "M" gives "M " and then the number; a
  // missing measurement shows the placeholder without a channel.
  const QString channel = prediciton->Channel + ' ';
  const auto measured = measuredDensityOf(*patch, *prediciton);
  mMeasuredDensity->setText(measured ? channel + ResultNumbers::twoDecimals(*measured) : ResultNumbers::kNotAvailable);
  // A difference the patch has not computed is no value.
  mMeasuredDeltaE->setText(patch->computedDE <= T7NCM::kUncomputable ? ResultNumbers::kNotAvailable
                                                                      : ResultNumbers::twoDecimals(patch->computedDE));
  mOptimalDensity->setText(channel + ResultNumbers::twoDecimals(prediciton->OptimalDensity));
  mOptimalDe->setText(ResultNumbers::twoDecimals(prediciton->OptimalDE));
  mPagePanel->setCurrentIndex(1);
}
