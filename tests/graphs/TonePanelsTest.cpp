/*
 * Checks the tone, prediction, spectral and numbers panels by handing them hand-made patches and
 * reading back label texts, positions, page indexes and painted pixels. Patch fields are mostly
 * filled in directly, so the expected texts follow from the numbers given. The tests change a
 * patch or a setting first and then hand the patch over again, because the texts are compared
 * right after that call. The tone method and the default locale are held outside the panels, and
 * both affect what the labels show.
 */
#include <QHeaderView>

#include "colour/DensityDE.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/DensityPrediction.h"
#include "colour_views/NumericWidget.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/ThemeLabel.h"
#include "graphs/DotGainCanvas.h"
#include "graphs/SpectralCurveDiagram.h"
#include "graphs/SpectralCurveWidget.h"
#include "graphs/TintContainer.h"
#include "support/GraphsTestSupport.h"

namespace {

class TonePanelsTest : public GraphsTest {
protected:
  // No sample is attached here; the black tint test starts from that state.
  static Patch tint(double tintValue, double sctv, double md) {
    auto patch = std::make_shared<ColorBarPatchDefinition>();
    patch->PatchType = Types::Spot;
    patch->TintValue = tintValue;
    patch->SCTV = sctv;
    patch->MD = md;
    return patch;
  }
  // The expected lists depend on this order: heading, input tone, output tone, gain.
  static QStringList tones(const TintContainer& panel) {
    return {panel.ReferenceLabel()->text(), panel.InputTone()->text(), panel.outputTone()->text(), panel.gain()->text()};
  }
};

TEST_F(TonePanelsTest, TintPanelRoundsTonesAndGain) {
  TintContainer panel;
  struct Case { double tint, sctv, md; bool murrayDavies; QStringList expected; };
  // The flag picks SCTV when false and MD when true, so the same patch shows 62% or 58%. The gain
  // is rounded only after subtracting: 29.8 - 25.4 = 4.4 shows 4%, where the rounded 30 and 25
  // would give 5%. In the last case an SCTV of -1000 leaves output and gain at N/A although MD
  // holds 58.4.
  for (const auto& c : {Case{50, 61.6, 58.4, false, {"Tone Value", "50%", "62%", "12%"}},
                        Case{50, 61.6, 58.4, true, {"Dot Area", "50%", "58%", "8%"}},
                        Case{25.4, 29.8, 0, false, {"Tone Value", "25%", "30%", "4%"}},
                        Case{50, 47.2, 0, false, {"Tone Value", "50%", "47%", "-3%"}},
                        Case{50, -1000, 58.4, true, {"Dot Area", "50%", "N/A", "N/A"}}}) {
    current()->useMurrayDavies = c.murrayDavies;
    panel.setPatch(tint(c.tint, c.sctv, c.md), nullptr);
    EXPECT_EQ(tones(panel), c.expected);
  }
  panel.setPatch(tint(100, 61.6, 58.4), nullptr);  // a solid keeps the heading
  EXPECT_EQ(tones(panel), (QStringList{"Dot Area", "N/A", "N/A", "N/A"}));
  panel.setPatch(nullptr, nullptr);
  EXPECT_EQ(tones(panel), (QStringList{"Area", "N/A", "N/A", "N/A"}));
  EXPECT_EQ(panel.DG()->CurveCount(), 0);  // no patch: an empty graph
}

TEST_F(TonePanelsTest, TintPanelsRecentreOnWidth) {
  TintContainerBlack panel;
  showAndWait(panel);
  // The contents shift by half the width beyond 160, in whole pixels: 161 gives 1 / 2 = 0 and
  // moves nothing, while 200 gives 20, so 20, 88 and 35 become 40, 108 and 55.
  for (const auto& [width, caption, value, graph] : {std::tuple{160, 20, 88, 35}, std::tuple{161, 20, 88, 35},
                                                     std::tuple{200, 40, 108, 55}}) {
    panel.resize(width, 265);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(panel.lablabel(i)->x(), caption) << width;
    EXPECT_EQ(panel.wDLValue()->x(), value) << width;
    EXPECT_EQ(panel.gain()->x(), value) << width;
    EXPECT_EQ(panel.DG()->x(), graph) << width;
  }
}

TEST_F(TonePanelsTest, BlackTintShowsWeightedLightnessOnlyWithASample) {
  TintContainerBlack panel;
  auto patch = tint(50, 61.6, 58.4);
  panel.setPatch(patch, nullptr);
  // Even the input tone stays N/A without a sample, though the patch has all three tone values.
  EXPECT_EQ(tones(panel), (QStringList{"Tone value", "N/A", "N/A", "N/A"}));
  patch->setSampleValue(std::make_shared<cmSpectral>(QList<double>(36, 0.5), QStringLiteral("M0")));
  // Assigned again after the sample, so the 62% below rests on 61.6 whatever attaching a sample
  // does to SCTV.
  patch->SCTV = 61.6;
  QLocale::setDefault(QLocale("de_DE"));
  // One decimal with the locale's comma; -0.04 rounds to zero and must not keep its minus sign.
  for (const auto& [weighted, shown] : {std::pair{-255.0, "N/A"}, std::pair{2.04, "2,0"}, std::pair{-0.96, "-1,0"},
                                        std::pair{-0.04, "0,0"}}) {
    patch->ComputedWL = weighted;
    panel.setPatch(patch, nullptr);
    EXPECT_EQ(panel.wDLValue()->text(), shown);
    EXPECT_EQ(panel.outputTone()->text(), "62%");
  }
  // The default locale is process-wide, so later tests would otherwise format with a comma.
  QLocale::setDefault(QLocale::c());
  // A light sample writes black text on its own colour.
  EXPECT_EQ(panel.lablabel(3)->textColor()->color(), rgb(0, 0, 0));
}

TEST_F(TonePanelsTest, PredictionCardShowsValuesOrTheMessage) {
  DensityPrediction card;
  auto patch = tint(100, 0, 0);
  // A flat reflectance of 0.0359 has the density -log10(0.0359) = 1.445, shown below as 1.44.
  patch->setSampleValue(std::make_shared<cmSpectral>(QList<double>(36, 0.0359), QStringLiteral("M0")));
  patch->computedDE = 3.456;
  patch->Result = Results::Fail;
  card.setPrediction(patch);
  EXPECT_EQ(card.PagePanel1()->currentIndex(), 0);
  auto prediction = std::make_shared<DensityDE>();
  prediction->Channel = "M";
  prediction->OptimalDensity = 1.5;
  prediction->OptimalDE = 1.2;
  prediction->optimalResult = Results::Pass;
  patch->optimal = prediction;
  card.setPrediction(patch);
  EXPECT_EQ(card.PagePanel1()->currentIndex(), 1);
  EXPECT_EQ((QStringList{card.measuredDensity()->text(), card.MeasuredDeltaE()->text(), card.OptimalDensity()->text(),
                         card.OptimalDe()->text()}),
            (QStringList{"M 1.44", "3.46", "M 1.50", "1.20"}));
  EXPECT_EQ(card.MeasuredColor()->FillColor->color(), rgb(206, 0, 0));
  EXPECT_EQ(card.BestColor()->FillColor->color(), rgb(20, 142, 2));
  // A prediction without the sample it was made from must not fail.
  patch->setSampleValue(nullptr);
  // Set again after the sample is cleared, so the card is sure to receive a prediction without a
  // sample.
  patch->optimal = prediction;
  card.setPrediction(patch);
  EXPECT_EQ(card.measuredDensity()->text(), "N/A");
  // Without a patch the card must also reset its texts, not just turn the page.
  card.setPrediction(nullptr);
  EXPECT_EQ(card.PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(card.OptimalDe()->text(), "N/A");
}

TEST_F(TonePanelsTest, SpectralWidgetAsksItsOwnerWhetherSmall) {
  SpectralCurveWidget widget;
  EXPECT_FALSE(widget.SpectralCurveDiagram1()->Small());
  // The diagram picks up the new callback at its next call, with no Setup in between.
  widget.Small = [] { return true; };
  EXPECT_TRUE(widget.SpectralCurveDiagram1()->Small());
  widget.setIsReferenceOnly(true);
  widget.Setup(nullptr);
  EXPECT_TRUE(widget.SpectralCurveDiagram1()->isReferenceOnly);
  showAndWait(widget);
  widget.resize(400, 200);
  // Delivers pending resize and layout events before the diagram's size is compared.
  QApplication::processEvents();
  EXPECT_EQ(widget.SpectralCurveDiagram1()->size(), QSize(400, 200));
}

// The header is SmartBlack with SmartWhite headings, the body SmartWhite below the last row, a
// coloured row in its own colour, a result cell in its result colour; in both appearances.
TEST_F(TonePanelsTest, NumbersTablePaintsThemeAndTagColours) {
  for (bool dark : {false, true}) {
    // Set before the widget is built, so construction and painting use the same appearance.
    Appearance::setDarkModeOverride(dark);
    NumericWidget widget;
    auto patch = std::make_shared<ColorBarPatchDefinition>();
    patch->PatchType = Types::Overprint;
    patch->ProcessLab = lab(50, 60, 40);
    patch->computedDE = 9;
    patch->Result = Results::Fail;
    widget.SetPatch(patch);
    showAndWait(widget);
    const QImage image = widget.data()->grab().toImage();
    // The two theme colours trade places in dark mode, so "black" is then the light one.
    const QColor black = dark ? rgb(255, 255, 255) : rgb(1, 1, 1), white = dark ? rgb(1, 1, 1) : rgb(254, 254, 254);
    EXPECT_RGB(pixelAt(image, 5, 5), black);
    // Searches an area because the exact pixels of a glyph depend on the font.
    EXPECT_FALSE(extentOfColour(image, QRect(90, 0, 60, 30), white).isEmpty());  // the heading "L*"
    EXPECT_RGB(pixelAt(image, 85, 15), white);                                   // separator
    // The header is 30 pixels high and a row 40, so this is the middle of the first row.
    const QColor reference = pixelAt(image, 3, 30 + 20);
    EXPECT_GT(reference.red(), 150);  // the reddish reference row, label cell included
    // Three pixels into the ninth row, which starts at 30 + 8 * 40 = 350.
    EXPECT_RGB(pixelAt(image, 88, 30 + 8 * 40 + 3), rgb(206, 0, 0));  // the failed result
    // Nine rows end at 390, so y = 410 lies on the empty body.
    EXPECT_RGB(pixelAt(image, 500, 30 + 9 * 40 + 20), white);         // below the last row
    // Read-only: clicks and keys select nothing.
    QTest::mouseClick(widget.data()->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    // Keys go to the view itself, while the click above goes to its viewport, where Qt delivers
    // mouse events.
    QTest::keyClick(widget.data(), Qt::Key_Down);
    EXPECT_FALSE(widget.data()->selectionModel()->hasSelection());
    widget.SetPatch(nullptr);
    EXPECT_EQ(widget.PagePanel1()->currentIndex(), 0);
    EXPECT_EQ(widget.table().rowCount(), 9);  // kept behind the "No Selection" page
  }
}

}  // namespace
