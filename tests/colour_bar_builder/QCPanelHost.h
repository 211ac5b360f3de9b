#pragma once

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "qc/ColorTool.h"

// The QC panel at its design size, shown, with the builder it embeds: for the tests of what the
// builder does inside its host. The store, the list and the catalogue outlive the panel.
inline std::unique_ptr<ColorTool> shownQCPanel(T7NApp::JobStore& jobs, T7NApp::ColorBarRegistry& colorBars,
                                               Tintory::Catalogue& catalogue) {
  auto tool = std::make_unique<ColorTool>(jobs, colorBars, catalogue);
  tool->resize(1440, 801);
  tool->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(tool.get()));
  return tool;
}
