// A picture drawn in bands of rows must show the very pixels one drawImage shows.
#include "controls/GraphicsEffects.h"
#include "support/ControlsTestSupport.h"

namespace {

class PictureDrawingTest : public ControlsTest {};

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
    // See-through stripes and steps, so that every row and column blends differently.
    QImage picture(c.size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < c.size.height(); ++y)
      for (int x = 0; x < c.size.width(); ++x)
        picture.setPixelColor(x, y, QColor((x * 7) % 256, (y * 3) % 256, 90, (x + 2 * y) % 256));
    picture.setDevicePixelRatio(c.ratio);
    const auto drawn = [&](bool inBands) {
      QImage image(160, 330, QImage::Format_ARGB32_Premultiplied);
      image.fill(QColor(200, 60, 30, 180));
      QPainter painter(&image);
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

}  // namespace
