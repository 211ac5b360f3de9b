// The panel's control events: advance modes, rows and the colour-bar list, page switching and
// view buttons, dashboard hooks and view navigation, the Save button, status indicator and
// add-to-bar button.
#include "qc/ColorTool.h"

// --- Advance modes, rows, colour-bar list events -------------------------------------------------

void ColorTool::AdvanceModeControl_Opening() {}
void ColorTool::AdvanceModeControl_Pressed(int) {}
void ColorTool::TheRowCount_Opening() {}
void ColorTool::UpDownArrows1_DownPressed() {}
void ColorTool::UpDownArrows1_UpPressed() {}
void ColorTool::CheckBox1_ValueChanged() {}
void ColorTool::TheColorBar_ShowPatch(const Patch&) {}
void ColorTool::TheColorBar_Opening() {}
qint64 ColorTool::TheColorBar_GetMode() { return 0; }
void ColorTool::TheColorBar_PatchDoubleClicked(const Patch&) {}
void ColorTool::TheColorBar_StripReferenceUpdated(const std::shared_ptr<StripReference>&) {}

// --- Page switching and view buttons -------------------------------------------------------------

void ColorTool::PagePanel2_PanelChanged() {}
void ColorTool::PagePanel1_PanelChanged() {}
bool ColorTool::curveWidget_Small() { return false; }
void ColorTool::MeasurementButton1_Pressed() {}
void ColorTool::GraphButton_Pressed() {}

// --- Dashboard hooks and view navigation ---------------------------------------------------------

void ColorTool::ColorMeasurementDashboard1_showSpectralCurve() {}
void ColorTool::ColorMeasurementDashboard1_showLCHGraph() {}
void ColorTool::ColorMeasurementDashboard1_ShowDensityDeltaE() {}
void ColorTool::ColorMeasurementDashboard1_ShowNumbers() {}
void ColorTool::ColorMeasurementDashboard1_UpdateToleranceRequested() {}
bool ColorTool::ColorMeasurementDashboard1_getCanUpdate() { return false; }
void ColorTool::CurrentSwatch_Opening(RoundRectangle*) {}
void ColorTool::exitbutton_Paint(QPainter&) {}
void ColorTool::exitbutton_MouseUp(Canvas*) {}
void ColorTool::exitbutton2_Paint(QPainter&) {}
void ColorTool::exitbutton2_MouseUp() {}
void ColorTool::trending1_SelectedPatch(const PatchSetPtr&, const QString&) {}
void ColorTool::trending1_TestTypeUpdated(const Jobs&) {}
void ColorTool::ClearTrendButton_Pressed() {}
void ColorTool::LoadInHisoryButton_Pressed() {}
void ColorTool::ReturnToMeasure_Pressed() {}

// --- Save button, status indicator, add-to-bar button --------------------------------------------

void ColorTool::PrimarySaveButton_Pressed() {}
void ColorTool::statusButton_Paint(QPainter&) {}
void ColorTool::statusButton_MouseUp() {}
void ColorTool::addToColorBarButton_Pressed() {}
