/*
 * Checks which picture stands for a battery level or an interface and how many signal bars are
 * lit. Icons are compared by their pixels, the bars by sampling the colours of a painted image.
 * The appearance is forced to light or dark through an override before each group of checks,
 * because the choice of colour depends on it.
 */
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "instrument_windows/InstrumentPictures.h"
#include "platform/Appearance.h"

namespace {

// Two pictures are the same when their plain renditions have the same pixels.
bool same(const QIcon& a, const QIcon& b) {
  // A null icon equals nothing, not even another null one, so two pictures that failed to load do
  // not pass as a match. The check also comes before first(), which needs a list that is not
  // empty.
  return !a.isNull() && !b.isNull() &&
         a.pixmap(a.availableSizes().first()).toImage() == b.pixmap(b.availableSizes().first()).toImage();
}

}  // namespace

TEST(InstrumentPicturesTest, BatteryPictureByLevelAndAppearance) {
  struct Case {
    double level;
    QIcon (*light)();
    QIcon (*dark)();
  };
  Appearance::setDarkModeOverride(false);
  // The level is a fraction, and a step belongs to the lower picture: 0.86 gives the full battery,
  // 0.85 the one of 75. Values above 1 or below 0 take the end pictures, except 200, which gives
  // the plug in white whatever the flag.
  for (const Case& c : {Case{200, WhitePlug, WhitePlug}, Case{2.0, Black100, White100}, Case{0.86, Black100, White100},
                        Case{0.85, Black75, White75}, Case{0.5, Black50, White50}, Case{0.45, Black25, White25},
                        Case{0.1, Black0, White0}, Case{-1, Black0, White0}}) {
    EXPECT_TRUE(same(VEXO::BatteryIcon(c.level, false), c.light())) << c.level;
    EXPECT_TRUE(same(VEXO::BatteryIcon(c.level, true), c.dark())) << c.level;
  }
  // In the dark appearance the flag works the other way round: false gives white, true gives
  // black.
  Appearance::setDarkModeOverride(true);
  EXPECT_TRUE(same(VEXO::BatteryIcon(0.5, false), White50()));
  EXPECT_TRUE(same(VEXO::BatteryIcon(0.5, true), Black50()));
}

TEST(InstrumentPicturesTest, InterfacePictureByAppearance) {
  Appearance::setDarkModeOverride(true);
  EXPECT_TRUE(same(VEXO::InterfaceIcon(VEXO::InterfaceType::USB, false), USBwhite()));
  EXPECT_TRUE(same(VEXO::InterfaceIcon(VEXO::InterfaceType::USB, true), USBblack()));
  EXPECT_TRUE(same(VEXO::InterfaceIcon(VEXO::InterfaceType::Bluetooth, false), icon_connecting_bluetooth_light1x()));
  // A value that is no known interface gives a null icon instead of some default.
  EXPECT_TRUE(VEXO::InterfaceIcon(VEXO::InterfaceType(0), false).isNull());
  EXPECT_EQ(icon_connecting_bluetooth_dark1x().availableSizes().size(), 3);  // with @2x and @3x
  EXPECT_FALSE(GenericCalibrationTile().isNull());
  EXPECT_FALSE(GenericCalibrationVexo().isNull());
}

TEST(InstrumentPicturesTest, SignalBarsLightByStrength) {
  struct Case {
    double dBm;
    int lit;
  };
  Appearance::setDarkModeOverride(false);  // lit black, unlit grey 200
  // The limits belong to the stronger side: -45 lights four bars, -45.5 three. NaN lights none.
  for (const Case& c : {Case{-30, 4}, Case{-45, 4}, Case{-45.5, 3}, Case{-60, 3}, Case{-75, 2}, Case{-90, 1},
                        Case{-90.5, 0}, Case{std::nan(""), 0}}) {
    QImage image(110, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    VEXO::PaintSignalStrength(&painter, c.dBm, 5, false);
    // The painter has to let go of the image before its pixels are read.
    painter.end();
    // Bar i spans x from 5 + 20 i to 25 + 20 i; its middle near the base line is inside it.
    int lit = 0;
    for (int bar = 1; bar <= 4; ++bar) {
      // Bar 1 is sampled at x 35 and bar 4 at x 95, each in the middle of its 20 pixels.
      const QColor middle = image.pixelColor(15 + 20 * bar, 50);
      if (middle == QColor(0, 0, 0)) ++lit;
      else EXPECT_EQ(middle, QColor(200, 200, 200)) << c.dBm << " bar " << bar;
    }
    EXPECT_EQ(lit, c.lit) << c.dBm;
    // x 12 lies in the span from 5 to 25, which belongs to no bar; an alpha of 0 means that the
    // transparent fill was left alone.
    EXPECT_EQ(image.pixelColor(12, 50).alpha(), 0) << "the first column stays empty";
  }
  VEXO::PaintSignalStrength(nullptr, -30, 0, false);  // nothing to draw on: nothing happens
}
