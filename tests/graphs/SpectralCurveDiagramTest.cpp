/*
 * Checks the diagram of a patch's reflectance curves: its scale and labels, the curve points, the
 * result colours, the read-out under the pointer and the pictures it keeps between paints. Most
 * tests grab the widget and read pixels at places worked out from the layout; at 600 × 500 the
 * curves run from x 50 to 550 and from y 105 down to 373. List index 0 stands for 380 nm and each
 * index adds 10 nm, so the drawn range of 400 to 700 nm is index 2 to 32. The tests for kept
 * pictures compare a long-lived diagram with a new one after every change.
 */
#include <QEnterEvent>
#include <QLocale>
#include <cmath>

#include "colour/T7NCMGrading.h"
#include "graphs/SpectralCurveDiagram.h"
#include "support/GraphsTestSupport.h"

namespace {

// A spectrum whose list is cut short, as a damaged record might leave it.
class ShortSpectrum : public cmSpectral {
public:
  // The base class is given a full list of 36 values first; the short one replaces it afterwards
  // through setCoordinates.
  explicit ShortSpectrum(int count) : cmSpectral(QList<double>(36, 0.5), QStringLiteral("M0")) {
    setCoordinates(QList<double>(count, 0.5), QStringLiteral("Spectral"));
  }
};

class SpectralCurveDiagramTest : public GraphsTest {
protected:
  void TearDown() override {
    // Tests here switch the process-wide locale to German; without this, decimal commas would
    // reach the tests that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    GraphsTest::TearDown();
  }
  static std::shared_ptr<cmSpectral> flat(double value) { return spectrum(QList<double>(36, value)); }
  // A patch whose reference and sample are the given spectra (either may be none).
  static Patch patchWith(const std::shared_ptr<cmSpectral>& reference, const std::shared_ptr<cmSpectral>& sample,
                         Results result) {
    auto patch = gradedPatch(Types::Spot, result);
    patch->fixed = true;  // keeps the result as given
    patch->setReferenceValue(reference);
    patch->setSampleValue(sample);
    return patch;
  }
  static void enter(SpectralCurveDiagram& diagram) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // sendEvent delivers the event before it returns, so the diagram's state can be checked on the
    // next line without an event loop.
    QApplication::sendEvent(&diagram, &event);
  }
  static void moveTo(SpectralCurveDiagram& diagram, int x, int y) {
    QMouseEvent event(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&diagram, &event);
  }
};

TEST_F(SpectralCurveDiagramTest, ScaleTopCoversTheLargestValueInStepsOfTwoTenths) {
  const struct {
    // The top is the largest value rounded up to a step of 0.2, at least 1.0 and at most 10. A
    // value on a step stays there, so 1.2 gives 1.2 while 1.21 gives 1.4. NaN does not raise the
    // scale.
    double largest, top;
  } cases[] = {{0.9, 1.0}, {1.0, 1.0}, {1.03, 1.2}, {1.2, 1.2}, {1.21, 1.4}, {1.35, 1.4}, {1e300, 10},
               {std::numeric_limits<double>::quiet_NaN(), 1.0}};
  SpectralCurveDiagram diagram;
  for (const auto& c : cases) {
    QList<double> values(36, 0.5);
    values[20] = c.largest;
    diagram.setup(patchWith(spectrum(values), nullptr, Results::None));
    EXPECT_DOUBLE_EQ(diagram.scaleTop(), c.top) << c.largest;
  }
  // Removing the patch must also drop the scale of the last one, which stood at 1.0 or above.
  diagram.setup(nullptr);
  EXPECT_DOUBLE_EQ(diagram.scaleTop(), 1.0);
}

TEST_F(SpectralCurveDiagramTest, ReflectanceLabelsInTheUsersLocale) {
  SpectralCurveDiagram diagram;
  QList<double> values(36, 0.5);
  values[20] = 1.35;
  diagram.setup(patchWith(spectrum(values), nullptr, Results::None));
  const QStringList labels = diagram.reflectanceLabels();
  // A top of 1.4 in steps of 0.1 gives 14 + 1 labels; the small presentation below steps by 0.2
  // and has 7 + 1.
  ASSERT_EQ(labels.size(), 15);
  EXPECT_EQ(labels.first(), "1.4");
  EXPECT_EQ(labels.last(), "0.0");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The function is asked again on each call, so the labels change without a new setup.
  diagram.Small = [] { return true; };
  EXPECT_EQ(diagram.reflectanceLabels(), (QStringList{"1,4", "1,2", "1,0", "0,8", "0,6", "0,4", "0,2", "0,0"}));
}

TEST_F(SpectralCurveDiagramTest, CurvePointsSpanThePlotFrom400To700Nanometres) {
  SpectralCurveDiagram diagram;
  const QSizeF size(600, 500);  // T 105, curve height 268, zero level at 373
  QList<double> values(36, 0.5);
  values[2] = -0.2;  // 400 nm, drawn at the zero level
  values[32] = 1.0;  // 700 nm, at the top
  QList<QPointF> points;
  const QPainterPath line = diagram.spectralCurveToGraphicsPath(*spectrum(values), size, 500, points, false, 1.0);
  // From 400 to 700 nm there are 31 values and 30 gaps of 500 / 30 = 16.67 pixels. Point 15 is 550
  // nm at x 300, and its 0.5 puts it at y 239.
  ASSERT_EQ(points.size(), 31);
  EXPECT_EQ(line.elementAt(0), QPointF(50, 375)) << "starts at the plot's bottom-left corner";
  EXPECT_EQ(points.first(), QPointF(50, 373));
  EXPECT_DOUBLE_EQ(points[15].x(), 300);
  EXPECT_DOUBLE_EQ(points[15].y(), 105 + 268 - 0.5 * 268);
  EXPECT_NEAR(points.last().x(), 550, 1e-9);
  EXPECT_DOUBLE_EQ(points.last().y(), 105);

  // The closed outline returns along the bottom to the column at 51.
  QList<QPointF> closedPoints;
  const QPainterPath area = diagram.spectralCurveToGraphicsPath(*spectrum(values), size, 500, closedPoints, true, 1.0);
  EXPECT_EQ(QPointF(area.elementAt(area.elementCount() - 1)), QPointF(51, 373));

  // A spectrum shorter than 33 values is drawn as far as it goes.
  QList<QPointF> shortPoints;
  diagram.spectralCurveToGraphicsPath(ShortSpectrum(20), size, 500, shortPoints, true, 1.0);
  // Index 2 to 19 of the 20 values can be drawn, which makes 18 points.
  EXPECT_EQ(shortPoints.size(), 18);
  QList<QPointF> noPoints;
  // Two values end at 390 nm, before the plot begins.
  diagram.spectralCurveToGraphicsPath(ShortSpectrum(2), size, 500, noPoints, true, 1.0);
  EXPECT_TRUE(noPoints.isEmpty());
}

TEST_F(SpectralCurveDiagramTest, SampleLineMarkersAndFrameTakeTheResultColour) {
  SpectralCurveDiagram diagram;
  diagram.resize(600, 500);
  diagram.setup(patchWith(nullptr, flat(0.5), Results::Fail));
  const QImage image = diagram.grab().toImage();
  const QColor fail = T7NCM::DEResultToColor(Results::Fail, false);
  // A reflectance of 0.5 on a scale up to 1.0 lies halfway up the curve height, at y 239.
  const int y = 105 + 268 / 2;
  // Markers at 410 to 690 nm (diameter 12, outlined), none at 400 and 700 nm.
  EXPECT_RGB(pixelAt(image, 50 + 500 / 30 + 1, y + 2), fail);
  // 550 nm is point 15 at x 300, so this reads x 298, inside the marker.
  EXPECT_RGB(pixelAt(image, 50 + 15 * 500 / 30 - 2, y - 1), fail);
  // With a radius of 6, five pixels above the centre is already on the outline.
  EXPECT_RGB(pixelAt(image, 50 + 500 / 30, y - 5), T7NGUI::themeColor(T7NGUI::SmartBlack())) << "outlined";
  // This pixel is 5 away from the curve's point at (50, 239), so a marker there would cover it.
  EXPECT_FALSE(near(pixelAt(image, 53, y + 4), fail, 20)) << "no marker at 400 nm";
  EXPECT_RGB(pixelAt(image, 50, 200), fail) << "the frame";
  // The spectrum names no illuminant or observer, so their places stay empty. With no reference
  // the title is taken from the sample.
  EXPECT_EQ(diagram.title(), QStringLiteral("Illuminant: , Observer: \u00BA, Meas. mode: M0"));

  SpectralCurveDiagram unjudged;
  unjudged.resize(600, 500);
  unjudged.setup(patchWith(nullptr, flat(0.5), Results::None));
  EXPECT_RGB(pixelAt(unjudged.grab().toImage(), 50, 200), T7NGUI::themeColor(T7NGUI::SmartBlack()));
}

TEST_F(SpectralCurveDiagramTest, ReferenceAreaIsMoreOpaqueWhenShownAlone) {
  SpectralCurveDiagram diagram;
  diagram.resize(600, 500);
  auto reference = flat(0.8);
  reference->DefaultIll = "D50";
  reference->DefaultObs = "2";
  diagram.setup(patchWith(reference, nullptr, Results::None));
  // Adds up how far the three channels lie below 254, so a stronger fill gives a larger number:
  // (200, 220, 240) gives 102.
  const auto distanceFromWhite = [&] {
    // The curve at 0.8 runs at y 158.6, so row 340 is inside the filled area.
    const QColor c = pixelAt(diagram.grab().toImage(), 310, 340);
    return 3 * 254 - c.red() - c.green() - c.blue();
  };
  const int faint = distanceFromWhite();
  // Set without a new setup; the next grab has to pick it up.
  diagram.isReferenceOnly = true;
  const int strong = distanceFromWhite();
  EXPECT_GT(faint, 20);
  EXPECT_GT(strong, 2 * faint);
  // Above the curve no spectrum shows.
  EXPECT_RGB(pixelAt(diagram.grab().toImage(), 310, 130), T7NGUI::themeColor(T7NGUI::SmartWhite()));
  EXPECT_EQ(diagram.title(), QStringLiteral("Illuminant: D50, Observer: 2\u00BA, Meas. mode: M0"));
}

TEST_F(SpectralCurveDiagramTest, BandMarksReflectanceAboveOne) {
  SpectralCurveDiagram diagram;
  diagram.resize(600, 500);
  QList<double> values(36, 0.3);
  values[10] = 1.03;  // top 1.2: the band covers the upper 2/12 of the plot
  diagram.setup(patchWith(spectrum(values), nullptr, Results::None));
  const QImage image = diagram.grab().toImage();
  // The plot is 270 high and a scale up to 1.2 has 12 tenths, of which two lie above 1.0. The band
  // is therefore 270 × 2 / 12 = 45 pixels deep and ends at y 150.
  const int bandBottom = 105 + 270 * 2 / 12;
  EXPECT_RGB(pixelAt(image, 310, 105 + 10), rgb(127, 127, 127)) << "white half covered by black";
  // The curve at 0.3 lies near y 306 here, so below the band nothing but the panel's own colour
  // may show.
  EXPECT_RGB(pixelAt(image, 310, bandBottom + 6), T7NGUI::themeColor(T7NGUI::SmartWhite()));
}

TEST_F(SpectralCurveDiagramTest, ReadOutFollowsThePointerInTheUsersLocale) {
  SpectralCurveDiagram diagram;
  diagram.resize(700, 500);  // plot from x 50 to 650, 600 wide
  QList<double> reference(36, 0.5), sample(36, 0.5);
  reference[17] = 0.5004;  // 550 nm
  // The difference is taken before rounding: 0.4801 - 0.5004 = -0.0203, shown as -0.020.
  sample[17] = 0.4801;
  diagram.setup(patchWith(spectrum(reference), spectrum(sample), Results::Pass));
  diagram.grab();  // a hidden control gets its pending resize with its first picture
  moveTo(diagram, 300, 200);
  EXPECT_TRUE(diagram.readOut().isEmpty()) << "moves count only after the pointer entered";
  enter(diagram);

  const struct {
    // The 30 steps are 20 pixels wide and the nearest one counts: x 340 is 14.5 steps in and reads
    // 550 nm, x 339 is 14.45 and reads 540. The last two positions are left of and above the plot.
    int x, y;
  } moves[] = {{50, 200}, {650, 200}, {350, 200}, {340, 200}, {339, 200}, {650, 375}, {40, 200}, {300, 100}};
  // The last two entries repeat 700 because a move outside the plot leaves the wavelength as it
  // was. They depend on the move before them having read 700.
  const qint64 expected[] = {400, 700, 550, 550, 540, 700, 700, 700};
  for (size_t i = 0; i < std::size(moves); ++i) {
    moveTo(diagram, moves[i].x, moves[i].y);
    EXPECT_EQ(diagram.idxNM, expected[i]) << moves[i].x << "," << moves[i].y;
  }
  moveTo(diagram, 350, 200);
  EXPECT_EQ(diagram.readOut(),
            QStringLiteral("Reflectance at 550nm: Reference = 0.500    Sample = 0.480   \u2206 -0.020"));
  // The text is made when it is asked for, so a new locale shows without another move of the
  // pointer.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(diagram.readOut(),
            QStringLiteral("Reflectance at 550nm: Reference = 0,500    Sample = 0,480   \u2206 -0,020"));

  // A new patch keeps the wavelength under the pointer, and without a reference the difference is
  // left out too.
  diagram.setup(patchWith(nullptr, spectrum(sample), Results::Pass));
  EXPECT_EQ(diagram.readOut(), QStringLiteral("Reflectance at 550nm: Sample = 0,480"));

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&diagram, &leave);
  // 300 lies below the drawn range and goes with an empty read-out.
  EXPECT_EQ(diagram.idxNM, 300);
  EXPECT_TRUE(diagram.readOut().isEmpty());
}

TEST_F(SpectralCurveDiagramTest, ReadOutFollowsAResizeBeforeTheNextPaint) {
  SpectralCurveDiagram diagram;
  diagram.resize(700, 500);
  diagram.setup(patchWith(flat(0.5), flat(0.4), Results::Pass));
  showAndWait(diagram);
  enter(diagram);
  // The steps are now 540 / 30 = 18 pixels wide, so x 320 is 270 / 18 = 15 steps in, which is 550
  // nm. With the old width it would be 13.5 steps, so the move has to use the new layout although
  // nothing has been painted yet.
  diagram.resize(640, 420);  // plot from x 50 to 590, 540 wide; the repaint is still to come
  moveTo(diagram, 320, 200);
  EXPECT_EQ(diagram.idxNM, 550);
  // The new height gives 190, the old one would give 270.
  EXPECT_EQ(diagram.workingHeight, 420 - 2 * 105 - 20);
}

TEST_F(SpectralCurveDiagramTest, ReferenceAreaFollowsANewReferenceAndSize) {
  SpectralCurveDiagram diagram;
  diagram.resize(600, 500);  // T 105, curve height 268
  const QColor white = T7NGUI::themeColor(T7NGUI::SmartWhite());
  diagram.setup(patchWith(flat(0.3), nullptr, Results::None));
  // Row 250 stands for a reflectance of about 0.46, between the two curves: 0.3 runs at y 292.6
  // and 0.8 at y 158.6.
  EXPECT_RGB(pixelAt(diagram.grab().toImage(), 310, 250), white) << "above a curve at 0.3";
  diagram.setup(patchWith(flat(0.8), nullptr, Results::None));
  EXPECT_FALSE(near(pixelAt(diagram.grab().toImage(), 310, 250), white, 10)) << "below a curve at 0.8";
  diagram.resize(600, 700);  // the plot now reaches down to 575
  // Row 550 lies below the old widget, so a fill kept at the former size could not reach it.
  EXPECT_FALSE(near(pixelAt(diagram.grab().toImage(), 310, 550), white, 10));
}

// The fills of the last two references are kept: going back to one shows its own area, never
// the other's, also after the opacity changed in between.
TEST_F(SpectralCurveDiagramTest, ReferenceAreaFollowsAReferenceShownBefore) {
  SpectralCurveDiagram diagram;
  diagram.resize(600, 500);
  const QColor white = T7NGUI::themeColor(T7NGUI::SmartWhite());
  const auto belowThreeTenths = [&] { return pixelAt(diagram.grab().toImage(), 310, 250); };
  // Each setup gets a new patch but one of these same two spectra, so a kept fill can be found
  // again through its reference.
  const auto low = flat(0.3), high = flat(0.8);
  diagram.setup(patchWith(low, nullptr, Results::None));
  EXPECT_RGB(belowThreeTenths(), white);
  diagram.setup(patchWith(high, nullptr, Results::None));
  const QColor highFaint = belowThreeTenths();
  EXPECT_FALSE(near(highFaint, white, 10));
  diagram.setup(patchWith(low, nullptr, Results::None));
  EXPECT_RGB(belowThreeTenths(), white);
  diagram.setup(patchWith(high, nullptr, Results::None));
  // Compared exactly: a fill taken from store must match the one first drawn.
  EXPECT_RGB(belowThreeTenths(), highFaint);
  diagram.isReferenceOnly = true;
  EXPECT_FALSE(near(belowThreeTenths(), highFaint, 10));
  diagram.isReferenceOnly = false;
  // The fill drawn for the stronger opacity must not be reused once the flag is off again.
  EXPECT_RGB(belowThreeTenths(), highFaint);
}

// A diagram that kept its fills through a run of changes draws what a new one does.
TEST_F(SpectralCurveDiagramTest, KeptFillsDrawAsAFreshDiagramAfterEveryChange) {
  // One value that is no number at 480 nm, one below zero at 490 nm and one far off the scale at
  // 580 nm.
  QList<double> damaged(36, 0.4);
  damaged[10] = std::nan("");
  damaged[11] = -0.3;
  damaged[20] = 1e9;  // far beyond the control's top
  QList<double> waves;
  // The wave stays between 0.1 and 0.9, so it does not raise the scale above 1.0.
  for (int i = 0; i < 36; ++i) waves << 0.5 + 0.4 * std::sin(i * 0.4);
  const auto low = flat(0.3), wavy = spectrum(waves), broken = spectrum(damaged);
  struct State {
    QSize size;
    bool small;
    std::shared_ptr<cmSpectral> reference;
    bool alone;
  };
  // The order of the rows matters, because the kept diagram carries its fills from one row into
  // the next. The third row goes back to the first reference, and the last returns to a size and
  // reference used earlier.
  const struct {
    const char* change;
    State state;
  } steps[] = {
      {"first reference", {{600, 500}, false, low, false}},
      {"new reference", {{600, 500}, false, wavy, false}},
      {"reference before", {{600, 500}, false, low, false}},
      {"shown alone", {{600, 500}, false, low, true}},
      {"damaged reference", {{600, 500}, false, broken, true}},
      {"larger", {{641, 421}, false, wavy, false}},
      {"small presentation", {{641, 421}, true, wavy, false}},
      {"tiny", {{60, 40}, true, low, false}},
      {"back to normal", {{600, 500}, false, wavy, false}},
  };
  const auto show = [&](SpectralCurveDiagram& diagram, const State& state) {
    // The flag is copied into the function, which the diagram holds on to after this call has
    // ended.
    diagram.Small = [small = state.small] { return small; };
    diagram.resize(state.size);
    diagram.isReferenceOnly = state.alone;
    diagram.setup(patchWith(state.reference, nullptr, Results::None));
    return diagram.grab().toImage();
  };
  SpectralCurveDiagram kept;
  for (const auto& step : steps) {
    // A new diagram has no fills from earlier rows, so its picture is the measure for the kept
    // one. The images are compared pixel by pixel.
    SpectralCurveDiagram fresh;
    EXPECT_EQ(show(kept, step.state), show(fresh, step.state)) << step.change;
  }
}

// The background, strip and axes are drawn once and laid under the curves; a diagram that kept
// them through a run of changes draws what a new one does, placed in a window of another colour
// as in the comparison view, corners included.
TEST_F(SpectralCurveDiagramTest, KeptAxesDrawAsAFreshDiagramAfterEveryChange) {
  QList<double> tall(36, 0.5);
  tall[20] = 1.35;  // top 1.4: more levels
  const auto low = flat(0.3), taller = spectrum(tall);
  struct State {
    // The defaults stand for the normal presentation in light appearance and US English; rows name
    // the later fields only when they differ.
    QSize size;
    bool small = false;
    std::shared_ptr<cmSpectral> reference;
    bool dark = false;
    QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates);
  };
  const QLocale german(QLocale::German, QLocale::Germany);
  const struct {
    const char* change;
    State state;
  } steps[] = {
      {"first paint", {{600, 500}, false, low}},
      {"the same again", {{600, 500}, false, flat(0.3)}},
      {"a higher scale", {{600, 500}, false, taller}},
      {"the user's locale", {{600, 500}, false, taller, false, german}},
      {"dark appearance", {{600, 500}, false, taller, true, german}},
      {"light again", {{600, 500}, false, low}},
      {"resized", {{355, 290}, false, low}},
      {"small presentation", {{355, 290}, true, low}},
      {"tiny", {{60, 40}, true, low, true}},
      {"no patch", {{600, 500}, false, nullptr}},
  };
  const auto shown = [](QWidget& host, SpectralCurveDiagram& diagram, const State& state) {
    // Appearance and locale belong to the whole process, so both are set anew for each picture,
    // the kept one and the fresh one alike.
    Appearance::setDarkModeOverride(state.dark);
    QLocale::setDefault(state.locale);
    // The host is 30 wider and 20 higher than the diagram, which sits at (13, 7), so the host's
    // colour is visible on all four sides.
    host.resize(state.size + QSize(30, 20));
    diagram.setGeometry(QRect(QPoint(13, 7), state.size));
    diagram.Small = [small = state.small] { return small; };
    diagram.setup(state.reference ? patchWith(state.reference, flat(0.4), Results::Pass) : nullptr);
    // The host is grabbed, not the diagram, so that what shows through at the diagram's corners is
    // compared as well.
    return host.grab().toImage();
  };
  const auto window = [](QWidget& host) {
    host.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(200, 60, 30));
    host.setPalette(palette);
    // The host is the parent and deletes the diagram with itself.
    return new SpectralCurveDiagram(&host);
  };
  QWidget keptHost;
  auto* kept = window(keptHost);
  for (const auto& step : steps) {
    QWidget freshHost;
    // The two pictures may be made in either order, since shown sets everything that it depends
    // on.
    EXPECT_EQ(shown(keptHost, *kept, step.state), shown(freshHost, *window(freshHost), step.state)) << step.change;
  }
}

TEST_F(SpectralCurveDiagramTest, SmallPresentationNeverReadsOut) {
  SpectralCurveDiagram diagram;
  diagram.Small = [] { return true; };
  diagram.resize(300, 200);
  diagram.setup(patchWith(flat(0.5), flat(0.4), Results::Pass));
  // As the diagram is not shown, this first picture delivers its pending resize before the pointer
  // events arrive.
  diagram.grab();
  EXPECT_EQ(diagram.getTopMargin(), 35);
  enter(diagram);
  moveTo(diagram, 150, 100);
  EXPECT_FALSE(diagram.mouseIsIn);
  // The wavelength keeps its initial 0, because neither the enter nor the move is taken up.
  EXPECT_EQ(diagram.idxNM, 0);
  // The rounded border of the small presentation.
  EXPECT_RGB(pixelAt(diagram.grab().toImage(), 150, 0), T7NGUI::themeColor(T7NGUI::SmartBlack()));

  SpectralCurveDiagram unanswered;
  // Without a function to ask, the diagram uses the margin of the normal presentation.
  EXPECT_EQ(unanswered.getTopMargin(), 105);
}

TEST_F(SpectralCurveDiagramTest, SmoothReplacesInnerValuesFromTheLeft) {
  QList<double> values{0, 4, 8, 2};
  // Each inner value becomes the mean of its neighbours: (0 + 8) / 2 = 4, then (4 + 2) / 2 = 3.
  // The first and last values stay.
  SpectralCurveDiagram::smooth(values);
  EXPECT_EQ(values, (QList<double>{0, 4, 3, 2}));
  QList<double> two{1, 5};
  // Two values have nothing between them, so the list is left as it is.
  SpectralCurveDiagram::smooth(two);
  EXPECT_EQ(two, (QList<double>{1, 5}));
}

}  // namespace
