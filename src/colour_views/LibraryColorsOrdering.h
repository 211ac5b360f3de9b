#pragma once

// How the colour list puts a library's colours in order of their difference from a reference:
// each colour's numbers under the reference's conditions, cheap lower bounds of the differences,
// and the differences worked out only where they can decide the rows on show.

#include <QList>
#include <QString>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <queue>
#include <vector>

#include "colour/CMLab.h"
#include "colour/T7NCMDeltaE.h"
#include "colour_views/LibraryColors.h"

namespace ColourOrdering {

// What of a reference decides which colours compare with it and how: the conditions it was
// taken under.
struct Conditions {
  QString illuminant, observer, mode;
  bool colorimeter;
  bool operator==(const Conditions&) const = default;
};

struct LabNumbers {
  double L, a, b;
  bool operator==(const LabNumbers&) const = default;
};

// A library colour's numbers under the reference's conditions, with its chroma, which the
// lower bounds of the differences need at every reading.
struct Sample {
  LabNumbers lab;
  double chroma;
};

// Numbers the formulas below are sure to turn into a finite difference, rounding included:
// no "no value" mark, nothing that overflows on the way.
inline bool ordinary(const LabNumbers& lab) {
  constexpr double kLargest = 1e6;
  return std::fabs(lab.L) <= kLargest && std::fabs(lab.a) <= kLargest && std::fabs(lab.b) <= kLargest;
}

// Whether each of a list's places is marked, a byte a place: every reading tests the marks of
// every colour, and a packed bit took several instructions to read.
using Marks = std::vector<unsigned char>;

// The samples of a list's colours, by their places in the list, none for a colour not taken
// under the conditions. Every reading bounds the difference of every colour, so the numbers are
// kept side by side, each kind in one run, and whether a colour's numbers are ordinary is
// decided once.
class Samples {
public:
  explicit Samples(size_t count)
      : mLeftOut(count, true), mOrdinary(count, false), mL(count), mA(count), mB(count), mChroma(count) {}

  void set(size_t i, const LabNumbers& lab) {
    mLeftOut[i] = false;
    mOrdinary[i] = ordinary(lab);
    mL[i] = lab.L, mA[i] = lab.a, mB[i] = lab.b, mChroma[i] = std::hypot(lab.a, lab.b);
  }
  size_t size() const { return mLeftOut.size(); }
  // For each place whether it has no sample, for an answer to copy at every reading.
  const Marks& leftOut() const { return mLeftOut; }
  // Never for a place without a sample.
  bool isOrdinary(size_t i) const { return mOrdinary[i]; }
  LabNumbers lab(size_t i) const { return {mL[i], mA[i], mB[i]}; }
  Sample operator[](size_t i) const { return {lab(i), mChroma[i]}; }
  // Each kind of number of every place in one run; 0 for a place without a sample.
  const double* L() const { return mL.data(); }
  const double* a() const { return mA.data(); }
  const double* b() const { return mB.data(); }
  const double* chroma() const { return mChroma.data(); }

private:
  Marks mLeftOut, mOrdinary;
  std::vector<double> mL, mA, mB, mChroma;
};

// Cheap lower bounds of the squared difference, so that a fill works out exactly only the
// colours that can be among the rows it shows first. Both formulas weigh the hue and chroma
// differences by factors that the sum (Δa² + Δb²) bounds from below:
// - CIEDE2000: ΔC'² + ΔH'² = (1+G)²Δa² + Δb² ≥ Δa² + Δb²; S_H ≤ S_C ≤ 1 + 0.045 · 1.5 · (C1+C2)/2,
//   since C' ≤ 1.5 C; S_L ≤ 1 + 0.015 |L̄-50|; and the rotation term takes at most √3/2 of
//   c² + h², since |R_T| ≤ 2 sin 60°.
// - CMC l:c (2:1), weighted by the reference: ΔC² + ΔH² ≥ Δa² + Δb² and S_H ≤ S_C.
// The bounds are then lowered by a thousandth against rounding.
class SquaredBound {
public:
  // No bound (every colour worked out) for other formulas or a reference out of the ordinary.
  SquaredBound(T7NCM::LabFormula formula, const LabNumbers& reference);

  // For every place, at most the squared difference the formula gives for its sample;
  // -infinity when unknown. Every reading bounds every colour, so all are bounded in one sweep
  // without a branch, and those out of the ordinary are marked after.
  std::vector<double> cheap(const Samples& samples) const;

  // A closer bound, for the colours the cheap one (given) lets through, where its square roots
  // cost less than the differences they spare. For CIEDE2000: G, C', ΔC', S_L and S_C as the
  // formula has them; ΔH'² = (a1' - a2')² + Δb² - ΔC'² (the law of cosines); S_H ≤ 1 + 0.015 · 1.6 · C̄', since
  // T stays under 1.58 at every hue; and the rotation term takes at most sin 60° · R_C / 2 of
  // c² + h², or next to nothing when both colours have b ≥ 0: their mean hue then lies within 0°
  // to 180°, where Δθ stays under 2·10⁻⁵° (it is 30° only at the blue hue 275°). Lowered by a
  // thousandth against rounding as the cheap one.
  double closer(const Samples& samples, size_t i, double cheap) const;

private:
  static constexpr double kRounding = 0.999;
  enum class Kind { None, Cie2000, Cmc };
  Kind mKind = Kind::None;
  LabNumbers mReference;
  double mChroma = 0;
  double mLightnessWeight = 0, mChromaticWeight = 0;
};

// The `count` smallest differences found, for the squared difference that the nearest cannot
// exceed; a negative difference (a formula without one gives -1) bounds nothing. Also keeps the
// `count` smallest bounds of a sweep.
class NearestFound {
public:
  explicit NearestFound(size_t count) : mCount(count) {}

  // A difference left out (NaN) takes no place.
  void add(double difference) {
    if (std::isnan(difference)) return;
    if (mLargest.size() < mCount) {
      mLargest.push(difference);
    } else if (difference < mLargest.top()) {
      mLargest.pop();
      mLargest.push(difference);
    }
  }
  // The largest of the `count` smallest; infinity until `count` are found.
  double largest() const {
    return mLargest.size() < mCount ? std::numeric_limits<double>::infinity() : mLargest.top();
  }
  // What the squared difference of a colour among them cannot exceed: infinity until `count`
  // differences are found.
  double reach() const {
    if (mLargest.size() < mCount || mLargest.top() < 0) return std::numeric_limits<double>::infinity();
    return mLargest.top() * mLargest.top();
  }

private:
  size_t mCount;
  std::priority_queue<double> mLargest;
};

// A number of a colour with its place in the list, ranked by the number and then by the place:
// the colours put in order by their differences or bounds. Neither is ever NaN here, so two
// plain comparisons rank them, which costs a good deal less than the ordering of a pair.
struct Ranked {
  double value;
  size_t place;
  bool operator<(const Ranked& other) const {
    return value < other.value || (value == other.value && place < other.place);
  }
};

}  // namespace ColourOrdering

// Every colour's difference from one reference by one formula, each worked out when first
// needed: a fill needs only those that can stand among the rows it shows first, and the rows
// past them are put in order later.
class LibraryColors::DifferencesAnswer {
public:
  using LabNumbers = ColourOrdering::LabNumbers;
  using Samples = ColourOrdering::Samples;
  using SharedSamples = std::shared_ptr<const Samples>;

  DifferencesAnswer(const QList<Colour>& colours, const LabNumbers& reference, T7NCM::DeltaETypes type,
                    SharedSamples samples)
      : mColours(colours), mReference(reference), mType(type), mFormula(T7NCM::labFormula(type)),
        mSamples(std::move(samples)),
        mBound(mFormula, reference), mDifferences(mSamples->size(), std::numeric_limits<double>::quiet_NaN()),
        mKnown(mSamples->leftOut()) {}  // left out: NaN

  // The colour's difference, NaN for one left out.
  double at(size_t i);
  bool known(size_t i) const { return mKnown[i]; }
  // The difference of a colour known to be worked out, NaN for one left out; a keystroke asks
  // this of every colour, without the work of `at`.
  double knownAt(size_t i) const { return mDifferences[i]; }
  // Whether the colour is worked out and has no difference.
  bool leftOut(size_t i) const { return mKnown[i] && std::isnan(mDifferences[i]); }

  // Works out at least every colour of `places` that can be among its `nearest` nearest. The
  // colours are taken by their cheap bounds, smallest first, and each is worked out unless its
  // closer bound exceeds the `nearest`-th smallest difference found so far; once a cheap bound
  // exceeds that, none left can come nearer. Those of an equal difference are worked out too, so
  // the list place still breaks ties exactly. Held against the nearest found so far, the bounds
  // let through a sixth of the colours of a large Lab library that they let through when held
  // against the differences of the `nearest` smallest cheap bounds alone. The nearest found only
  // come nearer, so a colour whose cheap bound exceeds them once is dropped for good: after the
  // first round a few hundred colours are left to put in order, not all of them.
  void workOutNearest(const std::vector<size_t>& places, size_t nearest);

  // Whether this answers for the samples (a list's colours under one set of conditions), the
  // reference's numbers and the formula.
  bool answers(const SharedSamples& samples, const LabNumbers& reference, T7NCM::DeltaETypes type) const {
    return mSamples == samples && mReference == reference && mType == type;
  }

private:
  // Every place's cheap bound, worked out at the first ordering: the keystrokes that follow a
  // reading order against the same bounds.
  const std::vector<double>& cheapBounds() {
    if (!mCheapBounds) mCheapBounds = mBound.cheap(*mSamples);
    return *mCheapBounds;
  }

  QList<Colour> mColours;
  LabNumbers mReference;
  T7NCM::DeltaETypes mType;
  T7NCM::LabFormula mFormula;
  SharedSamples mSamples;
  ColourOrdering::SquaredBound mBound;
  std::vector<double> mDifferences;
  ColourOrdering::Marks mKnown;
  std::optional<std::vector<double>> mCheapBounds;
};

// What a list worked out for its last ordered fill. Readings follow one another under the same
// conditions, and a search keystroke asks again for the same reading, list and formula, so each
// list keeps its own answers: the lookup's server list, refilled before the local one at every
// reading, must not make the local list work everything out afresh. The list copy held keeps its
// identity, and a changed list is a new one.
class LibraryColors::Differences {
public:
  using SharedSamples = DifferencesAnswer::SharedSamples;
  using Conditions = ColourOrdering::Conditions;

  std::shared_ptr<DifferencesAnswer> to(const CMLab& reference, const QList<Colour>& colours, T7NCM::DeltaETypes type);

  void prepare(const CMLab& reference, const QList<Colour>& colours) { samplesUnder(reference, colours); }

private:
  struct SamplesAnswer {
    QList<Colour> colours;
    Conditions conditions;
    SharedSamples samples;
  };

  static Conditions conditionsOf(const CMLab& reference) {
    return {reference.Illuminant(), reference.Observer(), reference.MeasurementMode, reference.Colorimeter};
  }
  static bool sameList(const QList<Colour>& kept, const QList<Colour>& asked) {
    return kept.constData() == asked.constData() && kept.size() == asked.size();
  }

  // Every colour's Lab value under the reference's conditions, none for one that was not taken
  // under them.
  SharedSamples samplesUnder(const CMLab& reference, const QList<Colour>& colours);

  std::optional<SamplesAnswer> mSamples;
  std::shared_ptr<DifferencesAnswer> mAnswer;
};
