#pragma once

#include <QTest>
#include <memory>

#include "controls/MainGUIHook.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "colour_views/MeasurementButton.h"
#include "portal_state/QVDPortal.h"
#include "qc/ColorTool.h"
#include "colour_bar_store/ColorBarStore.h"
#include "support/PanelHomeFixture.h"

// A QC panel at its design size, shown offscreen, in a fresh home (PanelHomeTest), with a list of
// saved colour bars and a cloud catalogue of its own, as the shell hands it the program's.
class ColorToolTest : public PanelHomeTest {
protected:
  void SetUp() override {
    PanelHomeTest::SetUp();
    if (HasFatalFailure()) return;
    tool = std::make_unique<ColorTool>(jobStore, colorBars, catalogue);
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

  T7NApp::ColorBarRegistry colorBars{portalState};
  Tintory::Catalogue catalogue;
  std::unique_ptr<ColorTool> tool;
};
