// A kept halo must draw the very pixels a halo made afresh draws, wherever the swatch falls; the
// blur under every halo must stay the blur it was, however it is worked out.
#include "controls/GraphicsEffects.h"
#include "support/ControlsTestSupport.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

class KeptHaloTest : public ControlsTest {};

TEST_F(KeptHaloTest, DrawsWhatAFreshHaloDrawsAtEveryPlacement) {
  const GraphicsEffects::Halo dark{2, QColor(20, 20, 20)};
  struct Placement {
    const char* what;
    QRectF swatch;
    QTransform world;
    // The cases past the placements draw the first swatch again with one thing changed, which
    // must not take the first one's picture.
    double radius = 5;
    GraphicsEffects::Halo halo{2, QColor(20, 20, 20)};
    double ratio = 1;
    bool antialiased = true;
  };
  const QList<Placement> placements{
      {"on whole pixels", QRectF(10, 12, 40, 22), {}},
      {"within a pixel", QRectF(10.25, 12.5, 40.5, 22), {}},
      // The same swatch drawn by two rows: the second takes the first one's picture.
      {"a row further down", QRectF(10.25, 12.5, 40.5, 22), QTransform::fromTranslate(0, 45)},
      {"moved by a fraction", QRectF(10.25, 12.5, 40.5, 22), QTransform::fromTranslate(0.3, 45.7)},
      {"scaled", QRectF(10, 12, 40, 22), QTransform::fromScale(1.5, 1.5)},
      {"another corner", QRectF(10, 12, 40, 22), {}, 9},
      {"another halo colour", QRectF(10, 12, 40, 22), {}, 5, {2, QColor(20, 20, 200)}},
      {"a wider halo", QRectF(10, 12, 40, 22), {}, 5, {4, dark.colour}},
      {"at twice the resolution", QRectF(10, 12, 40, 22), {}, 5, dark, 2},
      {"without antialiasing", QRectF(10, 12, 40, 22), {}, 5, dark, 1, false},
  };
  const auto drawn = [&](const Placement& placement, bool kept) {
    QImage image(QSize(120, 140) * placement.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(placement.ratio);
    image.fill(QColor(200, 200, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, placement.antialiased);
    painter.setTransform(placement.world);
    const auto swatch = [&](QPainter& target) {
      target.setPen(Qt::NoPen);
      target.setBrush(QColor(250, 120, 0));
      target.drawRoundedRect(placement.swatch, placement.radius, placement.radius);
    };
    if (kept)
      GraphicsEffects::roundedRectWithHalo(painter, placement.swatch, placement.radius, placement.halo, swatch);
    else
      GraphicsEffects::withHalo(painter, placement.swatch, placement.halo, swatch);
    return image;
  };
  for (int pass = 0; pass < 2; ++pass)  // the second pass draws from the kept pictures
    for (const Placement& placement : placements) {
      const QImage fresh = drawn(placement, false);
      EXPECT_EQ(drawn(placement, true), fresh) << placement.what << ", pass " << pass;
      const QPoint beside = (placement.world.map(QPointF(placement.swatch.left() - 1.5, placement.swatch.center().y())) *
                             placement.ratio)
                                .toPoint();
      EXPECT_NE(pixelAt(fresh, beside.x(), beside.y()), QColor(200, 200, 200)) << placement.what << ": no halo beside the swatch";
    }
}

// Three box passes each way, each pixel summed over its window afresh (outside the picture counts
// as transparent) and cut down to a whole number, as the halos were first drawn.
std::vector<int> blurredByHand(const QImage& picture, int radius) {
  const int width = picture.width(), height = picture.height();
  std::vector<int> alpha(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) alpha[size_t(y) * width + x] = qAlpha(picture.pixel(x, y));
  const auto pass = [&](bool alongRows) {
    std::vector<int> blurred(alpha.size());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        int sum = 0;
        for (int d = -radius; d <= radius; ++d) {
          const int px = alongRows ? x + d : x, py = alongRows ? y : y + d;
          if (px >= 0 && px < width && py >= 0 && py < height) sum += alpha[size_t(py) * width + px];
        }
        blurred[size_t(y) * width + x] = sum / (2 * radius + 1);
      }
    alpha = blurred;
  };
  for (int i = 0; i < 3; ++i) {
    pass(true);
    pass(false);
  }
  return alpha;
}

TEST_F(KeptHaloTest, ABlurredSilhouetteIsThreeBoxPassesEachWay) {
  struct Case {
    const char* what;
    QSize size;
    int radius;
  };
  const QList<Case> cases{
      {"wider than tall", QSize(37, 11), 2},
      {"taller than wide", QSize(9, 41), 3},
      {"a radius past the picture", QSize(6, 5), 8},
      {"one pixel high", QSize(25, 1), 1},
  };
  for (const Case& c : cases) {
    QImage shape(c.size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
      QPainter painter(&shape);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(QColor(0, 0, 0, 230), 1.5));
      painter.drawLine(QPointF(0, 0), QPointF(c.size.width(), c.size.height() * 0.7));
      painter.fillRect(QRect(c.size.width() - 2, 0, 2, 2), Qt::black);  // at the picture's edge
    }
    const std::vector<int> expected = blurredByHand(shape, c.radius);
    const QImage silhouette = GraphicsEffects::blurredSilhouette(shape, c.radius, QColor(255, 255, 255));
    for (int y = 0; y < c.size.height(); ++y)
      for (int x = 0; x < c.size.width(); ++x)
        ASSERT_EQ(qAlpha(silhouette.pixel(x, y)), expected[size_t(y) * c.size.width() + x])
            << c.what << " at " << x << ", " << y;
  }
}

// The largest difference between two pictures of one size in any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return largest;
}

// An outline with a halo, drawn by hand as a halo is meant to be: the outline drawn on
// transparency through the painter's transform, blurred and laid under, then the outline drawn
// on the painter itself.
void outlineWithHaloByHand(QPainter& painter, const QRectF& area, const GraphicsEffects::Halo& halo,
                           const std::function<void(QPainter&)>& outline) {
  const QTransform world = painter.worldTransform();
  const QRect bounds = world.mapRect(area).adjusted(-2 * halo.blur, -2 * halo.blur, 2 * halo.blur, 2 * halo.blur)
                           .toAlignedRect();
  QImage shape(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  {
    QPainter offscreen(&shape);
    offscreen.setRenderHints(painter.renderHints());
    offscreen.setTransform(world * QTransform::fromTranslate(-bounds.left(), -bounds.top()));
    outline(offscreen);
  }
  painter.resetTransform();
  painter.drawImage(bounds.topLeft(), GraphicsEffects::blurredSilhouette(shape, qMax(1, qRound(halo.blur / 2)), halo.colour));
  painter.setTransform(world);
  outline(painter);
}

// The outline's own picture stands in for drawing it a second time wherever the painter blends
// plainly; the pixels must be those of drawing it: on whole pixels, within them, scaled as the
// report's plot is, and under a clip, where it is drawn again.
TEST_F(KeptHaloTest, AnOutlineLaidFromItsPictureDrawsWhatDrawingItDraws) {
  struct Case {
    const char* what;
    QTransform world;
    bool clipped = false;
  };
  const QList<Case> cases{
      {"on whole pixels", {}},
      {"moved by a fraction", QTransform::fromTranslate(0.4, 0.7)},
      {"scaled as the report's plot", QTransform::fromScale(1.8055, 1.8055)},
      {"under a clip", QTransform::fromScale(1.5, 1.5), true},
  };
  const GraphicsEffects::Halo halo{5, QColor(255, 255, 255)};
  QPainterPath outline(QPointF(20, 30));
  outline.cubicTo(QPointF(60, 5), QPointF(90, 70), QPointF(35, 62));
  outline.closeSubpath();
  const auto stroke = [&](QPainter& painter) {
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
  };
  for (const Case& c : cases) {
    const auto drawn = [&](bool byHand) {
      QImage image(200, 160, QImage::Format_ARGB32_Premultiplied);
      image.fill(QColor(90, 140, 200));
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      if (c.clipped) painter.setClipRect(QRect(0, 0, 120, 90));
      painter.setTransform(c.world);
      painter.fillPath(outline, QColor(230, 40, 90));
      if (byHand)
        outlineWithHaloByHand(painter, outline.boundingRect(), halo, stroke);
      else
        GraphicsEffects::withHalo(painter, outline.boundingRect(), halo, stroke);
      return image;
    };
    // Blending a picture of the outline rounds a few of its edge pixels one step away from
    // blending the outline itself, which no eye tells apart.
    EXPECT_LE(largestDifference(drawn(false), drawn(true)), 1) << c.what;
  }
}

}  // namespace
