#pragma once

#include <QTest>
#include <gtest/gtest.h>

#include "colour_views/ColorBar.h"
#include "colour_views/MeasurementButton.h"
#include "controls/SegmentedControl.h"
#include "controls/SimpleButton.h"
#include "qc/ColorTool.h"
#include "support/InstrumentTestSupport.h"

// The operator at the QC panel of the real main window, with the mouse: a road fixture sets
// `qc` to the window's panel once it is open.
class QCPanelOperator {
protected:
  void clickRow(int row) {
    ColorBar* list = qc->TheColorBar();
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
  }
  void clickMeasure() { QTest::mouseClick(qc->MeasurementButton1()->PressButton, Qt::LeftButton); }
  void clickMode(ColorTool::AdvanceMode mode) {
    SegmentedControl* control = qc->AdvanceModeControl();
    int left = 0;
    for (int i = 0; i < int(mode); ++i) left += control->segment(i).width;
    QTest::mouseClick(control, Qt::LeftButton, {},
                      QPoint(left + control->segment(int(mode)).width / 2, control->height() / 2));
  }
  // Clicks the row, then the measure button, and waits for the reading to land on the patch.
  void measureRow(const PatchSet::PatchList& patches, int row) {
    clickRow(row);
    const auto before = patches[row]->SampleValue();
    clickMeasure();
    ASSERT_TRUE(eventually([&] { return patches[row]->SampleValue() != before; }));
  }

  ColorTool* qc = nullptr;
};
