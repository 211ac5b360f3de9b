// A kept halo must draw the very pixels a halo made afresh draws, wherever the swatch falls.
#include "controls/GraphicsEffects.h"
#include "support/ControlsTestSupport.h"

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

}  // namespace
