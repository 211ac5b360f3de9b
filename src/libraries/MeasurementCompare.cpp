/*
 * Shows one patch as reference, sample and difference panels, two graphs and a lightness scale,
 * and can render the three panels as one picture. setValues hands the patch to the controls and
 * raises a flag that the graphs changed. An event filter on the containing window consumes that
 * flag at the next update request and starts the graphs' painting early. Rectangles are written in
 * the coordinates of a 706 by 694 design, even for controls nested in a frame.
 */
#include "libraries/MeasurementCompare.h"

#include <QBackingStore>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "colour/cmSpectral.h"
#include "colour_views/ColorContainer.h"
#include "controls/Graphics.h"
#include "controls/PaintedAhead.h"
#include "controls/RoundRectangle.h"
#include "graphs/CHGraph.h"
#include "graphs/LStarGraph.h"
#include "graphs/SpectralCurveDiagram.h"
#include "io/ReportingExtras.h"
#include "libraries/DesignPlacement.h"
#include "model/ColorBarPatchDefinition.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;
using Modes = ColorContainer::Modes;

}  // namespace

// The theme colours are loaded first because the frames read them while being built. The design
// size is set before the controls are placed, since their locks work from that size.
MeasurementCompare::MeasurementCompare(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  resize(kDesignSize);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(false);
  CreateControls();
}

// The header does not include the layout's types, so the locks arrive as an int and are converted
// back here.
RoundRectangle* MeasurementCompare::rectangle(const QRect& frame, int locks) {
  // The design's own black fills are never seen: the theme's panel colours replace them at once.
  auto* rectangle = new RoundRectangle(this);
  rectangle->FillColor = T7NGUI::BackgroundColor();
  rectangle->BorderColor = T7NGUI::BorderColor();
  rectangle->BorderThickness = 1;
  rectangle->CornerSize = 10;
  return placeInDesign(this, rectangle, frame, LockingLayout::Locks(locks));
}

// The panel belongs to its frame, but the rectangle is given in the view's design coordinates:
// (20, 407) in a frame at (0, 387) means a margin of 20 on both axes.
ColorContainer* MeasurementCompare::valuePanel(RoundRectangle* frame, const QRect& place) {
  auto* panel = new ColorContainer(frame);
  panel->setFocusPolicy(Qt::NoFocus);
  return placeInDesign(this, panel, place, L::LockLeft | L::LockBottom);
}

// The bottom row ends at 478 + 228 = 706 and 387 + 307 = 694, exactly the design size, so a change
// to one frame has to be balanced by the others. Frames are created before their contents because
// they are the parents.
void MeasurementCompare::CreateControls() {
  mStandardOval[0] = rectangle(QRect(0, 387, 229, 307), L::LockLeft | L::LockBottom);
  mColorContainer1 = valuePanel(mStandardOval[0], QRect(20, 407, 189, 265));
  mStandardOval[1] = rectangle(QRect(241, 387, 228, 307), L::LockLeft | L::LockBottom);
  mColorContainer2 = valuePanel(mStandardOval[1], QRect(261, 407, 188, 265));
  mStandardOval[2] = rectangle(QRect(478, 387, 228, 307), L::LockRight | L::LockBottom);
  mColorContainer3 = valuePanel(mStandardOval[2], QRect(498, 407, 188, 265));

  mGraphBackground = rectangle(QRect(352, 0, 354, 375), L::LockLeft | L::LockTop | L::LockBottom);
  mAbGraph = placeInDesign(this, new CHGraph(mGraphBackground), QRect(372, 20, 250, 339), L::LockAll);
  mLGraph = placeInDesign(this, new LStarGraph(mGraphBackground), QRect(634, 12, 52, 356),
                          L::LockTop | L::LockRight | L::LockBottom);
  mSpectralOval = rectangle(QRect(0, 0, 340, 375), L::LockLeft | L::LockTop | L::LockBottom);
  mSpecCurve = placeInDesign(this, new SpectralCurveDiagram(mSpectralOval), QRect(23, 20, 300, 335), L::LockAll);

  // Each panel starts empty in its own view; both graphs draw their compact forms.
  mColorContainer1->setLabValue(nullptr, Modes::Reference);
  mColorContainer2->setLabValue(nullptr, Modes::Sample);
  mColorContainer3->setLabValue(nullptr, Modes::Delta);
  mAbGraph->SetIsSmall = [] { return true; };
  mSpecCurve->Small = [] { return true; };
}

// The window is looked up on showing because the view may have been put into another one since.
// The filter moves along, and showing again in the same window changes nothing.
void MeasurementCompare::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mWindow == window()) return;
  if (mWindow) mWindow->removeEventFilter(this);
  mWindow = window();
  mWindow->installEventFilter(this);
}

// Returns false on every path, so the window still handles its own update request. The flag
// survives while the view is hidden and is used at the first request after it becomes visible.
bool MeasurementCompare::eventFilter(QObject* watched, QEvent* event) {
  if (watched != mWindow || event->type() != QEvent::UpdateRequest || !mGraphsChanged || !isVisible()) return false;
  // Cleared before the picture is looked up: without a usable picture the graphs are simply
  // painted in the normal way, and the attempt is not repeated until new values arrive.
  mGraphsChanged = false;
  QBackingStore* store = mWindow->backingStore();
  const QImage* picture = store ? PaintedAhead::windowPicture(store->paintDevice()) : nullptr;
  if (!picture) return false;
  // The lambda is generic because the two graphs have different types. A graph is painted ahead
  // only when its frame reports one plain colour beneath it; otherwise it waits for the window's
  // normal paint.
  const auto ahead = [&](auto* graph, RoundRectangle* frame) {
    if (!graph->isVisible()) return;
    if (const std::optional<QColor> ground = frame->plainFillUnder(*graph)) graph->paintAhead(*picture, *ground);
  };
  ahead(mAbGraph, mGraphBackground);
  ahead(mSpecCurve, mSpectralOval);
  return false;
}

void MeasurementCompare::setValues(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  runHandler("Comparison view", [&] {
    ReferenceName = !patch ? QString() : patch->Title.isEmpty() ? Translations::kReference() : patch->Title;
    ToleranceString = patch ? Translations::kTolerance() + QStringLiteral(": ") + patch->PrintToleranceString()
                            : QString();
    mColorContainer1->setLabValue(patch, Modes::Reference);
    mColorContainer2->setLabValue(patch, Modes::Sample);
    mColorContainer3->setLabValue(patch, Modes::Delta);
    mSpecCurve->setup(patch);
    mAbGraph->setPatch(patch);
    // Raised after both graphs have taken the patch, so an update request cannot start painting
    // them ahead with only one of them changed.
    mGraphsChanged = true;
    showLightness(patch);
  });
}

// Both marks stand in the illuminant and observer of the patch's tolerance set, so that the
// scale compares like with like whatever the spectrum was stamped with.
void MeasurementCompare::showLightness(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  mLGraph->Reference = patch && patch->hasReference() ? patch->ReferenceLab() : nullptr;
  mLGraph->Sample = nullptr;
  // A ready-made sample value takes precedence and is used as it stands; a spectral sample is
  // converted first. With neither, the sample mark stays cleared.
  if (patch && patch->simpleSample) {
    mLGraph->Sample = patch->simpleSample;
  } else if (patch && patch->SampleValue()) {
    const auto tolerances = patch->getTolerances();
    mLGraph->Sample = tolerances ? patch->SampleValue()->ToLab(tolerances->defaultIll, tolerances->DefaultObs)
                                 : patch->SampleValue()->ToLab();
  }
  mLGraph->ping();
}

// Uses the name and tolerance text left by the last setValues, so the patch has to be set before a
// picture is taken.
QImage MeasurementCompare::toImage() const {
  QImage picture;
  runHandler("Comparison picture", [&] {
    picture = ReportingExtras::GetResultImage(
        {mColorContainer1->toPicture(), mColorContainer2->toPicture(), mColorContainer3->toPicture()}, ReferenceName,
        ToleranceString);
  });
  return picture;
}
