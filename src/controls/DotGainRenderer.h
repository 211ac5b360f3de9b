#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <memory>
#include <optional>

class ColorBarPatchDefinition;
class PatchSet;
class SplineMBS;

// The tone-transfer curve of a tint's colour (nominal tint in, measured tone value out, both in
// per cent) on a square chart with a 10 % grid and the no-gain diagonal; the gap between curve
// and diagonal is the dot gain. Single-patch view in screen style: each setPatch replaces the
// chart with the curve of the shown tint's colour and marks the shown tint's knot.
class DotGainRenderer {
public:
  // A knot: input (nominal tint) and output (measured tone value).
  using Pair = QPointF;

  void clearAll();
  // Without an origin the chart is the top-left square of side min(width, height) of the device
  // and the side argument is ignored.
  void Paint(QPainter* graphics, std::optional<QPointF> origin, double side) const;
  // Builds the curve of the patch's colour and returns its knots from (0, 0) to (100, 100);
  // empty, with the chart emptied, when no curve results (no patch, a solid, no tone values).
  QList<Pair> setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches);

  qsizetype CurveCount() const { return curves.size(); }

  QList<QColor> Colors;
  QList<std::shared_ptr<SplineMBS>> curves;
  qint64 idx = 0;  // knot of the shown patch on the curve added last; -1 none
  double lineScale = 1.0;

private:
  void addCurve(const std::shared_ptr<SplineMBS>& curve, qint64 knot, const QColor& colour);
  void drawCurve(QPainter& graphics, const SplineMBS& curve, const QColor& colour, const QRectF& chart) const;
};
