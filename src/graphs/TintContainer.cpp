/*
 * Shows the tone figures of a patch as rows of captions and values on a coloured swatch, with a
 * graph below. The constructor builds the rows through addRow, which also lists them so that
 * resizing and colouring reach each row alike. A setPatch call first resets the values, then fills
 * in what the patch offers through sampleColours and showTones, and ends in finish, which applies
 * the colours and updates the graph. The black variant adds one row and its own setPatch, but
 * shares these steps.
 */
#include "graphs/TintContainer.h"

#include <cmath>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "controls/Graphics.h"
#include "controls/LockingLayout.h"
#include "controls/ResultNumbers.h"
#include "controls/RoundRectangle.h"
#include "controls/TextContrast.h"
#include "controls/ThemeLabel.h"
#include "graphs/DotGainCanvas.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

namespace {

constexpr auto kTopLeft = LockingLayout::LockLeft | LockingLayout::LockTop;
constexpr auto kTopWide = LockingLayout::LockLeft | LockingLayout::LockTop | LockingLayout::LockRight;

// A whole per cent, written without a locale.
QString percent(double value) { return ResultNumbers::formatInvariant(value, 1, QStringLiteral("##0")) + '%'; }

}  // namespace

TintContainer::TintContainer(QWidget* parent)
    : TintContainer(parent, {QRect(1, 8, 159, 24), QStringLiteral("Area"), 43, 44, 83}) {}

// The children are made at positions that suit a width of 160. Qt holds back the resize event of a
// hidden widget until it is shown, so the resize here does not reach doResizeFired before mGraph
// exists.
TintContainer::TintContainer(QWidget* parent, const Design& design) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  resize(160, 265);
  setFocusPolicy(Qt::NoFocus);
  mSwatch = new RoundRectangle(this);
  mSwatch->setGeometry(0, 0, 160, 265);
  mSwatch->FillColor = T7NGUI::SmartWhite();
  mSwatch->BorderColor = T7NGUI::SmartBlack();
  mSwatch->BorderThickness = 1;
  mSwatch->CornerSize = 10;
  LockingLayout::lock(mSwatch, kTopWide);

  mHeading = new ThemeLabel(mSwatch, design.headingText, Fonts::font("Arial Bold", 16), Qt::AlignCenter);
  mHeading->setGeometry(design.heading);
  LockingLayout::lock(mHeading, kTopWide);
  mInputTone = addRow(Translations::kInput(), design.inputTop, design.inputValueTop);
  mOutputTone = addRow(Translations::kOutput(), design.outputTop, design.outputTop);
  mGain = addRow(Translations::kGain(), 123, 123);

  mGraph = new DotGainCanvas(mSwatch);
  mGraph->setGeometry(35, 163, 90, 90);
  LockingLayout::lock(mGraph, kTopLeft);
}

// Rows are appended in call order, which fixes the index that lablabel takes: 0 input, 1 output, 2
// gain. The value starts as not available until a patch fills it.
ThemeLabel* TintContainer::addRow(const QString& caption, int captionTop, int valueTop) {
  auto* label = new ThemeLabel(mSwatch, caption, Fonts::font("Arial Bold", 18), Qt::AlignLeft | Qt::AlignVCenter);
  label->setGeometry(20, captionTop, 68, 28);
  LockingLayout::lock(label, kTopLeft);
  mCaptions.append(label);
  auto* value = new ThemeLabel(mSwatch, ResultNumbers::kNotAvailable, Fonts::font("Arial", 18),
                               Qt::AlignRight | Qt::AlignVCenter);
  value->setGeometry(88, valueTop, 52, 28);
  LockingLayout::lock(value, kTopLeft);
  mValues.append(value);
  return value;
}

// Captions end and values begin 8 pixels right of the centre. At width 160 the centre is 80, so a
// caption 68 wide goes to 20, a value to 88 and the graph, 90 wide, to 35, just where the
// constructor put them; at width 200 they go to 40, 108 and 55. Vertical positions stay.
void TintContainer::doResizeFired() {
  if (width() == lastwidth) return;
  const double centre = width() / 2.0;
  for (ThemeLabel* caption : mCaptions) caption->move(int(std::trunc(centre + 8 - caption->width())), caption->y());
  for (ThemeLabel* value : mValues) value->move(int(std::trunc(centre + 8)), value->y());
  mGraph->move(int(std::trunc(centre - mGraph->width() / 2.0)), mGraph->y());
  lastwidth = width();
}

void TintContainer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  doResizeFired();
}

void TintContainer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  doResizeFired();
}

bool TintContainer::usesMurrayDavies(const ColorBarPatchDefinition& patch) {
  const auto tolerances = patch.getTolerances();
  return tolerances && tolerances->useMurrayDavies;
}

// Without a sample, or when it yields no Lab value, the theme colours that Colours starts with are
// returned.
TintContainer::Colours TintContainer::sampleColours(const ColorBarPatchDefinition& patch) {
  Colours colours;
  // The sample under its own illuminant and observer.
  const auto lab = patch.SampleValue() ? patch.SampleValue()->ToLab({}, {}) : nullptr;
  if (lab) {
    const QColor screen = T7NCM::ScreenSimulation(lab);
    colours.swatch = std::make_shared<const T7NGUI::ColorGroup>(screen);
    // The text colour is picked against the screen colour of the swatch, so both have to change
    // together.
    colours.text = std::make_shared<const T7NGUI::ColorGroup>(TextContrast::onPatch(screen));
  }
  return colours;
}

// Writes only the values that are known and leaves the others as they are, so the caller has to
// reset all of them beforehand or figures of the previous patch would remain. The input tone is
// shown even when no output tone exists.
void TintContainer::showTones(const ColorBarPatchDefinition& patch) {
  mInputTone->setText(percent(patch.TintValue));
  if (patch.SCTV <= -1) return;  // not worked out
  const double output = usesMurrayDavies(patch) ? patch.MD : patch.SCTV;
  if (output <= -1) return;
  mOutputTone->setText(percent(output));
  // The rounded difference of the unrounded values: 25.4 in, 29.8 out gains 4 %.
  mGain->setText(percent(output - patch.TintValue));
}

// Last step of each setPatch, also for no patch: the default Colours then bring back the theme's
// colours after a tinted swatch.
void TintContainer::finish(const Colours& colours, const std::shared_ptr<ColorBarPatchDefinition>& patch,
                           const PatchSet* patches) {
  mHeading->setTextColor(colours.text);
  for (ThemeLabel* label : mCaptions + mValues) label->setTextColor(colours.text);
  mSwatch->FillColor = colours.swatch;
  mSwatch->update();
  mGraph->setPatch(patch, patches);
  mGraph->update();
}

void TintContainer::setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches) {
  Colours colours;
  // Reset before anything else, because showTones may return before it reaches output and gain.
  for (ThemeLabel* value : mValues) value->setText(ResultNumbers::kNotAvailable);
  if (!patch) {
    mHeading->setText(QStringLiteral("Area"));
  } else if (patch->isTint()) {
    mHeading->setText(usesMurrayDavies(*patch) ? QStringLiteral("Dot Area") : QStringLiteral("Tone Value"));
    colours = sampleColours(*patch);
    showTones(*patch);
  }
  finish(colours, patch, patches);
}

TintContainerBlack::TintContainerBlack(QWidget* parent)
    : TintContainer(parent, {QRect(0, 7, 159, 24), Translations::kTintValue(), 64, 63, 93}) {
  // Added after the base rows, so its caption has index 3 in lablabel. Being in the base's lists,
  // the row is moved and coloured with the others.
  mWeightedL = addRow(QStringLiteral("w∆L"), 35, 34);
}

void TintContainerBlack::setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches) {
  Colours colours;
  ReferenceLabel()->setText(QStringLiteral("Area"));
  // The base's list of values is private, so the four are named here; a further row would have to
  // be added to this list.
  for (ThemeLabel* value : {mWeightedL, InputTone(), outputTone(), gain()}) value->setText(ResultNumbers::kNotAvailable);
  if (patch) {
    ReferenceLabel()->setText(usesMurrayDavies(*patch) ? Translations::kDotGain() : Translations::kToneValue());
    // Without a sample nothing but the heading is shown.
    if (patch->SampleValue()) {
      // Values at or below kUncomputable stand for no result and leave the text at not available.
      if (patch->ComputedWL > T7NCM::kUncomputable) mWeightedL->setText(ResultNumbers::oneDecimal(patch->ComputedWL));
      colours = sampleColours(*patch);
      showTones(*patch);
    }
  }
  finish(colours, patch, patches);
}
