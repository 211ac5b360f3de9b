/*
 * Puts a MeasurementCompare into windows of several sizes, hands it patches through setValues and
 * checks what its panels, captions and lightness scale then hold. The layout test walks a table of
 * expected rectangles, while the others read the view's fields after each patch, with null
 * standing for no patch. The last test compares pixels: what an ordinary window update leaves on
 * screen against a fresh paint of every control, in both appearances. The fixture starts the
 * colour science after the base set-up, before a test makes its first patch.
 */
#include <QBackingStore>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "ToolsFixture.h"
#include "colour/CMLab.h"
#include "colour_views/ColorContainer.h"
#include "controls/RoundRectangle.h"
#include "graphs/CHGraph.h"
#include "graphs/LStarGraph.h"
#include "graphs/SpectralCurveDiagram.h"
#include "libraries/MeasurementCompare.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Appearance.h"
#include "texts/Translations.h"

namespace {

using Control = std::function<QWidget*(const MeasurementCompare&)>;

struct Placement {
  const char* name;
  Control control;
  QRect design;     // in the parent's coordinates, at 706 x 694
  QRect lower;      // the view 270 pixels lower, as the CMYK calculator embeds it
  QRect wider;      // the view 100 pixels wider
};

// The view loses 694 - 424 = 270 in height in the second column. The graph frames take all of it,
// 375 to 105, and so do the graphs inside them, such as 339 to 69, while the lower frames keep
// their 307 and move up from 387 to 117. In the third column only the difference frame moves, from
// 478 to 578; the panel inside it stays at 20, 20 because its rectangle is relative to that frame.
const Placement kPlacements[] = {
    {"reference frame", [](auto& v) { return v.StandardOval(0); }, {0, 387, 229, 307}, {0, 117, 229, 307}, {0, 387, 229, 307}},
    {"reference panel", [](auto& v) { return v.ColorContainer1(); }, {20, 20, 189, 265}, {20, 20, 189, 265}, {20, 20, 189, 265}},
    {"sample frame", [](auto& v) { return v.StandardOval(1); }, {241, 387, 228, 307}, {241, 117, 228, 307}, {241, 387, 228, 307}},
    {"difference frame", [](auto& v) { return v.StandardOval(2); }, {478, 387, 228, 307}, {478, 117, 228, 307}, {578, 387, 228, 307}},
    {"difference panel", [](auto& v) { return v.ColorContainer3(); }, {20, 20, 188, 265}, {20, 20, 188, 265}, {20, 20, 188, 265}},
    {"graph frame", [](auto& v) { return v.GraphBackground(); }, {352, 0, 354, 375}, {352, 0, 354, 105}, {352, 0, 354, 375}},
    {"a*b* graph", [](auto& v) { return v.abGraph(); }, {20, 20, 250, 339}, {20, 20, 250, 69}, {20, 20, 250, 339}},
    {"L* scale", [](auto& v) { return v.lGraph(); }, {282, 12, 52, 356}, {282, 12, 52, 86}, {282, 12, 52, 356}},
    {"spectral frame", [](auto& v) { return v.spectralOval(); }, {0, 0, 340, 375}, {0, 0, 340, 105}, {0, 0, 340, 375}},
    {"spectral diagram", [](auto& v) { return v.specCurve(); }, {23, 20, 300, 335}, {23, 20, 300, 65}, {23, 20, 300, 335}},
};

class MeasurementCompareTest : public ToolsTest {
protected:
  void SetUp() override {
    ToolsTest::SetUp();
    startColourScience();
  }
};

TEST_F(MeasurementCompareTest, OnlyTheGraphsGiveUpHeightAndOnlyTheDifferencePanelFollowsTheRightEdge) {
  const struct {
    const char* name;
    QSize size;
    // A pointer to member picks the column of the table that belongs to this size, so one loop
    // serves all three.
    QRect Placement::*expected;
  } sizes[] = {{"design", {706, 694}, &Placement::design},
               {"as the CMYK calculator embeds it", {706, 424}, &Placement::lower},
               {"wider", {806, 694}, &Placement::wider}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    QWidget host;
    auto* view = new MeasurementCompare(&host);
    // Qt holds back the resize event of a hidden widget until it is shown, so the host is shown,
    // and the view with it, before the view is resized.
    host.show();
    view->resize(size.size);
    for (const Placement& placement : kPlacements) {
      SCOPED_TRACE(placement.name);
      EXPECT_EQ(placement.control(*view)->geometry(), placement.*size.expected);
    }
  }
}

TEST_F(MeasurementCompareTest, CaptionsComeFromThePatchAndEmptyWithoutOne) {
  MeasurementCompare view;
  view.show();
  const struct {
    const char* title;
    const char* shown;
  } cases[] = {{"", "Reference"}, {"PANTONE 300", "PANTONE 300"}};
  for (const auto& row : cases) {
    auto patch = ColorBarPatchDefinition::CreateGenericReference(grey(0.4), 100);
    patch->Title = QString::fromUtf8(row.title);
    view.setValues(patch);
    EXPECT_EQ(view.ReferenceName, QString::fromUtf8(row.shown));
    EXPECT_EQ(view.ToleranceString, Translations::kTolerance() + ": " + patch->PrintToleranceString());
    EXPECT_TRUE(view.ColorContainer1()->hasSample);
  }
  // Passing null after a patch has to clear what that patch left behind: captions, the sample
  // panel and both lightness marks. The view must still be able to make a picture of itself in
  // that state.
  view.setValues(nullptr);
  EXPECT_TRUE(view.ReferenceName.isEmpty());
  EXPECT_TRUE(view.ToleranceString.isEmpty());
  EXPECT_FALSE(view.ColorContainer2()->hasSample);
  EXPECT_FALSE(view.lGraph()->Reference);
  EXPECT_FALSE(view.lGraph()->Sample);
  const QImage empty = view.toImage();
  EXPECT_FALSE(empty.isNull());
}

// A sample spectrum stamped with another illuminant is still marked in the tolerance set's, as
// the reference is, so that the two marks compare like with like.
TEST_F(MeasurementCompareTest, TheSamplesLightnessMarkUsesTheTolerancesIlluminantAndObserver) {
  T7NCM::defaultTolerance()->defaultIll = QStringLiteral("D65");
  T7NCM::defaultTolerance()->DefaultObs = QStringLiteral("10");
  auto patch = ColorBarPatchDefinition::CreateGenericReference(grey(0.5), 100);
  auto sample = teal();
  // The stamp differs from the tolerance set's D65 on purpose. If the view went by the spectrum's
  // own illuminant, the sample's mark would report A here.
  sample->DefaultIll = QStringLiteral("A");
  patch->setSampleValue(sample);
  MeasurementCompare view;
  view.setValues(patch);
  ASSERT_TRUE(view.lGraph()->Reference);
  ASSERT_TRUE(view.lGraph()->Sample);
  EXPECT_EQ(view.lGraph()->Reference->Illuminant(), "D65");
  EXPECT_EQ(view.lGraph()->Sample->Illuminant(), "D65");
  EXPECT_EQ(view.lGraph()->Sample->Observer(), "10");
  EXPECT_DOUBLE_EQ(view.lGraph()->Sample->L(), sample->ToLab("D65", "10")->L());
}

TEST_F(MeasurementCompareTest, AReferenceWithoutSampleMarksTheReferenceAlone) {
  MeasurementCompare view;
  view.setValues(ColorBarPatchDefinition::CreateGenericReference(grey(0.5), 100));
  EXPECT_TRUE(view.lGraph()->Reference);
  EXPECT_FALSE(view.lGraph()->Sample);
}

// The graphs are drawn on helper threads while the window paints the value panels; the window
// must end up as painting every control itself leaves it, patch after patch.
TEST_F(MeasurementCompareTest, TheGraphsDrawnAheadShowWhatTheirOwnPaintsShow) {
  // A null sample leaves the patch with its reference alone.
  const auto withSample = [](std::shared_ptr<CMColor> reference, std::shared_ptr<cmSpectral> sample) {
    auto patch = ColorBarPatchDefinition::CreateGenericReference(std::move(reference), 100);
    if (sample) patch->setSampleValue(sample);
    return patch;
  };
  // The order matters, since each patch is shown over the remains of the one before. Null after a
  // full patch shows whether old graphs linger, and the first case again shows whether they come
  // back after the empty view.
  const struct {
    const char* what;
    std::shared_ptr<ColorBarPatchDefinition> patch;
  } patches[] = {
      {"a sample near its reference", withSample(teal(), grey(0.5))},
      {"a sample close by", withSample(grey(0.5), grey(0.51))},
      {"a sample beyond the contour, with the fail marker", withSample(grey(0.5), teal())},
      {"a reference alone", withSample(grey(0.3), nullptr)},
      {"a Lab reference", withSample(std::make_shared<CMLab>(60, 20, -30, QStringLiteral("D50"), QStringLiteral("2")),
                                     grey(0.5))},
      {"no patch", nullptr},
      {"the first again", withSample(teal(), grey(0.5))},
  };
  for (const bool dark : {false, true}) {
    Appearance::setDarkModeOverride(dark);
    // Far from the window's corner, as the library lookup shows it.
    QWidget window;
    window.resize(1420, 720);
    auto* view = new MeasurementCompare(&window);
    view->setGeometry(QRect(QPoint(694, 20), MeasurementCompare::kDesignSize));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const auto& shown : patches) {
      SCOPED_TRACE(testing::Message() << shown.what << (dark ? ", dark" : ", light"));
      view->setValues(shown.patch);
      // Delivers the pending update at once, so the window paints itself the ordinary way without
      // the test waiting for the event loop.
      QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
      // Taken before grab, which paints all the controls anew. The cast relies on a backing store
      // whose paint device is a QImage, as with Qt's raster painting. Both pictures are converted
      // to RGB32 so that the comparison does not depend on their formats.
      const QImage painted =
          static_cast<QImage*>(window.backingStore()->paintDevice())->convertToFormat(QImage::Format_RGB32);
      EXPECT_EQ(painted, window.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
  }
  // The override outlives the window, so it is lifted for the tests that run afterwards.
  Appearance::clearDarkModeOverride();
}

}  // namespace
