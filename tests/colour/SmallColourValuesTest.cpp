#include <gtest/gtest.h>

#include <QStringList>

#include "ColourValueSamples.h"
#include "colour/CMRGB.h"
#include "colour/cmMulti.h"
#include "colour/cmXYZ.h"

using ColourValueSamples::bytes;

TEST(XYZValue, MemoryBlockIsThreeLittleEndianDoubles) {
  const cmXYZ white(95.047, 100, 108.883);
  const QByteArray block = white.MemoryBlockValue();
  ASSERT_EQ(block.size(), 24);
  EXPECT_EQ(block.mid(8, 8), bytes({0, 0, 0, 0, 0, 0, 0x59, 0x40}));  // 100.0
  const cmXYZ back(block);
  EXPECT_EQ(back.GetCoordinates(), (QList<double>{95.047, 100, 108.883}));
  EXPECT_EQ(back.ColorSpace(), "XYZ");
  for (const QByteArray& wrong : {block.left(23), block + '\0', QByteArray()}) {
    const cmXYZ empty(wrong);
    EXPECT_EQ(empty.ChannelCount(), 0);
    EXPECT_EQ(empty.ColorSpace(), "");
    EXPECT_THROW(empty.X(), OutOfBoundsException);
  }
}

TEST(XYZValue, TextOfThreeNulSeparatedNumbers) {
  const QChar nul(0);
  const cmXYZ xyz(QStringLiteral("95.047") + nul + " 100 " + nul + "108.883" + nul + "ignored");
  EXPECT_EQ(xyz.GetCoordinates(), (QList<double>{95.047, 100, 108.883}));
  EXPECT_EQ(cmXYZ(QStringLiteral("x") + nul + "2" + nul + "3").X(), 0);
  EXPECT_THROW(cmXYZ(QStringLiteral("1") + nul + "2"), OutOfBoundsException);
  EXPECT_THROW(cmXYZ(QStringLiteral("1,2,3")), OutOfBoundsException);
}

TEST(XYZValue, SettersAndCopy) {
  auto xyz = std::make_shared<cmXYZ>(1, 2, 3);
  xyz->name = QStringLiteral("not copied");
  xyz->setY(20);
  const cmXYZ copy(xyz);
  EXPECT_EQ(copy.GetCoordinates(), (QList<double>{1, 20, 3}));
  EXPECT_EQ(copy.name, "");
  EXPECT_THROW(cmXYZ(std::make_shared<cmXYZ>(QByteArray())), OutOfBoundsException);
  EXPECT_THROW(cmXYZ(std::shared_ptr<const cmXYZ>()), NilObjectException);
}

TEST(RGBValue, ScreenColourAndMemoryBlock) {
  auto rgb = std::make_shared<CMRGB>(127.6, 0.4, 255, QStringLiteral("sRGB"));
  EXPECT_EQ(rgb->ColorValue(), QColor(128, 0, 255));
  EXPECT_EQ(rgb->ColorSpace(), "RGB");
  const QByteArray block = rgb->MemoryBlockValue();
  ASSERT_EQ(block.size(), 24);
  EXPECT_EQ(block.mid(16, 8), bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));  // 1.0
  const CMRGB back(block);
  EXPECT_NEAR(back.Red(), 127.6, 1e-12);
  EXPECT_NEAR(back.Green(), 0.4, 1e-12);
  EXPECT_EQ(back.Blue(), 255);
  EXPECT_EQ(back.RGBSpace(), "");
  EXPECT_THROW(CMRGB(block.left(23)), OutOfBoundsException);
  EXPECT_THROW(CMRGB{QByteArray()}, NilObjectException);

  const CMRGB copy(rgb);
  EXPECT_EQ(copy.GetCoordinates(), rgb->GetCoordinates());
  EXPECT_EQ(copy.RGBSpace(), "sRGB");
}

TEST(RGBValue, ScreenColourKeepsChannelsInRange) {
  EXPECT_EQ(CMRGB(-12, 300.2, 254.5, QString()).ColorValue(), QColor(0, 255, 255));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(CMRGB(nan, 10, 20, QString()).ColorValue(), QColor(0, 10, 20));
}

TEST(MultiChannelValue, NamesAreKeptOnlyWhenEveryChannelHasOne) {
  const QList<double> three{10, 20, 30};
  const cmMulti unnamed(three);
  EXPECT_EQ(unnamed.ColorSpace(), "3C");
  EXPECT_TRUE(unnamed.ChannelNames.isEmpty());
  EXPECT_EQ(unnamed.GetCoordinates(), three);

  const std::pair<QStringList, QStringList> cases[] = {
      {{" Cyan ", "Magenta", "Orange"}, {"Cyan", "Magenta", "Orange"}},
      {{"Cyan", "  ", "Orange"}, {"1", "2", "3"}},
      {{"Cyan", "Magenta", "Orange", "Green"}, {"1", "2", "3"}},
      {{}, {"1", "2", "3"}},
  };
  for (const auto& [given, kept] : cases) EXPECT_EQ(cmMulti(three, given).ChannelNames, kept) << given.join(',').toStdString();

  const cmMulti none(QList<double>{}, QStringList{});
  EXPECT_EQ(none.ColorSpace(), "0C");
  EXPECT_TRUE(none.ChannelNames.isEmpty());
  EXPECT_EQ(cmMulti(QList<double>(7, 0.0)).ColorSpace(), "7C");
}
