// Text at sizes that need not be whole: Qt loads fonts at whole pixel sizes only.
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

#include "platform/Fonts.h"
#include "platform/InterfaceScale.h"

namespace {

const QString kText = QStringLiteral("Untitled Reference on coated stock");

// The width of the dark pixels of the text drawn at that size.
int inkWidth(const Fonts::ScaledFont& font) {
  QImage picture(800, 60, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::black);
  font.draw(painter, QPointF(10, 40), kText);
  painter.end();
  // Start values outside the picture, so the first dark pixel sets both ends. Dark pixels from x =
  // 10 to 400 give 391; with none the result is -1 - 800 + 1 = -800, a negative number rather than
  // a plausible width.
  int left = picture.width(), right = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(picture.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right - left + 1;
}

// A font asked for again is the one made before, until what it was made from changes: the
// application's font, or the smallest size the interface is drawn at.
TEST(FontsTest, AFontAskedForAgainFollowsWhatItIsMadeFrom) {
  // Kept so the application font can be put back, as it is shared by the whole process.
  const QFont application = QGuiApplication::font();
  const QFont first = Fonts::font(QStringLiteral("System"), 14);
  EXPECT_EQ(Fonts::font(QStringLiteral("System"), 14), first);
  // The trailing word of the name becomes the bold flag and the family is replaced: "Arial bold"
  // gives Liberation Sans, bold.
  EXPECT_EQ(Fonts::font(QStringLiteral("Arial bold"), 14).families(), QStringList{QStringLiteral("Liberation Sans")});
  EXPECT_TRUE(Fonts::font(QStringLiteral("Arial bold"), 14).bold());

  QFont serif = application;
  serif.setFamilies({QStringLiteral("Liberation Serif")});
  serif.setItalic(true);
  QGuiApplication::setFont(serif);
  // A result remembered by name and size alone would still be the first font here.
  const QFont followed = Fonts::font(QStringLiteral("System"), 14);
  EXPECT_TRUE(followed.italic());
  EXPECT_EQ(followed.families(), serif.families());
  QGuiApplication::setFont(application);
  EXPECT_EQ(Fonts::font(QStringLiteral("System"), 14), first);

  InterfaceScale::drawAt(0.5);
  // At half scale the smallest size, rounded to whole pixels, takes the place of the 14 asked for.
  EXPECT_EQ(Fonts::font(QStringLiteral("System"), 14).pixelSize(), qRound(InterfaceScale::smallestFontSize()));
  // Back to scale 1, for the last check here and for later tests, since the scale is shared state.
  InterfaceScale::drawAt(1);
  EXPECT_EQ(Fonts::font(QStringLiteral("System"), 14).pixelSize(), 14);
}

TEST(ScaledFontTest, AWholeSizeMeasuresAsTheFontOfThatSize) {
  for (const char* face : {"Arial", "Arial Bold"}) {
    const Fonts::ScaledFont scaled(face, 24);
    const QFontMetricsF plain(Fonts::font(face, 24));
    EXPECT_DOUBLE_EQ(scaled.horizontalAdvance(kText), plain.horizontalAdvance(kText)) << face;
    EXPECT_DOUBLE_EQ(scaled.ascent(), plain.ascent()) << face;
  }
}

TEST(ScaledFontTest, AHalfSizeMeasuresAndDrawsBetweenItsNeighbours) {
  const Fonts::ScaledFont smaller("Arial Bold", 23), half("Arial Bold", 23.5), larger("Arial Bold", 24);
  // The margin of 2 pixels on both sides rules out a size rounded to 23 or 24, which would measure
  // the same as one of its neighbours.
  EXPECT_GT(half.horizontalAdvance(kText), smaller.horizontalAdvance(kText) + 2);
  EXPECT_LT(half.horizontalAdvance(kText), larger.horizontalAdvance(kText) - 2);
  EXPECT_GT(half.ascent(), smaller.ascent());
  EXPECT_LT(half.ascent(), larger.ascent());
  EXPECT_GT(inkWidth(half), inkWidth(smaller) + 2);
  EXPECT_LT(inkWidth(half), inkWidth(larger) - 2);
}

TEST(ScaledFontTest, SizesBelowOneOrNotNumbersCountAsOne) {
  // NaN is in the list because size < 1 is false for it, so that comparison alone would let it
  // through.
  for (double size : {0.3, 0.0, -4.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(Fonts::ScaledFont("Arial", size).size(), 1) << size;
  EXPECT_EQ(Fonts::ScaledFont("Arial", 7.25).size(), 7.25);
}

}  // namespace
