// The scene as OpenGL draws it, probed in the view's pixels, and the window's pictures in both
// appearances.
#include <QMenuBar>
#include <QSlider>
#include <QTest>

#include "controls/MenuItems.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "support/ScreenshotsFixture.h"
#include "../VisualiserFixture.h"
#include "visualiser/GamutCollection.h"
#include "visualiser/SceneView.h"

namespace {

using Colours = QList<std::shared_ptr<CMColor>>;

// Compares pixels and not scene nodes, so each test needs a window that is on screen and a working
// OpenGL context.
class VisualiserDrawingTest : public VisualiserTest {
protected:
  // The view's picture once the window is on screen and drawn.
  static QImage drawn(Visualizer3D& window) {
    window.show();
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a picture.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Being exposed does not mean that a frame has been painted, so the events run a little longer
    // before the picture is taken.
    QTest::qWait(50);
    EXPECT_TRUE(window.MyControl()->isValid()) << "no OpenGL context";
    return window.MyControl()->grabFramebuffer();
  }
  static bool near(const QColor& colour, const QColor& expected, int tolerance) {
    return std::abs(colour.red() - expected.red()) <= tolerance && std::abs(colour.green() - expected.green()) <= tolerance &&
           std::abs(colour.blue() - expected.blue()) <= tolerance;
  }
  // Whether any pixel within `reach` of `at` satisfies `test`.
  static bool anyAround(const QImage& picture, QPoint at, int reach, const std::function<bool(QColor)>& test) {
    // Pixels outside the picture are skipped, so a probe near the edge is allowed.
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (picture.rect().contains(at + QPoint(dx, dy)) && test(picture.pixelColor(at + QPoint(dx, dy)))) return true;
    return false;
  }
  // Position and orientation are set together because the rotation depends on the eye. Points
  // projected earlier no longer fit the view after this call, so project again.
  static void lookFrom(Visualizer3D& window, const QVector3D& eye) {
    window.CameraNode->setPosition(eye);
    window.CameraNode->setOrientation(Scene3D::lookRotation(eye, {0, 0, 0}));
  }
};

TEST_F(VisualiserDrawingTest, AMarkerAtMidGreyStandsInTheMiddleAndThePlusATubeOnTheRight) {
  // Without a profile there is no gamut solid that could cover the marker or tint the axes.
  useNoProfile();
  Visualizer3D empty(Colours{}, QStringLiteral("None"));
  Visualizer3D marked(Colours{lab(50, 0, 0)}, QStringLiteral("Grey"));
  const QImage without = drawn(empty);
  const QImage with = drawn(marked);
  // The camera starts at (0, 50, 300), level with L 50, so this marker falls in the middle of the
  // view.
  const QPoint centre = marked.MyControl()->project({0, 50, 0}).toPoint();
  EXPECT_NEAR(centre.x(), marked.MyControl()->width() / 2, 1);
  EXPECT_NEAR(centre.y(), marked.MyControl()->height() / 2, 1);
  // Where the thin axis tubes meet the marked scene shows a disc of the marker's grey that the
  // empty one lacks.
  int changed = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const QColor before = without.pixelColor(centre + QPoint(dx, dy));
      const QColor after = with.pixelColor(centre + QPoint(dx, dy));
      // Pixels alike in both pictures belong to the axes or the background. Only what the marker
      // changed is tested for grey.
      if (before == after) continue;
      ++changed;
      EXPECT_NEAR(after.red(), after.green(), 8);
      EXPECT_NEAR(after.green(), after.blue(), 8);
      EXPECT_LT(after.red(), 200);
    }
  // More than 15 of the 49 pixels probed must differ, so a stray pixel or two at an edge is not
  // taken for a marker.
  EXPECT_GT(changed, 15);
  EXPECT_EQ(without.pixelColor(centre + QPoint(20, 20)), QColor(255, 255, 255));
  EXPECT_EQ(with.pixelColor(centre + QPoint(20, 20)), QColor(255, 255, 255));

  auto reddish = [](QColor c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; };
  auto greenish = [](QColor c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 60; };
  // 64 units along a on either side at the same height: the positive end is expected on the right
  // in red, the negative on the left in green.
  const QPoint right = marked.MyControl()->project({64, 50, 0}).toPoint();
  const QPoint left = marked.MyControl()->project({-64, 50, 0}).toPoint();
  EXPECT_GT(right.x(), centre.x() + 50);
  EXPECT_TRUE(anyAround(with, right, 2, reddish));
  EXPECT_FALSE(anyAround(with, right, 2, greenish));
  EXPECT_TRUE(anyAround(with, left, 2, greenish));
}

TEST_F(VisualiserDrawingTest, MarkersDrawnTogetherEachShowTheirOwnColourAtTheirOwnPlaceFarAndNear) {
  useNoProfile();
  struct Marker {
    std::shared_ptr<CMLab> value;
    std::function<bool(QColor)> looks;
  };
  const Marker markers[] = {
      {lab(30, 60, 40), [](QColor c) { return c.red() > c.green() + 40 && c.red() > c.blue() + 40; }},
      {lab(70, -60, 40), [](QColor c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 40; }},
      {lab(35, 30, -70), [](QColor c) { return c.blue() > c.red() + 40 && c.blue() > c.green() + 40; }}};
  Colours colours;
  for (const Marker& marker : markers) colours << marker.value;
  Visualizer3D window(colours, QStringLiteral("Three"));
  // Repeats the window's mapping of a, L and -b to x, y and z, so that a probe lands on the
  // marker.
  auto place = [](const CMLab& value) { return QVector3D(float(value.a()), float(value.L()), float(-value.b())); };
  // From the opening camera the markers are a few pixels wide; from close up the first fills
  // the middle of the view.
  const QImage far = drawn(window);
  // The markers are probed before the camera is moved, because project works with the current
  // view.
  for (const Marker& marker : markers) {
    const QPoint at = window.MyControl()->project(place(*marker.value)).toPoint();
    EXPECT_TRUE(marker.looks(far.pixelColor(at))) << marker.value->L() << " " << far.pixelColor(at).name().toStdString();
  }
  // The eye stands on the line from the origin through the marker, a little beyond it: the marker
  // at (60, 30, -40) is seen from (78, 39, -52), about 23 units away, and so lies in the middle.
  lookFrom(window, place(*markers[0].value) * 1.3f);
  const QImage near = drawn(window);
  const QPoint middle = window.MyControl()->project(place(*markers[0].value)).toPoint();
  for (const QPoint offset : {QPoint(0, 0), QPoint(15, 0), QPoint(0, -15)})
    EXPECT_TRUE(markers[0].looks(near.pixelColor(middle + offset))) << near.pixelColor(middle + offset).name().toStdString();
}

TEST_F(VisualiserDrawingTest, FromAboveOnlyTheBottomPlanesPictureShowsAndFromBelowOnlyTheTopOnes) {
  useNoProfile();
  Visualizer3D window(Colours{}, QStringLiteral("Planes"));
  window.show();
  auto magenta = [](QColor c) { return c.red() > 120 && c.blue() > 120 && c.green() < 60; };
  auto cyan = [](QColor c) { return c.green() > 80 && c.blue() > 80 && c.red() < 60; };
  struct Case {
    QVector3D eye;
    std::function<bool(QColor)> seen, hidden;
  };
  // The 1 in z keeps the line of sight from being exactly vertical. The limits in the two colour
  // tests leave room for a plane drawn dimmer than its picture.
  const Case cases[] = {{{0, 400, 1}, magenta, cyan}, {{0, -300, 1}, cyan, magenta}};
  for (const Case& c : cases) {
    lookFrom(window, c.eye);
    const QImage picture = drawn(window);
    // A point of both planes away from the axes and markers.
    const QPoint probe = window.MyControl()->project({60, c.eye.y() > 0 ? -5.0f : 105.0f, -60}).toPoint();
    EXPECT_TRUE(c.seen(picture.pixelColor(probe))) << c.eye.y();
    EXPECT_FALSE(c.hidden(picture.pixelColor(probe))) << c.eye.y();
  }
}

TEST_F(VisualiserDrawingTest, AFadedSolidLeavesTheViewOpaqueSoTheWindowShowsWhatWasDrawn) {
  useCmykProfile(QStringLiteral("Coated Press"));
  Visualizer3D window(Colours{lab(50, 20, 20), lab(70, -30, 10)}, QStringLiteral("Faded"));
  window.Slider1()->setValue(30);
  const QImage view = drawn(window);
  // Where the view's own alpha fell below opaque, the window's background would show through
  // the solid and the labels' clear pixels, and the colours on screen would be off. (The button
  // under the view overlaps its last rows, as designed.)
  const QImage shown = window.grab().toImage();
  // The view's corner within the window, which turns a view pixel into the matching pixel of the
  // window's picture.
  const QPoint origin = window.MyControl()->mapTo(&window, QPoint());
  int changed = 0;
  // Every third pixel each way is enough here. The button covers the view's last two rows, and
  // leaving out four keeps clear of it.
  for (int y = 0; y < view.height() - 4; y += 3)
    for (int x = 0; x < view.width(); x += 3)
      changed += !near(view.pixelColor(x, y), shown.pixelColor(origin + QPoint(x, y)), 2);
  EXPECT_EQ(changed, 0);
}

class VisualiserScreenshotsTest : public ScreenshotsOf<VisualiserDrawingTest> {};

TEST_P(VisualiserScreenshotsTest, ColourListAndColourBarWithTheSolidFullAndFaded) {
  useCmykProfile(QStringLiteral("Coated Press"));
  // The application's menu bar as the shell installs it, its four menus by their captions.
  QMenuBar application;
  for (const char* menu : {"File", "Edit", "Tools", "Help"}) application.addMenu(QString::fromLatin1(menu));
  MenuItems::setApplicationMenuBar(&application);
  Colours colours;
  // Twelve hues 30 degrees apart on a circle of radius 60 at L 55. Hue 3, for example, has a near
  // 0 and b 60.
  for (int hue = 0; hue < 12; ++hue)
    colours << lab(55, 60 * std::cos(hue * M_PI / 6), 60 * std::sin(hue * M_PI / 6));
  Visualizer3D list(colours, QStringLiteral("Brand colours"));
  QTest::qWait(1);
  // Called for showing the window and waiting until it is painted; the picture it returns is not
  // needed.
  drawn(list);
  save(list, QStringLiteral("visualiser-list-solid-100"));
  list.Slider1()->setValue(30);
  QTest::qWait(50);
  save(list, QStringLiteral("visualiser-list-solid-30"));

  auto set = std::make_shared<PatchSet>();
  set->Name = QStringLiteral("Press check");
  set->setTolerances(T7NCM::defaultTolerance());
  // Each sample is off its reference by 2 in L, -4 in a and 3 in b, about 5.4 in all, so box and
  // sphere stand apart. L runs from 30 to 86 for the references and up to 88 for the samples.
  for (int i = 0; i < 8; ++i) {
    auto patch = std::make_shared<ColorBarPatchDefinition>();
    patch->Title = QStringLiteral("Patch %1").arg(i + 1);
    patch->ProcessLab = lab(30 + 8 * i, 50 - 12 * i, -40 + 10 * i);
    patch->simpleSample = lab(32 + 8 * i, 46 - 12 * i, -37 + 10 * i);
    set->addPatch(patch, false);
  }
  Visualizer3D bar(set);
  QTest::qWait(1);
  drawn(bar);
  save(bar, QStringLiteral("visualiser-bar-solid-100"));
  bar.Slider1()->setValue(30);
  // Lets the view repaint with the new opacity before the picture is saved.
  QTest::qWait(50);
  save(bar, QStringLiteral("visualiser-bar-solid-30"));
  MenuItems::setApplicationMenuBar(nullptr);
}

// Bool runs the test twice, once for each appearance.
INSTANTIATE_TEST_SUITE_P(Appearances, VisualiserScreenshotsTest, ::testing::Bool());

}  // namespace
