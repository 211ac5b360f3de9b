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
  switch (mode) {
    case Modes::Reference: ReferenceLabel.Text = overrideLabel.isEmpty() ? Translations::kReference() : overrideLabel; break;
    case Modes::Sample: ReferenceLabel.Text = overrideLabel.isEmpty() ? Translations::kSample() : overrideLabel; break;
    case Modes::Delta: ReferenceLabel.Text = overrideLabel.isEmpty() ? Translations::kDeltaInfo() : overrideLabel; break;
    case Modes::ColorInfo: ReferenceLabel.Text = Translations::kColorInfo(); break;
  }

  const auto referenceDensity = patch ? patch->GetReferenceDensity() : nullptr;
  const auto sampleDensity = patch ? patch->GetSampleDensity() : nullptr;
  // The sample's density is read in the reference's channel, so that the two compare.
  const double sampleInReferenceChannel =
      referenceDensity ? densityIn(sampleDensity, referenceDensity->Channel) : densityIn(sampleDensity);
  double density = 0;
  if (mode == Modes::Reference) density = densityIn(referenceDensity);
  if (mode == Modes::Sample) density = sampleInReferenceChannel;

  const QString prefix = delta ? QStringLiteral("\u2206") : QString();
  for (int i = 0; i < 6; ++i) lablabel[i].Text = prefix + kRowNames[i];
  Reference2.Text.clear();

  // A simulated reference is only a guess at the aim: nothing is shown of it.
  const bool referenceShown = patch && !patch->isSimulated() && mode != Modes::Sample;
  const auto referenceLab = referenceShown ? patch->ReferenceLab() : nullptr;
  const auto sampleLab = patch && patch->measured() && (mode == Modes::Sample || delta) ? patch->getSampleLab() : nullptr;
  const auto shownLab = mode == Modes::Reference || mode == Modes::ColorInfo ? referenceLab : sampleLab;

  if (!patch && !delta) {
    ReferenceLabel.TextColor = Reference2.TextColor = T7NGUI::SmartBlack();
    colorSample = T7NGUI::SmartWhite();
    for (int i = 0; i < 6; ++i) {
      labValues[i].Text = kNoValue;
      labValues[i + 6].Text.clear();
      lablabel[i].TextColor = labValues[i].TextColor = labValues[i + 6].TextColor = T7NGUI::SmartBlack();
    }
    update();
    return;
  }

  std::array<double, 6> values;
  values.fill(T7NCM::kUncomputable);
  // Theme groups on the theme's card, so that an empty card follows a change of appearance;
  // one colour on a colour's own card.
  Group textColor = T7NGUI::SmartBlack();
  colorSample = T7NGUI::SmartWhite();
  if (!delta && shownLab) {
    values = {shownLab->L(), shownLab->a(), shownLab->b(), T7NCM::Chroma(shownLab), T7NCM::Hue(shownLab), density};
    const QColor swatch = T7NCM::ScreenSimulation(shownLab);
    textColor = PaintedLabels::fixedColour(TextContrast::onPatch(swatch));
    colorSample = PaintedLabels::fixedColour(swatch);
  }
  if (delta && patch) {
    textColor = PaintedLabels::fixedColour(T7NCM::DEResultToColor(patch->Result, true));
    colorSample = PaintedLabels::fixedColour(T7NCM::DEResultToColor(patch->Result, false));
    if (sampleLab && referenceLab) {
      const double densityDelta = sampleDensity && referenceDensity
                                      ? sampleInReferenceChannel - referenceDensity->Density()
                                      : T7NCM::kUncomputable;
      values = {sampleLab->L() - referenceLab->L(),
                sampleLab->a() - referenceLab->a(),
                sampleLab->b() - referenceLab->b(),
                T7NCM::Chroma(sampleLab) - T7NCM::Chroma(referenceLab),
                T7NCM::DeltaHueAngle(sampleLab, referenceLab),
                densityDelta};
    }
  }

  ReferenceLabel.TextColor = Reference2.TextColor = textColor;
  for (int i = 0; i < 6; ++i) {
    std::tie(labValues[i].Text, labValues[i + 6].Text) = valueTexts(values[i]);
    lablabel[i].TextColor = labValues[i].TextColor = labValues[i + 6].TextColor = textColor;
  }

  if (delta && patch) {
    const auto tolerances = patch->getTolerances();
    if (!tolerances) throw NilObjectException(QStringLiteral("The patch has no tolerance set"));
    if (!patch->isTint())
      Reference2.Text = QStringLiteral("\u2264 ") + NumberFormat::format(patch->getTolerance(), QStringLiteral("##0.0"));
    const QString hundredths = QStringLiteral("##0.00");
    if (patch->PatchType == PatchTypes::Black && patch->isTint()) {
      ReferenceLabel.Text = QStringLiteral("w\u2206L \u2264 ") +
                            NumberFormat::format(T7NCM::roundTo(tolerances->ToleranceGrayMax, 100), hundredths);
    } else {
      ReferenceLabel.Text = T7NCM::DeltaETypeToString(tolerances->DeltaEType) + QLatin1Char(' ') +
                            (hasValue(patch->computedDE)
                                 ? NumberFormat::format(T7NCM::roundTo(patch->computedDE, 100), hundredths)
                                 : kNoValue);
    }
  }
  update();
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
