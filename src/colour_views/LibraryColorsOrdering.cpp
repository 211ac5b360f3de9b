#include "colour_views/LibraryColorsOrdering.h"

#include <QDebug>
#include <algorithm>

#include "colour/cmSpectral.h"

using namespace ColourOrdering;

namespace {

bool sameText(const QString& first, const QString& second) { return first.compare(second, Qt::CaseInsensitive) == 0; }

// The colour's Lab value under the reference's conditions, or nothing when the colour was not
// taken under them (a colorimeter's reference accepts any measurement condition) or is neither
// a Lab nor a spectral value.
std::shared_ptr<CMLab> sampleUnder(const CMLab& reference, const std::shared_ptr<CMColor>& colour) {
  const auto sameCondition = [&](const QString& mode) {
    return reference.Colorimeter || sameText(mode, reference.MeasurementMode);
  };
  if (const auto lab = std::dynamic_pointer_cast<CMLab>(colour)) {
    const bool sameLight =
        sameText(lab->Illuminant(), reference.Illuminant()) && sameText(lab->Observer(), reference.Observer());
    return sameLight && sameCondition(lab->MeasurementMode) ? lab : nullptr;
  }
  if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour)) {
    if (!sameCondition(spectral->MeasurementMode)) return nullptr;
    return spectral->ToLab(reference.Illuminant(), reference.Observer());
  }
  return nullptr;
}

// Sets bounds[i] to bound(L[i], a[i], b[i], chroma[i]) for every i under count, several places
// at once. At -O2 the compiler does that only for a loop whose count is a whole number of its
// vectors over runs it is told never overlap: so the places go in blocks of a fixed count, and
// the few past the last block one by one, by the very same operations (the same bits).
template <typename Bound>
void boundEach(const double* __restrict L, const double* __restrict a, const double* __restrict b,
               const double* __restrict chroma, double* __restrict bounds, size_t count, const Bound& bound) {
  constexpr size_t kBlock = 8;
  const size_t blocks = count / kBlock;
  for (size_t block = 0; block < blocks; ++block)
    for (size_t i = block * kBlock; i < (block + 1) * kBlock; ++i) bounds[i] = bound(L[i], a[i], b[i], chroma[i]);
  for (size_t i = blocks * kBlock; i < count; ++i) bounds[i] = bound(L[i], a[i], b[i], chroma[i]);
}

}  // namespace

namespace ColourOrdering {

SquaredBound::SquaredBound(T7NCM::LabFormula formula, const LabNumbers& reference) : mReference(reference) {
  if (!ordinary(reference)) return;
  mChroma = std::hypot(reference.a, reference.b);
  if (formula == &T7NCM::dE2000) {
    mKind = Kind::Cie2000;
  } else if (formula == &T7NCM::dECMC21) {
    mKind = Kind::Cmc;
    constexpr double l = 2;
    const double S_L = reference.L < 16.0 ? 0.511 : 0.040975 * reference.L / (1.0 + 0.01765 * reference.L);
    const double S_C = 0.0638 * mChroma / (1.0 + 0.0131 * mChroma) + 0.638;
    mLightnessWeight = 1 / ((l * S_L) * (l * S_L));
    mChromaticWeight = 1 / (S_C * S_C);
  }
}

std::vector<double> SquaredBound::cheap(const Samples& samples) const {
  constexpr double kUnknown = -std::numeric_limits<double>::infinity();
  if (mKind == Kind::None) return std::vector<double>(samples.size(), kUnknown);
  std::vector<double> bounds(samples.size());
  const LabNumbers reference = mReference;
  if (mKind == Kind::Cmc) {
    const double lightnessWeight = mLightnessWeight, chromaticWeight = mChromaticWeight;
    boundEach(samples.L(), samples.a(), samples.b(), samples.chroma(), bounds.data(), bounds.size(),
              [=](double L, double a, double b, double) {
                const double dL = L - reference.L;
                const double chromatic = (a - reference.a) * (a - reference.a) + (b - reference.b) * (b - reference.b);
                return kRounding * (dL * dL * lightnessWeight + chromatic * chromaticWeight);
              });
  } else {
    const double referenceChroma = mChroma;
    boundEach(samples.L(), samples.a(), samples.b(), samples.chroma(), bounds.data(), bounds.size(),
              [=](double L, double a, double b, double chroma) {
                constexpr double kUnrotated = 1 - 0.8660254038;  // 1 - sin 60°
                const double dL = L - reference.L;
                const double chromatic = (a - reference.a) * (a - reference.a) + (b - reference.b) * (b - reference.b);
                const double S_L = 1 + 0.015 * std::fabs((L + reference.L) / 2 - 50);
                const double S_C = 1 + 0.03375 * (referenceChroma + chroma);
                // One division rather than two.
                const double S_L2 = S_L * S_L, S_C2 = S_C * S_C;
                return kRounding * (dL * dL * S_C2 + kUnrotated * chromatic * S_L2) / (S_L2 * S_C2);
              });
  }
  for (size_t i = 0; i < bounds.size(); ++i)
    if (!samples.isOrdinary(i)) bounds[i] = kUnknown;
  return bounds;
}

double SquaredBound::closer(const Samples& samples, size_t i, double cheap) const {
  if (mKind != Kind::Cie2000 || !samples.isOrdinary(i)) return cheap;
  const Sample sample = samples[i];
  constexpr double pow25_7 = 6103515625.0;
  const auto pow7 = [](double x) { return x * x * x * x * x * x * x; };
  const double C_bar7 = pow7((mChroma + sample.chroma) / 2);
  const double G = (1 - std::sqrt(C_bar7 / (C_bar7 + pow25_7))) / 2;
  const double a1_p = mReference.a * (1 + G), a2_p = sample.lab.a * (1 + G);
  const double C1_p = std::sqrt(a1_p * a1_p + mReference.b * mReference.b);
  const double C2_p = std::sqrt(a2_p * a2_p + sample.lab.b * sample.lab.b);
  const double C_bar_p = (C1_p + C2_p) / 2;
  const double L_bar_50 = (mReference.L + sample.lab.L) / 2 - 50;
  const double S_L = 1 + 0.015 * L_bar_50 * L_bar_50 / std::sqrt(20 + L_bar_50 * L_bar_50);
  const double S_C = 1 + 0.045 * C_bar_p;
  const double S_H = 1 + 0.015 * 1.6 * C_bar_p;
  const double C_bar_p7 = pow7(C_bar_p);
  const double R_C = 2 * std::sqrt(C_bar_p7 / (C_bar_p7 + pow25_7));
  const double turn = mReference.b >= 0 && sample.lab.b >= 0 ? 1e-6 : 0.8660254038;  // at least |sin 2Δθ|
  const double delta_L_p = sample.lab.L - mReference.L, delta_b = sample.lab.b - mReference.b;
  const double delta_C_p = C2_p - C1_p;
  const double delta_H_p2 =
      std::max(0.0, (a2_p - a1_p) * (a2_p - a1_p) + delta_b * delta_b - delta_C_p * delta_C_p);
  const double chromatic = delta_C_p * delta_C_p / (S_C * S_C) + delta_H_p2 / (S_H * S_H);
  return kRounding * (delta_L_p * delta_L_p / (S_L * S_L) + (1 - turn * R_C / 2) * chromatic);
}

}  // namespace ColourOrdering

double LibraryColors::DifferencesAnswer::at(size_t i) {
  if (mKnown[i]) return mDifferences[i];
  mKnown[i] = true;
  const LabNumbers sample = mSamples->lab(i);
  mDifferences[i] = mFormula ? mFormula(mReference.L, mReference.a, mReference.b, sample.L, sample.a, sample.b) : -1.0;
  if (std::isnan(mDifferences[i]))
    qWarning() << "LibraryColors: left out" << mColours[qsizetype(i)]->name << "- no colour difference";
  return mDifferences[i];
}

void LibraryColors::DifferencesAnswer::workOutNearest(const std::vector<size_t>& places, size_t nearest) {
  if (nearest == 0) return;
  const std::vector<double>& cheap = cheapBounds();
  NearestFound found(nearest);
  const auto workOut = [&](auto first, auto last) {
    std::sort(first, last);
    for (auto candidate = first; candidate != last; ++candidate) {
      // A candidate is a colour not worked out, ranked by its cheap bound.
      const auto [bound, i] = *candidate;
      if (bound > found.reach()) return false;
      if (!(mBound.closer(*mSamples, i, bound) > found.reach())) found.add(at(i));
    }
    return true;
  };
  // The first round takes the colours of the `nearest` smallest cheap bounds (those that tie
  // with the last of them too), gathered in the one sweep that also takes in the differences
  // already worked out: a bound above the `nearest` smallest seen so far cannot be among them.
  NearestFound firstBounds(nearest);
  std::vector<Ranked> firstRound;
  firstRound.reserve(4 * nearest);
  double firstReach = firstBounds.largest();
  double foundLargest = found.largest();
  for (const size_t i : places) {
    if (mKnown[i]) {
      // Only a difference under the largest kept changes what is kept.
      if (mDifferences[i] < foundLargest) {
        found.add(mDifferences[i]);
        foundLargest = found.largest();
      }
      continue;
    }
    const double bound = cheap[i];
    if (bound > firstReach) continue;
    firstRound.push_back({bound, i});
    // Only a bound under the largest kept changes what is kept.
    if (bound < firstReach) {
      firstBounds.add(bound);
      firstReach = firstBounds.largest();
    }
  }
  std::erase_if(firstRound, [&](const Ranked& candidate) { return candidate.value > firstReach; });
  // No colour gathered: every one of `places` is worked out (the first not worked out is
  // always gathered).
  if (firstRound.empty() || !workOut(firstRound.begin(), firstRound.end())) return;
  // Later rounds take those past the first whose cheap bound still reaches under the nearest
  // found, and grow in size, each round's colours put in order of their bounds; after each
  // round those whose cheap bound no longer reaches are dropped.
  std::vector<Ranked> pending;
  const double reach = found.reach();
  for (const size_t i : places)
    if (!mKnown[i] && cheap[i] > firstReach && !(cheap[i] > reach)) pending.push_back({cheap[i], i});
  auto rest = pending.begin(), end = pending.end();
  for (size_t round = nearest; rest != end; round *= 2) {
    const auto last = rest + std::min(qsizetype(round), qsizetype(end - rest));
    if (last != end) std::nth_element(rest, last - 1, end);
    if (!workOut(rest, last)) return;
    rest = last;
    end = std::partition(rest, end, [&](const Ranked& candidate) { return !(candidate.value > found.reach()); });
  }
}

std::shared_ptr<LibraryColors::DifferencesAnswer> LibraryColors::Differences::to(const CMLab& reference, const QList<Colour>& colours,
                                                                               T7NCM::DeltaETypes type) {
  const LabNumbers value{reference.L(), reference.a(), reference.b()};
  const SharedSamples samples = samplesUnder(reference, colours);
  if (!mAnswer || !mAnswer->answers(samples, value, type))
    mAnswer = std::make_shared<DifferencesAnswer>(colours, value, type, samples);
  return mAnswer;
}

LibraryColors::Differences::SharedSamples LibraryColors::Differences::samplesUnder(const CMLab& reference,
                                                                                  const QList<Colour>& colours) {
  const Conditions asked = conditionsOf(reference);
  if (mSamples && sameList(mSamples->colours, colours) && mSamples->conditions == asked) return mSamples->samples;

  auto samples = std::make_shared<Samples>(size_t(colours.size()));
  for (qsizetype i = 0; i < colours.size(); ++i) {
    const Colour& colour = colours[i];
    if (!colour) continue;
    try {
      if (const std::shared_ptr<CMLab> lab = sampleUnder(reference, colour))
        samples->set(size_t(i), {lab->L(), lab->a(), lab->b()});
    } catch (const std::exception& failure) {
      qWarning() << "LibraryColors: left out" << colour->name << "-" << failure.what();
    }
  }
  mSamples = SamplesAnswer{colours, asked, std::move(samples)};
  return mSamples->samples;
}
