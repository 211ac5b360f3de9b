// The trend chart: captions and values of its tests, missing values as gaps at their own sheet,
// labels, line colours and the press that names a job and a key.
#include <QLocale>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <functional>
#include <optional>

#include "colour/CMCMYK.h"
#include "colour/T7NCMScreen.h"
#include "platform/Appearance.h"
#include "trends/TrendChart.h"
#include "TrendFixture.h"
#include "support/ReadableTexts.h"

namespace {

using Type = TrendChart::TestType;

class TrendChartTest : public TrendTest {
protected:
  void SetUp() override {
    TrendTest::SetUp();
    chart = std::make_unique<TrendChart>();
    chart->resize(671, 171);
  }
  void TearDown() override {
    chart.reset();
    TrendTest::TearDown();
  }
  std::unique_ptr<TrendChart> chart;
};

TEST_F(TrendChartTest, CaptionsOfTheNineteenTestsAndNothingBeyond) {
  const QStringList captions = {"Delta E", "Delta L*", "Delta a*", "Delta b*", "Delta C", "Delta H",
                                "Tone value", "Tone value increase", "Dot area", "Dot gain", "wDelta L",
                                "wDelta CH", "L*", "a*", "b*", "C", QString::fromUtf8("H\xC2\xBA"),
                                "Delta density", "Density"};
  for (int type = 0; type < 19; ++type) EXPECT_EQ(TrendChart::TestTypeToString(Type(type)), captions[type]) << type;
  EXPECT_EQ(TrendChart::TestTypeToString(Type(19)), QString());
  EXPECT_EQ(TrendChart::TestTypeToString(Type(16)).at(1).unicode(), 0x00BA);  // not the degree sign
}

TEST_F(TrendChartTest, ValuesOfAPatchAndTheMarksThatStandForNone) {
  const Aim red{"Red", 50, 60 * std::cos(350 * M_PI / 180), 60 * std::sin(350 * M_PI / 180)};
  const auto at = [](double hue) { return std::array<double, 3>{50, 60 * std::cos(hue * M_PI / 180), 60 * std::sin(hue * M_PI / 180)}; };
  struct Case {
    const char* what;
    std::function<void(ColorBarPatchDefinition&)> make;
    Type type;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"hue 350 to 10 across 0", [&](auto& p) { p.ProcessLab = lab(red.L, red.a, red.b), p.simpleSample = lab(at(10)[0], at(10)[1], at(10)[2]); }, Type::DeltaH, -20},
      {"hue 10 to 350 across 0", [&](auto& p) { p.ProcessLab = lab(at(10)[0], at(10)[1], at(10)[2]), p.simpleSample = lab(red.L, red.a, red.b); }, Type::DeltaH, 20},
      {"delta L*", [&](auto& p) { p.ProcessLab = lab(50, 0, 0), p.simpleSample = lab(52.5, 1, -1); }, Type::DeltaL, 2.5},
      {"delta b*", [&](auto& p) { p.ProcessLab = lab(50, 0, 0), p.simpleSample = lab(52.5, 1, -1); }, Type::DeltaB, -1},
      {"delta C", [&](auto& p) { p.ProcessLab = lab(50, 3, 4), p.simpleSample = lab(50, 6, 8); }, Type::DeltaC, 5},
      {"hue of the sample", [&](auto& p) { p.simpleSample = lab(50, 0, -10); }, Type::Hue, 270},
      {"L* of the sample", [&](auto& p) { p.simpleSample = lab(42, 0, 0); }, Type::LStar, 42},
      {"delta L* without a sample", [&](auto& p) { p.ProcessLab = lab(50, 0, 0); }, Type::DeltaL, std::nullopt},
      {"L* without a sample", [&](auto& p) { p.ProcessLab = lab(50, 0, 0); }, Type::LStar, std::nullopt},
      {"stored delta E", [](auto& p) { p.computedDE = 1.25; }, Type::DeltaE, 1.25},
      {"delta E not computed", [](auto& p) { p.computedDE = -1000; }, Type::DeltaE, std::nullopt},
      {"delta E no number", [](auto& p) { p.computedDE = NAN; }, Type::DeltaE, std::nullopt},
      {"delta E no value", [](auto& p) { p.computedDE = 1.7e308; }, Type::DeltaE, std::nullopt},
      {"dot area of a solid", [](auto& p) { p.PatchType = PatchTypes::Spot, p.MD = 40; }, Type::DotArea, 100},
      {"dot area of the substrate", [](auto& p) { p.PatchType = PatchTypes::Substrate, p.MD = 40; }, Type::DotArea, 0},
      {"dot gain of a tint", [](auto& p) { p.TintValue = 40, p.MD = 52.5; }, Type::DotGain, 12.5},
      {"dot gain not computed", [](auto& p) { p.TintValue = 40, p.MD = -1000; }, Type::DotGain, std::nullopt},
      {"tone value increase", [](auto& p) { p.TintValue = 50, p.SCTV = 47; }, Type::ToneValueIncrease, -3},
      {"tone value that cannot be computed", [](auto& p) { p.TintValue = 50, p.SCTV = -255; }, Type::ToneValue, std::nullopt},
      {"weighted L not computed", [](auto& p) { p.ComputedWL = -1000; }, Type::WeightedDeltaL, std::nullopt},
      {"density without a sample", [](auto&) {}, Type::Density, std::nullopt},
      {"a test beyond the list", [](auto& p) { p.computedDE = 1; }, Type(19), std::nullopt},
  };
  for (const Case& test : cases) {
    ColorBarPatchDefinition patch;
    test.make(patch);
    const std::optional<double> value = TrendChart::testValue(patch, test.type);
    ASSERT_EQ(value.has_value(), test.value.has_value()) << test.what;
    if (value) {
      EXPECT_NEAR(*value, *test.value, 1e-9) << test.what;
    }
  }
}

TEST_F(TrendChartTest, MinusOneIsNoDifferenceOnlyUnderFormulasThatGiveNone) {
  for (const auto& [formula, missing] : {std::pair{T7NCM::DeltaETypes::WeightedLCH, true},
                                        {T7NCM::DeltaETypes::EvaluatedOnly, true},
                                        {T7NCM::DeltaETypes::CIE76, false}}) {
    auto set = std::make_shared<PatchSet>();
    auto tolerances = current()->Copy();
    tolerances->DeltaEType = formula;
    set->setTolerances(tolerances);
    auto patch = std::make_shared<ColorBarPatchDefinition>();
    set->addPatch(patch, true);
    patch->computedDE = -1;
    EXPECT_EQ(!TrendChart::testValue(*patch, Type::DeltaE).has_value(), missing) << int(formula);
  }
}

// A job without the patch's value leaves a gap at its own sheet; the later sheets keep theirs.
TEST_F(TrendChartTest, MissingValuesAreGapsAtTheirOwnSheet) {
  Jobs jobs = run({1, 2, 3, 4});
  sampleAs(jobs[1]->getAllPatches()[0], std::nullopt);
  jobs[2]->getAllPatches()[0]->simpleSample = lab(NAN, 0, 0);
  auto unmeasured = job(start().addSecs(5 * 3600), {});
  jobs.append(unmeasured);
  const QString orange = keyOf(jobs[0], 0), blue = keyOf(jobs[0], 1);
  chart->buildData(jobs, {orange, blue, orange}, Type::DeltaL, true);

  ASSERT_EQ(chart->series().size(), 2);  // a key given twice has one line
  const QList<double> values = chart->series()[0].values;
  ASSERT_EQ(values.size(), 5);
  EXPECT_NEAR(values[0], 1, 1e-9);
  EXPECT_TRUE(std::isnan(values[1]));
  EXPECT_TRUE(std::isnan(values[2]));
  EXPECT_NEAR(values[3], 4, 1e-9);
  EXPECT_TRUE(std::isnan(values[4]));
  EXPECT_EQ(chart->getDataSetForGeneralized(orange).size(), 2);
  EXPECT_EQ(chart->getDataSetForGeneralized(blue), (QList<double>{1, 2, 3, 4}));
  EXPECT_EQ(chart->series()[0].label, "Orange");
  EXPECT_EQ(std::any_cast<QString>(chart->series()[1].tag), blue);

  // The values handed out are copies, and an unknown key has none.
  QList<double> copy = chart->getDataSetForGeneralized(blue);
  copy[0] = 99;
  EXPECT_EQ(chart->getDataSetForGeneralized(blue).first(), 1);
  EXPECT_TRUE(chart->getDataSetForGeneralized("no such key").isEmpty());

  // No point stands where there is no value.
  const QPointF before = *chart->valuePoint(0, 0), after = *chart->valuePoint(0, 3);
  EXPECT_FALSE(chart->valuePoint(0, 1));
  EXPECT_LT(before.x(), after.x());
}

TEST_F(TrendChartTest, TheLineBreaksAtAGap) {
  Jobs jobs = run({1, 2, 3, 4});
  sampleAs(jobs[1]->getAllPatches()[0], std::nullopt);
  chart->buildData(jobs, {keyOf(jobs[0], 0)}, Type::DeltaL, true);
  const QImage picture = chart->grab().toImage();
  const QColor line = chart->series()[0].colour->color();
  const auto onLine = [&](const QPointF& at) {
    const QColor pixel = picture.pixelColor(at.toPoint());
    return std::abs(pixel.red() - line.red()) + std::abs(pixel.green() - line.green()) +
               std::abs(pixel.blue() - line.blue()) < 60;
  };
  const QPointF first = *chart->valuePoint(0, 0), third = *chart->valuePoint(0, 2), fourth = *chart->valuePoint(0, 3);
  EXPECT_FALSE(onLine((first + third) / 2));  // no line bridges the missing sheet
  EXPECT_TRUE(onLine((third + fourth) / 2));
  EXPECT_TRUE(onLine(first));
}

// Thousands of sheets on a few hundred pixels: the line still covers each column it passes,
// from its lowest to its highest value there, and still breaks at a gap.
TEST_F(TrendChartTest, ACrowdedLineFillsTheColumnsItCrossesAndBreaksAtAGap) {
  SeriesChart crowded;
  crowded.resize(400, 200);
  crowded.legendShown = false;
  SeriesChart::Series zigzag;
  zigzag.colour = std::make_shared<const T7NGUI::ColorGroup>(QColor(255, 0, 0));
  for (int position = 0; position < 4000; ++position)
    zigzag.values.append(position >= 1500 && position < 2500 ? NAN : (position % 2 ? 10.0 : 0.0));
  crowded.addSeries(zigzag);
  const QImage picture = crowded.grab().toImage();
  const auto redIn = [&](int position) {
    const QPointF top = *crowded.valuePoint(0, position % 2 ? position : position + 1);
    const QPointF bottom = *crowded.valuePoint(0, position % 2 ? position + 1 : position);
    int red = 0;
    for (int y = int(top.y()); y <= int(bottom.y()); ++y) red += picture.pixelColor(int(top.x()), y) == QColor(255, 0, 0);
    return double(red) / (int(bottom.y()) - int(top.y()) + 1);
  };
  EXPECT_GT(redIn(200), 0.9);   // the whole swing, from 0 to 10, in one column
  EXPECT_GT(redIn(3600), 0.9);
  int inGap = 0;
  const int gapColumn = int((*crowded.valuePoint(0, 1499)).x() + (*crowded.valuePoint(0, 2500)).x()) / 2;
  for (int y = 0; y < picture.height(); ++y) inGap += picture.pixelColor(gapColumn, y) == QColor(255, 0, 0);
  EXPECT_EQ(inGap, 0);
}

// Every colour a trend series is drawn in shows against the chart (3:1) along the whole of its
// line, round its bars and its legend's swatch, in both appearances and drawn at 0.75, the scale of a 1366 x 768
// screen, where a smoothed edge of one pixel would melt into the chart.
TEST_F(TrendChartTest, EverySeriesColourShowsAlongItsLineAndRoundItsBarsAtEveryScale) {
  const auto fixed = [](int r, int g, int b) { return std::make_shared<const T7NGUI::ColorGroup>(QColor(r, g, b)); };
  const std::pair<const char*, std::shared_ptr<const T7NGUI::ColorGroup>> colours[] = {
      {"cyan", fixed(0, 255, 255)},   {"magenta", fixed(255, 0, 255)}, {"yellow", fixed(255, 255, 0)},
      {"red", fixed(255, 0, 0)},      {"green", fixed(0, 255, 0)},     {"blue", fixed(0, 0, 255)},
      {"orange", fixed(255, 150, 0)}, {"grey", T7NGUI::smartGray()},   {"black", T7NGUI::SmartBlack()}};
  for (const bool dark : {false, true}) {
    Appearance::setDarkModeOverride(dark);
    const QColor under = T7NGUI::themeColor(T7NGUI::SmartWhite());
    for (const double scale : {1.0, 0.75}) {
      for (const auto& [name, colour] : colours) {
        for (const auto type : {SeriesChart::DrawType::Line, SeriesChart::DrawType::Bar}) {
          const bool bar = type == SeriesChart::DrawType::Bar;
          SCOPED_TRACE(std::string(name) + (dark ? " dark" : " light") + " at " + std::to_string(scale) +
                       (bar ? " bar" : " line"));
          SeriesChart chart;
          chart.resize(400, 200);
          chart.gridShown = false;
          chart.backgroundColour = std::make_shared<const T7NGUI::ColorGroup>(under);
          SeriesChart::Series series;
          series.colour = colour;
          series.type = type;
          series.fill = bar;
          series.values = {1, 3, 7, 4, 9};
          chart.addSeries(series);
          QImage picture(QSize(400, 200) * scale, QImage::Format_RGB32);
          QPainter painter(&picture);
          painter.scale(scale, scale);
          chart.draw(painter, chart.size());
          painter.end();
          const auto strongestIn = [&](int x, int fromY, int toY) {
            double strongest = 1;
            for (int y = std::max(fromY, 0); y <= std::min(toY, picture.height() - 1); ++y)
              strongest = std::max(strongest, ReadableTexts::contrastRatio(picture.pixelColor(x, y), under));
            return strongest;
          };
          if (bar) {
            // Each side of the middle bar, across its outermost pixels.
            // The middle bar, some 56 units wide: its top at its middle, its sides 20 units down.
            const QPointF top = *chart.valuePoint(0, 2) * scale;
            EXPECT_GE(strongestIn(int(top.x()), int(top.y()) - 1, int(top.y()) + 2), 2.95) << "top";
            for (const int towards : {-1, 1}) {
              double side = 1;
              for (double units = 18; units <= 36; units += 0.5)
                side = std::max(side, ReadableTexts::contrastRatio(
                                          picture.pixelColor(int(top.x() + towards * units * scale), int(top.y() + 20 * scale)), under));
              EXPECT_GE(side, 2.95) << (towards < 0 ? "left" : "right");
            }
            continue;
          }
          // Every pixel column between the points, which carry rings of their own.
          double weakest = 21;
          for (int position = 0; position + 1 < 5; ++position) {
            const QPointF from = *chart.valuePoint(0, position) * scale, to = *chart.valuePoint(0, position + 1) * scale;
            for (int x = int(from.x()) + 6; x <= int(to.x()) - 6; ++x)
              weakest = std::min(weakest, strongestIn(x, int(std::min(from.y(), to.y())) - 4, int(std::max(from.y(), to.y())) + 4));
          }
          EXPECT_GE(weakest, 2.95);
          // The legend's swatch, right of the chart: its left side, across its outermost pixels.
          const int lastX = int(chart.valuePoint(0, 4)->x() * scale) + 12;
          const QColor own = colour->color();
          std::optional<QPoint> swatch;
          for (int x = lastX; x < picture.width() && !swatch; ++x)
            for (int y = 0; y < picture.height() && !swatch; ++y)
              if (picture.pixelColor(x, y) == own) swatch = QPoint(x, y + 3);
          ASSERT_TRUE(swatch) << "no swatch";
          double side = 1;
          for (int x = swatch->x() - 3; x <= swatch->x() + 1; ++x)
            side = std::max(side, ReadableTexts::contrastRatio(picture.pixelColor(x, swatch->y()), under));
          EXPECT_GE(side, 2.95) << "swatch";
        }
      }
    }
  }
  Appearance::clearDarkModeOverride();
}

// A line too light for the white chart keeps its colour and gains an edge that shows it (3:1);
// a line that shows by itself is drawn plain, crowded or not.
TEST_F(TrendChartTest, ALineTooLightForTheChartGetsAnEdgeThatShowsIt) {
  const struct {
    QColor colour;
    int count;
    bool edged;
  } cases[] = {{QColor(255, 255, 0), 5, true}, {QColor(255, 255, 0), 4000, true}, {QColor(0, 0, 255), 5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour.name().toStdString() + " " + std::to_string(c.count));
    SeriesChart chart;
    chart.resize(400, 200);
    chart.legendShown = false;
    chart.backgroundColour = std::make_shared<const T7NGUI::ColorGroup>(QColor(Qt::white));
    SeriesChart::Series flat;
    flat.colour = std::make_shared<const T7NGUI::ColorGroup>(c.colour);
    for (int position = 0; position < c.count; ++position) flat.values.append(5.0);
    chart.addSeries(flat);
    const QImage picture = chart.grab().toImage();
    const QPointF middle = *chart.valuePoint(0, c.count / 2);
    bool ownColour = false;
    double strongest = 1;
    int darkest = 255;
    for (int y = int(middle.y()) - 5; y <= int(middle.y()) + 5; ++y) {
      const QColor pixel = picture.pixelColor(int(middle.x()) + 3, y);
      ownColour = ownColour || pixel == c.colour;
      strongest = std::max(strongest, ReadableTexts::contrastRatio(pixel, Qt::white));
      darkest = std::min(darkest, pixel.lightness());
    }
    EXPECT_TRUE(ownColour);
    EXPECT_GE(strongest, 3.0);
    // An edge is darker than the line; a plain line's smoothing lies between it and the white.
    EXPECT_EQ(darkest < c.colour.lightness() - 2, c.edged);
  }
}

TEST_F(TrendChartTest, AJobWithoutTheKeyLeavesItsPositionEmpty) {
  Jobs jobs = run({1, 2});
  auto other = std::make_shared<PatchSet>();
  auto lone = spotAiming(aims()[1]);
  other->addPatch(lone, true);
  sampleAs(lone, std::array<double, 3>{41, 10, -50});
  jobs.insert(1, other);
  const QString orange = keyOf(jobs[0], 0);
  chart->buildData(jobs, {orange}, Type::DeltaL, true);
  const QList<double> values = chart->series()[0].values;
  ASSERT_EQ(values.size(), 3);
  EXPECT_TRUE(std::isnan(values[1]));
  EXPECT_NEAR(values[2], 2, 1e-9);
}

TEST_F(TrendChartTest, LabelsShowTimesWithinADayAndDatesBeyond) {
  const QLocale locale;
  struct Case {
    const char* what;
    qint64 span;  // seconds from the first job to the last
    bool dates;
  } cases[] = {{"exactly a day", 86400, false}, {"a second more", 86401, true}, {"backwards", -200000, false}};
  for (const Case& test : cases) {
    Jobs jobs = run({0, 0, 0});
    jobs[1]->stamp = start().addSecs(test.span / 2);
    jobs[2]->stamp = start().addSecs(test.span);
    chart->buildData(jobs, {keyOf(jobs[0], 0)}, Type::DeltaE, true);
    ASSERT_EQ(chart->labels().size(), 3) << test.what;
    for (int i = 0; i < 3; ++i) {
      const QDateTime stamp = jobs[i]->stamp;
      const QString when = test.dates ? locale.toString(stamp.date(), QLocale::ShortFormat)
                                      : locale.toString(stamp.time(), QLocale::ShortFormat);
      EXPECT_EQ(chart->labels()[i], QString::number(i + 1) + ") " + when) << test.what;
    }
  }
  // One job: one label and series of one value each; the title stays empty.
  const Jobs one = run({1});
  chart->buildData(one, {keyOf(one[0], 0), keyOf(one[0], 1)}, Type::DeltaL, true);
  EXPECT_EQ(chart->labels(), QStringList{"1) " + locale.toString(start().time(), QLocale::ShortFormat)});
  EXPECT_EQ(chart->series()[1].values.size(), 1);
  EXPECT_TRUE(chart->title.isEmpty());
}

TEST_F(TrendChartTest, EmptyListsAndUnknownTestsLeaveAResetChart) {
  const Jobs jobs = run({1, 2});
  chart->buildData(jobs, {keyOf(jobs[0], 0)}, Type::DeltaE, true);
  chart->buildData(jobs, {}, Type::DeltaE, true);
  EXPECT_TRUE(chart->series().isEmpty());
  EXPECT_TRUE(chart->labels().isEmpty());
  EXPECT_TRUE(chart->jobs().isEmpty());

  chart->buildData(jobs, {keyOf(jobs[0], 0), keyOf(jobs[0], 1)}, Type(19), true);
  ASSERT_EQ(chart->series().size(), 2);
  for (const auto& series : chart->series())
    EXPECT_TRUE(std::all_of(series.values.begin(), series.values.end(), [](double v) { return std::isnan(v); }));
  EXPECT_TRUE(chart->title.isEmpty());

  // Without reset the new jobs, labels and lines follow the earlier ones.
  chart->buildData(jobs, {keyOf(jobs[0], 2)}, Type::DeltaL, false);
  EXPECT_EQ(chart->jobs().size(), 4);
  EXPECT_EQ(chart->labels().size(), 4);
  EXPECT_EQ(chart->series().last().values.size(), 4);
  EXPECT_TRUE(std::isnan(chart->series().last().values[0]));
}

TEST_F(TrendChartTest, LineColoursFollowThePatchTypeAndTheAppearance) {
  using PT = PatchTypes;
  const auto patch = [this](PT type, std::shared_ptr<CMCMYK> process, bool reference) {
    auto p = std::make_shared<ColorBarPatchDefinition>();
    p->PatchType = type;
    p->ProcessValue = std::move(process);
    if (reference) p->ProcessLab = lab(60, 20, 30);
    return p;
  };
  const auto cmyk = [](double c, double m, double y, double k) { return std::make_shared<CMCMYK>(c, m, y, k); };
  const QColor screen = T7NCM::ScreenSimulation(lab(60, 20, 30));
  struct Case {
    const char* what;
    std::shared_ptr<ColorBarPatchDefinition> patch;
    QColor light, dark;
  } cases[] = {
      {"red overprint", patch(PT::Overprint, cmyk(0, 100, 100, 0), true), QColor(255, 0, 0), QColor(255, 0, 0)},
      {"other overprint", patch(PT::Overprint, cmyk(0, 50, 50, 0), true), screen, screen},
      {"cyan primary", patch(PT::Primary, cmyk(100, 0, 0, 0), true), QColor(0, 255, 255), QColor(0, 255, 255)},
      {"primary of the black channel", patch(PT::Primary, cmyk(0, 0, 0, 100), true), screen, screen},
      {"black", patch(PT::Black, cmyk(0, 0, 0, 100), true), QColor(1, 1, 1), QColor(255, 255, 255)},
      {"gray", patch(PT::Gray, cmyk(50, 40, 40, 0), true), QColor(220, 220, 220), QColor(150, 150, 150)},
      {"spot without reference", patch(PT::Spot, nullptr, false), QColor(1, 1, 1), QColor(255, 255, 255)},
      {"spot", patch(PT::Spot, nullptr, true), screen, screen},
  };
  for (const Case& test : cases) {
    const auto group = TrendChart::seriesColour(*test.patch);
    EXPECT_EQ(group->light(), test.light) << test.what;
    EXPECT_EQ(group->dark(), test.dark) << test.what;
  }
}

TEST_F(TrendChartTest, PressingAPointNamesItsJobAndKey) {
  const Jobs jobs = run({1, 3, 2, 4});
  const QString blue = keyOf(jobs[0], 1);
  chart->buildData(jobs, {keyOf(jobs[0], 0), blue}, Type::DeltaL, true);
  chart->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
  QList<std::pair<PatchSetPtr, QString>> picked;
  QObject::connect(chart.get(), &TrendChart::SelectedPatch,
                   [&](const PatchSetPtr& job, const QString& key) { picked.append({job, key}); });
  // Both lines run together; the blue one is drawn last, so it is the one under the press.
  const QPointF third = *chart->valuePoint(1, 2);
  QTest::mouseClick(chart.get(), Qt::LeftButton, {}, third.toPoint());
  ASSERT_EQ(picked.size(), 1);
  EXPECT_EQ(picked[0].first, jobs[2]);
  EXPECT_EQ(picked[0].second, blue);

  QTest::mouseClick(chart.get(), Qt::LeftButton, {}, QPoint(2, 2));  // nothing there
  EXPECT_EQ(picked.size(), 1);
}

}  // namespace

namespace {

// Small, without a legend: a few thousand positions crowd its lines.
void makeCrowded(SeriesChart& chart) {
  chart.resize(300, 160);
  chart.legendShown = false;
}

// A line of `count` values in one colour.
SeriesChart::Series line(const QColor& colour, const std::function<double(int)>& value, int count) {
  SeriesChart::Series series;
  series.colour = std::make_shared<const T7NGUI::ColorGroup>(colour);
  for (int position = 0; position < count; ++position) series.values.append(value(position));
  return series;
}

// A crowded line's columns worked out the plain way, one pixel column after another, and filled
// line by line over `picture`: in each column the line passes, from where it enters (its value
// just before, unless that is a gap) to its lowest and highest value there, two pixels wide and
// a pixel taller at each end.
QImage plainColumns(const SeriesChart& chart, QImage picture) {
  QPainter painter(&picture);
  painter.setPen(Qt::NoPen);
  for (int s = 0; s < chart.series().size(); ++s) {
    painter.setBrush(chart.series()[s].colour->color());
    QList<std::optional<QPointF>> points;
    for (int position = 0; position < chart.series()[s].values.size(); ++position) points.append(chart.valuePoint(s, position));
    const auto columnOf = [&](int position) { return int(std::floor(points[position]->x())); };
    for (int position = 0; position < points.size();) {
      if (!points[position]) {
        ++position;
        continue;
      }
      const int column = columnOf(position);
      double low = points[position]->y(), high = low;
      if (position > 0 && points[position - 1])
        low = std::min(low, points[position - 1]->y()), high = std::max(high, points[position - 1]->y());
      for (; position < points.size() && points[position] && columnOf(position) == column; ++position)
        low = std::min(low, points[position]->y()), high = std::max(high, points[position]->y());
      painter.drawRect(QRect(QPoint(column, int(std::floor(low)) - 1), QPoint(column + 1, int(std::ceil(high)))));
    }
  }
  return picture;
}

}  // namespace

// Lines crowded over the same columns are filled only where no later line covers them. The
// pixels must be those of every line filled whole, in turn: a last line in a see-through colour
// (which covers nothing and has the first line's values, so the scale stays) makes the chart
// fill every line whole, as a chart does whose lines cannot simply hide one another.
TEST_F(TrendChartTest, CrowdedLinesLeaveThePixelsOfEveryLineFilledInTurn) {
  struct Case {
    const char* name;
    int positions;
    QList<std::function<double(int)>> lines;
    QList<int> shorter = {};  // lines that end before the last position: their lengths, in order
  };
  const QList<Case> cases = {
      {"waves over one another", 3000,
       {[](int p) { return std::sin(p * 0.37); }, [](int p) { return std::sin(p * 0.37 + 1) * 0.8; },
        [](int p) { return std::cos(p * 0.05) * 1.2; }}},
      {"a line wholly under the next", 2000, {[](int p) { return (p % 3) * 0.1; }, [](int p) { return (p % 5) * 0.2 - 0.2; }}},
      {"gaps and lines that touch", 1500,
       {[](int p) { return p % 400 < 100 ? NAN : 1.0; }, [](int p) { return p % 250 < 60 ? NAN : 1.0 + (p % 2) * 0.01; },
        [](int p) { return p > 700 ? -1.0 : NAN; }, [](int p) { return double(p % 11) / 10; }}},
      {"lines that end before the last position", 2500,
       {[](int p) { return std::sin(p * 0.11); }, [](int p) { return std::cos(p * 0.07) * 0.9; }, [](int p) { return (p % 7) * 0.2 - 0.6; }},
       {1700, 401}},
  };
  const QList<QColor> colours = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 160, 0), QColor(200, 120, 0)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeriesChart covered, filledInTurn;
    for (SeriesChart* chart : {&covered, &filledInTurn}) {
      makeCrowded(*chart);
      for (qsizetype s = 0; s < c.lines.size(); ++s)
        chart->addSeries(line(colours[s], c.lines[s], c.shorter.value(s, c.positions)));
    }
    filledInTurn.addSeries(line(QColor(0, 0, 0, 0), c.lines.first(), c.positions));
    const QImage expected = filledInTurn.grab().toImage(), actual = covered.grab().toImage();
    EXPECT_EQ(actual, expected);
  }
}

// The columns of crowded lines are those worked out the plain way, filled line by line over the
// same chart with every line see-through (so the scale, the grid and the labels are the same).
TEST_F(TrendChartTest, CrowdedLinesCoverTheColumnsWorkedOutThePlainWay) {
  struct Case {
    const char* name;
    int positions;
    QList<std::function<double(int)>> lines;
  };
  const QList<Case> cases = {
      {"lines that zigzag and cross", 700, {[](int p) { return std::sin(p * 0.9); }, [](int p) { return (p % 4) * 0.3 - 0.4; }}},
      {"gaps, single values between them and a run that starts in the column of a gap", 650,
       {[](int p) { return p % 3 ? NAN : std::sin(p * 0.2); }, [](int p) { return p % 50 < 7 ? NAN : std::cos(p * 0.5); },
        [](int p) { return p % 9 == 4 ? (p % 2 ? 1.5 : -1.5) : NAN; }}},
      {"values that are no number", 600,
       {[](int p) { return p % 97 == 0 ? INFINITY : p % 89 == 0 ? -INFINITY : std::cos(p * 0.3) * 0.7; }}},
      {"a line that ends early under a longer one", 620, {[](int p) { return p < 333 ? p * 0.01 : NAN; }, [](int p) { return std::sin(p * 0.05); }}},
  };
  const QList<QColor> colours = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 160, 0)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeriesChart covered, unseen;
    for (SeriesChart* chart : {&covered, &unseen}) {
      makeCrowded(*chart);
      for (qsizetype s = 0; s < c.lines.size(); ++s)
        chart->addSeries(line(chart == &unseen ? QColor(0, 0, 0, 0) : colours[s], c.lines[s], c.positions));
    }
    const QImage actual = covered.grab().toImage();
    EXPECT_EQ(actual, plainColumns(covered, unseen.grab().toImage().convertToFormat(actual.format())));
  }
}

// The values of each wanted key, worked out the plain way: for each job, its first patch of the
// key, whatever place the patch has in the job.
TEST_F(TrendChartTest, ValuesAreThoseOfEachJobsFirstPatchOfTheKey) {
  const auto shuffled = [](const PatchSetPtr& job) {
    auto copy = std::make_shared<PatchSet>();
    const auto patches = job->getAllPatches();
    for (qsizetype i = patches.size() - 1; i >= 0; --i) copy->addPatch(patches[i], true);
    copy->stamp = job->stamp;
    return copy;
  };
  const Jobs base = run({1, -2, 3, 0.5});
  const QString orange = keyOf(base[0], 0), blue = keyOf(base[0], 1), green = keyOf(base[0], 2);
  Jobs withRepeat = run({2});
  const Patch repeat = spotAiming(aims()[0]);
  withRepeat[0]->addPatch(repeat, true);
  sampleAs(repeat, std::array<double, 3>{90, 45, 60});
  Jobs withGaps = run({1, 2, 3});
  sampleAs(withGaps[1]->getAllPatches()[1], std::nullopt);
  withGaps.insert(1, std::make_shared<PatchSet>());
  // Jobs whose patches carry the given keys, patch by patch.
  const auto keyed = [](const QList<double>& shifts, const QList<QStringList>& keys) {
    const Jobs jobs = run(shifts);
    for (qsizetype j = 0; j < jobs.size(); ++j)
      for (qsizetype p = 0; p < jobs[j]->count(); ++p) jobs[j]->getAllPatches()[p]->setGeneralized(keys[j][p]);
    return jobs;
  };
  const QString upper = orange.toUpper(), spaced = QString(orange).replace(' ', QStringLiteral("  ")), trailing = orange + ' ';
  const Jobs nearlyAlike = keyed({1, 2, 3, 4}, {{orange, upper, trailing}, {spaced, orange, upper}, {upper, trailing, orange}, {orange, spaced, orange}});
  // Texts over one buffer: the same characters from the same place, one of them a character longer.
  static constexpr char16_t kBuffer[] = u"9 lab D50 2 M0 1_2_3+";
  const QString shortKey = QString::fromRawData(reinterpret_cast<const QChar*>(kBuffer), 20);
  const QString longKey = QString::fromRawData(reinterpret_cast<const QChar*>(kBuffer), 21);
  const Jobs oneBuffer = keyed({1, 2, 3}, {{shortKey, longKey, blue}, {longKey, shortKey, blue}, {longKey, blue, shortKey}});
  struct Case {
    const char* name;
    QList<Jobs> appended;  // each given after the ones before without a reset
    QStringList keys;
  };
  const QList<Case> cases = {
      {"patches in another order from job to job", {{base[0], shuffled(base[1]), base[2], shuffled(base[3])}}, {green, orange, blue}},
      {"a key twice in a job", {{base[0], withRepeat[0], base[1]}}, {orange, blue}},
      {"unmeasured patches and an empty job", {withGaps}, {blue, orange}},
      {"keys repeated and unknown", {base}, {blue, QStringLiteral("no such key"), blue, orange}},
      {"runs added one after another", {{base[0], base[1]}, {shuffled(base[2])}, {base[3], withRepeat[0]}}, {orange, green}},
      {"keys that differ only in letter case or spacing", {nearlyAlike}, {upper, orange, spaced, trailing}},
      {"keys in the form the patch makes and others", {{base[0], nearlyAlike[1], base[1], nearlyAlike[2]}}, {upper, blue, orange}},
      {"keys held as texts of one buffer at two lengths", {oneBuffer, {base[0]}}, {QStringLiteral("9 lab D50 2 M0 1_2_3+"), shortKey, blue}},
  };
  for (const Type type : {Type::DeltaE, Type::DeltaL, Type::Hue}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      chart->Reset();
      Jobs all;
      for (const Jobs& jobs : c.appended) {
        chart->buildData(jobs, c.keys, type, false);
        all += jobs;
      }
      QStringList distinct = c.keys;
      distinct.removeDuplicates();
      const qsizetype perRun = distinct.size();
      ASSERT_EQ(chart->series().size(), perRun * c.appended.size());
      qsizetype before = 0;
      for (qsizetype r = 0; r < c.appended.size(); ++r) {
        for (qsizetype k = 0; k < perRun; ++k) {
          const SeriesChart::Series& series = chart->series()[r * perRun + k];
          EXPECT_EQ(std::any_cast<QString>(series.tag), distinct[k]);
          ASSERT_EQ(series.values.size(), before + c.appended[r].size());
          QList<double> plotted;
          for (qsizetype position = 0; position < series.values.size(); ++position) {
            std::optional<double> expected;
            if (position >= before)
              for (const auto& patch : all[position]->getAllPatches())
                if (patch->generalizedKey() == distinct[k]) {
                  expected = TrendChart::testValue(*patch, type);
                  break;
                }
            if (expected) plotted.append(*expected);
            if (expected) EXPECT_EQ(series.values[position], *expected) << position;
            else EXPECT_TRUE(std::isnan(series.values[position])) << position;
          }
          if (r + 1 == c.appended.size()) EXPECT_EQ(chart->getDataSetForGeneralized(distinct[k]), plotted);
        }
        before += c.appended[r].size();
      }
    }
  }
}
