// Shapes laid from kept pictures show exactly what QPainter::drawEllipse and drawRoundedRect
// draw, filled or stroked, opaque or see-through, at every place within a pixel and on every
// painter, drawn the first time and again when kept.
#include "controls/KeptShapes.h"
#include "support/ControlsTestSupport.h"

namespace {

class KeptShapesTest : public ControlsTest {};

// A background of every shade, so that a blend that differs by one step shows.
QImage backdrop(QImage::Format format, double ratio) {
  // The size is in device pixels, 128 x 96 at ratio 2, so that the shapes keep the same logical
  // coordinates at either ratio.
  QImage image(QSize(64, 48) * ratio, format);
  image.setDevicePixelRatio(ratio);
  // Pixel (10, 20), for example, gets red 40, green 100 and blue 200.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 4 % 256, y * 5 % 256, (x * y) % 256));
  return image;
}

struct Shape {
  const char* what;
  double xRadius = -1, yRadius = -1;  // none: an ellipse
  // Both branches pass the same box and radii, so any difference in the pixels comes from
  // KeptShapes alone. A negative xRadius picks the ellipse.
  void draw(QPainter& painter, const QRectF& box, bool kept) const {
    if (xRadius < 0)
      kept ? KeptShapes::drawEllipse(painter, box) : painter.drawEllipse(box);
    else
      kept ? KeptShapes::drawRoundedRect(painter, box, xRadius, yRadius)
           : painter.drawRoundedRect(box, xRadius, yRadius);
  }
};

// The state of a painter for one case. The defaults are the plain painter, so a case names only
// what it changes.
struct Painter {
  const char* what;
  QImage::Format format = QImage::Format_ARGB32_Premultiplied;
  double ratio = 1;
  QTransform world = QTransform();
  double opacity = 1;
  bool clipped = false;
};

struct Look {
  const char* what;
  QColor colour;
  double penWidth = 0;  // none: filled
};

// Starts from a new backdrop and a new painter on each call, so that two results can be compared
// whole and only what KeptShapes itself keeps carries over.
QImage drawn(const Shape& shape, const Painter& p, const QRectF& box, const Look& look, bool kept) {
  QImage image = backdrop(p.format, p.ratio);
  QPainter painter(&image);
  painter.setTransform(p.world);
  painter.setOpacity(p.opacity);
  // Set after the transform, so the rectangle is in the painter's logical coordinates.
  if (p.clipped) painter.setClipRect(QRectF(10, 10, 30, 30));
  painter.setRenderHint(QPainter::Antialiasing);
  // Either a pen or a brush is set here, never both; the two together have their own test below.
  if (look.penWidth > 0) {
    painter.setPen(QPen(look.colour, look.penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.colour);
  }
  shape.draw(painter, box, kept);
  return image;
}

TEST_F(KeptShapesTest, DrawsWhatQPainterDraws) {
  const QList<Shape> shapes{{"ellipse"}, {"rounded box", 5, 5}, {"box rounded unevenly", 12.5, 3}};
  const QList<Painter> painters{
      {"plain"},
      {"without alpha", QImage::Format_RGB32},
      {"moved", QImage::Format_ARGB32_Premultiplied, 1, QTransform::fromTranslate(3, -4)},
      {"moved by a fraction", QImage::Format_ARGB32_Premultiplied, 1, QTransform::fromTranslate(2.5, 0.25)},
      {"of twice the resolution", QImage::Format_ARGB32_Premultiplied, 2},
      {"turned", QImage::Format_ARGB32_Premultiplied, 1, QTransform().rotate(17)},
      {"faint", QImage::Format_ARGB32_Premultiplied, 1, QTransform(), 0.5},
      {"clipped", QImage::Format_ARGB32_Premultiplied, 1, QTransform(), 1, true},
  };
  // Boxes on whole pixels and within them, one pixel small, and hanging over the top left corner.
  // The last two lie far past what an int can hold, so a position turned into a pixel number
  // without a range check would go wrong.
  const QList<QRectF> boxes{{16, 11, 20, 20}, {19, 14, 14, 14}, {3, 1, 48, 44}, {5.3, 7.7, 12, 9.5},
                            {30.5, 20.25, 1, 1}, {-4, -3, 10, 10}, {1e12, 5, 10, 10}, {5, -1e300, 10, 10}};
  QList<Look> looks;
  for (const QColor& colour : {QColor(0, 0, 0), QColor(255, 255, 255), QColor(200, 30, 60, 128)})
    looks << Look{"filled", colour} << Look{"ringed", colour, 2} << Look{"outlined", colour, 1}
          << Look{"thickly ringed", colour, 5.5};
  // 3 shapes, 8 painters, 8 boxes and 12 looks make 2304 combinations, each compared exactly, with
  // no tolerance for rounding.
  for (const Shape& shape : shapes)
    for (const Painter& p : painters)
      for (const QRectF& box : boxes)
        for (const Look& look : looks) {
          const QImage expected = drawn(shape, p, box, look, false);
          // Drawn three times because the first may make the picture and the later ones may lay it
          // from what was kept.
          for (int time = 0; time < 3; ++time)
            EXPECT_EQ(drawn(shape, p, box, look, true), expected)
                << shape.what << ", " << p.what << ", " << look.what << " in " << look.colour.name().toStdString()
                << " at " << box.x() << ", " << box.y() << ", drawing " << time;
        }
}

// A pen and a brush at once are two shapes blended one over the other, never one kept picture.
TEST_F(KeptShapesTest, AShapeBothFilledAndOutlinedIsDrawnAsEver) {
  const auto drawnWithBoth = [](bool kept) {
    QImage image = backdrop(QImage::Format_ARGB32_Premultiplied, 1);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen reaches 1.5 to each side of the edge, so its inner half lies over the fill. With
    // both colours see-through, that band shows whether the two were blended separately and in the
    // right order.
    painter.setPen(QPen(QColor(0, 0, 0, 160), 3));
    painter.setBrush(QColor(20, 200, 90, 140));
    Shape{"rounded box", 6, 6}.draw(painter, QRectF(10.5, 8, 30, 20), kept);
    return image;
  };
  const QImage expected = drawnWithBoth(false);
  for (int time = 0; time < 3; ++time) EXPECT_EQ(drawnWithBoth(true), expected) << "drawing " << time;
}

}  // namespace
