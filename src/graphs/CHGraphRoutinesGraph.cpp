#include "graphs/CHGraphRoutinesGraph.h"

#include <QHash>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "graphs/GraphPictures.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Errors.h"

namespace CHGraphRoutines {

std::optional<GraphicsEffects::Halo> Graph::Shadow;

namespace {

constexpr double kInset = 40;         // the plot square's distance from the graph's edges
constexpr double kCornerArc = 40;     // the on-screen background's and frame's corners
const QColor kReferenceGrey(128, 128, 128);
// The most threads a printed plot's ovals are shared over.
constexpr int kPrintLayers = 4;

// A patch's contour, or nothing when it has none or cannot build one (no tolerance set): the
// graph then leaves the patch out rather than failing.
Graph::Contour contourOf(const PatchSet::Patch& patch) {
  if (!patch) return nullptr;
  try {
    return patch->Oval();
  } catch (const RuntimeException&) {
    return nullptr;
  }
}

// The channel's contours ordered by their patches' tint values, lightest first, so that the
// reference line runs from the substrate through the tints to the solid; equal tints keep the
// set's order. The patch's tint is used because a contour read from a record carries none.
QList<Graph::Contour> SortArray(QList<std::pair<double, Graph::Contour>> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<Graph::Contour> sorted;
  for (const auto& [tint, contour] : entries)
    if (contour) sorted << contour;
  return sorted;
}

QPainterPath closedOutline(const QList<QPointF>& points) {
  QPainterPath path;
  path.moveTo(points.first());
  for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  path.closeSubpath();
  return path;
}

}  // namespace

Graph::Graph(const std::shared_ptr<PatchSet>& set) {
  if (!set) return;
  QList<std::pair<double, Contour>> channels[3];
  for (const PatchSet::Patch& patch : set->getPatchesByType(PatchTypes::Primary) + set->GetProcessTints()) {
    const qint64 channel = patch ? patch->ProcessChannel() : -1;
    if (channel >= 0 && channel < 3) channels[channel].append({patch->TintValue, contourOf(patch)});
  }
  Cyan = SortArray(channels[0]);
  Magenta = SortArray(channels[1]);
  Yellow = SortArray(channels[2]);
  Red = contourOf(set->Red());
  Green = contourOf(set->Green());
  Blue = contourOf(set->Blue());

  if (!set->substrates.isEmpty() && set->substrates.first()) {
    const PatchSet::Patch& substrate = set->substrates.first();
    try {
      if (substrate->ReferenceLab()) Substrate = BuildElipse(substrate.get());
    } catch (const RuntimeException&) {
      Substrate = nullptr;  // no tolerance set to build it with: the plot goes without it
    }
  }
  for (const PatchSet::Patch& patch : set->getPatchesByType(PatchTypes::Spot)) {
    if (!patch || patch->isTint()) continue;
    if (const Contour contour = contourOf(patch)) spots << contour;
  }
}

std::optional<QPointF> Graph::Plot::ScalePoint(const std::optional<QPointF>& point) const {
  if (!point) return std::nullopt;
  return QPointF(x0 + s / 2 + point->x() * s / 256, y0 + s / 2 - point->y() * s / 256);
}

void Graph::Paint(QPainter& g, double left, double top, double size, bool onScreen) {
  if (!(size > 0) || !std::isfinite(size) || !std::isfinite(left) || !std::isfinite(top)) return;
  if (!Shadow) Shadow = GraphicsEffects::Halo{};
  T7NGUI::ensureColorsLoaded();
  g.save();
  g.setRenderHint(QPainter::Antialiasing, true);
  g.setRenderHint(QPainter::SmoothPixmapTransform, true);

  const double ratio = g.device() ? g.device()->devicePixelRatioF() : 1.0;
  g.drawImage(QPointF(left, top), getPic(size, onScreen, ratio));

  const Plot plot{left + kInset, top + kInset, size - 2 * kInset};
  if (plot.s > 0) {
    PaintOvals(g, QList<Contour>{Substrate} + Cyan + Magenta + Yellow + QList<Contour>{Red, Green, Blue}, plot,
               onScreen, mPrintPool);
    for (const QList<Contour>* channel : {&Cyan, &Magenta, &Yellow}) ConnectTheDots(g, *channel, plot);
    for (const QList<Contour>* channel : {&Cyan, &Magenta, &Yellow}) DrawCentroids(g, *channel, plot);
    DrawCentroids(g, {Red, Green, Blue}, plot);
    PaintOvals(g, spots, plot, onScreen, mPrintPool);
  }

  Graphics frame(g);
  frame.setPenSize(2);
  if (onScreen) {
    frame.setColor(T7NGUI::SmartBlack());
    frame.drawRoundRect(left, top, size, size, kCornerArc, kCornerArc);
    if (plot.s > 0) DrawCentroids(g, spots, plot);
  } else {
    frame.setColor(QColor(0, 0, 0));
    frame.drawRect(left, top, size, size);
  }
  g.restore();
}

void Graph::readyToPaintAnywhere(WorkPool* pool) {
  mPrintPool = pool;
  if (!Shadow) Shadow = GraphicsEffects::Halo{};
  T7NGUI::ensureColorsLoaded();
  mPlane = GraphPictures::fullSize(abgradientScreened());
}

// The faded plane at the square's size, on transparency.
QImage Graph::planePicture(int side, double ratio) const {
  QImage picture(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QImage plane = mPlane.isNull() ? GraphPictures::fullSize(abgradientScreened()) : mPlane;
  if (!plane.isNull()) painter.drawImage(QRectF(0, 0, side, side), plane);
  return picture;
}

QImage Graph::getPic(double size, bool onScreen, double ratio) {
  const int side = int(size);
  if (!onScreen) {
    // Every report's plot has the same square background: made once for each size, and read
    // by however many threads paint a picture's bands at once, so never the screen's `Pic`.
    static std::mutex guard;
    static QHash<std::pair<int, double>, QImage> printed;
    const std::lock_guard lock(guard);
    QImage& kept = printed[{side, ratio}];
    if (kept.isNull()) kept = planePicture(side, ratio);
    return kept;
  }
  if (!Pic.isNull() && (Pic.deviceIndependentSize().width() != std::floor(size) || Pic.devicePixelRatio() != ratio))
    Pic = QImage();
  if (!Pic.isNull()) return Pic;

  QImage picture = planePicture(side, ratio);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, side, side), kCornerArc / 2, kCornerArc / 2);
  GraphicsEffects::keepOnly(picture, rounded);
  Pic = picture;
  return Pic;
}

void Graph::PaintOvals(QPainter& g, const QList<Contour>& contours, const Plot& plot, bool onScreen, WorkPool* pool) {
  if (onScreen) {
    for (const Contour& contour : contours) PaintOval(g, contour, plot);
    return;
  }
  // A report's hundreds of ovals, each outlined and haloed, were most of its picture's time:
  // shared out over the processors. The screen keeps its exact pixels.
  QList<std::function<void(QPainter&)>> drawings;
  for (const Contour& contour : contours)
    drawings << [contour, plot](QPainter& painter) { PaintOval(painter, contour, plot); };
  GraphicsEffects::paintInLayers(g, drawings, kPrintLayers, pool);
}

void Graph::PaintOval(QPainter& g, const Contour& contour, const Plot& plot) {
  if (!contour || contour->Points.isEmpty()) return;
  QList<QPointF> points;
  // Read through a const view: a printed plot's ovals are painted by several threads at once, and
  // a non-const walk over points shared with the patch's contour would copy them on each.
  for (const QPointF& point : std::as_const(contour->Points)) points << *plot.ScalePoint(point);
  const QPainterPath path = closedOutline(points);
  // An oval off the band of the picture being painted leaves it to the bands it falls on.
  if (GraphicsEffects::missesPicture(g, path.boundingRect(), *Shadow)) return;
  g.fillPath(path, contour->Color);
  GraphicsEffects::withHalo(g, path.boundingRect(), *Shadow, [&](QPainter& painter) {
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  });
}

void Graph::ConnectTheDots(QPainter& g, const QList<Contour>& contours, const Plot& plot) const {
  QList<QPointF> points;
  const auto gather = [&](const std::optional<QPointF>& point) {
    if (const auto scaled = plot.ScalePoint(point)) points << *scaled;
  };
  if (Substrate) {
    gather(Substrate->ReferenceToPoint());
    gather(Substrate->SampleToPoint());
  }
  for (const Contour& contour : contours)
    if (contour) gather(contour->ReferenceToPoint());
  if (points.size() < 2) return;

  Graphics lines(g);
  lines.setColor(kReferenceGrey);
  lines.setPenSize(2);
  for (qsizetype i = 1; i < points.size(); ++i)
    lines.drawLine(points[i - 1].x() - 1, points[i - 1].y() - 1, points[i].x() - 1, points[i].y() - 1);
}

void Graph::DrawCentroids(QPainter& g, const QList<Contour>& contours, const Plot& plot) const {
  Graphics dots(g);
  dots.setPenSize(2);
  for (const Contour& contour : contours) {
    if (!contour) continue;
    if (const auto target = plot.ScalePoint(contour->ReferenceToPoint())) {
      dots.setColor(kReferenceGrey);
      dots.fillOval(target->x() - 2, target->y() - 2, 4, 4);
    }
    if (const auto sample = plot.ScalePoint(contour->SampleToPoint())) {
      const QRectF dot(sample->x() - 4, sample->y() - 4, 8, 8);
      const QColor colour = T7NCM::ScreenSimulation(contour->Sample);
      GraphicsEffects::discWithHalo(g, dot, *Shadow, [&](QPainter& painter) {
        Graphics onto(painter);
        onto.setPenSize(2);
        onto.setColor(colour);
        onto.fillOval(dot.x(), dot.y(), dot.width(), dot.height());
        onto.setColor(QColor(0, 0, 0));
        onto.drawOval(dot.x(), dot.y(), dot.width(), dot.height());
      });
    }
  }
}

}  // namespace CHGraphRoutines
