// The library manager page's layout: every control at its place, what follows the page's edges
// when it grows, the centred details and lock cover, the first states and captions, and
// pictures of the page in both appearances.
#include <QTest>
#include <QTimer>
#include <memory>

#include "LibraryManagerFixture.h"
#include "colour/CMLab.h"
#include "colour_views/ColorContainer.h"
#include "colour_views/LibraryColors.h"
#include "colour_views/MeasurementButton.h"
#include "controls/OrvelTextArea.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "graphs/SpectralCurveWidget.h"
#include "support/ScreenshotsFixture.h"

namespace {

// One row per control: the table pairs an accessor with the two rectangles expected of it, so one
// loop can check the whole page and name the control that is out of place.
struct Place {
  const char* name;
  QWidget* (*control)(const LibraryManager&);
  QRect designed;  // in the page's coordinates
  QRect grown;     // in a page 100 wider and 50 taller, the details centred again
};

// Expands to two initialisers, the accessor's name as text and a lambda calling it, which fill the
// first two fields of a Place. The lambda captures nothing, as it must to convert to the plain
// function pointer in that struct.
#define CONTROL(name) #name, [](const LibraryManager& p) -> QWidget* { return p.name(); }

// The difference between a row's two rectangles shows which edges the control follows. ColorList
// goes from 487 x 514 to 587 x 564, so it is held on all four sides; deleteColorButton keeps its
// size and moves by 100 and 50, so it is held right and bottom; reloadButton does not change, so
// it is held left and top. The details move by 104 instead of 100, because they are centred anew
// and not held to the right edge.
const Place kPlaces[] = {
    {CONTROL(PagePanel2), {0, 0, 1408, 792}, {0, 0, 1508, 842}},
    {CONTROL(LibraryListTitle1), {448, 21, 235, 30}, {448, 21, 335, 30}},
    {CONTROL(reloadButton), {318, 20, 118, 30}, {318, 20, 118, 30}},
    {CONTROL(visualizeButton), {688, 21, 117, 30}, {788, 21, 117, 30}},
    {CONTROL(LibraryListTitle2), {817, 20, 468, 30}, {941, 20, 468, 30}},
    {CONTROL(SearchLibrary), {21, 62, 285, 40}, {21, 62, 285, 40}},
    {CONTROL(searchColor), {318, 62, 486, 40}, {318, 62, 586, 40}},
    {CONTROL(ImportColors), {468, 639, 138, 60}, {568, 689, 138, 60}},
    {CONTROL(deleteColorButton), {618, 639, 138, 60}, {718, 689, 138, 60}},
    {CONTROL(addColorButton), {318, 640, 138, 60}, {418, 690, 138, 60}},
    {CONTROL(measureBtn), {20, 712, 1368, 60}, {20, 762, 1468, 60}},
    {CONTROL(DeleteLibraryButton), {169, 639, 137, 60}, {169, 689, 137, 60}},
    {CONTROL(NewLibraryButton), {20, 639, 137, 60}, {20, 689, 137, 60}},
    {CONTROL(LibraryListTitle), {29, 20, 224, 30}, {29, 20, 224, 30}},
    {CONTROL(ColorList), {318, 114, 487, 514}, {318, 114, 587, 564}},
    {CONTROL(libraryList), {20, 113, 285, 514}, {20, 113, 285, 564}},
    {CONTROL(PagePanel1), {817, 62, 591, 636}, {921, 62, 591, 686}},
    {CONTROL(Label1), {837, 103, 551, 537}, {941, 103, 551, 587}},
    {CONTROL(Label2), {857, 112, 551, 537}, {961, 112, 551, 587}},
    {CONTROL(SpotColorDetails), {817, 328, 160, 265}, {921, 328, 160, 265}},
    {CONTROL(Rectangle1), {817, 114, 571, 202}, {921, 114, 571, 202}},
    {CONTROL(SpotSpectralCurve), {837, 134, 531, 162}, {941, 134, 531, 162}},
    {CONTROL(ColorinfoBackground), {1009, 328, 381, 265}, {1113, 328, 381, 265}},
    {CONTROL(deviceCalibration), {1142, 491, 228, 22}, {1246, 491, 228, 22}},
    {CONTROL(CalibrationLabel), {1029, 490, 101, 22}, {1133, 490, 101, 22}},
    {CONTROL(aperture), {1142, 456, 228, 22}, {1246, 456, 228, 22}},
    {CONTROL(apertureLabel), {1029, 456, 101, 22}, {1133, 456, 101, 22}},
    {CONTROL(deviceSN), {1142, 422, 228, 22}, {1246, 422, 228, 22}},
    {CONTROL(snLabel), {1029, 422, 101, 22}, {1133, 422, 101, 22}},
    {CONTROL(DeviceName), {1142, 388, 228, 22}, {1246, 388, 228, 22}},
    {CONTROL(deviceLabel), {1029, 388, 101, 22}, {1133, 388, 101, 22}},
    {CONTROL(MeasurementInfoLabel), {1029, 336, 340, 22}, {1133, 336, 340, 22}},
    {CONTROL(colorGUID), {1142, 524, 228, 22}, {1246, 524, 228, 22}},
    {CONTROL(GuidLabel), {1029, 524, 101, 22}, {1133, 524, 101, 22}},
    {CONTROL(TheColorname), {837, 62, 467, 40}, {941, 62, 467, 40}},
    {CONTROL(colorNotes), {1009, 612, 381, 71}, {1113, 612, 381, 121}},
    {CONTROL(NotesField), {837, 612, 150, 20}, {941, 612, 150, 20}},
    {CONTROL(SaveColorButton), {1316, 62, 72, 40}, {1420, 62, 72, 40}},
};

#undef CONTROL

// The page is neither shown nor resized here, so these are the places it is built with. The
// details still stand at 817, although centring them at this same width gives 821, and the lock
// cover is not centred yet either.
TEST_F(LibraryManagerTest, EveryControlSitsAtItsPlaceAndFollowsTheEdgesItIsLockedTo) {
  LibraryManager page(portalClient);
  for (const Place& place : kPlaces) EXPECT_EQ(inPage(page, place.control(page)), place.designed) << place.name;
  // The lock cover is checked apart from the table, in its parent's coordinates. These are the
  // places before any centring; at the same page size, doPositionButtonUnlock moves the button to
  // 614, 366.
  EXPECT_EQ(page.ButtonLock()->geometry(), QRect(706, 314, 180, 60));
  EXPECT_EQ(page.adminLockText()->geometry(), QRect(470, 260, 672, 42));
  // The timer is set to ten seconds but must not run merely because a page was constructed.
  EXPECT_EQ(page.Timer1()->interval(), 10000);
  EXPECT_FALSE(page.Timer1()->isActive());

}

// Growing the page by 100 x 50 has to give the second rectangle of each row. The page is shown
// first, and each page of the details panel is brought up once before measuring, ending on page 0,
// so that controls on pages not yet seen have been laid out as well.
TEST_F(LibraryManagerTest, AGrownPageStretchesTheListsAndMovesWhatIsLockedRightOrBottom) {
  auto page = shownPage();
  page->resize(1508, 842);
  // Qt places the controls of a hidden page when the page is first shown.
  for (int shown : {1, 2, 0}) page->PagePanel1()->setCurrentIndex(shown);
  // The details' new left edge follows from the stretched list: it ends at 318 + 587 = 905, the
  // room starts 20 further on at 925 and is 1508 - 925 = 583 wide, and a panel of 591 centred in
  // it starts at 925 - 4 = 921.
  for (const Place& place : kPlaces) EXPECT_EQ(inPage(*page, place.control(*page)), place.grown) << place.name;
}

// Covers two separate centrings: the details in the room right of the colour list, across only,
// and the lock cover in the whole page, both ways.
TEST_F(LibraryManagerTest, AResizeCentresTheDetailsRightOfTheColourListAndTheLockCoverInThePage) {
  auto page = shownPage();
  struct Case {
    int width;
    int detailsLeft;
  } cases[] = {{1408, 821}, {1409, 821}, {1508, 871}};
  for (const Case& c : cases) {
    page->resize(c.width, 792);
    // The colour list as designed, so that the free room is the page's width less 825.
    page->ColorList()->setGeometry(318, 114, 487, 514);
    // Called by hand because the list was put back to its designed width after the resize, so the
    // details have to be centred again for that width.
    page->centerRightSide();
    EXPECT_EQ(page->PagePanel1()->x(), c.detailsLeft) << c.width;
    // The title is placed along with the details panel, 20 to the right of its left edge.
    EXPECT_EQ(page->LibraryListTitle2()->x(), c.detailsLeft + 20) << c.width;
  }

  page->resize(1408, 792);
  page->doPositionButtonUnlock();
  // The button is 180 x 60, so its centred corner in 1408 x 792 is (1408 - 180) / 2 = 614 and (792
  // - 60) / 2 = 366. The text is 672 wide, which gives 368, and it stands 52 above the button's
  // top.
  EXPECT_EQ(page->ButtonLock()->pos(), QPoint(614, 366));
  EXPECT_EQ(page->adminLockText()->pos(), QPoint(368, 314));
  // No positioning call follows this resize: the page has to centre the cover again by itself,
  // here at (1500 - 180) / 2 = 660 and (900 - 60) / 2 = 420.
  page->resize(1500, 900);
  EXPECT_EQ(page->ButtonLock()->pos(), QPoint(660, 420));
  EXPECT_EQ(page->adminLockText()->pos(), QPoint(414, 368));
}

TEST_F(LibraryManagerTest, ControlsOpenWithTheirCaptionsFacesAndFirstStates) {
  auto page = shownPage();
  EXPECT_EQ(page->PagePanel2()->currentIndex(), 0);
  EXPECT_EQ(page->PagePanel1()->currentIndex(), 0);
  EXPECT_FALSE(page->visualizeButton()->isHidden());
  EXPECT_FALSE(page->visualizeButton()->isEnabled());  // until colours are listed
  EXPECT_TRUE(page->reloadButton()->isEnabled());
  // Without a selected workspace nothing may be created or imported.
  for (QWidget* disabled : std::initializer_list<QWidget*>{page->SaveColorButton(), page->deleteColorButton(),
                                                           page->addColorButton(), page->DeleteLibraryButton(),
                                                           page->NewLibraryButton(), page->ImportColors()})
    EXPECT_FALSE(disabled->isEnabled()) << disabled->objectName().toStdString();

  // Each caption is compared as the list of lines the button splits it into. An empty list stands
  // for a button without a caption.
  const std::pair<SimpleButton*, QStringList> captions[] = {
      {page->NewLibraryButton(), {"New", "library"}},          {page->DeleteLibraryButton(), {"Remove", "library"}},
      {page->addColorButton(), {"Manually", "add color"}},    {page->ImportColors(), {"Import", "from file"}},
      {page->deleteColorButton(), {"Remove", "selection"}},   {page->reloadButton(), {}},
      {page->ButtonLock(), {}},
  };
  for (const auto& [button, lines] : captions) EXPECT_EQ(SimpleButton::captionLines(button->caption()), lines);
  EXPECT_EQ(page->SaveColorButton()->caption(), "Save");
  EXPECT_EQ(page->SaveColorButton()->alignment(), SimpleButton::Center);
  EXPECT_TRUE(page->ButtonLock()->isReversed);
  EXPECT_TRUE(page->ButtonLock()->square());
  EXPECT_EQ(page->measureBtn()->MeasurementCaption, "Click to measure a spot color into a library");
  EXPECT_EQ(page->adminLockText()->text(), "An admin password is required to unlock this function");
  EXPECT_EQ(page->Label1()->text(), "No selection");
  EXPECT_EQ(page->Label2()->text(), "Multiple selections");
  EXPECT_EQ(page->TheColorname()->HintText(), "Color name");
  EXPECT_EQ(page->searchColor()->HintText(), "Search");
  EXPECT_EQ(page->Rectangle1()->CornerSize, 10);
  EXPECT_TRUE(page->SpotSpectralCurve()->Small());
  for (ThemeLabel* fact : {page->DeviceName(), page->deviceSN(), page->aperture(), page->deviceCalibration(),
                           page->colorGUID()})
    EXPECT_EQ(fact->text(), "N/A");
  EXPECT_EQ(page->GuidLabel()->text(), "GUID");

  // The labels that open in SmartBlack turn white in the dark; the lock text keeps its black.
  useDarkAppearance();
  // A label keeps its theme colour and themeColor resolves it for the current appearance, so the
  // dark appearance has to be set before these two lines.
  EXPECT_GT(T7NGUI::themeColor(page->LibraryListTitle()->textColor()).lightness(), 200);
  EXPECT_EQ(T7NGUI::themeColor(page->adminLockText()->textColor()), QColor(Qt::black));
}

using LibraryManagerScreenshots = ScreenshotsOf<LibraryManagerTest>;

// Runs once per appearance and saves three pictures of one page, each state built on the one
// before it, so the order of the steps matters.
TEST_P(LibraryManagerScreenshots, LibraryPageWithOneAndManyColoursSelectedAndTheLockCover) {
  userLibrary("Brand Colours");
  auto inks = userLibrary("Inks");
  const struct {
    const char* name;
    double L, a, b;
  } colours[] = {{"Warm Red", 50, 68, 50}, {"Reflex Blue", 25, 20, -60}, {"Green 354", 55, -65, 40},
                 {"Process Yellow", 88, -5, 90}, {"Rubine", 45, 72, 5}};
  for (const auto& c : colours) {
    auto colour = std::make_shared<CMLab>(c.L, c.a, c.b, QStringLiteral("D50"), QStringLiteral("2"));
    colour->name = c.name;
    colour->Comment = QStringLiteral("House ink");
    ASSERT_TRUE(inks->addColor(colour));
  }
  auto window = host(1408, 792);
  // The window is the page's parent and deletes it, so the bare pointer needs no delete.
  auto* page = new LibraryManager(portalClient, window.get());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  pick(*page, "Inks");
  save(*window, QStringLiteral("library-manager-one-selected"));

  LibraryColors* list = page->ColorList();
  // Select adds rows to the selection without clearing it, so several colours are selected after
  // the loop. The assertion that follows keeps a picture of the wrong details page from being
  // saved under this name.
  for (int row : {1, 3}) list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
  ASSERT_EQ(page->PagePanel1()->currentIndex(), 2);
  save(*window, QStringLiteral("library-manager-many-selected"));

  page->AdninLockedStatusChanged(true);
  save(*window, QStringLiteral("library-manager-lock-cover"));
}

INSTANTIATE_TEST_SUITE_P(Appearances, LibraryManagerScreenshots, ::testing::Bool(), appearanceName);

}  // namespace
