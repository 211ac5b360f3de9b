#include "support/ControlsTestSupport.h"
#include "controls/TextContrast.h"

namespace {

using TextContrastTest = ControlsTest;

// Published WCAG 2 figures: the extremes and the greys either side of 4.5:1 on white.
TEST(TextContrast, RatioOfPublishedPairs) {
  const struct {
    QColor first, second;
    double ratio;
  } cases[] = {{Qt::black, Qt::white, 21.0}, {Qt::white, Qt::black, 21.0}, {QColor("#777777"), Qt::white, 4.48},
               {QColor("#767676"), Qt::white, 4.54}, {QColor("#0000ff"), Qt::white, 8.59}, {Qt::red, Qt::red, 1.0}};
  for (const auto& c : cases) EXPECT_NEAR(TextContrast::ratio(c.first, c.second), c.ratio, 0.01) << c.first.name().toStdString();
}

// Large text is 18 points and above, or 14 points when bold: 24 and 18.7 layout pixels.
TEST(TextContrast, NeededByStateSizeAndWeight) {
  const struct {
    bool enabled;
    double size;
    bool bold;
    double needed;
  } cases[] = {{true, 18, false, 4.5},  {true, 23.9, false, 4.5}, {true, 24, false, 3.0}, {true, 18.6, true, 4.5},
               {true, 18.7, true, 3.0}, {true, 14, true, 4.5},    {false, 12, false, 2.5}, {false, 32, true, 2.5}};
  for (const auto& c : cases)
    EXPECT_EQ(TextContrast::needed(c.enabled, c.size, c.bold), c.needed) << c.size << (c.bold ? " bold" : "");
}

// A colour that reads is kept; one that does not moves to the group's other colour where that
// reads, else to the nearest lightness of its hue that reads, and no further.
TEST_F(TextContrastTest, ReadableKeepsTheColourOrMovesItTheLeast) {
  const auto grey = [](int level) { return QColor(level, level, level); };
  // Light grey on white as a disabled caption: the group's darker grey, 2.9:1.
  EXPECT_RGB(TextContrast::readable(T7NGUI::smartGray(), grey(254), 2.5), grey(150));
  useDarkAppearance();
  // The dark grey on the dark grey face of a disabled emphasised button: the group's light grey.
  EXPECT_RGB(TextContrast::readable(T7NGUI::smartGray(), grey(127), 2.5), grey(220));
  // White on the pass green for small text: no grey of the group reads, the nearest black does.
  const QColor pass(20, 142, 2);
  const QColor onPass = TextContrast::readable(QColor(254, 254, 254), pass, 4.5);
  EXPECT_GE(TextContrast::ratio(onPass, pass), 4.5);
  EXPECT_LT(TextContrast::ratio(onPass.lighter(110), pass), 4.5) << onPass.name().toStdString();

  const struct {
    QColor wanted, under;
    double minimum;
  } moved[] = {{Qt::black, grey(47), 3.0}, {QColor(0, 102, 204), grey(1), 4.5}, {grey(127), grey(254), 4.5}};
  for (const auto& c : moved) {
    const QColor shown = TextContrast::readable(c.wanted, c.under, c.minimum);
    EXPECT_GE(TextContrast::ratio(shown, c.under), c.minimum) << c.wanted.name().toStdString();
    EXPECT_LT(TextContrast::ratio(shown, c.under), c.minimum + 0.15) << c.wanted.name().toStdString();
    EXPECT_EQ(shown.toHsl().hslHue(), c.wanted.toHsl().hslHue()) << c.wanted.name().toStdString();
    // Answers are kept: the same pair under a stricter minimum has its own, and asked again each
    // gives the first answer.
    const QColor stricter = TextContrast::readable(c.wanted, c.under, 7.0);
    EXPECT_GE(TextContrast::ratio(stricter, c.under), 7.0) << c.wanted.name().toStdString();
    EXPECT_EQ(TextContrast::readable(c.wanted, c.under, c.minimum), shown) << c.wanted.name().toStdString();
    EXPECT_EQ(TextContrast::readable(c.wanted, c.under, 7.0), stricter) << c.wanted.name().toStdString();
  }
  EXPECT_RGB(TextContrast::readable(Qt::black, grey(254), 4.5), Qt::black);
}

// Black or white: one of them always reaches 4.5:1, on every colour of a coarse RGB grid.
TEST(TextContrast, TextOnAPatchAlwaysReadsAtFourAndAHalf) {
  for (int red = 0; red <= 255; red += 15)
    for (int green = 0; green <= 255; green += 15)
      for (int blue = 0; blue <= 255; blue += 15) {
        const QColor patch(red, green, blue);
        const QColor text = TextContrast::onPatch(patch);
        ASSERT_TRUE(text == QColor(Qt::black) || text == QColor(Qt::white));
        ASSERT_GE(TextContrast::ratio(text, patch), 4.5) << patch.name().toStdString();
      }
  // Orange, cyan and sand, where near-white text read at 2.1 to 2.5:1, take black.
  for (const char* patch : {"#e67433", "#00a7ea", "#e09c38"}) EXPECT_RGB(TextContrast::onPatch(QColor(patch)), Qt::black);
}

}  // namespace
