/*
 * Checks how aims are moved to the substrate that was actually measured. AdaptLab() rescales an
 * aim in XYZ by the ratio of two substrates, AdaptNeutral() combines a given lightness with a
 * share of the substrate's shade, and ApplySCCA() treats a patch according to its type. Expected
 * values are rebuilt with the Lab and XYZ conversions or worked out by hand.
 */
#include <gtest/gtest.h>

#include "colour/T7NCMProfiles.h"
#include "model/PatchDefinitionTestSupport.h"
#include "platform/Errors.h"

using PD = ColorBarPatchDefinition;

namespace {

void expectSameLab(const CMLab& actual, const CMLab& expected, double tolerance) {
  EXPECT_NEAR(actual.L(), expected.L(), tolerance);
  EXPECT_NEAR(actual.a(), expected.a(), tolerance);
  EXPECT_NEAR(actual.b(), expected.b(), tolerance);
}

}  // namespace

TEST_F(PatchDefinitionTest, AdaptLabScalesTheAimByTheSubstrates) {
  const auto aim = lab(55, -37, -50);
  const auto reference = lab(95, 0, -2);
  const auto warmer = lab(92, 1, 4);

  // Equal substrates leave the aim where it was, up to the two conversions.
  const auto same = PD::AdaptLab(aim, reference, reference, nullptr);
  // The trip through XYZ and back costs some precision, hence 1e-4 here against 1e-9 where both
  // sides are calculated the same way.
  expectSameLab(*same, *aim, 1e-4);
  EXPECT_EQ(same->Illuminant(), "D50");
  EXPECT_EQ(same->Observer(), "2");

  // A black whose X is not negative anchors at 0, like no black at all: A × M / R per channel.
  const auto plain = PD::AdaptLab(aim, reference, warmer, nullptr);
  expectSameLab(*PD::AdaptLab(aim, reference, warmer, lab(20, 0, 0)), *plain, 1e-12);
  const QList<double> A = T7NCM::Lab2XYZ(55, -37, -50), R = T7NCM::Lab2XYZ(95, 0, -2), M = T7NCM::Lab2XYZ(92, 1, 4);
  const QList<double> scaled = T7NCM::XYZ2Lab(A[0] * M[0] / R[0], A[1] * M[1] / R[1], A[2] * M[2] / R[2]);
  expectSameLab(*plain, CMLab(scaled[0], scaled[1], scaled[2], "D50", "2"), 1e-9);
  // The measured paper is darker, L 92 against 95, and takes the aim down with it.
  EXPECT_LT(plain->L(), aim->L());

  // A black with negative X anchors every channel there.
  const auto black = lab(1, -40, 0);
  // X of the black serves as anchor for all three channels. It is negative because 17/116 − 40/500
  // ≈ 0.067 falls below 16/116 ≈ 0.138, where the linear part of the Lab formula crosses zero.
  const double k = T7NCM::Lab2XYZ(1, -40, 0)[0];
  ASSERT_LT(k, 0);
  QList<double> anchored;
  // The ratio is taken on distances from k, so a channel equal to k stays there; with k = 0 this
  // is the plain A × M / R.
  for (int c = 0; c < 3; ++c) anchored << k + (A[c] - k) * (M[c] - k) / (R[c] - k);
  const QList<double> expected = T7NCM::XYZ2Lab(anchored[0], anchored[1], anchored[2]);
  expectSameLab(*PD::AdaptLab(aim, reference, warmer, black), CMLab(expected[0], expected[1], expected[2], "D50", "2"),
                1e-9);
}

TEST_F(PatchDefinitionTest, AdaptLabKeepsTheAimWhereItCannotDivide) {
  auto aim = std::make_shared<CMLab>(55, -37, -50, "D65", "10");
  // The reference is 0 in each channel and cannot be divided by, so the aim's coordinates come
  // back in a new object. It says D50 although the aim says D65: the numbers are relabelled, not
  // converted.
  const auto kept = PD::AdaptLab(aim, lab(0, 0, 0), lab(92, 1, 4), nullptr);  // reference X at the anchor 0
  EXPECT_NE(kept, aim);
  EXPECT_EQ(kept->GetCoordinates(), aim->GetCoordinates());
  EXPECT_EQ(kept->Illuminant(), "D50");

  // The aim and both substrates are required, while the black may be null, as the calls above
  // show.
  EXPECT_THROW(PD::AdaptLab(nullptr, lab(95, 0, 0), lab(95, 0, 0), nullptr), NilObjectException);
  EXPECT_THROW(PD::AdaptLab(aim, nullptr, lab(95, 0, 0), nullptr), NilObjectException);
  EXPECT_THROW(PD::AdaptLab(aim, lab(95, 0, 0), nullptr, nullptr), NilObjectException);
}

TEST(PatchDefinitionSCCA, AdaptNeutralTakesLightnessAndScaledSubstrateShade) {
  const auto own = std::make_shared<CMLab>(48, 3, 3, "D65", "10");
  const auto substrate = std::make_shared<CMLab>(93, 2, 6, "D50", "2");
  // The shade is the substrate's a and b times (1 − cyan / 100): at 50 that is (2, 6) × 0.5 = (1,
  // 3). At 150 the factor is −0.5 and gives (−1, −3), as the cyan value is not limited to 100. The
  // first Lab's own a and b of 3 play no part.
  const struct {
    double cyan, a, b;
  } cases[] = {{100, 0, 0}, {0, 2, 6}, {50, 1, 3}, {150, -1, -3}};
  for (const auto& c : cases) {
    const auto adapted = PD::AdaptNeutral(own, substrate, c.cyan);
    EXPECT_EQ(adapted->L(), 48);
    EXPECT_DOUBLE_EQ(adapted->a(), c.a);
    EXPECT_DOUBLE_EQ(adapted->b(), c.b);
    EXPECT_EQ(adapted->Illuminant(), "D50");
  }
  EXPECT_THROW(PD::AdaptNeutral(nullptr, substrate, 50), NilObjectException);
}

TEST_F(PatchDefinitionTest, ApplySCCAReplacesProcessAimsByRole) {
  const auto reference = lab(95, 0, -2);
  const auto measuredPaper = lab(92, 1, 4);

  auto substrate = patchOf(Types::Substrate);
  substrate->setReferenceValue(paper());
  substrate->ApplySCCA(reference, measuredPaper, nullptr);
  EXPECT_TRUE(substrate->isAdapted);
  EXPECT_FALSE(substrate->ReferenceValue());
  ASSERT_TRUE(substrate->ProcessLab);
  // The patch takes over the coordinates of the measured paper but holds them in an object of its
  // own, so the two do not share later changes.
  EXPECT_NE(substrate->ProcessLab, measuredPaper);
  EXPECT_EQ(substrate->ProcessLab->GetCoordinates(), measuredPaper->GetCoordinates());

  auto spot = patchOf(Types::Spot);
  const auto spotReference = cyan(1);
  spot->setReferenceValue(spotReference);
  spot->ApplySCCA(reference, measuredPaper, nullptr);
  // A spot keeps its spectral reference, and the flag stays false to say that nothing was adapted.
  EXPECT_EQ(spot->ReferenceValue(), spotReference);
  EXPECT_FALSE(spot->isAdapted);

  auto primary = patchOf(Types::Primary);
  primary->ProcessValue = std::make_shared<CMCMYK>(100, 0, 0, 0);
  const auto aim = lab(55, -37, -50);
  primary->ProcessLab = aim;
  primary->setReferenceValue(cyan(1));
  primary->ApplySCCA(reference, measuredPaper, nullptr);
  // The spectral reference is dropped and the adapted ProcessLab remains as the aim.
  EXPECT_FALSE(primary->ReferenceValue());
  EXPECT_TRUE(primary->isAdapted);
  EXPECT_EQ(primary->ProcessLab->GetCoordinates(), PD::AdaptLab(aim, reference, measuredPaper, nullptr)->GetCoordinates());

  auto grey = patchOf(Types::Gray);
  grey->ProcessValue = std::make_shared<CMCMYK>(50, 40, 40, 0);
  grey->ProcessLab = lab(60, 0, 0);
  // A grey takes its lightness from its own sample, so the call throws while there is none; the
  // same patch adapts once a sample is stored.
  EXPECT_THROW(grey->ApplySCCA(reference, measuredPaper, nullptr), NilObjectException);
  const auto greySample = cyan(0.2);
  grey->setSampleValue(greySample);
  grey->ApplySCCA(reference, measuredPaper, nullptr);
  EXPECT_EQ(grey->ProcessLab->L(), greySample->ToLab()->L());
  // Cyan 50 halves the shade of the paper: (1, 4) × 0.5 = (0.5, 2).
  EXPECT_DOUBLE_EQ(grey->ProcessLab->a(), 0.5);
  EXPECT_DOUBLE_EQ(grey->ProcessLab->b(), 2);
  EXPECT_TRUE(grey->isAdapted);
}
