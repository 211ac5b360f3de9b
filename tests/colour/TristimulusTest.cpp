#include <gtest/gtest.h>

#include <limits>

#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMTristimulus.h"
#include "colour/WeightingTables.h"
#include "platform/Errors.h"

using namespace T7NCM;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kUntouched = 42;

struct Tristimulus {
  double X = kUntouched, Y = kUntouched, Z = kUntouched;
};

Tristimulus tristimulus(const QList<double>& spectrum, const QString& illuminant = QStringLiteral("D50"),
                        const QString& observer = QStringLiteral("2")) {
  Tristimulus result;
  Spectral_ISO_Tristimulus_XYZ(spectrum, result.X, result.Y, result.Z, illuminant, observer);
  return result;
}

QList<double> constant(double value, qsizetype count = 36) { return QList<double>(count, value); }

QList<double> withBands(QList<double> spectrum, std::initializer_list<std::pair<qsizetype, double>> bands) {
  for (const auto& [index, value] : bands) spectrum[index] = value;
  return spectrum;
}

void expectTristimulus(const Tristimulus& result, double X, double Y, double Z) {
  EXPECT_NEAR(result.X, X, 1e-12);
  EXPECT_NEAR(result.Y, Y, 1e-12);
  EXPECT_NEAR(result.Z, Z, 1e-12);
}

}  // namespace

TEST(SumProduct, SumsProductsInIndexOrderLeavingOutNoValues) {
  struct Case {
    const char* name;
    QList<double> first, second;
    double sum;
  };
  const Case cases[] = {
      {"equal lists", {1, 2, 3}, {4, 5, 6}, 32},
      {"both empty", {}, {}, 0},
      {"signs kept", {-1, 2}, {3, -4}, -11},
      {"no value in the first", {kNoValue, 2}, {5, 3}, 6},
      {"no value in the second", {2, 3}, {kNoValue, 4}, 12},
      {"NaN in the first", {kNaN, 2}, {1, 3}, 6},
      {"NaN in the second", {2, 2}, {kNaN, 1}, 2},
      {"shorter second, first has no value past its end", {1, kNoValue, kNaN}, {2}, 2},
      {"empty second, first all no-value", {kNoValue, kNaN}, {}, 0},
      // 1 + 1e16 rounds back to 1e16, so only index order gives 0 (reversed it gives 1).
      {"index order", {1, 1e16, -1e16}, {1, 1, 1}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SumProduct(c.first, c.second), c.sum) << c.name;
}

TEST(SumProduct, ReadingPastTheEndOfAListRaises) {
  EXPECT_THROW(SumProduct(QList<double>{1}, QList<double>{1, 2}), OutOfBoundsException);
  EXPECT_THROW(SumProduct(QList<double>{kNoValue}, QList<double>{1, 2}), OutOfBoundsException);
  EXPECT_THROW(SumProduct(QList<double>{}, QList<double>{1}), OutOfBoundsException);
  EXPECT_THROW(SumProduct(QList<double>{1, 2}, QList<double>{1}), OutOfBoundsException);
  EXPECT_THROW(SumProduct(QList<double>{kNoValue, -0.0}, QList<double>{}), OutOfBoundsException);
}

TEST(Tristimulus, SingleBandGivesThatRowOfWeightsTimesTheReflectance) {
  // 550 nm under the default pair, 730 nm under A (no tail folded in), the one negative weight of D65/10.
  expectTristimulus(tristimulus(withBands(constant(0), {{17, 1.0}})), 4.207, 9.650, 0.085);
  expectTristimulus(tristimulus(withBands(constant(0), {{35, 1.0}}), "A", "2"), 0.029, 0.010, 0.0);
  expectTristimulus(tristimulus(withBands(constant(0), {{0, 1.0}}), "D65", "10"), 0.0, 0.0, -0.002);
  // Negative reflectance counts as a value and enters with its sign.
  expectTristimulus(tristimulus(withBands(constant(0), {{3, -0.5}})), -0.117, -0.003, -0.5565);
}

// X, Y and Z are SumProduct of the spectrum with the pair's three lists, exactly, for every pair.
TEST(Tristimulus, EqualsSumProductOfEachWeightList) {
  QList<double> spectrum;
  for (int i = 0; i < 36; ++i) spectrum.append(0.013 + 0.97 * ((i * 7919) % 36) / 35.0);
  spectrum = withBands(spectrum, {{1, kNoValue}, {8, kNaN}, {12, -0.04}, {30, 0}});
  for (const NamedWeightingTable& entry : kWeightingTables) {
    SCOPED_TRACE(std::string(entry.illuminant) + "/" + entry.observer);
    const Tristimulus result = tristimulus(spectrum, entry.illuminant, entry.observer);
    EXPECT_EQ(result.X, SumProduct(spectrum, entry.weights.X));
    EXPECT_EQ(result.Y, SumProduct(spectrum, entry.weights.Y));
    EXPECT_EQ(result.Z, SumProduct(spectrum, entry.weights.Z));
  }
}

TEST(Tristimulus, UnusableSpectraGiveNoValueWhateverTheNames) {
  const std::pair<const char*, QList<double>> spectra[] = {
      {"36 zeros", constant(0)},
      {"36 negative zeros", constant(-0.0)},
      {"36 NaN", constant(kNaN)},
      {"zeros and NaN", withBands(constant(0), {{4, kNaN}, {9, -0.0}})},
      {"35 values", constant(1, 35)},
      {"37 values", constant(1, 37)},
      {"empty", {}},
  };
  const std::pair<const char*, const char*> names[] = {{"D50", "2"}, {"F12", "10"}, {"Q", "7"}, {"", ""}};
  for (const auto& [label, spectrum] : spectra)
    for (const auto& [illuminant, observer] : names) {
      SCOPED_TRACE(std::string(label) + " under " + illuminant + "/" + observer);
      const Tristimulus result = tristimulus(spectrum, illuminant, observer);
      EXPECT_EQ(result.X, kNoValue);
      EXPECT_EQ(result.Y, kNoValue);
      EXPECT_EQ(result.Z, kNoValue);
    }
}

TEST(Tristimulus, NoValueAndNaNBandsAreLeftOut) {
  const Tristimulus gaps = tristimulus(withBands(constant(0.5), {{5, kNoValue}, {20, kNaN}}), "F7", "10");
  const Tristimulus zeros = tristimulus(withBands(constant(0.5), {{5, 0}, {20, 0}}), "F7", "10");
  EXPECT_EQ(gaps.X, zeros.X);
  EXPECT_EQ(gaps.Y, zeros.Y);
  EXPECT_EQ(gaps.Z, zeros.Z);

  // Nothing left to weigh sums to 0, with or without a table for the names.
  const QList<double> nothingToWeigh = withBands(constant(0), {{3, kNoValue}, {4, kNaN}});
  expectTristimulus(tristimulus(nothingToWeigh), 0, 0, 0);
  expectTristimulus(tristimulus(constant(kNoValue)), 0, 0, 0);
  expectTristimulus(tristimulus(withBands(constant(kNoValue), {{7, kNaN}}), "ID65", "3"), 0, 0, 0);
}

TEST(Tristimulus, NamesWithoutATableRaiseAndLeaveTheOutputs) {
  const std::pair<const char*, const char*> names[] = {
      {"", ""}, {"B", "2"}, {"E", "10"}, {"ID50", "2"}, {"D50", "3"}, {"D50", ""}, {"F13", "10"}};
  // The only valued band is the last one: the sums still need the weights there.
  const QList<double> spectra[] = {constant(0.5), withBands(constant(kNoValue), {{35, 0.2}})};
  for (const QList<double>& spectrum : spectra)
    for (const auto& [illuminant, observer] : names) {
      SCOPED_TRACE(std::string(illuminant) + "/" + observer);
      Tristimulus result;
      EXPECT_THROW(Spectral_ISO_Tristimulus_XYZ(spectrum, result.X, result.Y, result.Z, illuminant, observer),
                   OutOfBoundsException);
      EXPECT_EQ(result.X, kUntouched);
      EXPECT_EQ(result.Y, kUntouched);
      EXPECT_EQ(result.Z, kUntouched);
    }
}

TEST(Tristimulus, NamesIgnoreLetterCase) {
  const QList<double> spectrum = withBands(constant(0.3), {{10, 0.9}, {25, 0.1}});
  const Tristimulus upper = tristimulus(spectrum, "F11", "10");
  const Tristimulus lower = tristimulus(spectrum, "f11", "10");
  EXPECT_EQ(lower.X, upper.X);
  EXPECT_EQ(lower.Y, upper.Y);
  EXPECT_EQ(lower.Z, upper.Z);
  expectTristimulus(tristimulus(withBands(constant(0), {{17, 1.0}}), "d50", "2"), 4.207, 9.650, 0.085);
}

// Outputs that alias the caller's spectrum must not feed the later sums.
TEST(Tristimulus, SumsReadTheSpectrumAsItWasPassed) {
  QList<double> spectrum = constant(1.0);
  Spectral_ISO_Tristimulus_XYZ(spectrum, spectrum[0], spectrum[1], spectrum[2], "D50", "2");
  EXPECT_NEAR(spectrum[0], 96.410, 1e-9);
  EXPECT_NEAR(spectrum[1], 99.994, 1e-9);
  EXPECT_NEAR(spectrum[2], 82.518, 1e-9);
  for (qsizetype i = 3; i < spectrum.size(); ++i) EXPECT_EQ(spectrum[i], 1.0);
}
