// A picture drawn in bands of rows, and a mask filled by replacing, must show the very pixels that
// one drawImage, and a mask filled by blending, show.
#include "controls/GraphicsEffects.h"
#include "support/ControlsTestSupport.h"

namespace {

// Checks two GraphicsEffects functions against the plain QPainter steps they stand in for,
// demanding equal images with no tolerance for rounding. Both tests take their pictures from one
// generator and start the two ways from equal pixels, so a difference can come only from the
// drawing itself.
class PictureDrawingTest : public ControlsTest {};

// See-through stripes and steps, so that every row and column blends differently.
QImage stripes(const QSize& size) {
  QImage picture(size, QImage::Format_ARGB32_Premultiplied);
  // Alpha grows by one per column and by two per row, wrapping at 256: the pixel at (10, 20) gets
  // 50, the one at (0, 0) is fully clear. A row drawn one place off therefore changes the result.
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      picture.setPixelColor(x, y, QColor((x * 7) % 256, (y * 3) % 256, 90, (x + 2 * y) % 256));
  return picture;
}

TEST_F(PictureDrawingTest, DrawsWhatOneDrawImageDraws) {
  struct Case {
    const char* what;
    QSize size;
    QPointF at = QPointF(7, 5);
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    QTransform world = QTransform();
    double ratio = 1;
  };
  const QList<Case> cases{
      {"one row", {90, 1}},
      {"one band", {90, 64}},
      {"a band and a row", {90, 65}},
      {"several bands", {90, 200}},
      {"masking", {90, 200}, {0, 0}, QPainter::CompositionMode_DestinationIn},
      {"moved by whole pixels", {90, 200}, {7, 5}, QPainter::CompositionMode_SourceOver, QTransform::fromTranslate(3, 4)},
      {"within a pixel", {90, 200}, {7.5, 5}},
      {"moved by a fraction", {90, 200}, {7, 5}, QPainter::CompositionMode_SourceOver, QTransform::fromTranslate(0, 0.25)},
      {"scaled", {90, 200}, {7, 5}, QPainter::CompositionMode_SourceOver, QTransform::fromScale(1.5, 1.5)},
      {"of twice the resolution", {90, 200}, {7, 5}, QPainter::CompositionMode_SourceOver, QTransform(), 2},
  };
  for (const Case& c : cases) {
    QImage picture = stripes(c.size);
    picture.setDevicePixelRatio(c.ratio);
    const auto drawn = [&](bool inBands) {
      // Holds the largest case whole: scaled by 1.5, the picture ends at (7 + 90) * 1.5 = 145.5
      // across and (5 + 200) * 1.5 = 307.5 down.
      QImage image(160, 330, QImage::Format_ARGB32_Premultiplied);
      image.fill(QColor(200, 60, 30, 180));
      QPainter painter(&image);
      // Smoothing mixes neighbouring rows once the picture lies between pixels or is scaled, which
      // is where a cut between two bands could show as a seam.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
      painter.setTransform(c.world);
      painter.setCompositionMode(c.mode);
      if (inBands)
        GraphicsEffects::drawPicture(painter, c.at, picture);
      else
        painter.drawImage(c.at, picture);
      return image;
    };
    EXPECT_EQ(drawn(true), drawn(false)) << c.what;
  }
}

TEST_F(PictureDrawingTest, AMaskFilledByReplacingKeepsWhatBlendingKept) {
  QPainterPath curve(QPointF(3, 190));
  curve.cubicTo(QPointF(40, 10), QPointF(80, 250), QPointF(137.5, 20.25));
  curve.lineTo(137.5, 190);
  curve.closeSubpath();
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(1, 1, 138, 198), 7, 7);
  struct Case {
    const char* what;
    // Only a reference: the paths above must outlive the list of cases.
    const QPainterPath& area;
    double opacity;
    double ratio = 1;
  };
  const QList<Case> cases{
      {"a curve, opaque", curve, 1},
      {"a curve, faint", curve, 75 / 255.0},
      {"a rounded frame, nearly opaque", rounded, 0.8},
      {"of twice the resolution", curve, 205 / 255.0, 2},
  };
  for (const Case& c : cases) {
    QImage kept = stripes(QSize(140, 200) * c.ratio);
    kept.setDevicePixelRatio(c.ratio);
    // Copied before keepOnly changes its image in place, so both ways begin with the same stripes.
    QImage blended = kept;
    GraphicsEffects::keepOnly(kept, c.area, c.opacity);

    QImage mask(blended.size(), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(c.ratio);
    mask.fill(Qt::transparent);
    {
      QPainter painter(&mask);
      painter.setRenderHint(QPainter::Antialiasing);
      // The opacity becomes a whole alpha step, 0.8 giving 204, and edge pixels get less by how
      // much of them the path covers.
      painter.fillPath(c.area, QColor(0, 0, 0, qRound(c.opacity * 255)));
    }
    QPainter painter(&blended);
    // Multiplies what is there by the mask's alpha: a pixel of alpha 200 under a mask of 75 keeps
    // about 59, and one outside the path is cleared.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(0, 0), mask);
    painter.end();
    EXPECT_EQ(kept, blended) << c.what;
  }
}

}  // namespace
