// Pictures of the dashboard with a solid, a tint, a grey and no patch, in the light and the dark
// appearance, every text checked for contrast; written into the folder named by ORVEL_SCREENSHOTS
// when it is set.
#include <QDir>

#include "DashboardTestSupport.h"
#include "support/ScreenshotsFixture.h"

namespace {

class DashboardScreenshotsTest : public ScreenshotsOf<GraphsTest> {
protected:
  // The dashboard at its design size on a window of the theme's background, showing the patch.
  void show(const Patch& patch, const QString& name) {
    const auto window = host(1138, 628);
    ColorMeasurementDashboard dashboard(window.get());
    dashboard.setJobName(QStringLiteral("Job 7"));
    dashboard.setMetadata({{QStringLiteral("Press"), QStringLiteral("4")}});
    dashboard.setPatch(patch, nullptr);
    save(*window, name);
  }
};

TEST_P(DashboardScreenshotsTest, Patches) {
  auto solid = ColorBarPatchDefinition::CreateGenericReference(orange(1.0), 100);
  solid->Title = QStringLiteral("Orange");
  solid->setSampleValue(orange(1.15));
  show(solid, QStringLiteral("dashboard-solid"));

  auto tint = processPatch(0, 50);
  tint->setSampleValue(ink(0, 0.5));
  show(tint, QStringLiteral("dashboard-tint"));

  auto gray = grayPatch(50, 40, 40);
  gray->setSampleValue(paper(0.1));
  show(gray, QStringLiteral("dashboard-grey"));

  show(nullptr, QStringLiteral("dashboard-none"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, DashboardScreenshotsTest, ::testing::Bool(), appearanceName);

}  // namespace
