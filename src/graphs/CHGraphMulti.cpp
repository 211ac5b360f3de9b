/*
 * Supplies ABPlane's hooks so that several readings of one colour share one plot. setPatch hands
 * the first patch to the base class for the contour and keeps the list that samples() turns into
 * marks. paintBackground also sets the margin, and drawUnderContour adds the guide line.
 */
#include "graphs/CHGraphMulti.h"

#include <QPainter>
#include <cmath>

#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "graphs/GraphPictures.h"
#include "model/ColorBarPatchDefinition.h"

namespace {

// The guide line towards neutral grey is cut at this distance: the control clips it anyway, and
// the raster engine is spared coordinates far beyond any screen.
constexpr double kLongestGuide = 10000;

}  // namespace

CHGraphMulti::CHGraphMulti(QWidget* parent) : ABPlane(parent) {}

void CHGraphMulti::setPatch(const QList<std::shared_ptr<ColorBarPatchDefinition>>& patches) {
  const bool drawn = takeContour(patches.isEmpty() ? nullptr : patches.first());
  // When no contour was taken the list is emptied as well, so no marks stay from an earlier call.
  sample = drawn ? patches : QList<std::shared_ptr<ColorBarPatchDefinition>>();
}

std::optional<double> CHGraphMulti::scale(double width) const { return scaleAcross(width); }

bool CHGraphMulti::paintBackground(QPainter& painter, const QSizeF& size) {
  const QImage plane = GraphPictures::fullSize(abgradient());
  if (plane.isNull()) return false;
  // The smaller stretch factor counts: a 500 by 500 plane in a 250 by 200 control gives 0.4 times
  // kGradientBorder.
  margin = kGradientBorder * std::min(size.width() / plane.width(), size.height() / plane.height());
  painter.drawImage(QRectF(QPointF(0, 0), size), plane);
  return true;
}

double CHGraphMulti::plotSpan() const { return width(); }

QList<ABPlane::Sample> CHGraphMulti::samples() const {
  QList<Sample> marked;
  for (const auto& patch : sample)
    if (patch) marked.append({patch->getSampleLab(), patch->Result});
  return marked;
}

void CHGraphMulti::drawUnderContour(QPainter& painter, const Plot& plot) const {
  QPointF neutral = plot.at(QPointF(0, 0)) - plot.centre;
  // An offset of (30000, 40000) is 50000 long and becomes (6000, 8000), so the direction is kept.
  if (const double length = std::hypot(neutral.x(), neutral.y()); length > kLongestGuide)
    neutral *= kLongestGuide / length;
  Graphics g(painter);
  g.setColor(T7NGUI::allWhite());
  g.setPenSize(3);
  g.drawLine(plot.centre.x() - 1, plot.centre.y() - 1, plot.centre.x() + neutral.x() - 1, plot.centre.y() + neutral.y() - 1);
}
