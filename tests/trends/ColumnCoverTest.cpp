// What remains of rectangles drawn one over another: filling it leaves the pixels that filling
// every rectangle in turn leaves, whatever order the remains are filled in.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "trends/ColumnCover.h"

namespace {

// Paints each layer in the colour of its own index, so a layer and its remains match in colour.
// Going backwards changes the order of painting but not the colours.
QImage filled(const QList<QList<QRect>>& layers, bool backwards) {
  // None of the colours is white, because the test counts every pixel that is not white as filled.
  static const QList<QColor> colours = {Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::magenta};
  QImage image(24, 24, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.translate(4, 4);  // so that rectangles reaching left of or above 0 show
  // A pen would add an outline and cover pixels beyond the rectangle's width and height.
  painter.setPen(Qt::NoPen);
  for (qsizetype i = 0; i < layers.size(); ++i) {
    const qsizetype s = backwards ? layers.size() - 1 - i : i;
    painter.setBrush(colours[s % colours.size()]);
    painter.drawRects(layers[s].constData(), int(layers[s].size()));
  }
  return image;
}

// A pixel under two rectangles counts twice, which is how the test finds an overlap.
int area(const QList<QList<QRect>>& layers) {
  int pixels = 0;
  for (const auto& layer : layers)
    for (const QRect& rect : layer) pixels += rect.width() * rect.height();
  return pixels;
}

TEST(ColumnCoverTest, RemainsFillTheSamePixelsOnce) {
  struct Case {
    const char* name;
    QList<QList<QRect>> layers;
  };
  const QList<Case> cases = {
      {"nothing", {}},
      {"one layer overlapping itself", {{QRect(2, 2, 2, 6), QRect(3, 4, 2, 8), QRect(4, 1, 2, 2)}}},
      {"a later layer inside an earlier one", {{QRect(0, 0, 10, 10)}, {QRect(3, 3, 2, 2)}}},
      {"an earlier layer wholly covered", {{QRect(3, 3, 2, 2)}, {QRect(0, 0, 10, 10)}, {}}},
      {"runs that touch, above and below", {{QRect(1, 0, 3, 12)}, {QRect(1, 3, 2, 3)}, {QRect(2, 6, 2, 2), QRect(0, 0, 2, 3)}}},
      {"several covered runs in one column",
       {{QRect(5, 0, 1, 16)}, {QRect(5, 1, 1, 2), QRect(5, 6, 1, 1)}, {QRect(5, 9, 2, 3), QRect(4, 14, 3, 1)}}},
      {"left of and above the origin", {{QRect(-4, -3, 5, 6)}, {QRect(-2, -4, 2, 9)}, {QRect(-1, 0, 4, 1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<QList<QRect>> remains = visibleParts(c.layers);
    // Remains are matched to layers by index, so even a wholly covered layer keeps its place.
    ASSERT_EQ(remains.size(), c.layers.size());
    EXPECT_EQ(filled(remains, false), filled(c.layers, false));
    EXPECT_EQ(filled(remains, true), filled(c.layers, false));  // no two remains overlap
    // Overlaps within one layer share a colour and escape the image comparisons; the count finds
    // them. In the second case rectangles of 12, 16 and 4 pixels share 4, so the remains must add
    // up to 28, not 32.
    const QImage once = filled(remains, false);
    int shown = 0;
    for (int y = 0; y < once.height(); ++y)
      for (int x = 0; x < once.width(); ++x) shown += once.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_EQ(area(remains), shown);  // each pixel filled once
  }
}

}  // namespace
