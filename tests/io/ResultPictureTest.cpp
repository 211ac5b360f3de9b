// The result picture: panels side by side on a white card under a caption and a second line.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "io/ReportingExtras.h"
#include "platform/Fonts.h"
#include "support/TextPrinting.h"

namespace {

QImage panel(int width, int height, const QColor& colour) {
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(colour);
  return picture;
}

// The left and right edges of the dark pixels in the caption's band, clear of the border's
// rounded corners and of the second line.
std::pair<int, int> captionInk(const QImage& picture) {
  int left = picture.width(), right = -1;
  for (int y = 4; y < 33; ++y)
    for (int x = 12; x < picture.width() - 12; ++x)
      if (qGray(picture.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

TEST(ResultPictureTest, PanelsStandSideBySideAtTheirOwnSizeUnderTheFirstOnesHeight) {
  const struct {
    QList<QSize> sizes;
    QSize picture;
    QList<int> lefts;
  } cases[] = {
      {{{200, 150}, {200, 150}, {200, 150}}, {660, 246}, {20, 230, 440}},
      {{{180, 120}}, {220, 216}, {20}},
      // A taller later panel is cut off by the first one's height, a shorter one leaves white.
      {{{200, 150}, {100, 300}, {100, 50}}, {460, 246}, {20, 230, 340}},
  };
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  for (const auto& c : cases) {
    QList<QImage> panels;
    for (qsizetype k = 0; k < c.sizes.size(); ++k) panels << panel(c.sizes[k].width(), c.sizes[k].height(), colours[k]);
    const QImage picture = ReportingExtras::GetResultImage(panels, "Reference", "Tolerance 2.0");
    ASSERT_EQ(picture.size(), c.picture);
    for (qsizetype k = 0; k < c.sizes.size(); ++k) {
      const int x = c.lefts[k], bottom = std::min(66 + c.sizes[k].height(), picture.height() - 2) - 1;
      EXPECT_EQ(picture.pixelColor(x, 66), colours[k]) << k;
      EXPECT_EQ(picture.pixelColor(x + c.sizes[k].width() - 1, bottom), colours[k]) << k;
      EXPECT_EQ(picture.pixelColor(x - 1, 66), QColor(Qt::white)) << k;
      EXPECT_EQ(picture.pixelColor(x, 65), QColor(Qt::white)) << k;
    }
  }
  const QImage unequal = ReportingExtras::GetResultImage(
      {panel(200, 150, Qt::red), panel(100, 300, Qt::green), panel(100, 50, Qt::blue)}, "", "");
  EXPECT_EQ(unequal.pixelColor(280, 243), QColor(Qt::green)) << "cut at the bottom";
  EXPECT_EQ(unequal.pixelColor(390, 120), QColor(Qt::white)) << "under the shorter panel";
}

TEST(ResultPictureTest, ABlankCaptionReadsUntitledAndAnyOtherStandsUntrimmed) {
  const QList<QImage> panels{panel(300, 100, Qt::gray)};
  EXPECT_EQ(ReportingExtras::GetResultImage(panels, " \t ", "x"),
            ReportingExtras::GetResultImage(panels, "Untitled Reference", "x"));
  const auto [plainLeft, plainRight] = captionInk(ReportingExtras::GetResultImage(panels, "Name", ""));
  const auto [paddedLeft, paddedRight] = captionInk(ReportingExtras::GetResultImage(panels, "        Name", ""));
  EXPECT_GT(paddedLeft, plainLeft + 10) << "leading blanks move the centred name right";
  EXPECT_EQ(paddedRight - paddedLeft, plainRight - plainLeft);
}

// Half a point at a time: a caption too wide at 24 but not at 23.5 is drawn at 23.5.
TEST(ResultPictureTest, AWideCaptionShrinksByHalfPoints) {
  const QString caption = QStringLiteral("Pantone 7621 C on uncoated board, second press run");
  const double fits = Fonts::ScaledFont("Arial Bold", 23.5).horizontalAdvance(caption);
  ASSERT_LT(fits + 1, Fonts::ScaledFont("Arial Bold", 24).horizontalAdvance(caption));
  // One panel: the picture is its width + 40 wide, and the caption may take that less 20.
  const int panelWidth = int(std::ceil(fits)) + 20 - 40;
  const QImage picture = ReportingExtras::GetResultImage({panel(panelWidth, 100, Qt::gray)}, caption, "");
  ASSERT_FALSE(picture.isNull());

  // The caption alone at 23.5 and at 23, drawn the same way.
  const auto inkAt = [&](double size) {
    QImage alone(picture.size(), QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::white);
    QPainter painter(&alone);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    Fonts::ScaledFont("Arial Bold", size).draw(painter, QPointF(10, 30), caption);
    painter.end();
    const auto [left, right] = captionInk(alone);
    return right - left;
  };
  const auto [left, right] = captionInk(picture);
  EXPECT_NEAR(right - left, inkAt(23.5), 1);
  EXPECT_GT(right - left, inkAt(23) + 3);
}

}  // namespace
