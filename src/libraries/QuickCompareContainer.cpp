/*
 * Runs a two-step comparison: the first reading becomes the reference, and later readings replace
 * the sample measured against it. The shared state is the Patch member; null means that no
 * reference has been taken. SetMeasurement and the start over button change it, and
 * updateMeasurements then brings the button, the comparison view and the swatches into line with
 * it. The canvas reads Patch again whenever it paints, so a change to Patch has to be followed by
 * updateMeasurements.
 */
#include "libraries/QuickCompareContainer.h"

#include <QPainter>

#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "controls/Canvas.h"
#include "controls/Graphics.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "instruments/VexoGA4Analytics.h"
#include "libraries/DesignPlacement.h"
#include "libraries/MeasurementCompare.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Fonts.h"
#include "platform/GA4.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;
using Patch = std::shared_ptr<ColorBarPatchDefinition>;

// One "measurement" event describing the patch as the quick compare's workflow.
void reportMeasurement(const Patch& patch) {
  // The parameters are filled from the patch as it is at this moment, so the patch must already
  // hold the new reading.
  GA4::Parameters parameters;
  VexoGA4Analytics::MeasurementToProperties(patch, QStringLiteral("quick compare"), parameters);
  GA4::AddEvent(QStringLiteral("measurement"), parameters);
}

}  // namespace

QuickCompareContainer::QuickCompareContainer(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  resize(kDesignSize);
  setAutoFillBackground(false);
  CreateControls();
}

// The canvas ends at 31 + 789 = 820 and the comparison starts at 832, leaving a gap of 12. Spare
// width goes to the canvas and the instructions, while the comparison keeps its 706.
void QuickCompareContainer::CreateControls() {
  mInstructions = new ThemeLabel(this, Translations::kMeasureReference(), Fonts::font(QStringLiteral("Arial Bold"), 18),
                                 Qt::AlignCenter);
  // Black in the design; the theme's text colour keeps it readable on a dark window.
  mInstructions->setTextColor(T7NGUI::SmartBlack());
  placeInDesign(this, mInstructions, QRect(31, 20, 789, 26), L::LockLeft | L::LockTop | L::LockRight);

  mStartOverButton = new SimpleButton(this);
  mStartOverButton->setCaption(Translations::kStartOver());
  mStartOverButton->setFontSize(0);
  mStartOverButton->setFocusPolicy(Qt::NoFocus);
  mStartOverButton->setEnabled(false);
  placeInDesign(this, mStartOverButton, QRect(31, 58, 165, 60), L::LockLeft | L::LockTop);

  // The canvas holds no picture of its own; it calls back into this object for each paint.
  mCanvas1 = new Canvas(this, [this](QPainter& painter) { Canvas1_Paint(painter); });
  placeInDesign(this, mCanvas1, QRect(31, 130, 789, 362), L::LockAll);
  // The view is given a height of 472 instead of its design height of 694, so its controls adapt
  // through their locks.
  mMeasurementCompare1 = placeInDesign(this, new MeasurementCompare(this), QRect(832, 20, 706, 472),
                                       L::LockTop | L::LockRight | L::LockBottom);

  connect(mStartOverButton, &SimpleButton::Pressed, this, &QuickCompareContainer::startOverButton_Pressed);
}

// A null measurement starts the comparison over. The result is true in either case, also when a
// reading has no spectrum for the wanted condition, so callers cannot tell from it whether the
// reading was used.
bool QuickCompareContainer::SetMeasurement(const cmSpectralSet* measurement) {
  if (!measurement) {
    // Inside the class's methods Patch is the member, which hides the file's type alias of the
    // same name.
    Patch = nullptr;
    mInstructions->setText(Translations::kMeasureReference());
    updateMeasurements();
    return true;
  }
  runHandler("Quick compare reading", [&] { takeReading(*measurement); });
  return true;
}

// Later readings are taken in the reference's condition, whatever the settings name by then, so
// that reference and sample are always alike.
void QuickCompareContainer::takeReading(const cmSpectralSet& measurement) {
  // Stays empty when there is neither a reference nor a default tolerance set, and the lookup
  // below is then made with an empty condition.
  QString condition;
  if (Patch && Patch->ReferenceValue()) {
    condition = Patch->ReferenceValue()->MeasurementMode;
  } else if (const auto tolerances = T7NCM::defaultTolerance()) {
    condition = T7NCM::MeasurementModeToString(tolerances->defaultMCondition);
  }
  const auto spectrum = measurement.getSpectralValueFor(condition);
  // A reading without a spectrum for this condition leaves the patch, the instructions and the
  // display as they were.
  if (!spectrum) return;
  // The first reading creates the patch. A third or later one overwrites the previous sample and
  // keeps the reference, until the comparison is started over.
  if (!Patch) Patch = ColorBarPatchDefinition::CreateGenericReference(spectrum, 100);
  else Patch->setSampleValue(spectrum);
  // The first reading sends one event. From the second on there are two, because
  // updateMeasurements adds one for the plain pair.
  if (Patch) reportMeasurement(Patch);
  mInstructions->setText(Translations::kMeasureSample());
  updateMeasurements();
}

void QuickCompareContainer::updateMeasurements() {
  mStartOverButton->setEnabled(Patch != nullptr);
  runHandler("Quick compare update", [this] {
    if (!Patch) {
      showComparison(nullptr);
      return;
    }
    // A second event describes the bare pair of spectra, without the quick compare's settings.
    if (Patch->ReferenceValue() && Patch->SampleValue()) {
      // A separate patch carries the two spectra, so the displayed one keeps its tolerance
      // settings.
      auto plain = std::make_shared<ColorBarPatchDefinition>();
      plain->setReferenceValue(Patch->ReferenceValue());
      plain->setSampleValue(Patch->SampleValue());
      reportMeasurement(plain);
    }
    showComparison(Patch);
  });
  // Requests a repaint after the comparison step; the painting itself happens later and reads the
  // patch as it is then.
  mCanvas1->update();
}

void QuickCompareContainer::showComparison(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  mMeasurementCompare1->setValues(patch);
}

// Brings about the same state as SetMeasurement with null: no patch, the prompt for a reference
// and a disabled button.
void QuickCompareContainer::startOverButton_Pressed() {
  Patch = nullptr;
  mInstructions->setText(Translations::kMeasureReference());
  updateMeasurements();
}

// --- The swatches --------------------------------------------------------------------------------

// The reference fills the left half and the sample the right half, each with corners of 10.
void QuickCompareContainer::Canvas1_Paint(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  // One test covers both a missing patch and a patch whose reference gives no Lab value; either
  // shows the empty text.
  const auto reference = Patch ? Patch->ReferenceLab() : nullptr;
  if (!reference) {
    paintEmpty(painter);
    return;
  }
  const QSizeF size = mCanvas1->size();
  // For a canvas 789 wide each half is 394.5, so the sample starts exactly where the reference
  // ends.
  const double half = size.width() * 0.5;
  painter.setPen(Qt::NoPen);
  painter.setBrush(T7NCM::ScreenSimulation(reference));
  painter.drawRoundedRect(QRectF(0, 0, half, size.height()), 10, 10);
  // With a reference alone the right half stays unpainted.
  if (!Patch->SampleValue()) return;
  const auto tolerances = Patch->getTolerances();
  // Converts with the tolerance set's illuminant and observer, as the comparison's lightness scale
  // does for a spectral sample, so that swatch and scale describe the same colour.
  const auto sample = tolerances ? Patch->SampleValue()->ToLab(tolerances->defaultIll, tolerances->DefaultObs)
                                 : Patch->SampleValue()->ToLab();
  if (!sample) return;
  painter.setBrush(T7NCM::ScreenSimulation(sample));
  painter.drawRoundedRect(QRectF(half, 0, half, size.height()), 10, 10);
}

void QuickCompareContainer::paintEmpty(QPainter& painter) {
  QFont font = Fonts::font(QStringLiteral("Arial"), 28);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(T7NGUI::themeColor(T7NGUI::smartGray()));
  const QString text = Translations::kNoReferencesSelected();
  const QFontMetricsF metrics(font);
  // Half the text's width is taken off the canvas's midpoint: a text 300 wide on a canvas of 789
  // starts at 394.5 - 150 = 244.5.
  const double x = mCanvas1->width() / 2.0 - metrics.horizontalAdvance(text) / 2;
  const double baseline = mCanvas1->height() / 2.0 + metrics.height() / 2 - metrics.ascent();
  painter.drawText(QPointF(x, baseline), text);
}
