#include "controls/GraphicsEffects.h"

#include <QHash>
#include <QPaintEngine>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/WorkPool.h"

namespace GraphicsEffects {

namespace {

// Qt blends the spans of a fill on the painting thread while they are fewer than 96, and a band of
// this many rows of a picture, a rectangle or a line gives fewer.
constexpr int kBandRows = 64;

// Every window's sum of alpha values (at most 255 each) against its mean, cut down to a whole
// number: looked up, not divided, as a division for every pixel of every pass was most of a blur.
using WindowMeans = std::vector<quint8>;
WindowMeans windowMeans(int radius) {
  const int window = 2 * radius + 1;
  WindowMeans mean(size_t(255) * window + 1);
  for (size_t sum = 0; sum < mean.size(); ++sum) mean[sum] = quint8(int(sum) / window);
  return mean;
}

// The alpha values of a picture, one byte each, row after row: a quarter of the memory that a
// pass walks through with whole numbers, which a printed plot's hundreds of halos spent most of
// their blur on.
using Alpha = std::vector<quint8>;

// One box pass over the alpha values along rows, with a running sum. Each row is read from a copy
// with `radius` + 1 transparent pixels on either side, so that the window slides without a test
// at every pixel; outside the picture counts as transparent.
void boxPassAlongRows(Alpha& alpha, const WindowMeans& mean, int width, int height, int radius) {
  const int margin = radius + 1;
  Alpha padded(size_t(width) + 2 * margin, 0);
  quint8* inside = padded.data() + margin;
  for (int line = 0; line < height; ++line) {
    quint8* out = alpha.data() + size_t(line) * width;
    std::copy(out, out + width, inside);
    unsigned sum = 0;
    for (int i = 0; i <= radius; ++i) sum += inside[i];
    for (int i = 0; i < width; ++i) {
      out[i] = mean[sum];
      sum += inside[i + radius + 1];
      sum -= inside[i - radius];
    }
  }
}

// The same along columns, with every column's running sum kept side by side so that the picture
// is read row after row: walking one column at a time touched a new cache line at every pixel,
// and that walk was most of a report's time in its shadows. A row above or below the picture
// is read as a transparent one, so that each row is one walk over the sums. `source` is scratch
// room of the picture's size.
void boxPassAlongColumns(Alpha& alpha, Alpha& source, const WindowMeans& mean, int width, int height, int radius) {
  source = alpha;
  const Alpha transparent(width, 0);
  const auto row = [&](int y) {
    return y >= 0 && y < height ? source.data() + size_t(y) * width : transparent.data();
  };
  std::vector<unsigned> sums(width, 0);
  for (int y = 0; y <= radius && y < height; ++y) {
    const quint8* in = row(y);
    for (int x = 0; x < width; ++x) sums[x] += in[x];
  }
  for (int y = 0; y < height; ++y) {
    quint8* out = alpha.data() + size_t(y) * width;
    const quint8* leaving = row(y - radius);
    const quint8* entering = row(y + radius + 1);
    for (int x = 0; x < width; ++x) {
      const unsigned sum = sums[x];
      out[x] = mean[sum];
      sums[x] = sum + entering[x] - leaving[x];
    }
  }
}

}  // namespace

QImage blurredSilhouette(const QImage& picture, int radius, const QColor& colour) {
  const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int width = source.width(), height = source.height();
  Alpha alpha(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < width; ++x) alpha[size_t(y) * width + x] = qAlpha(line[x]);
  }
  if (radius > 0) {
    Alpha scratch;
    const WindowMeans mean = windowMeans(radius);
    for (int pass = 0; pass < 3; ++pass) {
      boxPassAlongRows(alpha, mean, width, height, radius);
      boxPassAlongColumns(alpha, scratch, mean, width, height, radius);
    }
  }
  QImage silhouette(width, height, QImage::Format_ARGB32_Premultiplied);
  silhouette.setDevicePixelRatio(picture.devicePixelRatio());
  const QRgb rgb = colour.rgb();
  // The colour at each of the 256 opacities, worked out once rather than at every pixel.
  std::array<QRgb, 256> shade;
  for (int a = 0; a < 256; ++a) shade[a] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), a));
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(silhouette.scanLine(y));
    const quint8* in = alpha.data() + size_t(y) * width;
    for (int x = 0; x < width; ++x) line[x] = shade[in[x]];
  }
  return silhouette;
}

namespace {

double ratioOf(const QPainter& painter) { return painter.device() ? painter.device()->devicePixelRatioF() : 1.0; }

// What `draw` paints within `bounds` (device-independent, after the world transform `world`), on
// transparency at the device's resolution, as a picture to be drawn at bounds' top-left corner.
QImage shapePicture(const QRect& bounds, const QTransform& world, double ratio, QPainter::RenderHints hints,
                    const std::function<void(QPainter&)>& draw) {
  QImage shape(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  shape.setDevicePixelRatio(ratio);
  shape.fill(Qt::transparent);
  QPainter offscreen(&shape);
  offscreen.setRenderHints(hints);
  offscreen.setTransform(world * QTransform::fromTranslate(-bounds.left(), -bounds.top()));
  draw(offscreen);
  return shape;
}

QImage silhouetteOf(const QImage& shape, double ratio, const Halo& halo) {
  return blurredSilhouette(shape, qMax(1, qRound(halo.blur * ratio / 2)), halo.colour);
}

// The halo of what `draw` paints, as shapePicture places it.
QImage haloPicture(const QRect& bounds, const QTransform& world, double ratio, QPainter::RenderHints hints,
                   const Halo& halo, const std::function<void(QPainter&)>& draw) {
  return silhouetteOf(shapePicture(bounds, world, ratio, hints, draw), ratio, halo);
}

// Whether the picture of a drawing on transparency, laid at `at` with the world transform reset,
// shows what the drawing would: the painter blends plainly with Qt's raster engine (fully
// opaque, SourceOver, no clip of its own) and the picture's pixels fall on the device's pixels.
bool blendsPlainly(const QPainter& painter) {
  return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster && painter.opacity() == 1 &&
         !painter.hasClipping() && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

bool laysShapeAsDrawn(const QPainter& painter, const QPoint& at, double ratio) {
  const auto whole = [](double value) { return value == std::trunc(value); };
  return blendsPlainly(painter) && whole(at.x() * ratio) && whole(at.y() * ratio);
}

QRect haloBounds(const QRectF& area, const Halo& halo) {
  const double reach = 2 * halo.blur;
  return area.adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

// Whether the area (after the world transform) lies wholly off the picture the painter paints on.
bool missesPictureBy(const QPainter& painter, const QRect& area) {
  const QPaintDevice* device = painter.device();
  if (!device || device->devType() != QInternal::Image) return false;
  const double ratio = device->devicePixelRatioF();
  return !QRectF(area).intersects(QRectF(0, 0, device->width() / ratio, device->height() / ratio));
}

// In bands where it falls on whole pixels: the halos of a printed plot's ovals are taller than
// the rows Qt blends on the painting thread, and its hand-over to its thread pool and back for
// each of hundreds of them cost more than their blending.
void drawUnder(QPainter& painter, const QPoint& at, const QImage& silhouette) {
  painter.save();
  painter.resetTransform();
  drawPicture(painter, QPointF(at), silhouette);
  painter.restore();
}

}  // namespace

bool missesPicture(const QPainter& painter, const QRectF& area, const Halo& halo) {
  return missesPictureBy(painter, haloBounds(painter.worldTransform().mapRect(area), halo));
}

void withHalo(QPainter& painter, const QRectF& area, const Halo& halo, const std::function<void(QPainter&)>& draw) {
  const QTransform world = painter.worldTransform();
  const QRect bounds = haloBounds(world.mapRect(area), halo);
  if (bounds.isEmpty() || bounds.width() >= 16384 || bounds.height() >= 16384) {
    draw(painter);
    return;
  }
  // Nothing of it would show on a picture it misses, as on a band of a picture painted in bands:
  // its blur, the costly part, is left to the bands it falls on.
  if (missesPictureBy(painter, bounds)) return;
  // The shape is drawn offscreen at the device's resolution to take its silhouette, and the halo
  // goes under it. Where that picture shows what drawing the shape would, it is laid over the
  // halo as it is: drawing a report's hundreds of outlines a second time cost as much as their
  // halos. Elsewhere (a PDF, a clip, a see-through painter) the shape is drawn for real.
  const double ratio = ratioOf(painter);
  const QImage shape = shapePicture(bounds, world, ratio, painter.renderHints(), draw);
  drawUnder(painter, bounds.topLeft(), silhouetteOf(shape, ratio, halo));
  if (laysShapeAsDrawn(painter, bounds.topLeft(), ratio))
    drawUnder(painter, bounds.topLeft(), shape);
  else
    draw(painter);
}

namespace {

// What decides the pixels of a kept silhouette. Numbers, not a text made of them: a list draws
// one swatch with a halo on every fresh row, and spelling its key took longer than finding it.
struct SilhouetteKey {
  bool disc = false;
  // A rounded box's corner radius and where it stands in its picture; none for a disc.
  double radius = 0, left = 0, top = 0;
  QSize bounds;
  double width = 0, height = 0;
  double ratio = 1;
  double blur = 0;
  QRgb colour = 0;
  int hints = 0;
  bool operator==(const SilhouetteKey&) const = default;
};

size_t qHash(const SilhouetteKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.disc, key.radius, key.left, key.top, key.bounds.width(), key.bounds.height(), key.width,
                    key.height, key.ratio, key.blur, key.colour, key.hints);
}

SilhouetteKey silhouetteKey(const QSizeF& size, double ratio, const Halo& halo) {
  SilhouetteKey key;
  key.width = size.width();
  key.height = size.height();
  key.ratio = ratio;
  key.blur = halo.blur;
  key.colour = halo.colour.rgba();
  return key;
}

// A silhouette kept by what decides its pixels, made by `make` when first asked for; a handful in
// a run. Graphs paint on more than one thread (a report's plot is painted on a worker).
QImage keptSilhouette(const SilhouetteKey& key, const std::function<QImage()>& make) {
  static std::mutex guard;
  static QHash<SilhouetteKey, QImage> kept;
  const std::lock_guard lock(guard);
  QImage& silhouette = kept[key];
  if (silhouette.isNull()) silhouette = make();
  return silhouette;
}

}  // namespace

void discWithHalo(QPainter& painter, const QRectF& box, const Halo& halo, const std::function<void(QPainter&)>& draw) {
  // A printed plot's hundreds of dots, each painted again on every band of its picture.
  if (missesPicture(painter, box, halo)) return;
  const double ratio = ratioOf(painter);
  const QRectF placed = painter.worldTransform().mapRect(box);
  SilhouetteKey key = silhouetteKey(placed.size(), ratio, halo);
  key.disc = true;
  const QRect bounds = haloBounds(QRectF(QPointF(0, 0), placed.size()), halo);
  const QImage silhouette = keptSilhouette(key, [&] {
    return haloPicture(bounds, QTransform(), ratio, painter.renderHints(), halo, [&](QPainter& offscreen) {
      offscreen.setPen(Qt::NoPen);
      offscreen.setBrush(Qt::black);
      offscreen.drawEllipse(QRectF(QPointF(0, 0), placed.size()));
    });
  });
  drawUnder(painter, (placed.topLeft() + bounds.topLeft()).toPoint(), silhouette);
  draw(painter);
}

void roundedRectWithHalo(QPainter& painter, const QRectF& box, double radius, const Halo& halo,
                         const std::function<void(QPainter&)>& draw) {
  const QTransform world = painter.worldTransform();
  const QRect bounds = haloBounds(world.mapRect(box), halo);
  if (world.type() > QTransform::TxTranslate || bounds.isEmpty() || bounds.width() >= 16384 ||
      bounds.height() >= 16384) {
    withHalo(painter, box, halo, draw);
    return;
  }
  // Where the box stands in its halo's picture: the same offset, to the last bit, draws the same
  // pixels wherever the picture goes.
  const QRectF inPicture = box.translated(world.dx() - bounds.left(), world.dy() - bounds.top());
  SilhouetteKey key = silhouetteKey(box.size(), ratioOf(painter), halo);
  key.radius = radius;
  key.left = inPicture.left();
  key.top = inPicture.top();
  key.bounds = bounds.size();
  key.hints = int(painter.renderHints());
  const QImage silhouette = keptSilhouette(key, [&] {
    return haloPicture(QRect(QPoint(0, 0), bounds.size()), QTransform(), ratioOf(painter), painter.renderHints(), halo,
                       [&](QPainter& offscreen) {
                         offscreen.setPen(Qt::NoPen);
                         offscreen.setBrush(Qt::black);
                         offscreen.drawRoundedRect(inPicture, radius, radius);
                       });
  });
  drawUnder(painter, bounds.topLeft(), silhouette);
  draw(painter);
}

bool movesByWholePixels(const QPainter& painter, double ratio) {
  if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) return false;
  const QTransform device = painter.deviceTransform();
  return device.type() <= QTransform::TxScale && device.m11() == ratio && device.m22() == ratio &&
         device.dx() == std::trunc(device.dx()) && device.dy() == std::trunc(device.dy());
}

bool laysPicturesAsDrawn(const QPainter& painter) {
  return movesByWholePixels(painter) && painter.opacity() == 1 && !painter.hasClipping() &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

bool drawOpaqueInBands(QPainter& painter, const QRect& area, const std::function<void(QPainter&)>& draw) {
  if (area.height() < kBandRows + kBandRows / 2 || !movesByWholePixels(painter)) return false;
  QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  for (int top = 0; top < picture.height(); top += kBandRows) {
    // The band's rows of the picture, sharing its pixels: whatever falls outside them is cut.
    QImage band(picture.scanLine(top), picture.width(), std::min(kBandRows, picture.height() - top),
                picture.bytesPerLine(), picture.format());
    QPainter onBand(&band);
    onBand.setPen(painter.pen());
    onBand.setBrush(painter.brush());
    onBand.setFont(painter.font());
    onBand.setRenderHints(painter.renderHints());
    onBand.translate(-area.left(), -(area.top() + top));
    draw(onBand);
  }
  // Laid over the painter's pixels, an opaque picture shows exactly what drawing there would.
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    if (!std::all_of(row, row + picture.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; })) return false;
  }
  drawPicture(painter, area.topLeft(), picture);
  return true;
}

void paintInLayers(QPainter& painter, const QList<std::function<void(QPainter&)>>& drawings, int layers,
                   WorkPool* pool) {
  // Fewer drawings than this to a layer are not worth a thread and a picture of their own.
  constexpr qsizetype kDrawingsPerLayer = 32;
  const qsizetype shares = std::min<qsizetype>(layers, drawings.size() / kDrawingsPerLayer);
  QPaintDevice* device = painter.device();
  if (shares < 2 || !pool || !device || device->devType() != QInternal::Image || !blendsPlainly(painter)) {
    for (const auto& drawing : drawings) drawing(painter);
    return;
  }
  const auto& picture = *static_cast<const QImage*>(device);
  const QTransform world = painter.worldTransform();
  const QPainter::RenderHints hints = painter.renderHints();
  const auto paintShare = [&](qsizetype share) {
    QImage layer(picture.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(picture.devicePixelRatio());
    layer.fill(Qt::transparent);
    QPainter onLayer(&layer);
    onLayer.setRenderHints(hints);
    onLayer.setWorldTransform(world);
    for (qsizetype i = share * drawings.size() / shares; i < (share + 1) * drawings.size() / shares; ++i)
      drawings.at(i)(onLayer);
    return layer;
  };
  std::vector<QImage> painted(static_cast<size_t>(shares));  // each share's own place
  pool->run(shares, [&](qsizetype share) { painted[size_t(share)] = paintShare(share); });
  painter.save();
  painter.resetTransform();
  for (const QImage& layer : painted) drawPicture(painter, QPointF(0, 0), layer);
  painter.restore();
}

void drawPicture(QPainter& painter, const QPointF& at, const QImage& picture) {
  const QPoint whole = at.toPoint();
  if (picture.devicePixelRatio() != 1 || QPointF(whole) != at || !movesByWholePixels(painter)) {
    painter.drawImage(at, picture);
    return;
  }
  for (int top = 0; top < picture.height(); top += kBandRows) {
    const int rows = std::min(kBandRows, picture.height() - top);
    painter.drawImage(whole + QPoint(0, top), picture, QRect(0, top, picture.width(), rows));
  }
}

void drawPicturePart(QPainter& painter, const QPointF& at, const QImage& picture, const QRect& part) {
  QImage view(picture.constScanLine(part.top()) + part.left() * (picture.depth() / 8), part.width(), part.height(),
              picture.bytesPerLine(), picture.format());
  view.setDevicePixelRatio(picture.devicePixelRatio());
  drawPicture(painter, at, view);
}

void applyMask(QImage& picture, const std::function<void(QPainter&)>& drawKept) {
  QImage mask(picture.size(), QImage::Format_ARGB32_Premultiplied);
  mask.setDevicePixelRatio(picture.devicePixelRatio());
  mask.fill(Qt::transparent);
  {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawKept(painter);
  }
  QPainter painter(&picture);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  drawPicture(painter, QPointF(0, 0), mask);
}

void keepOnly(QImage& picture, const QPainterPath& area, double opacity) {
  applyMask(picture, [&](QPainter& mask) {
    // On the transparent mask, replacing gives the pixels blending over it would give. Qt fills
    // the spans of a replacing fill on this thread, where it hands those of a translucent blend
    // of many rows to its thread pool.
    mask.setCompositionMode(QPainter::CompositionMode_Source);
    mask.fillPath(area, QColor(0, 0, 0, qBound(0, qRound(opacity * 255), 255)));
  });
}

}  // namespace GraphicsEffects
