// The library lookup end to end: the real main window shown on its Tools page with the lookup
// chosen, a local library picked, and a reading of the simulated instrument routed by the main
// window to the lookup, which lists the library's nearest colour first.
#include <QTest>

#include "MainGUIFixture.h"
#include "colour/cmSpectral.h"
#include "controls/CanvasButton.h"
#include "colour_views/LibraryColors.h"
#include "colour_views/MeasurementButton.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "libraries/LibraryLookupControl.h"
#include "libraries/MeasurementCompare.h"
#include "libraries/ToolsControl.h"
#include "library_store/SpotColorLibrary.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/CredentialStore.h"
#include "support/SimulatedInstruments.h"

namespace {

using Bands = QList<double>;

class LibraryLookupRoadTest : public MainGUITest, protected SimulatedInstruments {
protected:
  void SetUp() override {
    MainGUITest::SetUp();
    Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
    MeasurementButton::wasPressed = nullptr;
    resetInstruments();
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
    auto library = SpotColorLibrary::createLibrary(QStringLiteral("Greys"));
    ASSERT_TRUE(library);
    for (const auto& colour : {grey("Shadow", 0.05), grey("Mid grey", 0.3), grey("Paper grey", 0.6), grey("White", 0.95)})
      ASSERT_TRUE(library->addColor(colour));
    make();
    window->ToolTab->setCurrentIndex(Shell::MainGUI::ToolsPage);
    tools = static_cast<ToolsControl*>(window->tools[Shell::MainGUI::ToolsPage]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools->isVisible(); }, 2000));
  }
  void TearDown() override {
    window.reset();
    releaseInstruments();
    MainGUITest::TearDown();
  }

  // The Lab of a flat reflectance: a grey whose lightness grows with the level.
  static std::shared_ptr<CMColor> grey(const QString& name, double level) {
    auto lab = std::make_shared<cmSpectral>(Bands(36, level), QStringLiteral("M0"))->ToLab("D50", "2");
    lab->name = name;
    return lab;
  }

  EventLog log;  // older than the main window's listener
  ToolsControl* tools = nullptr;
};

TEST_F(LibraryLookupRoadTest, OnToolsAReadingListsTheNearestLibraryColourFirst) {
  connectVexo(log);
  scriptReadings({{{"M0", Bands(36, 0.62)}}});

  QTest::mouseClick(tools->Option(ToolsControl::LibraryLookup), Qt::LeftButton, {}, QPoint(30, 20));
  LibraryLookupControl* lookup = tools->LibraryLookupControl1();
  ASSERT_TRUE(lookup->isVisible());
  lookup->libraryList->listLIbraries(QStringLiteral("Greys"));
  ASSERT_TRUE(eventually([&] { return lookup->CurrentLibrary() != nullptr; }));
  QTest::mouseClick(tools->MeasurementButton1->PressButton, Qt::LeftButton);
  ASSERT_TRUE(eventually([&] { return lookup->measurementSample != nullptr; }));

  ASSERT_GT(lookup->ColorList->RowCount(), 0);
  EXPECT_EQ(lookup->ColorList->getSelectedColor(0)->name, "Paper grey");
  EXPECT_EQ(lookup->ColorList->SelectedRowIndex(), 0);
  EXPECT_TRUE(lookup->SampleButton->caption().startsWith("M0 D50/2"));
  EXPECT_EQ(lookup->MeasurementCompare1->ReferenceName, "Paper grey");
}

}  // namespace
