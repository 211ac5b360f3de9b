// Pictures of the dashboard with a solid, a tint, a grey and no patch, in the light and the dark
// appearance, written into the folder named by ORVEL_SCREENSHOTS; skipped when it is not set.
#include <QDir>

#include "DashboardTestSupport.h"
#include "controls/ScreenshotsFixture.h"

namespace {

class DashboardScreenshotsTest : public GraphsTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    mFolder = qEnvironmentVariable("ORVEL_SCREENSHOTS");
    if (mFolder.isEmpty()) GTEST_SKIP() << "ORVEL_SCREENSHOTS is not set";
    GraphsTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(mFolder));
    Appearance::setDarkModeOverride(GetParam());
  }
  // The dashboard at its design size on a window of the theme's background, showing the patch.
  void save(const Patch& patch, const QString& name) {
    QWidget window;
    window.resize(1138, 628);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, T7NGUI::themeColor(T7NGUI::BackgroundColor()));
    window.setPalette(palette);
    ColorMeasurementDashboard dashboard(&window);
    dashboard.setJobName(QStringLiteral("Job 7"));
    dashboard.setMetadata({{QStringLiteral("Press"), QStringLiteral("4")}});
    dashboard.setPatch(patch, nullptr);
    showAndWait(window);
    QApplication::processEvents();
    const QString file = QDir(mFolder).absoluteFilePath(name + (GetParam() ? "-dark.png" : "-light.png"));
    EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
  }

private:
  QString mFolder;
};

TEST_P(DashboardScreenshotsTest, Patches) {
  auto solid = ColorBarPatchDefinition::CreateGenericReference(orange(1.0), 100);
  solid->Title = QStringLiteral("Orange");
  solid->setSampleValue(orange(1.15));
  save(solid, QStringLiteral("dashboard-solid"));

  auto tint = processPatch(0, 50);
  tint->setSampleValue(ink(0, 0.5));
  save(tint, QStringLiteral("dashboard-tint"));

  auto gray = grayPatch(50, 40, 40);
  gray->setSampleValue(paper(0.1));
  save(gray, QStringLiteral("dashboard-grey"));

  save(nullptr, QStringLiteral("dashboard-none"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, DashboardScreenshotsTest, ::testing::Bool(), appearanceName);

}  // namespace
