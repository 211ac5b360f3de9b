// Pictures of the colour-bar and library colour lists and the metadata editor in the light and the
// dark appearance, every text checked for contrast, written as PNG files into the folder named by
// ORVEL_SCREENSHOTS for review when it is set.
#include "colour_views/ColorBar.h"
#include "colour_views/LibraryColors.h"
#include "colour_views/MetaDataTableCtrl.h"
#include "support/GraphsTestSupport.h"
#include "support/ScreenshotsFixture.h"

namespace {

// Colour science as the graphs have it, with the screenshot folder and appearance.
class ListScreenshotsTest : public ScreenshotsFixture {
protected:
  // The model's factories of patches and spectra, made reachable here.
  struct Science : GraphsTest {
    void TestBody() override {}
    using GraphsTest::SetUp;
    using PatchSetTest::ink;
    using PatchSetTest::orange;
    using PatchSetTest::processPatch;
    using PatchSetTest::spotPatch;
  };
  void SetUp() override {
    mScience.SetUp();
    ScreenshotsFixture::SetUp();
  }
  Science mScience;
};

TEST_P(ListScreenshotsTest, Lists) {
  auto window = host(860, 520);

  // Cyan, magenta and yellow solids, a spot colour and a black tint in two strip rows.
  auto bar = std::make_shared<PatchSet>();
  for (qint64 channel = 0; channel < 3; ++channel) bar->addPatch(Science::processPatch(channel), false);
  auto orange = Science::spotPatch(QStringLiteral("Orange"));
  orange->Title = QStringLiteral("Orange");
  bar->addPatch(orange, false);
  bar->addPatch(Science::processPatch(3, 50), false);
  bar->Rows = 2;
  auto* colourBar = new ColorBar(window.get());
  colourBar->GetMode = [] { return 7; };
  colourBar->setGeometry(10, 10, 420, 500);
  colourBar->setPatchSet(bar);
  for (int i = 0; i < 3; ++i) bar->setMeasurement(bar->Strip[i], Science::ink(i, 1.1));
  bar->setMeasurement(orange, Science::orange(1.05));
  colourBar->setSelectedRowIndex(1);
  colourBar->updateall();

  auto* library = new LibraryColors(window.get());
  library->setGeometry(440, 10, 410, 500);
  auto reference = std::make_shared<CMLab>(60, 40, 50, QStringLiteral("D50"), QStringLiteral("2"));
  QList<LibraryColors::Colour> colours;
  const double labs[][3] = {{62, 42, 55}, {55, 50, 40}, {70, 20, 60}, {45, 60, 30}};
  const char* names[] = {"Warm Orange", "Brick", "Sand", "A very long library colour name that does not fit"};
  for (int i = 0; i < 4; ++i) {
    auto colour = std::make_shared<CMLab>(labs[i][0], labs[i][1], labs[i][2], QStringLiteral("D50"), QStringLiteral("2"));
    colour->name = QString::fromLatin1(names[i]);
    colours << colour;
  }
  library->AddWIthFilters({}, reference, colours, T7NCM::DeltaETypes::CIE2000);
  save(*window, QStringLiteral("lists"));
}

TEST_P(ListScreenshotsTest, MetadataEditor) {
  auto window = host(352, 358);
  auto* editor = new MetaDataTableCtrl(window.get());
  editor->move(10, 10);
  editor->setMetadata({{"Operator", "Ann"}, {"Press", "XL 106"}, {"Substrate", "Gloss coated"}});
  editor->Table->selectRow(1);
  save(*window, "metadata-editor");
}

INSTANTIATE_TEST_SUITE_P(Appearances, ListScreenshotsTest, ::testing::Bool(), appearanceName);

}  // namespace
