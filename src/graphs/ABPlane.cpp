#include "graphs/ABPlane.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/ResultPictures.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "controls/GraphicsEffects.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Appearance.h"
#include "platform/Errors.h"

namespace {

constexpr double kCornerArc = 40;

// The contour's largest offsets from the centre along a* and along b*.
QPointF extentOf(const QList<QPointF>& points, const QPointF& centre) {
  QPointF extent;
  for (const QPointF& point : points) {
    extent.rx() = std::max(extent.x(), std::abs(point.x() - centre.x()));
    extent.ry() = std::max(extent.y(), std::abs(point.y() - centre.y()));
  }
  return extent;
}

std::optional<double> scaleFor(double span, double margin, const QPointF& extent) {
  const double largest = std::max(extent.x(), extent.y());
  const double k = (span - 2 * margin) / (largest * 2 * 1.5);
  if (!(largest > 0) || !std::isfinite(k) || !(k > 0)) return std::nullopt;  // a contour without extent
  return k;
}

QImage roundedBackground(const QSizeF& size, double ratio, const std::function<bool(QPainter&)>& draw) {
  QImage picture(QSize(int(size.width() * ratio), int(size.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!draw(painter)) return QImage();
  }
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), kCornerArc / 2, kCornerArc / 2);
  GraphicsEffects::keepOnly(picture, rounded);
  return picture;
}

QPainterPath outlineOf(const QList<QPointF>& points, const ABPlane::Plot& plot) {
  QPainterPath outline;
  outline.moveTo(plot.at(points.first()));
  for (const QPointF& point : points) outline.lineTo(plot.at(point));
  outline.closeSubpath();
  return outline;
}

void strokeContour(QPainter& painter, const QPainterPath& outline, const QColor& colour) {
  painter.setPen(QPen(colour, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
}

void drawDisc(QPainter& painter, const QPointF& at, double diameter, T7NCM::DEResults result) {
  Graphics g(painter);
  g.setPenSize(2);
  g.setColor(T7NCM::DEResultToColor(result, false));
  g.fillOval(at.x() - diameter / 2, at.y() - diameter / 2, diameter, diameter);
  g.setColor(T7NCM::DEResultToColor(result, true));
  g.drawOval(at.x() - diameter / 2, at.y() - diameter / 2, diameter, diameter);
}

// The fail marker points down as drawn; it is turned to the hue `hue` and its larger side made `side`.
void drawMarker(QPainter& painter, const QPointF& at, double hue, double side) {
  const QIcon marker = Appearance::isDarkMode() ? colorbarredXddown1x() : colorbarredXldown1x();
  const QList<QSize> sizes = marker.availableSizes();
  QSizeF shape(side, side);
  if (!sizes.isEmpty() && !sizes.first().isEmpty())
    shape = QSizeF(sizes.first()) * (side / std::max(sizes.first().width(), sizes.first().height()));
  painter.save();
  painter.translate(at);
  painter.rotate(-(hue + 90));
  marker.paint(&painter, QRectF(QPointF(-shape.width() / 2, -shape.height() / 2), shape).toRect());
  painter.restore();
}

void drawFrame(QPainter& painter, double W, double H) {
  Graphics g(painter);
  g.setColor(T7NGUI::SmartBlack());
  g.setPenSize(2);
  g.drawRoundRect(1, 1, W - 2, H - 2, kCornerArc, kCornerArc);
}

}  // namespace

QPointF ABPlane::Plot::at(const QPointF& ab) const {
  return {centre.x() + (ab.x() - reference.x()) * k, centre.y() - (ab.y() - reference.y()) * k};
}

ABPlane::ABPlane(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
}

bool ABPlane::takeContour(const std::shared_ptr<ColorBarPatchDefinition>& first) {
  patchDef = first;
  Std = nullptr;
  Oval = nullptr;
  mContour = {};
  Centroid.reset();
  update();
  if (!first) return false;
  // The contour's points are searched meanwhile; the paint is the first to need them.
  try {
    mContour = first->PendingOval();
  } catch (const RuntimeException&) {
    mContour = {};  // no tolerance set to build the contour with: nothing to centre on
  }
  Oval = mContour.pointSet();
  if (!Oval) return false;
  Std = Oval->Target;
  if (Std) Centroid = QPointF(Std->a(), Std->b());
  return true;
}

std::optional<double> ABPlane::scaleAcross(double span) const {
  if (!Oval || !Centroid) return std::nullopt;
  return scaleFor(span, margin, extentOf(contourPoints(), *Centroid));
}

const QList<QPointF>& ABPlane::contourPoints() const { return mContour.finished()->Points; }

std::optional<ABPlane::Plot> ABPlane::plot() const {
  if (!patchDef || !Std || !Oval || contourPoints().isEmpty()) return std::nullopt;
  const QPointF extent = extentOf(contourPoints(), *Centroid);
  const std::optional<double> k = scaleFor(plotSpan(), margin, extent);
  if (!k) return std::nullopt;
  // One rim for every graph and shape: half the width inside the background's border.
  return Plot{QPointF(width() / 2.0, height() / 2.0), *Centroid, *k, width() / 2.0 - margin, extent};
}

void ABPlane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  const QByteArray handler = QByteArray(metaObject()->className()) + " opening";
  runHandler(handler.constData(), [&] { isSmall = SetIsSmall && SetIsSmall(); });
}

void ABPlane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintReporting(painter);
}

void ABPlane::paintReporting(QPainter& painter) {
  const QByteArray handler = QByteArray(metaObject()->className()) + " paint";
  runHandler(handler.constData(), [&] { paint(painter); });
}

void ABPlane::buildCache(double ratio) {
  wid = width();
  hid = height();
  cache = QImage();
  if (wid < 1 || hid < 1) return;
  const QSizeF size(wid, hid);
  cache = roundedBackground(size, ratio, [&](QPainter& painter) { return paintBackground(painter, size); });
}

void ABPlane::paint(QPainter& painter) {
  Graphics g(painter);  // for its smooth rendering
  const double W = width(), H = height();
  const double ratio = devicePixelRatioF();
  if (cache.isNull() || W != wid || H != hid || cache.devicePixelRatio() != ratio) buildCache(ratio);
  if (!cache.isNull()) {
    if (ratio == 1)
      GraphicsEffects::drawPicture(painter, QPointF(0, 0), cache);  // made at the control's very size
    else
      painter.drawImage(QRectF(0, 0, W, H), cache);
    drawOverBackground(painter);
    if (const std::optional<Plot> shown = plot()) drawPlot(painter, *shown);
  }
  drawKeptFrame(painter);
}

// Stroking the frame round the whole control at every paint took longer than laying its pixels.
// Drawn once onto a transparent picture, each of its pixels touched by that one stroke, it is
// laid over the plane only where it reaches: the bands along the four edges.
void ABPlane::drawKeptFrame(QPainter& painter) {
  // The stroke lies within 3 pixels of the edges, and its corners within 23 of both edges; one
  // pixel more for the anti-aliased edge. A control too small for the corners to stay apart
  // strokes some pixels twice, and those the picture cannot show exactly.
  constexpr int kCorner = 1 + int(kCornerArc / 2) + 3, kSide = 4;
  const int w = width(), h = height();
  const QColor colour = T7NGUI::themeColor(T7NGUI::SmartBlack());
  if (w < 2 * kCorner || h < 2 * kCorner || !GraphicsEffects::movesByWholePixels(painter)) {
    drawFrame(painter, w, h);
    return;
  }
  if (mFrame.picture.size() != size() || mFrame.colour != colour || mFrame.hints != painter.renderHints()) {
    mFrame.picture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    mFrame.picture.fill(Qt::transparent);
    QPainter onto(&mFrame.picture);
    onto.setRenderHints(painter.renderHints());
    drawFrame(onto, w, h);
    mFrame.colour = colour;
    mFrame.hints = painter.renderHints();
  }
  const auto lay = [&](const QRect& band) {
    const QRect part = band & mFrame.picture.rect();
    if (!part.isEmpty()) GraphicsEffects::drawPicturePart(painter, QPointF(part.topLeft()), mFrame.picture, part);
  };
  lay(QRect(0, 0, w, kCorner));
  lay(QRect(0, h - kCorner, w, kCorner));
  lay(QRect(0, kCorner, kSide, h - 2 * kCorner));
  lay(QRect(w - kSide, kCorner, kSide, h - 2 * kCorner));
}

void ABPlane::drawPlot(QPainter& painter, const Plot& plot) {
  drawUnderContour(painter, plot);
  drawContour(painter, outlineOf(contourPoints(), plot));
  for (const Sample& sample : samples()) drawSample(painter, plot, sample);
}

// Stroking the contour's thousand points took the longest of the plane's paint, so the stroke is
// kept as a picture while the outline and its colour stay, and so is the one before: a search in
// the library lookup goes back and forth between two colours. A stroke drawn onto a transparent
// picture and laid over the plane at a whole pixel shows the very pixels of the stroke drawn on it.
void ABPlane::drawContour(QPainter& painter, const QPainterPath& outline) {
  const QColor colour = T7NCM::DEResultToColor(T7NCM::DEResults::Pass, false);
  const QRect bounds = outline.boundingRect().adjusted(-2, -2, 2, 2).toAlignedRect();
  if (!GraphicsEffects::movesByWholePixels(painter) || !rect().contains(bounds)) {
    strokeContour(painter, outline, colour);
    return;
  }
  const auto madeFor = [&](const Stroke& stroke) {
    return stroke.outline == outline && stroke.colour == colour && stroke.hints == painter.renderHints();
  };
  if (!madeFor(mStrokes[0])) std::swap(mStrokes[0], mStrokes[1]);
  Stroke& stroke = mStrokes[0];
  if (!madeFor(stroke)) {
    stroke.picture = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    stroke.picture.fill(Qt::transparent);
    QPainter onto(&stroke.picture);
    onto.setRenderHints(painter.renderHints());
    onto.translate(-bounds.topLeft());
    strokeContour(onto, outline, colour);
    stroke.at = bounds.topLeft();
    stroke.outline = outline;
    stroke.colour = colour;
    stroke.hints = painter.renderHints();
  }
  GraphicsEffects::drawPicture(painter, QPointF(stroke.at), stroke.picture);
}

bool ABPlane::beyond(const Plot& plot, const Sample& sample) const {
  return std::abs(T7NCM::Deltaa(sample.lab, Std)) > plot.extent.x() ||
         std::abs(T7NCM::Deltab(sample.lab, Std)) > plot.extent.y();
}

bool ABPlane::marksBeyond() const {
  const std::optional<Plot> shown = plot();
  if (!shown) return false;
  const QList<Sample> marked = samples();
  return std::any_of(marked.begin(), marked.end(), [&](const Sample& sample) {
    return sample.lab && std::isfinite(sample.lab->a()) && std::isfinite(sample.lab->b()) && beyond(*shown, sample);
  });
}

void ABPlane::drawSample(QPainter& painter, const Plot& plot, const Sample& sample) {
  // A sample that is not a number has no place on the plane.
  if (!sample.lab || !std::isfinite(sample.lab->a()) || !std::isfinite(sample.lab->b())) return;
  if (beyond(plot, sample))  // whatever its result
    drawBeyond(painter, plot, T7NCM::Deltaa(sample.lab, Std), T7NCM::Deltab(sample.lab, Std));
  else
    drawDisc(painter, plot.at(QPointF(sample.lab->a(), sample.lab->b())), isSmall ? 10 : 24, sample.result);
}

void ABPlane::drawBeyond(QPainter& painter, const Plot& plot, double da, double db) {
  const double hue = T7NCM::Hue(std::make_shared<CMLab>(50, da, db, QStringLiteral("D50"), QStringLiteral("2")));
  const auto unit = T7NCM::LCH2Lab(50, 1, hue);
  const QPointF rim(plot.centre.x() + plot.rim * unit->a(), plot.centre.y() - plot.rim * unit->b());
  Graphics g(painter);
  g.setPenSize(2);
  g.setColor(T7NGUI::ColorFail());
  g.drawLine(plot.centre.x(), plot.centre.y(), rim.x(), rim.y());
  drawKeptMarker(painter, rim, hue, isSmall ? 20 : 50);
}

// Laid over the plot, the picture of the marker drawn on transparency blends as the marker drawn
// there does, where the painter lays such pictures as drawn.
void ABPlane::drawKeptMarker(QPainter& painter, const QPointF& at, double hue, double side) {
  if (!GraphicsEffects::laysPicturesAsDrawn(painter) || !std::isfinite(at.x()) || !std::isfinite(at.y()) ||
      !std::isfinite(hue)) {
    drawMarker(painter, at, hue, side);
    return;
  }
  const QPointF whole(std::floor(at.x()), std::floor(at.y()));
  const Marker marker{at - whole, hue, side, Appearance::isDarkMode(), painter.renderHints()};
  if (!(mMarkers[0].marker == marker)) std::swap(mMarkers[0], mMarkers[1]);
  KeptMarker& kept = mMarkers[0];
  if (!(kept.marker == marker)) {
    kept = {marker, QImage()};
    drawMarker(painter, at, hue, side);
    return;
  }
  const int reach = int(std::ceil(side * M_SQRT1_2)) + 2;  // half the diagonal of the marker's square
  if (kept.picture.isNull()) {
    kept.picture = QImage(2 * reach + 1, 2 * reach + 1, QImage::Format_ARGB32_Premultiplied);
    kept.picture.fill(Qt::transparent);
    QPainter onPicture(&kept.picture);
    onPicture.setRenderHints(painter.renderHints());
    drawMarker(onPicture, marker.withinPixel + QPointF(reach, reach), hue, side);
  }
  painter.drawImage(whole - QPointF(reach, reach), kept.picture);
}
