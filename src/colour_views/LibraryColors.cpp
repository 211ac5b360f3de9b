#include "colour_views/LibraryColors.h"

#include <QDebug>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <queue>
#include <string>
#include <string_view>

#include "colour/CMLab.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/cmSpectral.h"
#include "platform/Errors.h"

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
bool ordinary(const LabNumbers& lab) {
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
  SquaredBound(T7NCM::LabFormula formula, const LabNumbers& reference) : mReference(reference) {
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

  // For every place, at most the squared difference the formula gives for its sample;
  // -infinity when unknown. Every reading bounds every colour, so all are bounded in one sweep
  // without a branch, and those out of the ordinary are marked after.
  std::vector<double> cheap(const Samples& samples) const {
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

  // A closer bound, for the colours the cheap one (given) lets through, where its square roots
  // cost less than the differences they spare. For CIEDE2000: G, C', ΔC', S_L and S_C as the
  // formula has them; ΔH'² = (a1' - a2')² + Δb² - ΔC'² (the law of cosines); S_H ≤ 1 + 0.015 · 1.6 · C̄', since
  // T stays under 1.58 at every hue; and the rotation term takes at most sin 60° · R_C / 2 of
  // c² + h², or next to nothing when both colours have b ≥ 0: their mean hue then lies within 0°
  // to 180°, where Δθ stays under 2·10⁻⁵° (it is 30° only at the blue hue 275°). Lowered by a
  // thousandth against rounding as the cheap one.
  double closer(const Samples& samples, size_t i, double cheap) const {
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

}  // namespace

// Every colour's difference from one reference by one formula, each worked out when first
// needed: a fill needs only those that can stand among the rows it shows first, and the rows
// past them are put in order later.
class LibraryColors::DifferencesAnswer {
public:
  using SharedSamples = std::shared_ptr<const Samples>;

  DifferencesAnswer(const QList<Colour>& colours, const LabNumbers& reference, T7NCM::DeltaETypes type,
                    SharedSamples samples)
      : mColours(colours), mReference(reference), mType(type), mFormula(T7NCM::labFormula(type)),
        mSamples(std::move(samples)),
        mBound(mFormula, reference), mDifferences(mSamples->size(), std::numeric_limits<double>::quiet_NaN()),
        mKnown(mSamples->leftOut()) {}  // left out: NaN

  // The colour's difference, NaN for one left out.
  double at(size_t i) {
    if (mKnown[i]) return mDifferences[i];
    mKnown[i] = true;
    const LabNumbers sample = mSamples->lab(i);
    mDifferences[i] = mFormula ? mFormula(mReference.L, mReference.a, mReference.b, sample.L, sample.a, sample.b) : -1.0;
    if (std::isnan(mDifferences[i]))
      qWarning() << "LibraryColors: left out" << mColours[qsizetype(i)]->name << "- no colour difference";
    return mDifferences[i];
  }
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
  void workOutNearest(const std::vector<size_t>& places, size_t nearest) {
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
  SquaredBound mBound;
  std::vector<double> mDifferences;
  Marks mKnown;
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

  std::shared_ptr<DifferencesAnswer> to(const CMLab& reference, const QList<Colour>& colours, T7NCM::DeltaETypes type) {
    const LabNumbers value{reference.L(), reference.a(), reference.b()};
    const SharedSamples samples = samplesUnder(reference, colours);
    if (!mAnswer || !mAnswer->answers(samples, value, type))
      mAnswer = std::make_shared<DifferencesAnswer>(colours, value, type, samples);
    return mAnswer;
  }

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
  SharedSamples samplesUnder(const CMLab& reference, const QList<Colour>& colours) {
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

  std::optional<SamplesAnswer> mSamples;
  std::shared_ptr<DifferencesAnswer> mAnswer;
};

namespace {

// Only for ASCII text, each letter one byte.
std::string loweredAscii(const QString& text) {
  std::string lowered(size_t(text.size()), '\0');
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t letter = text[i].unicode();
    lowered[size_t(i)] = char(letter >= u'A' && letter <= u'Z' ? letter + (u'a' - u'A') : letter);
  }
  return lowered;
}

// A search text as typed, trimmed; lowered too when it is ASCII.
struct SearchKey {
  explicit SearchKey(const QString& typed)
      : text(typed.trimmed()), ascii(QtPrivate::isAscii(QStringView(text))), lowered(ascii ? loweredAscii(text) : std::string()) {}
  QString text;
  bool ascii;
  std::string lowered;
};

}  // namespace

// The names and comments a list searched. Names, comments and search texts are ASCII almost
// always, and between ASCII texts a match that ignores case is a plain match of the texts with
// A-Z lowered, the only ASCII letters that case folding changes. So each colour's name and
// comment are lowered once, when first searched, and a keystroke compares them as they are;
// any other text is matched as Qt folds it, at every keystroke. The lowered texts of all the
// places stand one after another in one run, each ended by a NUL (a key holding one is matched
// as Qt folds it), so that a keystroke searches them all at once and looks at a place only where
// the key stands: matching each name and comment in turn took most of a keystroke.
class LibraryColors::SearchTexts {
public:
  // For each place of the list, whether the key (not blank) stands in the name or comment of
  // its colour, ignoring case; never for a place without a colour.
  const Marks& find(const SearchKey& key, const QList<Colour>& colours) {
    mFound.assign(size_t(colours.size()), false);
    if (!key.ascii || key.lowered.find('\0') != std::string::npos) {
      for (qsizetype i = 0; i < colours.size(); ++i)
        if (colours[i]) mFound[size_t(i)] = foldedFinds(key, *colours[i], true, true);
      return mFound;
    }
    if (!keptFor(colours)) lower(colours);
    const std::string_view all(mLowered);
    size_t place = 0;
    for (size_t at = all.find(key.lowered); at != std::string_view::npos; at = all.find(key.lowered, mStarts[place + 1])) {
      while (mStarts[place + 1] <= at) ++place;
      mFound[place] = true;
    }
    for (const size_t unlowered : mUnlowered)
      if (!mFound[unlowered]) {
        const Searched& searched = mSearched[unlowered];
        mFound[unlowered] = foldedFinds(key, *colours[qsizetype(unlowered)], !searched.name.ascii, !searched.comment.ascii);
      }
    return mFound;
  }

private:
  // A name or comment as last searched. The copy held keeps its buffer alive, so a text that was
  // changed or replaced since cannot share it: that text is lowered again.
  struct Text {
    QString text;
    bool ascii = false;
    bool sameAs(const QString& now) const { return text.constData() == now.constData() && text.size() == now.size(); }
  };
  struct Searched {
    Text name, comment;
  };

  // Whether the key stands in the name or the comment, as Qt folds them.
  static bool foldedFinds(const SearchKey& key, const CMColor& colour, bool inName, bool inComment) {
    return (inName && colour.name.contains(key.text, Qt::CaseInsensitive)) ||
           (inComment && colour.Comment.contains(key.text, Qt::CaseInsensitive));
  }

  // Whether the texts kept are those of the colours now. Each colour lies elsewhere on the heap,
  // so a few colours ahead are asked of the processor before they are looked at: waiting for
  // each in turn took most of a keystroke.
  bool keptFor(const QList<Colour>& colours) const {
    if (mSearched.size() != size_t(colours.size())) return false;
    constexpr qsizetype kFetchAhead = 8;
    for (qsizetype i = 0; i < colours.size(); ++i) {
      if (i + kFetchAhead < colours.size() && colours[i + kFetchAhead]) {
        __builtin_prefetch(&colours[i + kFetchAhead]->name);
        __builtin_prefetch(&colours[i + kFetchAhead]->Comment);
      }
      const Searched& searched = mSearched[size_t(i)];
      const Colour& colour = colours[i];
      if (colour ? !searched.name.sameAs(colour->name) || !searched.comment.sameAs(colour->Comment)
                 : !searched.name.text.isNull() || !searched.comment.text.isNull())
        return false;
    }
    return true;
  }

  // Keeps the texts of the colours and lowers them all again: a changed text is rare, and
  // lowering them all costs about what the first search of a list always did.
  void lower(const QList<Colour>& colours) {
    mSearched.assign(size_t(colours.size()), Searched{});
    mLowered.clear();
    mStarts.assign(1, 0);
    mUnlowered.clear();
    const auto keep = [this](Text& kept, const QString& text) {
      kept = {text, QtPrivate::isAscii(QStringView(text))};
      if (kept.ascii) mLowered += loweredAscii(text);
      mLowered += '\0';
    };
    for (qsizetype i = 0; i < colours.size(); ++i) {
      Searched& searched = mSearched[size_t(i)];
      if (const Colour& colour = colours[i]) {
        keep(searched.name, colour->name);
        keep(searched.comment, colour->Comment);
        if (!searched.name.ascii || !searched.comment.ascii) mUnlowered.push_back(size_t(i));
      }
      mStarts.push_back(mLowered.size());
    }
  }

  std::vector<Searched> mSearched;  // by place
  std::string mLowered;             // the lowered texts of all places, one after another
  std::vector<size_t> mStarts;      // where each place's texts start in mLowered; last, its size
  std::vector<size_t> mUnlowered;   // the places with a text that is not ASCII
  Marks mFound;
};

LibraryColors::LibraryColors(QWidget* parent)
    : OwnerDrawnList(parent), mRows(new Rows(this)), mDifferences(std::make_unique<Differences>()),
      mSearchTexts(std::make_unique<SearchTexts>()) {
  setRows(mRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDefaultRowHeight(90);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { announceSelection(); });
  connect(this, &QAbstractItemView::doubleClicked, this, [this] { announceSelection(); });
}

void LibraryColors::showEvent(QShowEvent* event) {
  OwnerDrawnList::showEvent(event);
  if (!mOpened) {
    mOpened = true;
    emit Opening();
  }
}

LibraryColors::~LibraryColors() = default;

void LibraryColors::announceSelection() { emit ShowColor(getSelectedColor()); }

void LibraryColors::showUpdate() { emit Updated(RowCount()); }

void LibraryColors::addColor(const Colour& colour, bool select) {
  if (!colour) return;
  orderRowsTo(std::numeric_limits<int>::max());
  mListed.append(colour);
  mRows->appendRow(mListed.size() - 1);
  if (select && SelectedRowIndex() < 0) setSelectedRowIndex(0);
  if (pauseUpdates) return;
  announceSelection();
  showUpdate();
  RefreshCell(RowCount() - 1);
}

void LibraryColors::prepareFor(const std::shared_ptr<CMLab>& expected, const QList<Colour>& colours) {
  if (!expected) return;
  const bool pending = mPreparation.has_value();
  mPreparation = Preparation{expected, colours};
  if (pending) return;
  QTimer::singleShot(0, this, [this] {
    if (!mPreparation) return;
    const Preparation preparation = std::move(*mPreparation);
    mPreparation.reset();
    mDifferences->prepare(*preparation.expected, preparation.colours);
  });
}

LibraryColors::Selection LibraryColors::filterAndOrder(const QString& searchText,
                                                       const std::shared_ptr<CMLab>& reference,
                                                       const QList<Colour>& colours, T7NCM::DeltaETypes type,
                                                       size_t ordered) const {
  // Weighted differences have no formula of their own here: those lists order by CIEDE2000.
  if (type == T7NCM::DeltaETypes::EvaluatedOnly || type == T7NCM::DeltaETypes::WeightedLCH)
    type = T7NCM::DeltaETypes::CIE2000;
  Selection kept;
  kept.demethname = T7NCM::DeltaETypeToString(type);
  const std::shared_ptr<DifferencesAnswer> differences =
      reference ? mDifferences->to(*reference, colours, type) : nullptr;
  const SearchKey key(searchText);
  std::vector<size_t>& order = kept.places;
  order.reserve(size_t(colours.size()));
  const Marks* found = key.text.isEmpty() ? nullptr : &mSearchTexts->find(key, colours);
  for (qsizetype i = 0; i < colours.size(); ++i) {
    if (!colours[i] || (found && !(*found)[size_t(i)])) continue;
    if (differences && differences->leftOut(size_t(i))) continue;
    order.push_back(size_t(i));
  }
  kept.ordered = order.size();
  if (differences) {
    if (ordered < order.size()) differences->workOutNearest(order, ordered);
    else
      for (const size_t i : order) differences->at(i);
    // Those worked out now without a difference are left out. The colours not worked out are
    // sure to have one, and follow the rows put in order. The differences worked out are put in
    // order side by side with their places: a keystroke orders 10,000 of them. Those not worked
    // out move up to the front of `order` meanwhile, in the order they stood.
    std::vector<Ranked> known;
    known.reserve(order.size());
    size_t unknown = 0;
    for (const size_t i : order) {
      if (!differences->known(i)) order[unknown++] = i;
      else if (const double difference = differences->knownAt(i); !std::isnan(difference)) known.push_back({difference, i});
    }
    // The place in the list breaks a tie, so the first rows are those a stable sort puts first.
    kept.ordered = std::min(ordered, known.size());
    std::partial_sort(known.begin(), known.begin() + qsizetype(kept.ordered), known.end());
    order.resize(unknown);
    order.insert(order.begin(), known.size(), 0);
    kept.differences.assign(order.size(), std::numeric_limits<double>::quiet_NaN());
    for (size_t row = 0; row < known.size(); ++row) {
      order[row] = known[row].place;
      kept.differences[row] = known[row].value;
    }
    kept.answer = differences;
  }
  return kept;
}

int LibraryColors::rowsOnShow() const {
  constexpr int kFewest = 32;
  return std::max(kFewest, viewport()->height() / std::max(DefaultRowHeight(), 1) + 2);
}

void LibraryColors::AddWIthFilters(const QString& searchText, const std::shared_ptr<CMLab>& reference,
                                   const QList<Colour>& colours, T7NCM::DeltaETypes type) {
  mUnordered.reset();
  // A fill against a reading works out what the readings need; a preparation still waiting
  // would only put other conditions in its place.
  if (reference) mPreparation.reset();
  demethname.clear();
  HasFilter = reference != nullptr;
  std::vector<qsizetype> listed;
  std::vector<Cell> cells;
  try {
    if (searchText.trimmed().isEmpty() && !reference) {
      listed.reserve(size_t(colours.size()));
      for (qsizetype i = 0; i < colours.size(); ++i)
        if (colours[i]) listed.push_back(i);
    } else {
      Selection kept = filterAndOrder(searchText, reference, colours, type, size_t(rowsOnShow()));
      demethname = kept.demethname;
      listed.assign(kept.places.begin(), kept.places.end());
      cells.reserve(kept.differences.size());
      for (const double difference : kept.differences) cells.push_back({difference, true});
      if (kept.ordered < kept.places.size()) {
        mUnordered = Unordered{int(kept.ordered), std::move(kept.answer)};
        QTimer::singleShot(0, this, [this] { orderRowsTo(std::numeric_limits<int>::max()); });
      }
    }
  } catch (...) {
    mRows->removeAllRows();
    throw;
  }
  const int added = int(listed.size());
  mListed = colours;
  mReference = reference;
  if (added > 0 && added == RowCount()) {
    // A reading refills as many rows as the list has: laying 10,000 rows out again took longer
    // than ordering them, so the rows keep their layout. As after a reset, the selection and
    // current row go without a word, so that selecting row 0 below is heard.
    selectionModel()->reset();
    mRows->retagRows(std::move(listed), std::move(cells));
    viewport()->update();
  } else {
    mRows->replaceRows(std::move(listed), std::move(cells));
  }
  // The window hears of every row, as if each had been added alone, unless updates are paused.
  if (!pauseUpdates) {
    for (int rows = 1; rows <= added; ++rows) {
      emit ShowColor(nullptr);
      emit Updated(rows);
    }
  }
  if (RowCount() > 0) setSelectedRowIndex(0);
}

void LibraryColors::orderRowsTo(int row) const {
  if (!mUnordered || row < mUnordered->from) return;
  const Unordered rest = std::move(*mUnordered);
  mUnordered.reset();
  const size_t count = size_t(std::max(RowCount() - rest.from, 0));
  std::vector<size_t> byNearness(count);
  std::iota(byNearness.begin(), byNearness.end(), size_t(0));
  std::vector<qsizetype> places(count);
  std::vector<Cell> cells(count);
  for (size_t i = 0; i < count; ++i) {
    places[i] = mRows->rowTag(rest.from + int(i));
    cells[i] = mRows->cellTag(rest.from + int(i));
    if (std::isnan(cells[i].difference)) cells[i].difference = rest.differences->at(size_t(places[i]));
  }
  std::sort(byNearness.begin(), byNearness.end(), [&](size_t a, size_t b) {
    const double first = cells[a].difference, second = cells[b].difference;
    return first < second || (first == second && places[a] < places[b]);
  });
  for (size_t i = 0; i < count; ++i) {
    mRows->setRowTag(rest.from + int(i), places[byNearness[i]]);
    mRows->setCellTag(rest.from + int(i), cells[byNearness[i]]);
  }
  viewport()->update();
}

LibraryColors::ReferenceDifference LibraryColors::cellTag(int row) const {
  orderRowsTo(row);
  const Cell cell = mRows->cellTag(row);
  return {cell.difference, cell.againstReference ? mReference : nullptr};
}

QString LibraryColors::rowName(int row) const {
  if (row < 0 || row >= RowCount()) return {};
  orderRowsTo(row);
  const Colour colour = colourAt(row);
  return colour ? colour->name : QString();
}

LibraryColors::Colour LibraryColors::colourAt(int row) const {
  if (row < 0 || row >= RowCount()) return nullptr;
  return mListed.value(mRows->rowTag(row));
}

void LibraryColors::Delete(int row) {
  if (row >= RowCount()) return;
  try {
    if (row == -1) {
      mUnordered.reset();
      mRows->removeAllRows();
      showUpdate();
      return;
    }
    if (row < -1) throw OutOfBoundsException(QStringLiteral("No row %1.").arg(row));
    orderRowsTo(std::numeric_limits<int>::max());
    // The framework's list leaves no row selected when the selected one goes.
    if (RowSelectedAt(row)) setSelectedRowIndex(-1);
    mRows->removeRowAt(row);
    viewport()->update();
    if (SelectedRowIndex() < 0 && RowCount() > 0) setSelectedRowIndex(0);
    announceSelection();
    showUpdate();
  } catch (const std::exception&) {
    emit ShowColor(nullptr);
    showUpdate();
  }
}

QList<LibraryColors::Colour> LibraryColors::GetAllColors() const {
  orderRowsTo(std::numeric_limits<int>::max());
  QList<Colour> all;
  for (int row = 0; row < RowCount(); ++row)
    if (const Colour colour = colourAt(row)) all.append(colour);
  return all;
}

LibraryColors::Colour LibraryColors::getSelectedColor(int row) const {
  if (row == -1) row = SelectedRowIndex();
  orderRowsTo(row);
  return colourAt(row);
}

QList<LibraryColors::Colour> LibraryColors::getSelectedColors() const {
  orderRowsTo(std::numeric_limits<int>::max());
  QList<Colour> selected;
  for (int row = 0; row < RowCount(); ++row)
    if (RowSelectedAt(row)) selected.append(colourAt(row));
  return selected;
}

void LibraryColors::ping() {
  pauseUpdates = false;
  announceSelection();
  showUpdate();
}
