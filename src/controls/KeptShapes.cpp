#include "controls/KeptShapes.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <cmath>
#include <optional>
#include <utility>

#include "controls/GraphicsEffects.h"

namespace KeptShapes {

namespace {

constexpr int kKeptKilobytes = 2048;
// Laying a picture blends every pixel of it, where filling a large shape mostly copies its colour
// along the rows, and Qt hands the blending of a picture of many rows to its thread pool: only
// small shapes gain from being kept.
constexpr double kWidest = 160, kTallest = 80;

enum class Shape { Ellipse, RoundedRect };

// Everything that decides a kept shape's pixels: the shape, where its box falls within a pixel,
// its size, and the one pen or brush colour it is drawn with.
struct Key {
  Shape shape = Shape::Ellipse;
  double xRadius = 0, yRadius = 0;
  double left = 0, top = 0, width = 0, height = 0;
  bool stroked = false;
  quint64 colour = 0;  // QRgba64: a colour's 8-bit form may round two colours alike
  double penWidth = 0, miterLimit = 0;
  int cap = 0, join = 0;
  int hints = 0;
  bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0) {
  return qHashMulti(seed, int(key.shape), key.xRadius, key.yRadius, key.left, key.top, key.width, key.height,
                    key.stroked, key.colour, key.penWidth, key.miterLimit, key.cap, key.join, key.hints);
}

struct Kept {
  // A picture costs more to make than the shape to draw once, and many shapes, a graph's dots at
  // the values of a reading, are drawn once only: a shape is kept from its second drawing.
  bool drawn = false;
  QImage picture;
};

// Laid over pixels, a picture of one antialiased shape on transparency blends exactly as the
// shape drawn there does: each of its pixels holds the colour times the shape's coverage, which
// is what the shape's blending adds. So only shapes of a single solid pen or brush are kept, on
// painters that lay such pictures as drawn.
std::optional<Key> keyOf(const QPainter& painter, Shape shape, const QRectF& box, double xRadius, double yRadius) {
  if (!GraphicsEffects::laysPicturesAsDrawn(painter)) return std::nullopt;
  if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !(box.width() > 0) || !(box.height() > 0) ||
      box.width() > kWidest || box.height() > kTallest)
    return std::nullopt;
  const QPen& pen = painter.pen();
  const QBrush& brush = painter.brush();
  const bool stroked = pen.style() != Qt::NoPen;
  if (stroked == (brush.style() != Qt::NoBrush)) return std::nullopt;  // both or neither: not one shape
  if (!std::isfinite(xRadius) || !std::isfinite(yRadius)) return std::nullopt;
  Key key;
  key.shape = shape;
  key.xRadius = xRadius;
  key.yRadius = yRadius;
  key.left = box.x() - std::floor(box.x());
  key.top = box.y() - std::floor(box.y());
  key.width = box.width();
  key.height = box.height();
  key.stroked = stroked;
  key.hints = int(painter.renderHints());
  if (stroked) {
    // Qt draws pens of a pixel or less with a stroker of its own, whose pixels depend on where
    // the line meets the device's edges: those are drawn as ever.
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.isCosmetic() ||
        !(pen.widthF() > 1) || pen.widthF() > kTallest / 2)
      return std::nullopt;
    key.colour = pen.color().rgba64();
    key.penWidth = pen.widthF();
    key.miterLimit = pen.miterLimit();
    key.cap = int(pen.capStyle());
    key.join = int(pen.joinStyle());
  } else {
    if (brush.style() != Qt::SolidPattern || !brush.transform().isIdentity()) return std::nullopt;
    key.colour = brush.color().rgba64();
  }
  return key;
}

// Room around the box for the pen's half and the antialiased edge.
int marginOf(const Key& key) { return int(std::ceil(key.penWidth / 2)) + 2; }

void drawShape(QPainter& painter, Shape shape, const QRectF& box, double xRadius, double yRadius) {
  if (shape == Shape::Ellipse)
    painter.drawEllipse(box);
  else
    painter.drawRoundedRect(box, xRadius, yRadius);
}

QImage pictureOf(const Key& key, const QPainter& painter) {
  const int margin = marginOf(key);
  const QRectF box(key.left + margin, key.top + margin, key.width, key.height);
  QImage picture(int(std::ceil(box.right())) + margin, int(std::ceil(box.bottom())) + margin,
                 QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter onPicture(&picture);
  onPicture.setRenderHints(painter.renderHints());
  onPicture.setPen(painter.pen());
  onPicture.setBrush(painter.brush());
  drawShape(onPicture, key.shape, box, key.xRadius, key.yRadius);
  return picture;
}

void layPicture(QPainter& painter, const Key& key, const QRectF& box, const QImage& picture) {
  const int margin = marginOf(key);
  painter.drawImage(QPointF(std::floor(box.x()) - margin, std::floor(box.y()) - margin), picture);
}

void draw(QPainter& painter, Shape shape, const QRectF& box, double xRadius, double yRadius) {
  const std::optional<Key> key = keyOf(painter, shape, box, xRadius, yRadius);
  if (!key) {
    drawShape(painter, shape, box, xRadius, yRadius);
    return;
  }
  // Weighed by their pictures' kilobytes: a row's swatch and its selection dot differ fiftyfold.
  thread_local QCache<Key, Kept> kept(kKeptKilobytes);
  Kept* found = kept.object(*key);
  if (!found) {
    found = new Kept;
    kept.insert(*key, found, 1);
  }
  if (found->picture.isNull() && !std::exchange(found->drawn, true)) {
    drawShape(painter, shape, box, xRadius, yRadius);
    return;
  }
  if (found->picture.isNull()) {
    auto* made = new Kept{true, pictureOf(*key, painter)};
    const qsizetype kilobytes = std::max<qsizetype>(1, made->picture.sizeInBytes() / 1024);
    const QImage picture = made->picture;  // the cache may drop it at once if it outweighs all
    kept.insert(*key, made, kilobytes);
    layPicture(painter, *key, box, picture);
    return;
  }
  layPicture(painter, *key, box, found->picture);
}

}  // namespace

void drawEllipse(QPainter& painter, const QRectF& box) { draw(painter, Shape::Ellipse, box, 0, 0); }

void drawRoundedRect(QPainter& painter, const QRectF& box, double xRadius, double yRadius) {
  draw(painter, Shape::RoundedRect, box, xRadius, yRadius);
}

}  // namespace KeptShapes
