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
// and diagonal is the dot gain. In the single-patch view each setPatch replaces the chart with
// the curve of the shown tint's colour and marks the shown tint's knot; in the patch-set view
// (isMulti) curves accumulate until clearAll. isPDF draws for print: no background, black ink.
class DotGainRenderer {
public:
  // A knot: input (nominal tint) and output (measured tone value).
  using Pair = QPointF;

  // The curves take their colours from the theme: it is loaded, if start-up has not yet.
  DotGainRenderer();

  void clearAll();
  // Without an origin the chart is the top-left square of side min(width, height) of the device
  // and the side argument is ignored.
  void Paint(QPainter* graphics, std::optional<QPointF> origin, double side) const;
  // Builds the curve of the patch's colour and returns its knots from (0, 0) to (100, 100);
  // empty, with the chart emptied, when no curve results (no patch, a solid, no tone values).
  QList<Pair> setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches);

  // One curve per colour of the set that has tints (black, yellow, magenta, cyan, then the spot
  // colours); it neither clears first nor marks a knot. Nothing without a set.
  void setPatchSet(const PatchSet* patches);

  qsizetype CurveCount() const { return curves.size(); }

  // The tints that make the inner knots of the patch's curve, in knot order: those of its
  // colour with a computed tone value, by ascending tint.
  static QList<std::shared_ptr<ColorBarPatchDefinition>> knotTints(
      const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches);

  QList<QColor> Colors;
  QList<std::shared_ptr<SplineMBS>> curves;
  qint64 idx = 0;  // knot of the shown patch on the curve added last; -1 none
  bool isBig = false;    // every inner knot marked, larger, the shown one ringed
  bool isMulti = false;  // patch-set view
  bool isPDF = false;    // print style
  double lineScale = 1.0;

private:
  void addCurve(const std::shared_ptr<SplineMBS>& curve, qint64 knot, const QColor& colour);
  void drawCurve(QPainter& graphics, const SplineMBS& curve, const QColor& colour, const QRectF& chart) const;
};
