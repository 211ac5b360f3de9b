// The screenshot walk's outline check, on painted pictures whose outline contrast is known: a
// faint outline is found on a light page as on a dark one, and a neighbour's line passing close
// by is not taken for the page the outline stands on.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <optional>

#include "support/ReadableTexts.h"

namespace {

constexpr QRect kBox(20, 20, 14, 14);

// A page with a box outlined in `outline` and filled with `fill`, and, when given, a line of
// `line` running under the box three pixels below it.
QImage picture(QColor page, QColor outline, QColor fill, std::optional<QColor> line = std::nullopt) {
  QImage image(60, 60, QImage::Format_RGB32);
  image.fill(page);
  QPainter painter(&image);
  painter.fillRect(kBox, fill);
  painter.setPen(outline);
  painter.drawRect(kBox.adjusted(0, 0, -1, -1));
  if (line) {
    painter.setPen(*line);
    painter.drawLine(0, kBox.bottom() + 3, image.width() - 1, kBox.bottom() + 3);
  }
  return image;
}

TEST(OutlineCheckTest, AnOutlineShowsWhenItReachesThreeToOneAgainstThePageInEitherAppearance) {
  const QColor white(Qt::white), dark(0x2f, 0x2f, 0x2f);
  const struct {
    const char* what;
    QImage image;
    bool shows;
  } cases[] = {
      {"light page, grey outline 4.2:1", picture(white, QColor(0x7c, 0x7c, 0x7c), white), true},
      {"light page, pale outline 1.4:1", picture(white, QColor(0xdd, 0xdd, 0xdd), white), false},
      {"light page, a status bar's edge below", picture(white, QColor(0x7c, 0x7c, 0x7c), white, QColor(0xc4, 0xc4, 0xc4)),
       true},
      {"light page, pale outline beside a line", picture(white, QColor(0xdd, 0xdd, 0xdd), white, QColor(0xc4, 0xc4, 0xc4)),
       false},
      {"dark page, light outline", picture(dark, QColor(0xa0, 0xa0, 0xa0), QColor(0x1e, 0x1e, 0x1e)), true},
      {"dark page, faint outline 1.3:1", picture(dark, QColor(0x45, 0x45, 0x45), QColor(0x1e, 0x1e, 0x1e)), false},
      {"light page, the fill itself stands out", picture(white, Qt::black, Qt::black), true},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadableTexts::boundaryShows(c.image, kBox), c.shows) << c.what;
}

}  // namespace
