/*
 * Checks a set that holds spectra by shared pointer and finds them by measurement condition. A
 * list is sorted by condition and may not contain null, whereas a single spectrum is kept as it
 * comes. A lookup answers with the held object itself or with null, and never falls back to
 * another condition.
 */
#include <gtest/gtest.h>

#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "platform/Errors.h"

namespace {

// 36 equal reflectances; a different level tells apart two spectra of the same condition.
std::shared_ptr<cmSpectral> spectrum(const QString& condition, double level = 0.5) {
  return std::make_shared<cmSpectral>(QList<double>(36, level), condition);
}

}  // namespace

TEST(SpectralSet, SpectraAreOrderedByConditionAndHeldNotCopied) {
  const auto m2 = spectrum("M2"), m0 = spectrum("M0"), m1 = spectrum("M1");
  const cmSpectralSet set(QList<std::shared_ptr<cmSpectral>>{m2, m0, m1});
  ASSERT_EQ(set.Values.size(), 3);
  // Comparing shared pointers compares addresses, so this proves both the order and that the set
  // did not copy.
  EXPECT_EQ(set.Values[0], m0);
  EXPECT_EQ(set.Values[1], m1);
  EXPECT_EQ(set.Values[2], m2);
  EXPECT_EQ(set.getSpectralValueFor("M1"), m1);
  EXPECT_FALSE(set.HardwareDriven);
}

TEST(SpectralSet, LookupHasNoFallback) {
  const auto m1 = spectrum("M1");
  const cmSpectralSet set(m1);
  EXPECT_FALSE(set.hasMCondition("M0"));
  EXPECT_EQ(set.getSpectralValueFor("M0"), nullptr);
  EXPECT_TRUE(set.hasMCondition("M1"));
  EXPECT_EQ(set.getSpectralValueFor("M1"), m1);
}

TEST(SpectralSet, FirstOfTwoSpectraWithTheSameConditionWins) {
  const auto first = spectrum("M0", 0.2), second = spectrum("M0", 0.3);
  const cmSpectralSet set(QList<std::shared_ptr<cmSpectral>>{first, second});
  // Compared with Values[0] and not with first, so the test does not depend on how the sort orders
  // equal conditions.
  EXPECT_EQ(set.getSpectralValueFor("M0"), set.Values[0]);
}

TEST(SpectralSet, SingleSpectrumIsKeptAsGiven) {
  const auto m2 = spectrum("M2");
  const cmSpectralSet set(m2);
  EXPECT_EQ(set.Values, QList<std::shared_ptr<cmSpectral>>{m2});
  // A single null pointer is accepted and counts as one entry, so the lookup has to step over it.
  const cmSpectralSet none{std::shared_ptr<cmSpectral>()};
  EXPECT_EQ(none.Values.size(), 1);
  EXPECT_FALSE(none.hasMCondition("M0"));
}

TEST(SpectralSet, EmptyAndMissingSpectra) {
  const cmSpectralSet empty(QList<std::shared_ptr<cmSpectral>>{});
  EXPECT_TRUE(empty.Values.isEmpty());
  EXPECT_EQ(empty.getSpectralValueFor("M0"), nullptr);
  EXPECT_FALSE(empty.hasMCondition("M2"));
  EXPECT_THROW(cmSpectralSet(QList<std::shared_ptr<cmSpectral>>{spectrum("M0"), nullptr}), NilObjectException);
}
