// The tools panel end to end: the real main window shown on its Tools page, the simulated
// instrument bound at run time, and readings routed by the main window to the tool on show.
#include <QTest>

#include "MainGUIFixture.h"
#include "controls/CanvasButton.h"
#include "colour_views/ColorContainer.h"
#include "colour_views/MeasurementButton.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "libraries/CMYKLookupControl.h"
#include "libraries/MeasurementCompare.h"
#include "libraries/QuickCompareContainer.h"
#include "libraries/ToolsControl.h"
#include "model/ColorBarPatchDefinition.h"
#include "support/ModalDialogs.h"
#include "support/SimulatedInstruments.h"
#include "texts/Translations.h"

namespace {

using Bands = QList<double>;

Bands blueish(double strength) {
  Bands bands;
  for (int i = 0; i < 36; ++i) bands << 0.8 - strength * i / 35.0;
  return bands;
}

class ToolsRoadTest : public MainGUITest, protected SimulatedInstruments {
protected:
  void SetUp() override {
    MainGUITest::SetUp();
    MeasurementButton::wasPressed = nullptr;
    resetInstruments();
    make();
    window->ToolTab->setCurrentIndex(Shell::MainGUI::ToolsPage);
    tools = static_cast<ToolsControl*>(window->tools[Shell::MainGUI::ToolsPage]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools->isVisible(); }, 2000));
  }
  void TearDown() override {
    window.reset();
    releaseInstruments();
    MainGUITest::TearDown();
  }

  void choose(ToolsControl::Tool tool) { QTest::mouseClick(tools->Option(tool), Qt::LeftButton, {}, QPoint(30, 20)); }
  void clickMeasure() { QTest::mouseClick(tools->MeasurementButton1->PressButton, Qt::LeftButton); }

  EventLog log;  // older than the main window's listener
  ToolsControl* tools = nullptr;
};

TEST_F(ToolsRoadTest, TheCalculatorConvertsAReadingAndQuickCompareJudgesASecond) {
  connectVexo(log);
  scriptReadings({{{"M0", blueish(0.4)}}, {{"M0", blueish(0.5)}}, {{"M0", blueish(0.55)}}});

  choose(ToolsControl::CMYKCalculator);
  CMYKLookupControl* calculator = tools->CMYKLookupControl1();
  ASSERT_TRUE(calculator->isVisible());
  ASSERT_TRUE(calculator->hasTransforms()) << "the tolerance set's profile is listed and chosen";
  clickMeasure();
  ASSERT_TRUE(eventually([&] { return calculator->MeasurementSpectral != nullptr; }));
  EXPECT_NE(calculator->cyanValue()->text(), "NA");
  EXPECT_TRUE(calculator->SampleButton()->caption().startsWith("M0 "));
  EXPECT_TRUE(calculator->MeasurementCompare1()->ColorContainer3()->hasSample);

  choose(ToolsControl::QuickCompare);
  QuickCompareContainer* quick = tools->QuickCompareContainer1();
  ASSERT_TRUE(quick->isVisible());
  clickMeasure();
  ASSERT_TRUE(eventually([&] { return quick->Patch != nullptr; }));
  EXPECT_EQ(quick->Instructions()->text(), Translations::kMeasureSample());
  clickMeasure();
  ASSERT_TRUE(eventually([&] { return quick->Patch->SampleValue() != nullptr; }));
  EXPECT_TRUE(quick->Patch->hasResult());
  EXPECT_EQ(quick->MeasurementCompare1()->ReferenceName, Translations::kReference());
  // The calculator kept its own sample while the quick compare was on show.
  EXPECT_NEAR(calculator->MeasurementSpectral->GetCoordinates().last(), 0.4, 1e-4);
}

// A press that finds the instrument due for its field calibration opens the calibration window,
// its tile text empty, and measures nothing.
TEST_F(ToolsRoadTest, ADueCalibrationOpensTheCalibrationWindowInsteadOfMeasuring) {
  connectVexo(log, true);
  CalibrationWindow::setTheText(QStringLiteral("left over"));
  choose(ToolsControl::QuickCompare);
  const qsizetype commands = measureCommands().size();
  clickMeasure();
  EXPECT_TRUE(eventually([] { return openWindow<CalibrationWindow>() != nullptr; }));
  EXPECT_TRUE(CalibrationWindow::theText().isEmpty());
  delete openWindow<CalibrationWindow>();
  EXPECT_EQ(measureCommands().size(), commands);
  EXPECT_FALSE(tools->QuickCompareContainer1()->Patch);
}

}  // namespace
