// A panel repaints under a child whenever the child changes; what it paints there must be what
// painting it whole paints there.
#include <QPainter>

#include "controls/RoundRectangle.h"
#include "support/ControlsTestSupport.h"

namespace {

// Renders a panel twice over the same see-through backdrop, once only in a given region and once
// whole, and compares the first with the whole picture cut to that region. Since the expected
// image keeps the bare backdrop elsewhere, the comparison also catches paint that strays outside
// the region.
class RoundRectangleTest : public ControlsTest {};

TEST_F(RoundRectangleTest, RepaintingPartShowsWhatPaintingWholeShowsThere) {
  using Group = std::shared_ptr<const T7NGUI::ColorGroup>;
  const auto opaque = std::make_shared<T7NGUI::ColorGroup>(QColor(230, 235, 240), QColor(40, 44, 50));
  const auto seeThrough = std::make_shared<T7NGUI::ColorGroup>(QColor(230, 235, 240, 150));
  const auto border = std::make_shared<T7NGUI::ColorGroup>(QColor(20, 90, 160));
  struct Case {
    const char* what;
    Group fill;
    double thickness;
    double corner;
    QRegion part;
    bool dark = false;
  };
  // The panel is 140 by 100, so the second part leaves one pixel free at the sides and six above
  // and below. Between the two cards the backdrop must stay untouched, although their bounding
  // rectangle spans the gap.
  const QList<Case> cases{
      {"a card inside", opaque, 0, 10, QRect(20, 15, 60, 30)},
      {"as near the corners as the plain fill goes", opaque, 0, 10, QRect(1, 6, 138, 88)},
      {"against the straight edge", opaque, 0, 10, QRect(0, 20, 40, 20)},
      {"over a corner", opaque, 0, 10, QRect(0, 0, 12, 12)},
      {"inside a thick border", opaque, 3.5, 20, QRect(5, 15, 130, 60)},
      {"over a thick border", opaque, 3.5, 20, QRect(2, 15, 30, 30)},
      {"in the corner's reach of a thick border", opaque, 3.5, 20, QRect(5, 5, 20, 20)},
      {"two cards", opaque, 1, 10, QRegion(QRect(10, 10, 40, 30)) + QRect(70, 50, 50, 30)},
      {"a see-through fill", seeThrough, 1, 10, QRect(20, 15, 60, 30)},
      {"the dark appearance", opaque, 1, 10, QRect(20, 15, 60, 30), true},
  };
  QImage backdrop(140, 100, QImage::Format_ARGB32_Premultiplied);
  backdrop.fill(QColor(200, 60, 30, 180));
  for (const Case& c : cases) {
    Appearance::setDarkModeOverride(c.dark);
    RoundRectangle panel(nullptr);
    panel.resize(backdrop.size());
    panel.FillColor = c.fill;
    panel.BorderColor = border;
    panel.BorderThickness = c.thickness;
    panel.CornerSize = c.corner;
    const auto rendered = [&](const QRegion& region) {
      // A fresh copy each time, as a see-through fill painted over an earlier rendering would come
      // out denser.
      QImage image = backdrop;
      // What render draws of a region starts where it is told to.
      panel.render(&image, region.boundingRect().topLeft(), region);
      return image;
    };
    QImage expected = backdrop;
    {
      QPainter painter(&expected);
      painter.setClipRegion(c.part);
      // Replaces instead of blending: the whole rendering already holds the backdrop, which would
      // otherwise count twice wherever the result is not opaque.
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      // An empty region makes render draw the whole widget, and its bounding rectangle starts at
      // (0, 0).
      painter.drawImage(0, 0, rendered(QRegion()));
    }
    EXPECT_EQ(rendered(c.part), expected) << c.what;
  }
}

}  // namespace
