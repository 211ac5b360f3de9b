/*
 * Pins down the CMYK colour value: how it classes ink mixes, compares and prints them, and how it
 * is stored as JSON or as a block of four floats. The classing tests use values on both sides of
 * each limit. The storage tests write a value, read it back and then try damaged input, where the
 * answer is a null pointer, a default or an exception depending on the way in. A value made from
 * null JSON has no channels at all, which differs from one with four zeros.
 */
#include <gtest/gtest.h>

#include "ColourValueSamples.h"
#include "colour/CMCMYK.h"

using ColourValueSamples::bytes;
using ColourValueSamples::throughText;

namespace {

// isTintOf(), Matches() and operator_compare() take the other colour as a shared pointer.
std::shared_ptr<CMCMYK> cmyk(double c, double m, double y, double k) { return std::make_shared<CMCMYK>(c, m, y, k); }

}  // namespace

TEST(CMYKValue, PaperAndSingleInks) {
  const CMCMYK paper(0, 0, 0, 0);
  EXPECT_TRUE(paper.isPaper());
  // Bare paper counts as an overprint although no ink is used, but not as a neutral.
  EXPECT_TRUE(paper.isOverPrint());
  EXPECT_FALSE(paper.isNeutral());
  EXPECT_FALSE(paper.IsBlackOnly());
  // -1 means that there is no single ink. Otherwise the result is the channel's index in the order
  // C, M, Y, K, so black gives 3 and magenta gives 1, while magenta with black gives -1 again.
  EXPECT_EQ(paper.PrimaryChannel(), -1);
  EXPECT_EQ(paper.chanelsUsed(), 0);
  EXPECT_EQ(paper.TAC(), 0);

  const CMCMYK black(0, 0, 0, 100);
  EXPECT_TRUE(black.IsBlackOnly());
  EXPECT_EQ(black.PrimaryChannel(), 3);
  EXPECT_EQ(CMCMYK(0, 20, 0, 30).PrimaryChannel(), -1);
  EXPECT_EQ(CMCMYK(0, 20, 0, 30).ProcessChannelCount(), 2);
  EXPECT_EQ(CMCMYK(0, 55, 0, 0).PrimaryChannel(), 1);
}

TEST(CMYKValue, Neutrals) {
  struct Case {
    double c, m, y, k;
    bool neutral;
  };
  // The cases sit on both sides of the limits. With cyan at 50, magenta and yellow pass at 25 but
  // not at 24, and at 49.4 but not at 49.5. The two must be equal, so 40 with 30 fails, and 10 of
  // black spoils the mix. Three full inks are neutral with or without full black.
  const Case cases[] = {
      {100, 100, 100, 100, true}, {100, 100, 100, 0, true},  {60, 80, 80, 80, false},  {50, 40, 40, 0, true},
      {50, 25, 25, 0, true},      {50, 24, 24, 0, false},    {50, 49.4, 49.4, 0, true}, {50, 49.5, 49.5, 0, false},
      {40, 40, 40, 0, false},     {50, 40, 40, 10, false},   {50, 40, 30, 0, false},    {0, -5, -5, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CMCMYK(c.c, c.m, c.y, c.k).isNeutral(), c.neutral) << c.c << " " << c.m << " " << c.y << " " << c.k;
}

TEST(CMYKValue, Overprints) {
  EXPECT_TRUE(CMCMYK(100, 100, 0, 0).isBlue());
  EXPECT_TRUE(CMCMYK(100, 100, 0, 0).isOverPrint());
  EXPECT_TRUE(CMCMYK(100, 0, 100, 0).isGreen());
  EXPECT_TRUE(CMCMYK(0, 100, 100, 0).isRed());
  EXPECT_TRUE(CMCMYK(40, 40, 0, 0).isOverPrint());
  // Equal parts of two inks make an overprint, but blue takes both at 100. Even 5 of black rules
  // out both.
  EXPECT_FALSE(CMCMYK(40, 40, 0, 0).isBlue());
  EXPECT_FALSE(CMCMYK(100, 0, 0, 0).isOverPrint());
  EXPECT_FALSE(CMCMYK(100, 100, 0, 5).isOverPrint());
  EXPECT_FALSE(CMCMYK(100, 100, 0, 5).isBlue());
}

TEST(CMYKValue, Tints) {
  EXPECT_TRUE(cmyk(0, 50, 0, 0)->isTintOf(cmyk(0, 100, 0, 0)));
  EXPECT_FALSE(cmyk(0, 100, 0, 0)->isTintOf(cmyk(0, 100, 0, 0)));
  // The other colour has to be the solid ink: 50 is a tint of 100 but not of 80. A solid is no
  // tint of itself, and a second ink in the mix rules it out.
  EXPECT_FALSE(cmyk(0, 50, 0, 0)->isTintOf(cmyk(0, 80, 0, 0)));
  EXPECT_FALSE(cmyk(0, 50, 0, 0)->isTintOf(cmyk(100, 0, 0, 0)));
  EXPECT_FALSE(cmyk(0, 50, 10, 0)->isTintOf(cmyk(0, 100, 0, 0)));
  EXPECT_FALSE(cmyk(0, 50, 0, 0)->isTintOf(nullptr));
}

TEST(CMYKValue, MatchesAtTwoDecimals) {
  EXPECT_TRUE(cmyk(10.001, 20, 30, 40)->Matches(cmyk(10, 20, 30, 40)));
  // 10.001 rounds to 10.00 and matches, while 10.01 stays different at two decimals.
  EXPECT_FALSE(cmyk(10.01, 20, 30, 40)->Matches(cmyk(10, 20, 30, 40)));
  EXPECT_FALSE(cmyk(10, 20, 30, 40)->Matches(nullptr));
  // The cast picks the constructor that takes JSON. The value then has no channels to compare, so
  // Matches() throws instead of answering false.
  EXPECT_THROW(CMCMYK(static_cast<const QJsonObject*>(nullptr)).Matches(cmyk(0, 0, 0, 0)), OutOfBoundsException);
}

TEST(CMYKValue, CompareOrdersByTotalCoverage) {
  EXPECT_EQ(cmyk(10, 20, 30, 40)->operator_compare(cmyk(10, 20, 30, 40)), 0);
  // The heavier coverage comes first: a total of 200 against 100 gives -1.
  EXPECT_EQ(cmyk(100, 100, 0, 0)->operator_compare(cmyk(100, 0, 0, 0)), -1);
  EXPECT_EQ(cmyk(100, 0, 0, 0)->operator_compare(cmyk(100, 100, 0, 0)), 1);
  EXPECT_EQ(cmyk(100, 0, 0, 0)->operator_compare(cmyk(0, 100, 0, 0)), 1);
  // Equal totals from different inks give 1 from both sides, so 0 is kept for equal channels.
  EXPECT_EQ(cmyk(0, 100, 0, 0)->operator_compare(cmyk(100, 0, 0, 0)), 1);
  EXPECT_EQ(cmyk(0, 0, 0, 0)->operator_compare(nullptr), -1);
  EXPECT_TRUE(CMCMYK(1, 2, 3, 4) == CMCMYK(1, 2, 3, 4));
  // The operators compare exactly, so 0.0001 is enough to differ, unlike in Matches().
  EXPECT_TRUE(CMCMYK(1, 2, 3, 4) != CMCMYK(1, 2, 3, 4.0001));
}

TEST(CMYKValue, PrintStringRoundsToWholePercent) {
  // Black keeps one decimal here, 99.96 becoming 100.0, while 12.4 and 50.6 turn into 12 and 51.
  EXPECT_EQ(CMCMYK(12.4, 50.6, 0, 99.96).PrintString(), "C:12 M:51 Y:0 K:100.0");
}

TEST(CMYKValue, JsonRoundTripAndReading) {
  // 0.1 + 0.2 and a third have no short decimal form, so the round trip through text fails if
  // digits are lost.
  CMCMYK original(0.1 + 0.2, 1.0 / 3.0, 100, 7.25);
  original.iccProfileName = QStringLiteral("ISO Coated v2");
  original.name = QStringLiteral("not written");
  const QJsonObject written = original.toJSON();
  // QJsonObject sorts its keys, so the order is fixed. The name is missing from them and is empty
  // after reading back.
  EXPECT_EQ(written.keys(), (QStringList{"c", "icc", "k", "m", "type", "y"}));
  const QJsonObject stored = throughText(written);
  const CMCMYK back(&stored);
  EXPECT_EQ(back.GetCoordinates(), original.GetCoordinates());
  EXPECT_EQ(back.iccProfileName, "ISO Coated v2");
  EXPECT_EQ(back.name, "");

  const QJsonObject onlyBlack{{QStringLiteral("type"), QStringLiteral("cmyk")}, {QStringLiteral("k"), 100}};
  const CMCMYK black(&onlyBlack);
  EXPECT_EQ(black.GetCoordinates(), (QList<double>{0, 0, 0, 100}));
  EXPECT_EQ(black.iccProfileName, "");
  // The constructor also accepts an object without a type, and channels that are not given are
  // read as 0.
  const QJsonObject untyped{{QStringLiteral("c"), 5}};
  EXPECT_EQ(CMCMYK(&untyped).Cyan(), 5);

  const CMCMYK empty(static_cast<const QJsonObject*>(nullptr));
  EXPECT_EQ(empty.ChannelCount(), 0);
  // Asking for a channel that is not there gives -1000 and does not throw.
  EXPECT_EQ(empty.Black(), -1000);
}

TEST(CMYKValue, FromJsonNeedsACmykObject) {
  const QJsonObject parent{{QStringLiteral("number"), 5},
                           {QStringLiteral("lab"), QJsonObject{{QStringLiteral("type"), QStringLiteral("lab")}}},
                           {QStringLiteral("bad"), QJsonObject{{QStringLiteral("type"), QStringLiteral("cmyk")},
                                                               {QStringLiteral("c"), QStringLiteral("lots")}}},
                           {QStringLiteral("good"), CMCMYK(1, 2, 3, 4).toJSON()}};
  // Four ways to fail, one answer: no such key, a value that is no object, an object of another
  // type, and a channel that is no number.
  for (const char* key : {"missing", "number", "lab", "bad"})
    EXPECT_EQ(CMCMYK::fromJSON(&parent, QLatin1String(key)), nullptr) << key;
  EXPECT_EQ(CMCMYK::fromJSON(nullptr, QStringLiteral("good")), nullptr);
  ASSERT_NE(CMCMYK::fromJSON(&parent, QStringLiteral("good")), nullptr);
  EXPECT_EQ(CMCMYK::fromJSON(&parent, QStringLiteral("good"))->Yellow(), 3);
}

TEST(CMYKValue, MemoryBlockIsFourLittleEndianFloats) {
  const CMCMYK value(100, 0.5, -1, 33.3);
  const QByteArray block = value.memoryBlockValue();
  // Just the first three floats are compared byte by byte. The fourth is checked by reading it
  // back.
  EXPECT_EQ(block.left(12), bytes({0x00, 0x00, 0xC8, 0x42,    // 100
                                   0x00, 0x00, 0x00, 0x3F,    // 0.5
                                   0x00, 0x00, 0x80, 0xBF}));  // -1
  ASSERT_EQ(block.size(), 16);
  const CMCMYK back(block);
  // 33.3 has no exact float, so the nearest one comes back, widened to double.
  EXPECT_EQ(back.Black(), 33.29999923706055);
  EXPECT_EQ(back.Cyan(), 100);
  EXPECT_EQ(back.iccProfileName, "");
  // Bytes after the sixteenth are ignored, but one byte too few throws.
  EXPECT_EQ(CMCMYK(block + "extra").Black(), 33.29999923706055);
  EXPECT_THROW(CMCMYK(block.left(15)), OutOfBoundsException);
  // An empty block has an exception of its own. The braces matter, as with parentheses this would
  // be read as a function declaration.
  EXPECT_THROW(CMCMYK{QByteArray()}, NilObjectException);
}

TEST(CMYKValue, CopyKeepsOnlyTheChannels) {
  auto original = cmyk(10, 20, 30, 40);
  original->iccProfileName = QStringLiteral("profile");
  original->name = QStringLiteral("Build");
  // Built from the pointer, this takes over the channels alone, so the profile and the name have
  // to be set again where they are needed.
  const CMCMYK copy(original);
  EXPECT_EQ(copy.GetCoordinates(), original->GetCoordinates());
  EXPECT_EQ(copy.iccProfileName, "");
  EXPECT_EQ(copy.name, "");
  EXPECT_THROW(CMCMYK(std::shared_ptr<const CMCMYK>()), NilObjectException);
}
