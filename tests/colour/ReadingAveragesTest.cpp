/*
 * Checks what ReadingAverages::of() derives from a list of spectra: their Labs, the matrix of
 * differences between them, the spread, and the mean spectrum with its Lab. The illuminant,
 * observer, difference formula and the mean's measurement mode all come from the tolerance set
 * passed in.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ColourValueSamples.h"
#include "colour/CMLab.h"
#include "colour/ReadingAverages.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"

using namespace ColourValueSamples;

namespace {

using Readings = QList<std::shared_ptr<cmSpectral>>;

std::shared_ptr<cmSpectral> film(double strength) { return std::make_shared<cmSpectral>(cyanFilm(strength), "M0"); }

// Judged under D65/10° with CMC, the mean kept as an M1 reading, so that a default can't pass.
T7NCM::ToleranceSet tolerance() {
  T7NCM::ToleranceSet set;
  set.defaultIll = "D65";
  set.DefaultObs = "10";
  set.DeltaEType = T7NCM::DeltaETypes::CMC;
  set.defaultMCondition = T7NCM::MeasurementModes::M1;
  return set;
}

TEST(ReadingAverages, FewerThanTwoReadingsHaveNoSpread) {
  const ReadingAverages none = ReadingAverages::of({}, tolerance());
  EXPECT_TRUE(none.labs.isEmpty());
  EXPECT_TRUE(none.differences.isEmpty());
  EXPECT_EQ(none.mean, nullptr);
  EXPECT_EQ(none.meanLab, nullptr);
  EXPECT_FALSE(none.averageDifference);

  const auto reading = film(0.8);
  const ReadingAverages one = ReadingAverages::of({reading}, tolerance());
  // One reading still gets a 1 x 1 matrix holding its zero against itself, but average and highest
  // stay unset, as there is no other reading to compare. An unset value must not be read as 0.
  EXPECT_EQ(one.differences, QList<QList<double>>{{0.0}});
  EXPECT_FALSE(one.averageDifference);
  EXPECT_FALSE(one.highestDifference);
  ASSERT_TRUE(one.mean);
  EXPECT_EQ(one.mean->GetCoordinates(), reading->GetCoordinates());
  // The mode is taken from the tolerance set; the reading itself is M0.
  EXPECT_EQ(one.mean->MeasurementMode, "M1");
  EXPECT_EQ(one.meanLab->GetCoordinates(), reading->ToLab("D65", "10")->GetCoordinates());
}

TEST(ReadingAverages, EveryOrderedPairAndTheFirstReadingAgainstTheOthers) {
  const Readings readings{film(0.6), film(0.9), film(1.0)};
  const ReadingAverages averages = ReadingAverages::of(readings, tolerance());
  ASSERT_EQ(averages.labs.size(), 3);
  ASSERT_EQ(averages.differences.size(), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(averages.labs[k]->GetCoordinates(), readings[k]->ToLab("D65", "10")->GetCoordinates());
    // Row k holds reading k as the first argument of the formula. Rows and columns can't be
    // swapped, since the order of the arguments changes a CMC result.
    for (int j = 0; j < 3; ++j)
      EXPECT_DOUBLE_EQ(averages.differences[k][j],
                       k == j ? 0 : T7NCM::calculateDeltaE(T7NCM::DeltaETypes::CMC, averages.labs[k], averages.labs[j]))
          << k << "," << j;
  }
  EXPECT_NE(averages.differences[0][1], averages.differences[1][0]) << "CMC is not symmetric";

  // The spread is the first row only: 2 against 3 takes no part.
  const double d12 = averages.differences[0][1], d13 = averages.differences[0][2];
  // The sum of the two differences is divided by 2, the number of other readings, not by 3.
  EXPECT_DOUBLE_EQ(*averages.averageDifference, (d12 + d13) / 2);
  EXPECT_DOUBLE_EQ(*averages.highestDifference, std::max(d12, d13));

  // The mean is taken over the reflectances, and its Lab is that of the mean spectrum.
  ASSERT_TRUE(averages.mean);
  const QList<double> mean = averages.mean->GetCoordinates();
  ASSERT_EQ(mean.size(), 36);
  for (int i = 0; i < 36; ++i)
    EXPECT_NEAR(mean[i], (cyanFilm(0.6)[i] + cyanFilm(0.9)[i] + cyanFilm(1.0)[i]) / 3, 1e-12);
  EXPECT_EQ(averages.meanLab->GetCoordinates(), averages.mean->ToLab("D65", "10")->GetCoordinates());
  EXPECT_TRUE(averages.mismatch.isEmpty());
}

TEST(ReadingAverages, AReadingOfAnotherLengthLeavesNoMeanButIsStillCompared) {
  const Readings readings{film(0.6), std::make_shared<cmSpectral>(QList<double>(20, 0.5), "M0"), film(0.9)};
  const ReadingAverages averages = ReadingAverages::of(readings, tolerance());
  EXPECT_EQ(averages.mean, nullptr);
  EXPECT_EQ(averages.meanLab, nullptr);
  // The odd spectrum reports no coordinates at all for its 20 values, hence the 0 in the text, and
  // readings are counted from 1. The mismatch drops the mean and its Lab, while the spread is
  // still set.
  EXPECT_EQ(averages.mismatch, "Reading 2 has 0 values where the first has 36.");
  EXPECT_EQ(averages.labs.size(), 3);
  EXPECT_EQ(averages.differences.size(), 3);
  EXPECT_TRUE(averages.averageDifference);

  EXPECT_THROW(ReadingAverages::of({film(0.6), nullptr}, tolerance()), std::runtime_error);
}

}  // namespace
