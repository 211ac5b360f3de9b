/*
 * Grabs the widget without a parent's background and checks single pixels of its disc: white
 * without values, the average alone for one reading, a slice for each of two readings around the
 * average, and black in the centre when there is no average.
 */
#include "support/GraphsTestSupport.h"
#include "colour/T7NCMScreen.h"
#include "graphs/AverageWidget.h"

namespace {

class AverageWidgetTest : public GraphsTest {
protected:
  static QImage picture(AverageWidget& widget) { return widget.grab().toImage(); }
};

TEST_F(AverageWidgetTest, SlicesPerReadingAndTheAverageInTheCentre) {
  AverageWidget widget;
  widget.resize(120, 80);  // a disc of 80 at the top left
  QImage image = picture(widget);
  EXPECT_EQ(image.pixelColor(40, 40), QColor(Qt::white));
  // The disc ends at x = 80, and beyond it the widget paints nothing, so the grabbed picture stays
  // transparent there.
  EXPECT_EQ(image.pixelColor(110, 40).alpha(), 0);

  const auto first = lab(50, 60, 40), second = lab(40, 10, -60), average = lab(45, 35, -10);
  widget.setValues({first}, average);
  EXPECT_EQ(picture(widget).pixelColor(10, 40), T7NCM::ScreenSimulation(average));  // one reading is the average

  widget.setValues({first, second}, average);
  image = picture(widget);
  EXPECT_EQ(image.pixelColor(40, 40), T7NCM::ScreenSimulation(average));
  EXPECT_EQ(image.pixelColor(40, 5), T7NCM::ScreenSimulation(second));   // upper half
  EXPECT_EQ(image.pixelColor(40, 75), T7NCM::ScreenSimulation(first));   // lower half

  widget.setValues({first, second}, nullptr);
  EXPECT_EQ(picture(widget).pixelColor(40, 40), QColor(Qt::black));
}

}  // namespace
