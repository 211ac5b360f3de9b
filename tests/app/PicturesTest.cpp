// The shipped pictures: every accessor loads its files once and keeps the picture.
#include <QIcon>
#include <functional>
#include <gtest/gtest.h>

#include "colour/ResultPictures.h"
#include "controls/ResourcePictures.h"
#include "graphs/GraphPictures.h"
#include "instrument_windows/InstrumentPictures.h"
#include "platform/Folders.h"

// The proof is in two passes: the first records the cache key of each icon, the second asks for
// the icons again when no file can be read and compares the keys.
TEST(PicturesTest, EveryPictureLoadsOnceAndIsKept) {
  const QList<std::function<QIcon()>> accessors = {
      icon_device_black_15x, icon_device_white_15x, icon_devicecalibration_black5x, icon_devicenotconnected_black5x,
      icon_devicenotconnected_white5x, icon_device_working_black, icon_device_working_white, account_black,
      account_white, book_black, book_white, GenericCalibrationVexo, GenericCalibrationTile, Black0, Black25, Black50,
      Black75, Black100, White0, White25, White50, White75, White100, WhitePlug, icon_connecting_bluetooth_dark1x,
      icon_connecting_bluetooth_light1x, USBblack, USBwhite, colorbargreenpasslx1, colorbarambernodirectionlx1,
      colorbarredXlx1, colorbargreenpassx1, colorbarambernodirectiondx1, colorbarredXx1, colorbargreenarrowlx1,
      colorbaramberarrowlx1, colorbargreenarrowx1, colorbaramberarrowx1, colorbargreenarrowdownlx1,
      colorbaramberarrowdownlx1, colorbarredXldown1x, colorbargreenarrowdownx1, colorbaramberarrowdownx1,
      colorbarredXddown1x, SpectralBackground, abgradient, abgradientScreened, graph_gradient, densitydepass,
      densitydecorrect, densitydereject, abAxisFromTop, abAxisFromBottom, aStarImage, NegativeAStar, BStar,
      NegativeBStar, VexoBrand, xriteinc, konicaminolta};
  // The number must change along with the list; an accessor that is missing from the list is not
  // noticed here.
  ASSERT_EQ(accessors.size(), 60);
  QList<qint64> keys;
  for (const auto& accessor : accessors) {
    const QIcon picture = accessor();
    ASSERT_FALSE(picture.isNull());
    // Copies of one QIcon share a cache key, while an icon built anew gets another, so an equal
    // key later means the kept picture and not a reload.
    keys << picture.cacheKey();
  }
  // With the resources gone, every picture still comes from its slot.
  Folders::setResourcesFolder(QStringLiteral("/nonexistent"));
  // EXPECT rather than ASSERT lets the loop run on after a mismatch, so the folder setting below
  // is still put back.
  for (int i = 0; i < accessors.size(); ++i) EXPECT_EQ(accessors[i]().cacheKey(), keys[i]) << i;
  Folders::setResourcesFolder({});
}

TEST(PicturesTest, ThreeFilePicturesCarryTheirRenditions) {
  const QIcon picture = colorbargreenarrowx1();
  // availableSizes lists each distinct pixmap size once, so three renditions must differ in size
  // to count as 3.
  EXPECT_EQ(picture.availableSizes().size(), 3);
  EXPECT_EQ(colorbargreenpassx1().availableSizes().size(), 1);
}
