/*
 * Checks the tolerance contour around a Lab reference in the a/b plane. FindCandidate walks along
 * one angle until the colour difference meets the tolerance, and BuildElipse gathers 73 such
 * points, five degrees apart, into a PointSet that also carries target, sample, result and colour.
 * Patches reach the same contour through Oval() and PendingOval(), whose search runs on helper
 * threads, so several tests repeat the walk on the calling thread and compare. Formula and spot
 * tolerance live in a shared tolerance set, which has to be filled in before a patch gets its
 * reference. The last tests cover the JSON record.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <cmath>
#include <limits>
#include <thread>
#include <tuple>

#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMScreen.h"
#include "model/CHGraphRoutines.h"
#include "model/PatchDefinitionTestSupport.h"
#include "platform/Errors.h"
#include "platform/T7NExtensions.h"

using CHGraphRoutines::BuildElipse;
using CHGraphRoutines::FindCandidate;
using CHGraphRoutines::PointSet;
using T7NCM::DeltaETypes;

namespace {

class ContourTest : public PatchDefinitionTest {
protected:
  // The tolerance is written to the shared set before the patch gets its aim, because the search
  // begins once the reference is known. It stays in the set afterwards, so a later call with
  // another value changes what later patches read.
  Patch spotAt(const std::shared_ptr<CMLab>& aim, double tolerance) {
    tolerances().ToleranceSpot = tolerance;
    auto patch = patchOf(Types::Spot);
    patch->ProcessLab = aim;
    return patch;
  }
};

// Text that does not parse gives an empty object, since QJsonDocument then holds no object.
QJsonObject parsed(const char* json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

TEST_F(ContourTest, Cie76ContourIsTheCircleOfTheTolerance) {
  tolerances().DeltaEType = DeltaETypes::CIE76;
  const auto aim = lab(60, 20, -10);
  const auto contour = BuildElipse(spotAt(aim, 3).get());
  ASSERT_TRUE(contour);
  // The angles run from 0 to 360 in steps of 5, which makes 73 points with the last one closing
  // the curve on the first.
  ASSERT_EQ(contour->Points.size(), 73);
  for (int i = 0; i < 73; ++i) {
    // CIE76 is the plain distance in Lab. With L equal on both sides only a and b count, so a
    // tolerance of 3 gives a circle of radius 3 around (20, -10).
    const QPointF offset = contour->Points[i] - QPointF(20, -10);
    EXPECT_NEAR(std::hypot(offset.x(), offset.y()), 3, 0.01) << i;
    // The closing point is left out of the angle check: fmod folds 360 to 0, so its angle may come
    // out near 0 instead of 360.
    if (i < 72) {
      // atan2 answers negative angles for the lower half; -90 becomes 270 here, while 90 becomes
      // 450 and folds back to 90.
      const double angle = std::fmod(std::atan2(offset.y(), offset.x()) * 180 / M_PI + 360, 360);
      EXPECT_NEAR(angle, 5.0 * i, 0.01) << i;
    }
  }
  EXPECT_NEAR(contour->Points.last().x(), contour->Points.first().x(), 1e-9);
  EXPECT_NEAR(contour->Points.last().y(), contour->Points.first().y(), 1e-9);
  EXPECT_EQ(contour->Target, aim);
  EXPECT_EQ(contour->Color, T7NCM::ScreenSimulation(aim));
  EXPECT_EQ(contour->TintValue, 100);
}

TEST_F(ContourTest, EveryPointLiesAtTheToleranceOfItsFormula) {
  const auto aim = lab(55, -37, -50);
  for (const auto type : {DeltaETypes::CIE2000, DeltaETypes::CMC, DeltaETypes::CIE94}) {
    tolerances().DeltaEType = type;
    const auto contour = BuildElipse(spotAt(aim, 2.5).get());
    ASSERT_TRUE(contour);
    ASSERT_EQ(contour->Points.size(), 73);
    for (const QPointF& point : contour->Points) {
      // A point holds only a and b, so L is taken from the reference. CMC and CIE94 are not
      // symmetric, so the reference has to be the first argument.
      const double difference = T7NCM::calculateDeltaE(type, aim, lab(55, point.x(), point.y()));
      EXPECT_NEAR(difference, 2.5, 0.01) << int(type);
    }
  }
}

TEST_F(ContourTest, TinyToleranceEndsCloseToTheTarget) {
  tolerances().DeltaEType = DeltaETypes::CIE76;
  const auto contour = BuildElipse(spotAt(lab(50, 5, 5), 0.005).get());
  ASSERT_TRUE(contour);
  ASSERT_EQ(contour->Points.size(), 73);
  // The walk accepts an error of up to 0.01, so with a tolerance of 0.005 a point may lie up to
  // 0.015 from the target, or on the target itself.
  for (const QPointF& point : contour->Points) EXPECT_LT(std::hypot(point.x() - 5, point.y() - 5), 0.02);
}

TEST_F(ContourTest, UnreachableContoursEndWithoutPoints) {
  // Formulas without a difference, a tolerance no chroma reaches, and a reference that is not a
  // number would search forever without the bounds.
  const struct {
    DeltaETypes type;
    double tolerance;
    double L;
  } cases[] = {
      {DeltaETypes::WeightedLCH, 3, 50},
      {DeltaETypes::EvaluatedOnly, 3, 50},
      {DeltaETypes::CIE2000, 500, 50},
      {DeltaETypes::CIE76, 3, std::numeric_limits<double>::quiet_NaN()},
  };
  for (const auto& c : cases) {
    tolerances().DeltaEType = c.type;
    const auto aim = lab(c.L, 10, 10);
    const auto contour = BuildElipse(spotAt(aim, c.tolerance).get());
    // A failed search still gives a contour object, so target and colours stay available and
    // callers have to test Points, not the pointer. FindCandidate, in contrast, answers nothing at
    // all.
    ASSERT_TRUE(contour) << int(c.type);
    EXPECT_TRUE(contour->Points.isEmpty()) << int(c.type);
    EXPECT_EQ(contour->Target, aim);
    EXPECT_FALSE(FindCandidate(aim, 45, c.tolerance, T7NCM::defaultTolerance()));
  }
}

// CIEDE2000 levels off towards high chroma: a tolerance that the walk through the neutral axis
// reaches but the walk outwards does not leaves the contour with a gap at that angle alone, and
// so without points, wherever the gap falls among the angles.
TEST_F(ContourTest, AContourWithAGapAtOneAngleHasNoPoints) {
  tolerances().DeltaEType = DeltaETypes::CIE2000;
  // At five degrees a step the missed angles are indices 36, 54 and 0, and angle 0 comes back as
  // the closing index 72. The gap is thus tried inside the list and at its ends.
  for (const auto& [aim, reached, missed] : {std::tuple(lab(50, -60, 0), 0.0, 180.0), std::tuple(lab(50, 0, -60), 90.0, 270.0),
                                             std::tuple(lab(50, 60, 0), 180.0, 0.0)}) {
    // These two assertions establish the single gap. Without them an empty contour could just as
    // well come from a tolerance out of reach at every angle.
    ASSERT_TRUE(FindCandidate(aim, reached, 45, T7NCM::defaultTolerance()));
    ASSERT_FALSE(FindCandidate(aim, missed, 45, T7NCM::defaultTolerance()));
    const auto contour = BuildElipse(spotAt(aim, 45).get());
    ASSERT_TRUE(contour);
    EXPECT_TRUE(contour->Points.isEmpty()) << missed;
    EXPECT_EQ(contour->Target, aim);
  }
}

// Contours are kept from patch to patch: whatever was asked before, each contour is the one its
// own search finds, and each patch's contour carries that patch's sample and result.
TEST_F(ContourTest, KeptContoursAreThoseTheirSearchFinds) {
  const auto aim = lab(55, -37, -50);
  // Rows two to five each change one input of the first: formula, tolerance, L, then b. Row six
  // has the first row's numbers in a new object, and row seven repeats row two. A kept contour
  // found by too few of these inputs would give the wrong points.
  const struct {
    DeltaETypes type;
    double tolerance;
    std::shared_ptr<CMLab> aim;
  } cases[] = {
      {DeltaETypes::CIE2000, 2.5, aim},
      {DeltaETypes::CMC, 2.5, aim},
      {DeltaETypes::CIE2000, 3, aim},
      {DeltaETypes::CIE2000, 2.5, lab(56, -37, -50)},
      {DeltaETypes::CIE2000, 2.5, lab(55, -37, -49)},
      {DeltaETypes::CIE2000, 2.5, lab(55, -37, -50)},
      {DeltaETypes::CMC, 2.5, aim},
  };
  for (const auto& c : cases) {
    tolerances().DeltaEType = c.type;
    QList<QPointF> searched;
    for (int i = 0; i < 73; ++i) {
      const auto point = FindCandidate(c.aim, i * 5.0, c.tolerance, T7NCM::defaultTolerance());
      ASSERT_TRUE(point);
      searched << QPointF(point->a(), point->b());
    }
    const auto contour = BuildElipse(spotAt(c.aim, c.tolerance).get());
    ASSERT_TRUE(contour);
    EXPECT_EQ(contour->Points, searched) << int(c.type) << " " << c.tolerance << " " << c.aim->L();
  }

  tolerances().DeltaEType = DeltaETypes::CIE2000;
  // Both patches have the same reference and tolerance but different samples, so their points must
  // agree while sample and result stay their own.
  auto first = spotAt(aim, 2.5), second = spotAt(aim, 2.5);
  first->setSampleValue(cyan(0.4));
  second->setSampleValue(cyan(1));
  for (const auto& patch : {first, second}) {
    const auto contour = patch->Oval();
    ASSERT_TRUE(contour && contour->Sample);
    EXPECT_EQ(contour->Points, first->Oval()->Points);
    EXPECT_EQ(contour->Sample->a(), patch->getSampleLab()->a());
    EXPECT_EQ(contour->Results, patch->Result);
  }
  // Shows that the two samples really differ; otherwise a contour carrying the other patch's
  // sample would go unnoticed.
  EXPECT_NE(first->Oval()->Sample->a(), second->Oval()->Sample->a());
}

// The contour's points as the walk of each angle finds them, on the calling thread.
QList<QPointF> walkedContour(const std::shared_ptr<CMLab>& aim, double tolerance) {
  QList<QPointF> walked;
  for (int i = 0; i < 73; ++i) {
    const auto point = FindCandidate(aim, i * 5.0, tolerance, T7NCM::defaultTolerance());
    // One angle without a point empties the whole list, the same rule BuildElipse follows.
    if (!point) return {};
    walked << QPointF(point->a(), point->b());
  }
  return walked;
}

// A contour's points are searched by helper threads from the moment its patch knows its
// reference: they are the same whoever asks for them and when, at once, from several threads
// while the search is under way, after it ended, or after its first patch was dropped mid-way.
TEST_F(ContourTest, PointsAreTheSameWheneverAndFromWhereverTheyAreAsked) {
  const struct {
    DeltaETypes type;
    double tolerance;
    double L, a, b;
  } cases[] = {
      {DeltaETypes::CIE2000, 2.5, 55, -37, -50},
      {DeltaETypes::CMC, 3, 72, 18, 64},
      {DeltaETypes::CIE94, 1.5, 31, 2, -3},
      {DeltaETypes::CIE2000, 45, 50, 0, -60},  // a gap at one angle: no points
  };
  double fresh = 0;  // keeps each way of asking from finding a search another one left
  for (const auto& c : cases) {
    tolerances().DeltaEType = c.type;
    // Each call raises L by another 1e-7, for example 55.0000001 and then 55.0000002, which is a
    // new reference with practically the same contour.
    const auto aimed = [&] { return spotAt(lab(c.L + (fresh += 1e-7), c.a, c.b), c.tolerance); };
    const auto expect = [&](const Patch& patch, const QList<QPointF>& points, const char* how) {
      // The expected points start from the patch's own reference, because its L includes the small
      // shift and c.L does not.
      EXPECT_EQ(points, walkedContour(patch->ReferenceLab(), c.tolerance)) << how << " " << int(c.type);
    };

    const auto atOnce = aimed();
    expect(atOnce, atOnce->Oval()->Points, "at once");

    auto dropped = aimed();
    const auto again = spotAt(dropped->ReferenceLab(), c.tolerance);
    // The pending handle is discarded and the patch released right after it, so the second patch
    // has to get its points without the one that first asked.
    std::ignore = dropped->PendingOval();
    dropped.reset();
    expect(again, again->Oval()->Points, "after its first patch was dropped");

    const auto shared = aimed();
    // The first two patches share one reference and the third has a fresh one, so the threads meet
    // on a common search and also run a separate one.
    const QList<Patch> patches{shared, spotAt(shared->ReferenceLab(), c.tolerance), aimed()};
    std::vector<CHGraphRoutines::PendingContour> pending;
    // Two handles for each patch make six in all, so handle i belongs to patch i / 2: handles 2
    // and 3 belong to patch 1.
    for (const auto& patch : patches) pending.insert(pending.end(), {patch->PendingOval(), patch->PendingOval()});
    // Sized before the threads start, so each thread writes only its own element and the vector
    // never moves its storage meanwhile.
    std::vector<QList<QPointF>> found(pending.size());
    {
      // A jthread joins when it is destroyed, so the end of this block waits for every asker and
      // the results can then be read without a lock.
      std::vector<std::jthread> askers;
      for (size_t i = 0; i < pending.size(); ++i)
        askers.emplace_back([&, i] { found[i] = pending[i].finished()->Points; });
    }
    for (size_t i = 0; i < pending.size(); ++i) {
      expect(patches[qsizetype(i / 2)], found[i], "from several threads");
      EXPECT_EQ(pending[i].pointSet(), patches[qsizetype(i / 2)]->Oval()) << "one contour per patch";
    }
    const auto after = spotAt(shared->ReferenceLab(), c.tolerance);
    expect(after, after->Oval()->Points, "after the search ended");
  }
}

// The contour a patch answers is the one of its latest computation, which began it, whatever
// changed in the tolerance set before its points were asked for.
TEST_F(ContourTest, APatchsContourIsTheOneItsComputationBegan) {
  tolerances().DeltaEType = DeltaETypes::CIE2000;
  const auto aim = lab(48.5, 61, 33);
  auto patch = spotAt(aim, 3);
  patch->setSampleValue(cyan(1));
  // The expected record comes from a second patch that is asked while CIE2000 and tolerance 3 are
  // still in force. It has to be taken before the set changes below.
  const QJsonObject expected = [&] {
    auto asked = spotAt(aim, 3);
    asked->setSampleValue(cyan(1));
    return asked->Oval()->toJSON();
  }();
  // Two records without points could be equal too, so the comparison needs a contour that was
  // really found.
  ASSERT_TRUE(expected.contains("points"));

  // Both inputs of the search change after the patch began its own. If Oval() read the set when
  // asked, it would answer the contour of CMC at 5.
  tolerances().DeltaEType = DeltaETypes::CMC;
  tolerances().ToleranceSpot = 5;
  EXPECT_EQ(patch->Oval()->toJSON(), expected);
  EXPECT_EQ(patch->Oval()->Sample->a(), patch->getSampleLab()->a());
}

// The walk as written on colour values, step by step, to compare the search with bit for bit.
std::optional<QPointF> walkOfColourValues(const std::shared_ptr<CMLab>& reference, double angle, double tolerance,
                                          DeltaETypes type) {
  // The high starting error keeps the first comparison from turning the walk round before there is
  // a real error to compare with.
  double chroma = 0.2, step = 0.2, previousError = 1000;
  // The radius is tested by its absolute value because the walk can turn back through the
  // reference and go on with negative chroma.
  for (int i = 0; i < CHGraphRoutines::kMaxSearchSteps && std::abs(chroma) <= CHGraphRoutines::kMaxSearchRadius; ++i) {
    // The chroma is the distance from the reference, not from the neutral axis: the offset is
    // computed around zero and then moved by the reference's a and b.
    auto candidate = T7NCM::LCH2Lab(reference->L(), chroma, angle);
    candidate->setA(candidate->a() + reference->a());
    candidate->setB(candidate->b() + reference->b());
    const double error = std::abs(T7NCM::calculateDeltaE(type, reference, candidate) - tolerance);
    // NaN compares false with everything, so without this exit the walk would neither turn nor
    // land and would go on until a bound stops it.
    if (std::isnan(error)) return std::nullopt;
    // A growing error means the point was passed, so the walk turns round at half the step. With
    // CIE76 and a tolerance of 0.695, the error is 0.095 at 0.6 and 0.105 at 0.8; the step becomes
    // -0.1 and 0.7 lands with an error of 0.005.
    if (error > previousError) step *= -0.5;
    previousError = error;
    if (error <= 0.01) return QPointF(candidate->a(), candidate->b());
    chroma += step;
  }
  return std::nullopt;
}

TEST_F(ContourTest, FindCandidateLandsWhereTheWalkOfColourValuesLands) {
  for (const auto type : {DeltaETypes::CIE2000, DeltaETypes::CMC, DeltaETypes::CIE94, DeltaETypes::CIE76}) {
    tolerances().DeltaEType = type;
    for (const auto& aim : {lab(55, -37, -50), lab(3, 0.5, -0.5), lab(97, -4, 93), lab(40, 60, 5)}) {
      for (const double tolerance : {0.5, 2.5, 6.0}) {
        for (const double angle : {0.0, 35.0, 180.0, 275.0, 355.0}) {
          const auto found = FindCandidate(aim, angle, tolerance, T7NCM::defaultTolerance());
          const auto walked = walkOfColourValues(aim, angle, tolerance, type);
          // Finding nothing is a valid outcome, but both walks must then agree on it.
          ASSERT_EQ(bool(found), bool(walked)) << int(type) << " " << tolerance << " " << angle;
          if (!found) continue;
          // Exactly: a point's equality is fuzzy.
          EXPECT_EQ(std::pair(found->a(), found->b()), std::pair(walked->x(), walked->y()))
              << int(type) << " " << tolerance << " " << angle;
          EXPECT_EQ(found->L(), aim->L());
        }
      }
    }
  }
}

TEST_F(ContourTest, FindCandidateNeedsReferenceSetAndPositiveTolerance) {
  const auto set = T7NCM::defaultTolerance();
  EXPECT_FALSE(FindCandidate(nullptr, 0, 3, set));
  EXPECT_FALSE(FindCandidate(lab(50, 0, 0), 0, 3, nullptr));
  // Zero is refused like a negative tolerance, although a walk could land on the reference itself.
  EXPECT_FALSE(FindCandidate(lab(50, 0, 0), 0, 0, set));
  EXPECT_FALSE(FindCandidate(lab(50, 0, 0), 0, -255, set));
  // Angles count from the positive a axis, so 90 degrees leads towards positive b.
  const auto found = FindCandidate(lab(50, 0, 0), 90, 3, set);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Illuminant(), "D50");
  EXPECT_DOUBLE_EQ(found->L(), 50);
  EXPECT_GT(found->b(), 0);
}

TEST_F(ContourTest, PatchesWithoutPositiveToleranceGetColoursButNoPoints) {
  auto tint = patchOf(Types::Primary, 40);
  tint->ProcessLab = lab(70, -20, -25);
  const auto sample = cyan(0.4);
  tint->setSampleValue(sample);
  // Assigned after the sample, so this value is the one the contour has to carry.
  tint->Result = T7NCM::DEResults::Caution;
  const auto contour = BuildElipse(tint.get());
  ASSERT_TRUE(contour);
  EXPECT_TRUE(contour->Points.isEmpty());
  EXPECT_EQ(contour->Target, tint->ProcessLab);
  // Both sides are shared pointers, so this compares identity: ToLab() has to answer the same
  // object each time, and the contour holds it without copying.
  EXPECT_EQ(contour->Sample, sample->ToLab());
  EXPECT_EQ(contour->Results, T7NCM::DEResults::Caution);
  EXPECT_EQ(contour->TintValue, 40);
  EXPECT_EQ(contour->Color, T7NCM::ScreenSimulation(tint->ProcessLab));
  EXPECT_EQ(contour->ReferenceToPoint(), QPointF(-20, -25));
  EXPECT_EQ(contour->SampleToPoint(), QPointF(sample->ToLab()->a(), sample->ToLab()->b()));

  EXPECT_FALSE(BuildElipse(nullptr));
  // A patch without any reference gets no contour at all, and neither does the tint below, whose
  // only reference is a simulated one.
  EXPECT_FALSE(BuildElipse(patchOf(Types::Spot).get()));
  auto simulated = patchOf(Types::Spot, 50);
  simulated->simulatedReference = lab(75, 10, 10);
  EXPECT_FALSE(BuildElipse(simulated.get()));

  // spotAt writes to the tolerance set, so the patch must exist before the set is taken away. A
  // missing set then throws, whereas a missing reference only gives null.
  const auto spot = spotAt(lab(50, 0, 0), 3);
  T7NCM::setDefaultTolerance(nullptr);
  EXPECT_THROW(BuildElipse(spot.get()), NilObjectException);
}

TEST_F(ContourTest, RecordRoundTripKeepsEverythingButTheTintValue) {
  tolerances().DeltaEType = DeltaETypes::CIE2000;
  auto patch = spotAt(lab(48.123456789, 61.0000001, 33.3), 3);
  patch->setSampleValue(cyan(1));
  patch->ping();
  const auto contour = patch->Oval();
  ASSERT_TRUE(contour && contour->Sample);

  const QJsonObject record = ColourValueSamples::throughText(contour->toJSON());
  EXPECT_EQ(record.value("type").toString(), "pointset");
  EXPECT_EQ(record.value("color").toString(), "&h" + T7NExtensions::HexColor(contour->Color));
  const PointSet back(&record);
  EXPECT_EQ(back.Points, contour->Points);  // exact: the numbers read back bit for bit
  EXPECT_EQ(back.Color, contour->Color);
  EXPECT_EQ(back.Results, contour->Results);
  EXPECT_EQ(back.Target->L(), contour->Target->L());
  EXPECT_EQ(back.Sample->b(), contour->Sample->b());
  // The tint value does not survive the record, so a set that was read back has 0 here whatever
  // the patch had.
  EXPECT_EQ(back.TintValue, 0);

  // Absent parts are left out of the record instead of being written as null or empty, while the
  // colour is written even when nothing set it.
  const QJsonObject empty = PointSet(QList<QPointF>{}, nullptr).toJSON();
  EXPECT_FALSE(empty.contains("points"));
  EXPECT_FALSE(empty.contains("sample"));
  EXPECT_FALSE(empty.contains("target"));
  EXPECT_EQ(empty.value("color").toString(), "&h000000");
}

TEST(PointSetRecord, ReadsLenientlyAndOnlyItsOwnType) {
  // The points, colour and result would be readable, but the type is not "pointset", so the
  // defaults stay.
  const QJsonObject foreign = parsed(R"({"type":"lab","result":1,"color":"&hFF0000",
      "points":{"point_0":{"x":1,"y":2}}})");
  const PointSet ignored(&foreign);
  EXPECT_TRUE(ignored.Points.isEmpty());
  EXPECT_EQ(ignored.Color, QColor(0, 0, 0));
  EXPECT_EQ(ignored.Results, T7NCM::DEResults::None);

  // A missing y reads as 0, so point_1 becomes (3, 0). Reading stops at the first missing number,
  // so point_3 is not reached. Of the eight colour digits the last six count: FF, 80 and 00 give
  // 255, 128 and 0.
  const QJsonObject gaps = parsed(R"({"type":"pointset","result":7,"color":"&h00FF8000",
      "points":{"point_0":{"x":1,"y":2},"point_1":{"x":3},"point_3":{"x":9,"y":9}}})");
  const PointSet read(&gaps);
  EXPECT_EQ(read.Points, (QList<QPointF>{{1, 2}, {3, 0}}));
  EXPECT_EQ(read.Results, T7NCM::DEResults::None);
  EXPECT_EQ(read.Color, QColor(255, 128, 0));
  EXPECT_FALSE(read.ReferenceToPoint());
  EXPECT_FALSE(read.SampleToPoint());

  // A colour without the "&h" prefix or without hex digits reads as black, and a result too large
  // for an integer must not upset the reading.
  for (const char* json : {R"({"type":"pointset","result":2,"color":"red"})",
                           R"({"type":"pointset","result":1e300,"color":"&hXYZ"})"}) {
    const QJsonObject record = parsed(json);
    const PointSet odd(&record);
    EXPECT_EQ(odd.Color, QColor(0, 0, 0)) << json;
  }
  const QJsonObject failed = parsed(R"({"type":"pointset","result":2})");
  EXPECT_EQ(PointSet(&failed).Results, T7NCM::DEResults::Fail);
  EXPECT_TRUE(PointSet(nullptr).Points.isEmpty());
}
