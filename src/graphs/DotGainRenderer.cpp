/*
 * Turns the tints of a colour into a spline curve and paints it. setPatch picks the colour,
 * collects the knots through knotTints and appends curve and colour to two parallel lists, which
 * Paint later walks by one index, so both must grow and shrink together. setPatchSet runs setPatch
 * once per solid and relies on isMulti being set beforehand, because in the single-patch view a
 * solid only empties the chart. isPDF counts twice, when a curve gets its colour and again when it
 * is painted, so set it before either.
 */
#include "graphs/DotGainRenderer.h"

#include <QPainterPath>
#include <algorithm>
#include <stdexcept>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "controls/GraphicsEffects.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Appearance.h"
#include "platform/SplineMBS.h"

namespace {

// The chart square: the given one, or the top-left square of the device.
QRectF chartOf(const QPainter& graphics, std::optional<QPointF> origin, double side) {
  if (origin) return QRectF(*origin, QSizeF(side, side));
  const QPaintDevice* device = graphics.device();
  // A device of 600 by 400 gives a chart of 400 by 400.
  const double fit = std::min(device->width(), device->height());
  return QRectF(0, 0, fit, fit);
}

// A pair in per cent on the chart: input to the right, output upward.
QPointF mapped(const QRectF& chart, double input, double output) {
  // The output is subtracted because device y grows downward: on a 200 by 200 chart at (0, 0) the
  // pair (50, 70) lands at (100, 60).
  return QPointF(chart.x() + chart.width() * input / 100, chart.y() + chart.height() - chart.height() * output / 100);
}

QColor screenColour(const std::shared_ptr<cmSpectral>& spectrum) {
  // setPatch catches this and returns no knots; it happens before addCurve, so the lists stay in
  // step.
  if (!spectrum) throw std::invalid_argument("A spot colour without its spectrum has no curve colour.");
  return T7NCM::ScreenSimulation(spectrum->ToLab({}, {}));
}

// Process inks by channel; a spot colour by its reference (a solid) or its measured solid (a tint).
// The ink is fixed when the curve is made: the theme's on screen, black in print.
QColor curveColour(const ColorBarPatchDefinition& patch, bool print) {
  const QColor ink = print ? QColor(0, 0, 0) : T7NGUI::themeColor(T7NGUI::SmartBlack());
  if (patch.ProcessValue) {
    switch (patch.ProcessChannel()) {
    case 0: return QColor(0, 255, 255);
    case 1: return QColor(255, 0, 255);
    case 2: return QColor(255, 255, 0);
    case 3: return ink;
    default: return QColor(0, 0, 0);
    }
  }
  if (!patch.isTint()) return screenColour(patch.ReferenceValue());
  if (patch.referenceSolidMeasurement) return screenColour(patch.referenceSolidMeasurement);
  return ink;
}

}  // namespace

DotGainRenderer::DotGainRenderer() { T7NGUI::ensureColorsLoaded(); }

void DotGainRenderer::clearAll() {
  Colors.clear();
  curves.clear();
  idx = -1;
}

void DotGainRenderer::addCurve(const std::shared_ptr<SplineMBS>& curve, qint64 knot, const QColor& colour) {
  curves.append(curve);
  Colors.append(colour);
  idx = knot;
}

QList<DotGainRenderer::Pair> DotGainRenderer::setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch,
                                                       const PatchSet* patches) {
  if (!isMulti) clearAll();
  // A solid stands for its whole colour in the patch-set view; in the single-patch view it has no
  // knot to show.
  if (!patch || (!patch->isTint() && !isMulti)) return {};
  try {
    const QColor colour = curveColour(*patch, isPDF);
    const auto tolerances = patch->getTolerances();
    const bool murrayDavies = tolerances && tolerances->useMurrayDavies;
    QList<double> inputs{0}, outputs{0};
    qint64 shown = -1;
    for (const auto& tint : knotTints(patch, patches)) {
      inputs << tint->TintValue;
      outputs << (murrayDavies ? tint->MD : tint->SCTV);
      // The tint was just appended, so its knot is the last index: with tints 25 and 50 after the
      // corner at 0, the 50 is knot 2. The match is by object, so an equal copy of the patch would
      // leave no knot marked.
      if (tint == patch) shown = inputs.size() - 1;
    }
    // Only the corner at 0 is there, so no tint had a tone value and a curve would be the bare
    // diagonal.
    if (inputs.size() == 1) return {};
    inputs << 100;
    outputs << 100;
    addCurve(std::make_shared<SplineMBS>(inputs, outputs), shown, colour);
    QList<Pair> knots;
    for (qsizetype i = 0; i < inputs.size(); ++i) knots << Pair(inputs[i], outputs[i]);
    return knots;
  } catch (const std::exception&) {
    return {};  // a patch the curve cannot be made of (a spot without reference) has none
  }
}

QList<std::shared_ptr<ColorBarPatchDefinition>> DotGainRenderer::knotTints(
    const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches) {
  QList<std::shared_ptr<ColorBarPatchDefinition>> tints;
  // Without a set the patch itself is the one candidate, which makes a curve of three knots: 0,
  // its tint and 100.
  for (const auto& tint : patches ? patches->getAssociatedTints(patch) : PatchSet::PatchList{patch})
    if (tint && tint->hasComputedTint()) tints << tint;
  return tints;
}

void DotGainRenderer::setPatchSet(const PatchSet* patches) {
  if (!patches) return;
  for (const auto& solid : patches->GetPatchesWithTints()) setPatch(solid, patches);
}

void DotGainRenderer::Paint(QPainter* graphics, std::optional<QPointF> origin, double side) const {
  if (!graphics) return;
  const QRectF chart = chartOf(*graphics, origin, side);
  if (!isPDF) {
    // On screen the whole device is filled, not just the chart square.
    Graphics g(*graphics);
    g.setColor(T7NGUI::SmartWhite());
    g.fillRect(0, 0, graphics->device()->width(), graphics->device()->height());
  }

  graphics->save();
  graphics->setRenderHint(QPainter::Antialiasing);
  const QColor gray = T7NGUI::themeColor(T7NGUI::smartGray());
  graphics->setPen(QPen(gray, graphics->pen().widthF()));
  for (int p = 0; p <= 100; p += 10) {
    graphics->drawLine(mapped(chart, 0, p), mapped(chart, 100, p));
    graphics->drawLine(mapped(chart, p, 0), mapped(chart, p, 100));
  }
  graphics->setPen(QPen(gray, 2 * lineScale));
  graphics->drawLine(mapped(chart, 0, 0), mapped(chart, 100, 100));
  for (qsizetype i = 0; i < curves.size(); ++i) drawCurve(*graphics, *curves[i], Colors[i], chart);

  // A pen is centred on its path, so the frame moves out by half its width and its inner edge
  // meets the chart's: on screen at lineScale 1 the pen is 2 wide and the rectangle lies 1
  // outside.
  const double pen = (isPDF ? 1 : 2) * lineScale, half = pen / 2;
  graphics->setPen(QPen(isPDF ? QColor(0, 0, 0) : T7NGUI::themeColor(T7NGUI::SmartBlack()), pen));
  graphics->setBrush(Qt::NoBrush);
  graphics->drawRect(chart.adjusted(-half, -half, half, half));
  graphics->restore();
}

void DotGainRenderer::drawCurve(QPainter& graphics, const SplineMBS& curve, const QColor& colour,
                                const QRectF& chart) const {
  // A polyline of 5 % steps anchored at both corners; the spline may overshoot between knots.
  QPainterPath path(mapped(chart, 0, 0));
  for (int t = 5; t <= 95; t += 5) path.lineTo(mapped(chart, t, std::clamp(curve.calc(t), 0.0, 100.0)));
  path.lineTo(mapped(chart, 100, 100));

  const GraphicsEffects::Halo shadow{
      4 * lineScale, Appearance::isDarkMode() && !isPDF ? QColor(255, 255, 255, 128) : QColor(0, 0, 0, 128)};
  // Leaves room around the chart for the shadow and for markers on or beyond its edge, 24 on each
  // side at lineScale 1.
  const double reach = 4 * lineScale + 20 * lineScale;
  GraphicsEffects::withHalo(graphics, chart.adjusted(-reach, -reach, reach, reach), shadow, [&](QPainter& p) {
    p.setPen(QPen(colour, 2 * lineScale));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // The end knots never carry a marker; a knot beyond 100 % is marked where it lies.
    for (int i = 1; i < curve.Count() - 1; ++i) {
      // The normal view marks the shown knot alone; the big view marks every inner one.
      if (i != idx && !isBig) continue;
      const QPointF centre = mapped(chart, curve.X(i), curve.Y(i));
      const double diameter = isBig ? 10 : 8;
      if (isPDF) {
        // Print markers are half as large as those on screen and follow lineScale: in the big view
        // at lineScale 1 the radius is 2.5 against 5.
        const double radius = diameter * 0.5 * lineScale / 2;
        p.setPen(QPen(QColor(0, 0, 0), 1));
        p.setBrush(colour);
        p.drawEllipse(centre, radius, radius);
      } else {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(centre, diameter / 2, diameter / 2);
        if (isBig && i == idx) {
          p.setPen(QPen(colour, 2 * lineScale));
          p.setBrush(Qt::NoBrush);
          p.drawEllipse(centre, 10 * lineScale, 10 * lineScale);
        }
      }
    }
  });
}
