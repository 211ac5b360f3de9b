#include "colour_views/ColorContainer.h"

#include <QLocale>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmDensity.h"
#include "controls/Graphics.h"
#include "controls/TextContrast.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Errors.h"
#include "platform/NumberFormat.h"
#include "texts/Translations.h"

namespace {

using Group = std::shared_ptr<const T7NGUI::ColorGroup>;

constexpr int kRowTops[6] = {62, 94, 126, 158, 189, 220};
constexpr int kCaptionInset = 4;  // the captions keep 2 pixels to either side
using PaintedLabels::kNoValue;
const QString kRowNames[6] = {"L*", "a*", "b*", "C*", QStringLiteral("h\u00BA"), "Den"};

// At or below this a value, density or colour difference has none.
bool hasValue(double value) { return value > T7NCM::kUncomputable; }

// The whole part with the locale's decimal separator, and the two decimals, of a value rounded
// to hundredths; "N/A" and nothing without a value.
std::pair<QString, QString> valueTexts(double value) {
  const double rounded = T7NCM::roundTo(value, 100);
  if (!hasValue(value) || !std::isfinite(rounded)) return {kNoValue, {}};
  const QString text = NumberFormat::formatInvariant(rounded, QStringLiteral("##0.00"));
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  return {text.left(point) + QLocale().decimalPoint(), text.mid(point + 1)};
}

// The density of `value` in `channel` (empty: its own), or none without a value.
double densityIn(const std::shared_ptr<cmDensity>& value, const QString& channel = {}) {
  return value ? value->Density(channel) : T7NCM::kUncomputable;
}

// The sample's density read in the reference's channel, so that the two compare.
double sampleDensityInReferenceChannel(const ColorBarPatchDefinition& patch) {
  const auto reference = patch.GetReferenceDensity();
  return reference ? densityIn(patch.GetSampleDensity(), reference->Channel) : densityIn(patch.GetSampleDensity());
}

// The numbers of a card and the colours it is drawn in: theme groups on the theme's card, so
// that an empty card follows a change of appearance; one colour on a colour's own card.
struct CardLook {
  std::array<double, 6> values{T7NCM::kUncomputable, T7NCM::kUncomputable, T7NCM::kUncomputable,
                               T7NCM::kUncomputable, T7NCM::kUncomputable, T7NCM::kUncomputable};
  Group text = T7NGUI::SmartBlack();
  Group fill = T7NGUI::SmartWhite();
};

// The reference, the sample or a library colour's values on a card of its colour.
CardLook colourLook(const ColorBarPatchDefinition* patch, ColorContainer::Modes mode) {
  using Modes = ColorContainer::Modes;
  CardLook look;
  if (!patch) return look;
  std::shared_ptr<CMLab> lab;
  if (mode == Modes::Sample)
    lab = patch->measured() ? patch->getSampleLab() : nullptr;
  else if (!patch->isSimulated())  // a simulated reference is only a guess at the aim: nothing is shown of it
    lab = patch->ReferenceLab();
  if (!lab) return look;
  double density = 0;
  if (mode == Modes::Reference) density = densityIn(patch->GetReferenceDensity());
  if (mode == Modes::Sample) density = sampleDensityInReferenceChannel(*patch);
  look.values = {lab->L(), lab->a(), lab->b(), T7NCM::Chroma(lab), T7NCM::Hue(lab), density};
  const QColor swatch = T7NCM::ScreenSimulation(lab);
  look.text = PaintedLabels::fixedColour(TextContrast::onPatch(swatch));
  look.fill = PaintedLabels::fixedColour(swatch);
  return look;
}

// Sample minus reference on a card of the patch's result colour.
CardLook deltaLook(const ColorBarPatchDefinition* patch) {
  CardLook look;
  if (!patch) return look;
  look.text = PaintedLabels::fixedColour(T7NCM::DEResultToColor(patch->Result, true));
  look.fill = PaintedLabels::fixedColour(T7NCM::DEResultToColor(patch->Result, false));
  const auto referenceLab = patch->isSimulated() ? nullptr : patch->ReferenceLab();
  const auto sampleLab = patch->measured() ? patch->getSampleLab() : nullptr;
  if (!sampleLab || !referenceLab) return look;
  const auto referenceDensity = patch->GetReferenceDensity();
  const double densityDelta = patch->GetSampleDensity() && referenceDensity
                                  ? sampleDensityInReferenceChannel(*patch) - referenceDensity->Density()
                                  : T7NCM::kUncomputable;
  look.values = {sampleLab->L() - referenceLab->L(),
                 sampleLab->a() - referenceLab->a(),
                 sampleLab->b() - referenceLab->b(),
                 T7NCM::Chroma(sampleLab) - T7NCM::Chroma(referenceLab),
                 T7NCM::DeltaHueAngle(sampleLab, referenceLab),
                 densityDelta};
  return look;
}

}  // namespace

ColorContainer::ColorContainer(QWidget* parent) : PaintedCard(parent) {
  T7NGUI::ensureColorsLoaded();
  setFocusPolicy(Qt::NoFocus);
  resize(160, 265);
  const QString bold = QStringLiteral("Arial Bold"), mono = QStringLiteral("Courier New Bold");
  ReferenceLabel = {2, 8, 156, 24, bold, 16, Qt::AlignHCenter, kNoValue};
  Reference2 = {2, 32, 156, 24, bold, 16, Qt::AlignHCenter, kNoValue};
  for (int i = 0; i < 6; ++i) {
    lablabel[i] = {i == 0 ? 20 : 18, kRowTops[i], 48, 28, bold, 18, Qt::AlignLeft, kRowNames[i]};
    labValues[i] = {63, kRowTops[i], 40, 28, mono, 18, Qt::AlignRight, kNoValue};
    labValues[i + 6] = {110, kRowTops[i], 40, 28, mono, 18, Qt::AlignLeft, {}};
  }
}

QList<const PaintedLabel*> ColorContainer::labels() const {
  QList<const PaintedLabel*> all{&ReferenceLabel, &Reference2};
  for (const PaintedLabel& label : lablabel) all << &label;
  for (const PaintedLabel& label : labValues) all << &label;
  return all;
}

void ColorContainer::colourEmptyTexts() {
  ReferenceLabel.TextColor = Reference2.TextColor = T7NGUI::SmartBlack();
  for (PaintedLabel& label : lablabel) label.TextColor = T7NGUI::SmartBlack();
  for (PaintedLabel& label : labValues) label.TextColor = T7NGUI::SmartBlack();
}

void ColorContainer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ReferenceLabel.Width = Reference2.Width = width() - kCaptionInset;
  doResizeFired();
}

void ColorContainer::doResizeFired() {
  if (width() == lastWidth) return;
  const double half = width() / 2.0;
  for (int i = 0; i < 6; ++i) {
    lablabel[i].Left = int(half - 14 - lablabel[i].Width);
    labValues[i].Left = int(half - 10);
    labValues[i + 6].Left = labValues[i].Left + labValues[i].Width;
  }
  lastWidth = width();
}

void ColorContainer::setLabValue(const std::shared_ptr<ColorBarPatchDefinition>& patch, Modes mode) {
  hasSample = patch != nullptr;
  markFilled();
  const bool delta = mode == Modes::Delta;
  showCaption(mode);
  const CardLook look = delta ? deltaLook(patch.get()) : colourLook(patch.get(), mode);
  showRows(look.values, look.text, delta);
  colorSample = look.fill;
  if (delta && patch) showDeltaCheck(*patch);
  update();
}

void ColorContainer::showCaption(Modes mode) {
  switch (mode) {
    case Modes::Reference: ReferenceLabel.Text = overrideLabel.isEmpty() ? Translations::kReference() : overrideLabel; break;
    case Modes::Sample: ReferenceLabel.Text = overrideLabel.isEmpty() ? Translations::kSample() : overrideLabel; break;
    case Modes::Delta: ReferenceLabel.Text = overrideLabel.isEmpty() ? Translations::kDeltaInfo() : overrideLabel; break;
    case Modes::ColorInfo: ReferenceLabel.Text = Translations::kColorInfo(); break;
  }
  Reference2.Text.clear();
}

void ColorContainer::showRows(const std::array<double, 6>& values, const Group& textColor, bool delta) {
  const QString prefix = delta ? QStringLiteral("\u2206") : QString();
  ReferenceLabel.TextColor = Reference2.TextColor = textColor;
  for (int i = 0; i < 6; ++i) {
    lablabel[i].Text = prefix + kRowNames[i];
    std::tie(labValues[i].Text, labValues[i + 6].Text) = valueTexts(values[i]);
    lablabel[i].TextColor = labValues[i].TextColor = labValues[i + 6].TextColor = textColor;
  }
}

// The difference's check under the caption: the tolerance of a solid, and the method with the
// difference found (for a black tint, the weighted lightness limit).
void ColorContainer::showDeltaCheck(const ColorBarPatchDefinition& patch) {
  const auto tolerances = patch.getTolerances();
  if (!tolerances) throw NilObjectException(QStringLiteral("The patch has no tolerance set"));
  if (!patch.isTint())
    Reference2.Text = QStringLiteral("\u2264 ") + NumberFormat::format(patch.getTolerance(), QStringLiteral("##0.0"));
  const QString hundredths = QStringLiteral("##0.00");
  if (patch.PatchType == PatchTypes::Black && patch.isTint()) {
    ReferenceLabel.Text = QStringLiteral("w\u2206L \u2264 ") +
                          NumberFormat::format(T7NCM::roundTo(tolerances->ToleranceGrayMax, 100), hundredths);
  } else {
    ReferenceLabel.Text = T7NCM::DeltaETypeToString(tolerances->DeltaEType) + QLatin1Char(' ') +
                          (hasValue(patch.computedDE)
                               ? NumberFormat::format(T7NCM::roundTo(patch.computedDE, 100), hundredths)
                               : kNoValue);
  }
}

void ColorContainer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("ColorContainer paint", [&] {
    if (!hasSample) colorSample = T7NGUI::SmartWhite();
    PaintedLabels::paintCard(painter, QRectF(0, 0, width(), height() - 1), colorSample, labels());
  });
}

QImage ColorContainer::toPicture() const {
  return PaintedLabels::toPicture(size(), T7NGUI::themeColor(colorSample ? colorSample : T7NGUI::SmartWhite()),
                                  labels());
}
