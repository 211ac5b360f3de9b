/*
 * Drives a real button offscreen with mouse presses and checks its signal, then grabs it as an
 * image and checks colours at chosen pixels. Showing the button initializes it, which resets
 * layout and colours to the theme's defaults, so a test that wants its own values sets them after
 * showing or from the Opening signal. Title, selection and the radio settings may be set before.
 * Positions in the checks are measured on a button of 200 by 40.
 */
#include <QSignalSpy>

#include "controls/CanvasButton.h"
#include "support/ControlsTestSupport.h"

namespace {

class CanvasButtonTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    button.resize(200, 40);
  }
  QImage shown() {
    // Shown once only, so a later call draws the button as the test has since changed it.
    if (!button.isVisible()) showAndWait(button);
    return button.grab().toImage();
  }
  // Gives the box around the pixels of one colour, by default that of the title in the light
  // theme. Rings, lines and strokes share that colour, so with those present a narrower area has
  // to be searched.
  QRect titleExtent(const QImage& image, const QColor& colour = rgb(1, 1, 1)) {
    return extentOfColour(image, QRect(0, 0, image.width(), image.height()), colour);
  }

  CanvasButton button;
};

TEST_F(CanvasButtonTest, TapNeedsAPressStrictlyInsideAndAReleaseInsideOrOnTheEdge) {
  QSignalSpy tapped(&button, &CanvasButton::Tapped);
  showAndWait(button);
  struct Case {
    QPoint press, release;
    int taps;
  };
  // The press must lie strictly inside, so x = 0 or y = 0 does not count. The release may lie on
  // the bounds, which run to 200 and 40, one past the last pixel: (200, 40) still taps, while
  // (201, 10) and (10, -1) do not.
  const Case cases[] = {
      {{10, 10}, {10, 10}, 1},   {{0, 10}, {10, 10}, 0},    {{10, 0}, {10, 10}, 0},
      {{10, 10}, {200, 40}, 1},  {{10, 10}, {201, 10}, 0},  {{10, 10}, {10, -1}, 0},
      {{199, 39}, {0, 0}, 1},
  };
  for (const Case& c : cases) {
    tapped.clear();
    QTest::mousePress(&button, Qt::LeftButton, {}, c.press);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, c.release);
    EXPECT_EQ(tapped.count(), c.taps) << c.press.x() << "," << c.press.y() << " -> " << c.release.x() << ","
                                      << c.release.y();
  }
  EXPECT_FALSE(button.getSelected());  // the owner decides
}

TEST_F(CanvasButtonTest, InitializeReplacesLayoutColoursUnlessMarkedInitialized) {
  button.TextColor = T7NGUI::ColorFail();
  button.Alignment = CanvasButton::Center;
  CanvasButton keeps;
  keeps.TextColor = T7NGUI::ColorFail();
  keeps.initialized = true;

  // Opening comes after the defaults are in place, so a colour set here lasts, while the text
  // colour set before showing is replaced. This is where an owner should set its own colours.
  QObject::connect(&button, &CanvasButton::Opening, [&] { button.SelectedColor = T7NGUI::ColorPass(); });
  showAndWait(button);
  keeps.grab();

  EXPECT_EQ(button.TextColor, T7NGUI::SmartBlack());
  EXPECT_EQ(button.Alignment, CanvasButton::Left);
  EXPECT_EQ(button.ButtonFillColor, T7NGUI::SmartWhite());
  EXPECT_EQ(button.selectedBackgroundColor, T7NGUI::smartGray());
  EXPECT_EQ(button.SelectedColor, T7NGUI::ColorPass());
  EXPECT_EQ(keeps.TextColor, T7NGUI::ColorFail());
}

TEST_F(CanvasButtonTest, StandardStyleTitlePlacement) {
  button.setTitle("QC");
  struct Case {
    int alignment;
    int left, right;  // expected range of the title's left edge
  };
  // Left insets the title by 20 pixels. The values 3 and -1 start it at the very edge, so a number
  // other than Left, Center or Right does not fall back to Left.
  const Case cases[] = {{CanvasButton::Left, 20, 23}, {3, 0, 3}, {-1, 0, 3}};
  // Shown before the loop, because initializing would set the alignment back to Left.
  showAndWait(button);
  for (const Case& c : cases) {
    button.Alignment = c.alignment;
    const QRect title = titleExtent(button.grab().toImage());
    ASSERT_FALSE(title.isNull());
    EXPECT_GE(title.left(), c.left) << c.alignment;
    EXPECT_LE(title.left(), c.right) << c.alignment;
  }
  button.Alignment = CanvasButton::Right;
  EXPECT_NEAR(titleExtent(button.grab().toImage()).right(), 200 - 20, 3);
  button.Alignment = CanvasButton::Center;
  EXPECT_NEAR(titleExtent(button.grab().toImage()).center().x(), 100, 3);
}

TEST_F(CanvasButtonTest, StandardStyleSelectedFaceAndTitleColour) {
  button.setTitle("History");
  button.setSelected(true);
  showAndWait(button);
  // Set after showing for the same reason: initializing would put the default colour back.
  button.SelectedColor = T7NGUI::ColorFail();
  const QImage image = button.grab().toImage();
  EXPECT_RGB(pixelAt(image, 2, 2), rgb(220, 220, 220));
  EXPECT_FALSE(titleExtent(image, rgb(206, 0, 0)).isNull());
}

TEST_F(CanvasButtonTest, BlankTitleShowsTheFaceAloneEvenWithAStroke) {
  button.setTitle("   ");
  button.stroke = 2;
  const QImage image = shown();
  // An outline in another colour would keep the face from reaching the image's edges and shrink
  // this box. Once the title has text, the same stroke is drawn, as the pixel at x = 0 shows.
  EXPECT_EQ(extentOfColour(image, image.rect(), rgb(254, 254, 254), 0), image.rect());

  button.setTitle("Tab");
  const QImage outlined = button.grab().toImage();
  EXPECT_RGB(pixelAt(outlined, 0, 20), rgb(1, 1, 1));
}

TEST_F(CanvasButtonTest, RadioStyle) {
  button.hasRadioButton = true;
  button.setTitle("ΔE 2000");
  button.setTopline(true);
  QImage image = shown();
  EXPECT_RGB(pixelAt(image, 1, 20), rgb(1, 1, 1));                // ring
  EXPECT_RGB(pixelAt(image, 10, 20), rgb(254, 254, 254));         // no dot
  EXPECT_RGB(pixelAt(image, 100, 0), rgb(1, 1, 1));               // top line
  EXPECT_RGB(pixelAt(image, 100, 39), rgb(220, 220, 220));        // separator
  // The search begins at x = 22, past the ring, and leaves out the top line and the separator, so
  // the title is the only thing of this colour left to find.
  EXPECT_GE(extentOfColour(image, QRect(22, 2, 170, 36), rgb(1, 1, 1)).left(), 30);

  button.setSelected(true);
  button.setTopline(false);
  button.isBottom = true;
  image = button.grab().toImage();
  EXPECT_RGB(pixelAt(image, 10, 20), rgb(1, 1, 1));               // dot
  EXPECT_RGB(pixelAt(image, 100, 0), rgb(254, 254, 254));
  EXPECT_RGB(pixelAt(image, 100, 39), rgb(254, 254, 254));
}

TEST_F(CanvasButtonTest, DisabledRadioIsGreyButDisabledStandardLooksEnabled) {
  button.setTitle("Option");
  button.setSelected(true);
  button.setEnabled(false);
  const QImage standard = shown();
  // Disabling leaves the standard style's title in its normal colour. Only the radio style turns
  // grey, so an owner cannot count on the look alone to show that a standard button is disabled.
  EXPECT_FALSE(titleExtent(standard).isNull());

  // The theme's darker grey: the light grey on white would not read even as disabled.
  button.hasRadioButton = true;
  const QImage radio = button.grab().toImage();
  EXPECT_RGB(pixelAt(radio, 10, 20), rgb(150, 150, 150));
  EXPECT_RGB(pixelAt(radio, 1, 20), rgb(150, 150, 150));
  EXPECT_TRUE(titleExtent(radio).isNull());
}

TEST_F(CanvasButtonTest, BadgeIsDrawnFortySixWideAtTheTopCentre) {
  QImage badge(92, 46, QImage::Format_RGB32);
  badge.fill(QColor(255, 0, 0));
  button.setBadge(badge);
  const QImage image = shown();
  // The 92 by 46 image is scaled to 46 wide with its proportions kept, hence 23 high. Centred on
  // 200 it starts at (200 - 46) / 2 = 77, 2 pixels from the top.
  EXPECT_EQ(extentOfColour(image, image.rect(), rgb(255, 0, 0), 10), QRect(77, 2, 46, 23));
}

TEST_F(CanvasButtonTest, DarkAppearance) {
  useDarkAppearance();
  button.hasRadioButton = true;
  button.setTitle("M1");
  button.setSelected(true);
  const QImage image = shown();
  EXPECT_RGB(pixelAt(image, 150, 10), rgb(1, 1, 1));
  EXPECT_RGB(pixelAt(image, 10, 20), rgb(255, 255, 255));
  EXPECT_RGB(pixelAt(image, 100, 39), rgb(150, 150, 150));
}

}  // namespace
