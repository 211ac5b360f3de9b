#pragma once

#include <QTest>
#include <memory>

#include "controls/MainGUIHook.h"
#include "colour_views/MeasurementButton.h"
#include "portal_state/QVDPortal.h"
#include "qc/ColorTool.h"
#include "support/PanelHomeFixture.h"

// A QC panel at its design size, shown offscreen, in a fresh home (PanelHomeTest).
class ColorToolTest : public PanelHomeTest {
protected:
  void SetUp() override {
    PanelHomeTest::SetUp();
    if (HasFatalFailure()) return;
    tool = std::make_unique<ColorTool>();
    tool->resize(1440, 801);
    tool->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.get()));
  }

  void TearDown() override {
    tool.reset();
    PanelHomeTest::TearDown();
  }

  // The control's frame in the panel's coordinates.
  QRect frameOf(const QWidget* control) const {
    return QRect(control->parentWidget()->mapTo(tool.get(), control->pos()), control->size());
  }

  std::unique_ptr<ColorTool> tool;
};
