/*
 * Exercises a density value made of four numbers and a channel letter that picks the number
 * Density() answers with. The tests take a value through toJSON() and back, and show that the
 * record constructor turns a foreign record into a value without channels where fromJSON() gives a
 * null pointer. Copies get their own numbers but neither the GUID nor the aperture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ColourValueSamples.h"
#include "colour/cmDensity.h"

using ColourValueSamples::throughText;

// The first three rows share their densities, so only the given letter matters: "m" is stored as
// "M", while an empty text and "K" both give "C", whose 1.4 is the largest. Four equal values of
// 1.0 give "V"; four of 1.7e308, where adding two already overflows a double, give "-".
TEST(DensityValue, ChannelIsUpperCasedOrChosenFromTheDensities) {
  struct Case {
    double C, M, Y, V;
    const char* given;
    const char* stored;
  };
  const Case cases[] = {
      {1.4, 1.35, 1.0, 1.2, "m", "M"},
      {1.4, 1.35, 1.0, 1.2, "", "C"},
      {1.4, 1.35, 1.0, 1.2, "K", "C"},
      {1.0, 1.0, 1.0, 1.0, "", "V"},
      {1.7e308, 1.7e308, 1.7e308, 1.7e308, "", "-"},
  };
  for (const Case& c : cases) {
    const cmDensity density(c.C, c.M, c.Y, c.V, QLatin1String(c.given));
    EXPECT_EQ(density.Channel, QLatin1String(c.stored)) << c.given << " " << c.C;
    EXPECT_EQ(density.ColorSpace(), "Density");
  }
}

TEST(DensityValue, DensityByChannel) {
  const cmDensity density(1.1, 1.2, 1.3, 1.4, QStringLiteral("Y"));
  EXPECT_EQ(density.Density(), 1.3);
  EXPECT_EQ(density.Density(QStringLiteral("v")), 1.4);
  EXPECT_EQ(density.Density(QStringLiteral("C")), 1.1);
  // "-" and "K" name none of the four numbers, so the answer is 0 and not an exception.
  EXPECT_EQ(density.Density(QStringLiteral("-")), 0);
  EXPECT_EQ(density.Density(QStringLiteral("K")), 0);
}

TEST(DensityValue, GraynessAndHueError) {
  const cmDensity density(1.0, 0.4, 0.1, 0.5, QStringLiteral("C"));
  // (middle - smallest) / (largest - smallest) of the first three numbers: (0.4 - 0.1) / (1.0 -
  // 0.1) is 33.3 percent. Grayness is smallest / largest, 0.1 / 1.0. The fourth number, 0.5,
  // enters neither.
  EXPECT_NEAR(density.HueError(), 0.3 / 0.9 * 100, 1e-12);
  EXPECT_NEAR(density.Grayness(), 10, 1e-12);
  // All zeros make grayness 0 / 0, and equal numbers do the same to the hue error. The result is
  // NaN, so a caller has to test with isnan().
  EXPECT_TRUE(std::isnan(cmDensity(0, 0, 0, 0, QStringLiteral("V")).Grayness()));
  EXPECT_TRUE(std::isnan(cmDensity(1, 1, 1, 1, QStringLiteral("V")).HueError()));
}

TEST(DensityValue, JsonRoundTripAndBlankComment) {
  cmDensity original(0.1 + 0.2, 1.0 / 3.0, 1.45, 1.7e308, QStringLiteral("M"));
  original.name = QStringLiteral("Magenta");
  original.DeviceName = QStringLiteral("VX");
  original.DeviceSN = QStringLiteral("9");
  original.GUID = QStringLiteral("d-1");
  original.Comment = QStringLiteral(" a ");
  original.setCreationDate(QStringLiteral("2024-03-05 14:07:09"));
  const QJsonObject written = original.toJSON();
  EXPECT_EQ(written.value("devicename").toString(), "VX");
  EXPECT_FALSE(written.contains("device"));
  EXPECT_FALSE(written.contains("aperture"));
  EXPECT_EQ(written.value("comment").toString(), " a ");

  const QJsonObject stored = throughText(written);
  const cmDensity back(&stored);
  // Compared without tolerance: 0.1 + 0.2 and 1.0 / 3.0 come back equal only if no digit is lost
  // on the way.
  EXPECT_EQ(back.GetCoordinates(), original.GetCoordinates());
  EXPECT_EQ(back.Channel, "M");
  EXPECT_EQ(back.name, "Magenta");
  EXPECT_EQ(back.DeviceName, "VX");
  EXPECT_EQ(back.DeviceSN, "9");
  EXPECT_EQ(back.GUID, "d-1");
  EXPECT_EQ(back.Comment, " a ");
  EXPECT_EQ(back.Created, original.Created);

  original.Comment = QStringLiteral("  ");
  EXPECT_FALSE(original.toJSON().contains("comment"));
}

TEST(DensityValue, JsonWithOnlyTheTypeReadsZeros) {
  // The type is matched without regard to case, and absent numbers count as 0 instead of failing.
  const QJsonObject json{{QStringLiteral("type"), QStringLiteral("DENSITY")}};
  const cmDensity density(&json);
  EXPECT_EQ(density.GetCoordinates(), (QList<double>{0, 0, 0, 0}));
  EXPECT_FALSE(density.Channel.isEmpty());
}

TEST(DensityValue, ForeignOrMissingRecordsGiveNone) {
  // Four different reasons for a null pointer: another type, a member that is no object, an absent
  // key, and a density whose "c" is not a number.
  const QJsonObject parent{{QStringLiteral("lab"), QJsonObject{{QStringLiteral("type"), QStringLiteral("lab")}}},
                           {QStringLiteral("number"), 3},
                           {QStringLiteral("bad"), QJsonObject{{QStringLiteral("type"), QStringLiteral("density")},
                                                               {QStringLiteral("c"), QJsonObject{}}}}};
  for (const char* key : {"lab", "number", "missing", "bad"})
    EXPECT_EQ(cmDensity::fromJSON(&parent, QLatin1String(key)), nullptr) << key;
  EXPECT_EQ(cmDensity::fromJSON(nullptr, QStringLiteral("lab")), nullptr);

  const QJsonObject lab{{QStringLiteral("type"), QStringLiteral("lab")}};
  const cmDensity empty(&lab);
  EXPECT_EQ(empty.ChannelCount(), 0);
  EXPECT_EQ(empty.Channel, "");
  EXPECT_THROW(empty.C(), OutOfBoundsException);
}

TEST(DensityValue, CopySharesTheCreationTimeButNotTheIdentity) {
  auto original = std::make_shared<cmDensity>(1.1, 1.2, 1.3, 1.4, QStringLiteral("V"));
  original->name = QStringLiteral("n");
  original->Comment = QStringLiteral("c");
  original->DeviceSN = QStringLiteral("sn");
  original->GUID = QStringLiteral("g");
  original->aperture = T7NCM::apertures::mm8;
  original->Created = QDateTime(QDate(2024, 1, 1), QTime(1, 2, 3));
  // Both ways of copying have to agree, so the same checks run on each.
  for (const auto& copy : {original->Copy(), std::make_shared<cmDensity>(original)}) {
    EXPECT_EQ(copy->GetCoordinates(), original->GetCoordinates());
    EXPECT_EQ(copy->Channel, "V");
    EXPECT_EQ(copy->name, "n");
    EXPECT_EQ(copy->Comment, "c");
    EXPECT_EQ(copy->DeviceSN, "sn");
    EXPECT_EQ(copy->Created, original->Created);
    EXPECT_EQ(copy->GUID, "");
    EXPECT_EQ(copy->aperture, T7NCM::apertures::NotRecorded);
    copy->setC(9);
    EXPECT_EQ(original->C(), 1.1);
  }
  EXPECT_THROW(cmDensity(std::shared_ptr<const cmDensity>()), NilObjectException);
}
