#pragma once

#include <QApplication>
#include <QTest>

#include "colour/cmSpectral.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/VEXO.h"
#include "controls/Canvas.h"
#include "colour_views/DensityPrediction.h"
#include "controls/RoundRectangle.h"
#include "graphs/CHGraph.h"
#include "graphs/SpectralCurveDiagram.h"
#include "model/ColorBarPatchDefinition.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "support/GraphsTestSupport.h"

// A dashboard shown at its design size, with colour science running and the theme loaded.
class DashboardFixture : public GraphsTest {
protected:
  void SetUp() override {
    GraphsTest::SetUp();
    dashboard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dashboard));
  }
  void TearDown() override {
    closePopovers();
    GraphsTest::TearDown();
  }

  // A copy of the settings' tolerances with another spot tolerance.
  static std::shared_ptr<T7NCM::ToleranceSet> differingTolerances() {
    auto set = current()->Copy();
    set->ToleranceSpot = current()->ToleranceSpot + 1.5;
    return set;
  }
  static void giveTolerances(const Patch& patch, const std::shared_ptr<T7NCM::ToleranceSet>& set) {
    patch->LocalTolerances = std::make_shared<T7NCM::ToleranceSetHolder>();
    patch->LocalTolerances->SetTolerances(set);
  }
  // Paper as read by the instrument, under the aperture and calibration state.
  static std::shared_ptr<cmSpectral> reading(const QString& device, T7NCM::apertures aperture,
                                             VEXO::CalibrationStatus status) {
    auto spectrum = paper();
    spectrum->DeviceName = device;
    spectrum->aperture = aperture;
    spectrum->calibrationStatus = status;
    return spectrum;
  }
  // Whether the caution canvas paints anything.
  bool cautionPainted() {
    QApplication::processEvents();
    const QImage picture = dashboard.ToleranceCaution()->grab().toImage();
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (picture.pixelColor(x, y) != picture.pixelColor(0, 0)) return true;
    return false;
  }
  ToleranceUpdateDialogue* popover() const { return dashboard.findChild<ToleranceUpdateDialogue*>(); }
  void closePopovers() {
    for (auto* shown : dashboard.findChildren<ToleranceUpdateDialogue*>()) delete shown;
  }

  ColorMeasurementDashboard dashboard;
};
