// Pictures of the CMYK calculator, the quick compare and the tools panel, each with a sample, in
// the light and the dark appearance, every text checked for contrast; written into the folder
// named by ORVEL_SCREENSHOTS when it is set.
#include <QDir>
#include <QFile>

#include "ToolsFixture.h"
#include "controls/CanvasButton.h"
#include "libraries/CMYKLookupControl.h"
#include "libraries/QuickCompareContainer.h"
#include "libraries/ToolsControl.h"
#include "support/ScreenshotsFixture.h"

namespace {

class ToolsScreenshotsTest : public ScreenshotsOf<ToolsTest> {
protected:
  void SetUp() override {
    ScreenshotsOf<ToolsTest>::SetUp();
    // The graphs' backgrounds come from the source tree's pictures, as in the program.
    Folders::setResourcesFolder({});
    const QDir pictures(Folders::resources());
    Folders::setResourcesFolder(resources());
    for (const QString& picture : pictures.entryList({QStringLiteral("*gradient*.png"), QStringLiteral("Spectral*.png")}))
      ASSERT_TRUE(QFile::copy(pictures.filePath(picture), QDir(resources()).filePath(picture)));
    ship("CRPC4.icc", "CGATS21_CRPC4.icc");
    ship("Coated.icc", "Coated FOGRA");
    add("Mine.icc", "Press 3 gloss");
    startColourScience(QStringLiteral("Coated FOGRA"));
  }
};

TEST_P(ToolsScreenshotsTest, Tools) {
  {
    const auto window = host(1420, 647);
    auto* calculator = new CMYKLookupControl(window.get());
    calculator->resize(1420, 647);
    window->show();
    calculator->SetMeasurement(reading({teal()}));
    save(*window, QStringLiteral("cmyk-calculator"));
  }
  {
    const auto window = host(1420, 647);
    auto* quick = new QuickCompareContainer(window.get());
    quick->resize(1420, 647);
    const cmSpectralSet reference = reading({teal()});
    const cmSpectralSet sample = reading({grey(0.35)});
    quick->SetMeasurement(&reference);
    quick->SetMeasurement(&sample);
    save(*window, QStringLiteral("quick-compare"));
  }
  const auto window = host(1440, 801);
  auto* panel = new ToolsControl(portal, window.get());
  window->show();
  QTest::mouseClick(panel->Option(ToolsControl::CMYKCalculator), Qt::LeftButton, {}, QPoint(30, 20));
  panel->SetMeasurement(reading({grey(0.5)}));
  save(*window, QStringLiteral("tools-panel"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, ToolsScreenshotsTest, ::testing::Bool(), appearanceName);

}  // namespace
