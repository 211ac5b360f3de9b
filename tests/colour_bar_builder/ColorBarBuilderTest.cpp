// The colour-bar builder's layout: every named control at its place on its page, following the
// edges it is locked to, reached by its accessor; what the controls show once they have opened;
// the keyboard order of each page; pictures of every page in both appearances.
#include <QLineEdit>
#include <QSlider>
#include <functional>

#include "cloud_libraries/TintoryCatalogue.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "QCPanelHost.h"
#include "support/PanelHomeFixture.h"
#include "colour_bar_store/ColorBarStore.h"
#include "support/ScreenshotsFixture.h"

namespace {

using Builder = ColorBarBuilder;
using Getter = std::function<QObject*(const Builder&)>;

// Wraps an accessor without arguments as a Getter. The template takes whatever control type the
// accessor returns, and the pointer becomes a QObject* on the way out, so labels, lists, sliders
// and buttons can share one table. The lambda keeps only the accessor; the builder comes with each
// call, so one Getter serves every builder a test makes.
template <typename Object>
Getter get(Object* (Builder::*accessor)() const) {
  return [accessor](const Builder& builder) { return (builder.*accessor)(); };
}
// The same for a control set, whose accessor needs an index. The index is bound here, so a row for
// Overprint 2 is called just like a row for a single control.
Getter member(CanvasButton* (Builder::*accessor)(int) const, int index) {
  return [accessor, index](const Builder& builder) { return (builder.*accessor)(index); };
}

// Lies below the first page number, so the tests tell page controls from the builder's own with
// page >= 0.
constexpr int kOnBuilder = -1;

// One row of the table: how to reach a control, and where it must stand. The letters in locks are
// the edges it keeps its distance from: L, T, R and B. The index comes last with a default, so
// rows for single controls can leave it out; for set members it only makes failure messages tell
// the members apart.
struct Placement {
  const char* name;
  Getter control;
  int page;     // of PagePanel1; -1 on the builder itself
  QRect frame;  // in the builder's coordinates at its design size
  const char* locks;
  int index = -1;  // of a control-set member

  // Gives null if the accessor returns nothing or an object that is not a widget.
  // ControlsStandAtTheirDesignedFramesOnTheirPages asserts against that; expectFrames uses the
  // result unchecked, so a new row must name a real widget.
  QWidget* widget(const Builder& builder) const { return dynamic_cast<QWidget*>(control(builder)); }
};

// Every named control but the server client, in the order the builder makes them.
const QList<Placement>& placements() {
  // Built on first use and then shared by every test, so tests must treat it as read-only. Frames
  // of page controls are not relative to their page: PagePanel1 starts at (257, 111), so a row
  // that begins with those numbers stands in the panel's top left corner.
  static const QList<Placement> table = {
      {"AdditionType", get(&Builder::AdditionType), kOnBuilder, {20, 128, 232, 462}, "LTB"},
      {"patchTypeLabel", get(&Builder::patchTypeLabel), kOnBuilder, {20, 0, 200, 28}, "LT"},
      {"PagePanel1", get(&Builder::PagePanel1), kOnBuilder, {257, 111, 843, 479}, "LTRB"},
      {"AdHocLabel1", get(&Builder::AdHocLabel1), 2, {257, 111, 369, 22}, "LT"},
      {"adHocName", get(&Builder::adHocName), 2, {257, 145, 349, 30}, "LT"},
      {"PrimarySelection", member(&Builder::PrimarySelection, 0), 4, {257, 138, 172, 40}, "LT", 0},
      {"PrimarySelection", member(&Builder::PrimarySelection, 1), 4, {257, 178, 172, 40}, "LT", 1},
      {"PrimarySelection", member(&Builder::PrimarySelection, 2), 4, {257, 218, 172, 40}, "LT", 2},
      {"PrimarySelection", member(&Builder::PrimarySelection, 3), 4, {257, 258, 172, 40}, "LT", 3},
      {"PrntingInkLabel1", get(&Builder::PrntingInkLabel1), 4, {454, 111, 252, 22}, "LT"},
      {"PrntingInkLabel2", get(&Builder::PrntingInkLabel2), 4, {257, 349, 172, 22}, "LT"},
      {"Overprint", member(&Builder::Overprint, 2), 5, {257, 218, 172, 40}, "LT", 2},
      {"Overprint", member(&Builder::Overprint, 1), 5, {257, 178, 172, 40}, "LT", 1},
      {"Overprint", member(&Builder::Overprint, 0), 5, {257, 138, 172, 40}, "LT", 0},
      {"PrntingInkLabel3", get(&Builder::PrntingInkLabel3), 5, {257, 111, 459, 28}, "LT"},
      {"BuildSimulation", get(&Builder::BuildSimulation), 7, {257, 111, 411, 58}, "LT"},
      {"BuildName", get(&Builder::BuildName), 7, {257, 226, 411, 30}, "LT"},
      {"AdHocLabel2", get(&Builder::AdHocLabel2), 7, {257, 196, 411, 22}, "LT"},
      {"CyanLabel", get(&Builder::CyanLabel), 7, {307, 283, 80, 30}, "LT"},
      {"CyanSlider", get(&Builder::CyanSlider), 7, {399, 283, 155, 30}, "LT"},
      {"CyanValue", get(&Builder::CyanValue), 7, {588, 283, 80, 30}, "LT"},
      {"MagentaValue", get(&Builder::MagentaValue), 7, {588, 325, 80, 30}, "LT"},
      {"YellowValue", get(&Builder::YellowValue), 7, {588, 369, 80, 30}, "LT"},
      {"MagentaSlider", get(&Builder::MagentaSlider), 7, {399, 325, 155, 30}, "LT"},
      {"MagentaLabel", get(&Builder::MagentaLabel), 7, {307, 325, 80, 30}, "LT"},
      {"YellowLabel", get(&Builder::YellowLabel), 7, {307, 367, 80, 30}, "LT"},
      {"YellowSlider", get(&Builder::YellowSlider), 7, {399, 367, 155, 30}, "LT"},
      {"BlackValue", get(&Builder::BlackValue), 7, {588, 409, 80, 30}, "LT"},
      {"BlackSlider", get(&Builder::BlackSlider), 7, {399, 409, 155, 30}, "LT"},
      {"BlackLabel", get(&Builder::BlackLabel), 7, {307, 409, 80, 30}, "LT"},

      {"ColorList", get(&Builder::ColorList), 3, {576, 205, 317, 385}, "LTRB"},
      {"searchColor", get(&Builder::searchColor), 3, {576, 153, 317, 40}, "LTR"},
      {"LibraryListTitle1", get(&Builder::LibraryListTitle1), 3, {576, 111, 317, 30}, "LTR"},
      {"LibraryListTitle", get(&Builder::LibraryListTitle), 3, {257, 111, 307, 30}, "LT"},
      {"Description1", get(&Builder::Description1), 1, {257, 111, 660, 212}, "LT"},
      {"PrntingInkLabel", get(&Builder::PrntingInkLabel), 4, {257, 111, 172, 29}, "LT"},
      {"GrayPatches", get(&Builder::GrayPatches), 6, {481, 141, 378, 449}, "LTB"},
      {"PrntingInkLabel6", get(&Builder::PrntingInkLabel6), 6, {257, 183, 172, 22}, "LT"},
      {"SubstrateType", get(&Builder::SubstrateType), 1, {257, 335, 349, 137}, "LT"},
      {"Cyan", get(&Builder::Cyan), 7, {273, 291, 22, 22}, "LT"},
      {"Magenta", get(&Builder::Magenta), 7, {273, 333, 22, 22}, "LT"},
      {"Yellow", get(&Builder::Yellow), 7, {273, 375, 22, 22}, "LT"},
      {"Black", get(&Builder::Black), 7, {273, 414, 22, 22}, "LT"},
      {"PrntingInkLabel5", get(&Builder::PrntingInkLabel5), 6, {481, 111, 252, 28}, "LT"},
      {"SelectedTints", get(&Builder::SelectedTints), 4, {454, 138, 252, 446}, "LTB"},
      {"LibraryListTitle2", get(&Builder::LibraryListTitle2), 3, {906, 111, 168, 30}, "TR"},
      {"TenStep", get(&Builder::TenStep), 4, {257, 383, 172, 40}, "LT"},
      {"ClearPrimarySelection", get(&Builder::ClearPrimarySelection), 4, {257, 435, 172, 40}, "LT"},
      {"ReloadLibraries", get(&Builder::ReloadLibraries), 3, {257, 153, 307, 40}, "LT"},
      {"selectGray10Pct", get(&Builder::selectGray10Pct), 6, {257, 217, 212, 40}, "LT"},
      {"SelectGrayClear", get(&Builder::SelectGrayClear), 6, {257, 321, 212, 40}, "LT"},
      {"selectGrayQuarter", get(&Builder::selectGrayQuarter), 6, {257, 269, 212, 40}, "LT"},
      {"clearCMYKTints", get(&Builder::clearCMYKTints), 4, {257, 487, 172, 40}, "LT"},
      {"DeleteColorBarButton", get(&Builder::DeleteColorBarButton), 8, {414, 550, 91, 40}, "LB"},
      {"importColorBar", get(&Builder::importColorBar), 8, {277, 550, 125, 40}, "LB"},
      {"ServerLibraryListLabel1", get(&Builder::ServerLibraryListLabel1), 9, {257, 111, 219, 16}, "LT"},
      {"SelectedServerAddress", get(&Builder::SelectedServerAddress), 9, {257, 139, 271, 28}, "LT"},
      {"Servers", get(&Builder::Servers), 9, {541, 143, 23, 20}, "LT"},
      {"ReloadServerLibraryButton", get(&Builder::ReloadServerLibraryButton), 9, {258, 212, 306, 40}, "LT"},
      {"serverLibraryList", get(&Builder::serverLibraryList), 9, {257, 264, 307, 326}, "LTB"},

      {"serverSearchcolor", get(&Builder::serverSearchcolor), 9, {576, 212, 319, 40}, "LTR"},
      {"ServerColorLIst", get(&Builder::ServerColorLIst), 9, {576, 264, 318, 326}, "LTRB"},
      {"LibraryListTitle5", get(&Builder::LibraryListTitle5), 9, {909, 170, 168, 30}, "TR"},
      {"ServerSelectedSpotTints", get(&Builder::ServerSelectedSpotTints), 9, {909, 212, 168, 377}, "TRB"},
      {"ServerLibraryListLabel2", get(&Builder::ServerLibraryListLabel2), 9, {576, 115, 322, 16}, "LTR"},
      {"serverUserName", get(&Builder::serverUserName), 9, {576, 139, 319, 28}, "LTR"},
      {"ServerPassword", get(&Builder::ServerPassword), 9, {906, 139, 171, 28}, "TR"},
      {"ColorBarFilter", get(&Builder::ColorBarFilter), 8, {277, 131, 459, 30}, "LTR"},
      {"TheColorBar", get(&Builder::TheColorBar), 8, {748, 131, 332, 459}, "TRB"},
      {"ServerLibraryListLabel3", get(&Builder::ServerLibraryListLabel3), 9, {906, 111, 174, 16}, "TR"},
      {"colorBarList", get(&Builder::colorBarList), 8, {277, 171, 459, 367}, "LTRB"},
      {"SelectedSpotTints", get(&Builder::SelectedSpotTints), 3, {906, 153, 168, 436}, "TRB"},
      {"Label1", get(&Builder::Label1), 10, {257, 111, 124, 20}, "LT"},
      {"Label2", get(&Builder::Label2), 10, {577, 111, 341, 20}, "LT"},
      {"TextTintoryEmail", get(&Builder::TextTintoryEmail), 10, {257, 139, 308, 28}, "LT"},
      {"TextTintoryPassword", get(&Builder::TextTintoryPassword), 10, {577, 139, 318, 28}, "LTR"},
      {"ButtonReloadTintoryLibrary", get(&Builder::ButtonReloadTintoryLibrary), 10, {257, 212, 308, 40}, "LT"},
      {"TintoryColors", get(&Builder::TintoryColors), 10, {577, 264, 318, 326}, "LTRB"},
      {"ServerColorReferenceListLabel", get(&Builder::ServerColorReferenceListLabel), 9, {576, 170, 320, 30}, "LTR"},
      {"ServerLibraryListLabel", get(&Builder::ServerLibraryListLabel), 9, {257, 170, 303, 30}, "LT"},
      {"ServerColorReferenceListLabel1", get(&Builder::ServerColorReferenceListLabel1), 10, {577, 170, 316, 30}, "LTR"},
      {"ServerLibraryListLabel4", get(&Builder::ServerLibraryListLabel4), 10, {258, 170, 219, 30}, "LT"},
      {"LibraryListTitle6", get(&Builder::LibraryListTitle6), 10, {909, 170, 168, 30}, "TR"},
      {"TintoryTInts", get(&Builder::TintoryTInts), 10, {907, 212, 168, 377}, "TRB"},
      {"serverSearchcolor1", get(&Builder::serverSearchcolor1), 10, {577, 212, 318, 40}, "LTR"},
      {"buttonClearTintoryCache", get(&Builder::buttonClearTintoryCache), 10, {907, 139, 168, 26}, "TR"},
      {"TintoryLibraryList1", get(&Builder::TintoryLibraryList1), 10, {257, 264, 307, 326}, "LTB"},
      {"libraryList", get(&Builder::libraryList), 3, {257, 204, 307, 385}, "LTB"},
      {"SelectionTypeLabel", get(&Builder::SelectionTypeLabel), kOnBuilder, {257, 0, 662, 28}, "LT"},
      {"Description", get(&Builder::Description), kOnBuilder, {257, 40, 823, 65}, "LTR"},

      {"addToColorBarButton", get(&Builder::addToColorBarButton), kOnBuilder, {0, 602, 933, 60}, "LRB"},
      {"PrimarySaveButton", get(&Builder::PrimarySaveButton), kOnBuilder, {946, 602, 154, 60}, "RB"},
  };
  return table;
}

// The frame expected after the builder grew by (dx, dy): locked to both edges of a direction a
// control stretches, locked to the far edge alone it moves, else it stays.
QRect followed(const Placement& placement, int dx, int dy) {
  // The letters are looked up one by one, so their order in the table does not matter: "TR" and
  // "RT" mean the same.
  const QString locks = QString::fromLatin1(placement.locks);
  QRect frame = placement.frame;
  // With dx = 100, ColorList ("LTRB", 317 wide) keeps its left edge at 576 and becomes 417 wide,
  // while LibraryListTitle2 ("TR") keeps its width of 168 and moves from 906 to 1006. A negative
  // dx shrinks or moves back in the same way.
  if (locks.contains('R')) {
    if (locks.contains('L'))
      frame.setWidth(frame.width() + dx);
    else
      frame.translate(dx, 0);
  }
  // Height works likewise and independently of width. With dy = 50, GrayPatches ("LTB") grows from
  // 449 to 499, while importColorBar ("LB") keeps its height of 40 and moves from 550 to 600.
  if (locks.contains('B')) {
    if (locks.contains('T'))
      frame.setHeight(frame.height() + dy);
    else
      frame.translate(0, dy);
  }
  // A control locked "LT" passes neither branch and comes back with its designed frame, whatever
  // the growth.
  return frame;
}

// Supplies the registry and the catalogue each builder is constructed with. Both are fixture
// members, so they outlive the builders that the test bodies hold as locals.
class ColorBarBuilderTest : public PanelHomeTest {
protected:
  // A builder of its own at its design size, shown.
  std::unique_ptr<Builder> shownBuilder() {
    // The builder has no parent widget, so it is a window of its own and the returned pointer is
    // its only owner.
    auto made = std::make_unique<Builder>(colorBars, cloudCatalogue);
    made->show();
    // An EXPECT rather than an ASSERT, because GoogleTest's ASSERT macros return without a value
    // and cannot be used in a function that returns one. If exposure times out, the test is marked
    // failed but still runs on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(made.get()));
    return made;
  }
  // Turns to a page and lets the pending events run before returning. Callers read sizes, captions
  // and focus straight afterwards, and part of that is set only once a page has been shown.
  static void showPage(Builder& builder, int page) {
    builder.PagePanel1()->setCurrentIndex(page);
    QApplication::processEvents();
  }
  // A control's position is relative to its parent, which is usually a page, so the position is
  // mapped from the parent up to the builder to match the table. For a control directly on the
  // builder the mapping changes nothing.
  static QRect frameIn(const Builder& builder, const QWidget* control) {
    return QRect(control->parentWidget()->mapTo(&builder, control->pos()), control->size());
  }
  // Every control at the frame it takes after the builder grew by (dx, dy) from its design size,
  // each looked at with its page shown, so that its page has taken the panel's present size.
  static void expectFrames(Builder& builder, int dx, int dy) {
    // Growth is counted from the design size, not from the size before the last resize. EXPECT
    // keeps the loop going, so one run reports every misplaced control by name and index.
    for (const Placement& placement : placements()) {
      if (placement.page >= 0) showPage(builder, placement.page);
      EXPECT_EQ(frameIn(builder, placement.widget(builder)), followed(placement, dx, dy))
          << placement.name << " " << placement.index;
    }
  }

  T7NApp::ColorBarRegistry colorBars{portalState};
  Tintory::Catalogue cloudCatalogue;
};

// Checks the designed layout on a builder that is never shown, so what it sees comes from
// construction and page changes alone. It also proves that every row leads to a widget, which the
// other layout tests take for granted.
TEST_F(ColorBarBuilderTest, ControlsStandAtTheirDesignedFramesOnTheirPages) {
  Builder builder(colorBars, cloudCatalogue);
  // The size all frames in the table are written for. If it changes, the table and every (dx, dy)
  // passed to expectFrames must change with it.
  EXPECT_EQ(builder.size(), QSize(1100, 682));
  EXPECT_EQ(builder.focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(builder.autoFillBackground());
  // Asserted because the loop below asks for pages by number up to 10; with fewer pages it would
  // reach for ones that do not exist.
  ASSERT_EQ(builder.PagePanel1()->count(), 11);
  // The panel's frame in the same coordinates as the controls, so that contains can tell whether a
  // control sticks out of the page area and would be cut off.
  const QRect pages = frameIn(builder, builder.PagePanel1());
  for (const Placement& placement : placements()) {
    const QWidget* control = placement.widget(builder);
    // Must stop the test on failure, since the next lines call through the pointer.
    ASSERT_TRUE(control) << placement.name;
    // The parent must be the page itself, not the panel around it: a control hung on the panel
    // could have the right frame and yet stay visible on every page.
    QWidget* parent = placement.page >= 0 ? builder.PagePanel1()->page(placement.page) : &builder;
    EXPECT_EQ(control->parentWidget(), parent) << placement.name << " " << placement.index;
    if (placement.page >= 0) EXPECT_TRUE(pages.contains(frameIn(builder, control))) << placement.name;
  }
  expectFrames(builder, 0, 0);
  // Page 0, shown until a patch type is chosen, holds nothing.
  EXPECT_TRUE(builder.PagePanel1()->page(0)->children().isEmpty());
}

TEST_F(ColorBarBuilderTest, ControlsFollowTheEdgesTheyAreLockedTo) {
  const auto builder = shownBuilder();
  // Width and height are changed one at a time, so a failure shows which direction is wrong.
  builder->resize(1200, 682);
  expectFrames(*builder, 100, 0);
  // The width returns to 1100 here, so the expected growth is (0, 50) and not (100, 50). This also
  // checks that controls go back after a resize instead of keeping some of the earlier growth.
  builder->resize(1100, 732);
  expectFrames(*builder, 0, 50);
}

// The QC panel gives the builder its view area of 1008 by 720.
TEST_F(ColorBarBuilderTest, InTheQCPanelTheBuilderFillsTheViewArea) {
  const auto tool = shownQCPanel(jobStore, colorBars, cloudCatalogue);
  // This is the QC panel's own PagePanel1, not the builder's control of the same name.
  tool->PagePanel1()->setCurrentIndex(1);
  QApplication::processEvents();
  Builder& builder = *tool->ColorBarBuilder1();
  ASSERT_EQ(builder.size(), QSize(1008, 720));
  // 1008 - 1100 = -92 and 720 - 682 = 38: the builder gets narrower and taller at once, so this
  // also covers shrinking.
  expectFrames(builder, -92, 38);

  showPage(builder, 4);
  // From here on the results are written out as plain numbers, so a mistake in followed cannot
  // hide itself. The panel, locked on all sides, goes from 843 by 479 to 843 - 92 = 751 by 479 +
  // 38 = 517.
  EXPECT_EQ(builder.PagePanel1()->size(), QSize(751, 517));
  EXPECT_EQ(builder.AdditionType()->size(), QSize(232, 500));
  // Locked "LT", so it stays at 258 although the page became taller; SelectedTints beside it
  // stretches from 446 to 484.
  EXPECT_EQ(frameIn(builder, builder.PrimarySelection(3)).top(), 258);
  EXPECT_EQ(builder.SelectedTints()->height(), 484);
  showPage(builder, 3);
  EXPECT_EQ(builder.ColorList()->size(), QSize(225, 423));
  // Locked to the right edge alone, so it moves by the whole change in width: 906 - 92 = 814.
  EXPECT_EQ(frameIn(builder, builder.LibraryListTitle2()).left(), 814);
  showPage(builder, 8);
  EXPECT_EQ(frameIn(builder, builder.importColorBar()).top(), 588);
  // The two buttons at the bottom move down alike, 602 + 38 = 640, but only this one gives up
  // width, 933 - 92 = 841. The save button keeps its 154 and moves left, so the gap of 13 between
  // them stays.
  EXPECT_EQ(frameIn(builder, builder.addToColorBarButton()), QRect(0, 640, 841, 60));
  EXPECT_EQ(frameIn(builder, builder.PrimarySaveButton()), QRect(854, 640, 154, 60));
}

// Ties together the three ways to a control: its accessor, its object name and its row in the
// table.
TEST_F(ColorBarBuilderTest, EveryAccessorFindsTheObjectRegisteredUnderItsName) {
  Builder builder(colorBars, cloudCatalogue);
  QSet<QObject*> distinct;
  for (const Placement& placement : placements()) {
    QObject* found = placement.control(builder);
    ASSERT_TRUE(found) << placement.name;
    // Members of a set share one object name, so the name alone does not prove that an index
    // reached the right button; the count of distinct objects below closes that gap for mix-ups
    // that return the same button twice.
    EXPECT_EQ(found->objectName(), placement.name);
    // Asking twice must give the same object, so an accessor may not make a new control on each
    // call.
    EXPECT_EQ(placement.control(builder), found) << placement.name;
    distinct.insert(found);
  }
  // A set drops duplicates, so equal sizes mean that no two rows lead to the same object.
  EXPECT_EQ(distinct.size(), placements().size());
  // The server client has no place; it belongs to the builder.
  ASSERT_TRUE(builder.LiveSocket());
  EXPECT_EQ(builder.LiveSocket()->objectName(), "LiveSocket");
  EXPECT_EQ(builder.LiveSocket()->parent(), &builder);
  EXPECT_FALSE(builder.LiveSocket()->busy);
  EXPECT_TRUE(builder.LiveSocket()->myAddress.isEmpty());
  // A set has only its members.
  EXPECT_EQ(builder.PrimarySelection(4), nullptr);
  // Overprint has members 0 to 2, so 3 and -1 try the first index past either end. The accessor
  // must answer null there, not fail.
  EXPECT_EQ(builder.Overprint(3), nullptr);
  EXPECT_EQ(builder.Overprint(-1), nullptr);
}

// Checks the order in which the buttons were added to their pages, which frames and names do not
// reveal.
TEST_F(ColorBarBuilderTest, SetMembersAreMadeInTheirDesignedOrder) {
  Builder builder(colorBars, cloudCatalogue);
  const auto members = [&](int page) {
    QList<QObject*> buttons;
    // Qt lists children in the order they were added, and raising or lowering a widget changes
    // that list, so this also fails if a button is restacked. The cast leaves out labels and other
    // children of the page.
    for (QObject* child : builder.PagePanel1()->page(page)->children())
      if (dynamic_cast<CanvasButton*>(child)) buttons.append(child);
    return buttons;
  };
  EXPECT_EQ(members(4), (QList<QObject*>{builder.PrimarySelection(0), builder.PrimarySelection(1),
                                         builder.PrimarySelection(2), builder.PrimarySelection(3)}));
  // The overprint buttons are expected from last to first, as in the table, although Overprint(0)
  // stands at the top of the page.
  EXPECT_EQ(members(5), (QList<QObject*>{builder.Overprint(2), builder.Overprint(1), builder.Overprint(0)}));
}

// What construction leaves before anything has opened.
TEST_F(ColorBarBuilderTest, ConstructionState) {
  // Never shown here, so the values below are those before the opening step.
  // OpeningGivesTheListsTheirRowsAndTheButtonsTheirCaptions checks several of the same controls
  // afterwards.
  Builder builder(colorBars, cloudCatalogue);
  EXPECT_EQ(builder.PagePanel1()->currentIndex(), 0);
  EXPECT_EQ(builder.PagePanel1()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(builder.SelectionTypeLabel()->text(), "No selection");
  EXPECT_EQ(builder.Description()->text(), "Select a patch type on the left to begin.");
  EXPECT_EQ(builder.patchTypeLabel()->text(), "Patch type");
  // The list is still empty; its ten rows arrive on opening. Code that runs between construction
  // and showing cannot count on a patch type to select.
  EXPECT_EQ(builder.AdditionType()->count(), 0);

  EXPECT_FALSE(builder.addToColorBarButton()->isEnabled());
  EXPECT_TRUE(builder.addToColorBarButton()->caption().isEmpty());
  EXPECT_TRUE(builder.addToColorBarButton()->isReversed);
  SimpleButton* save = builder.PrimarySaveButton();
  EXPECT_FALSE(save->isEnabled());
  // Unlike the add button above, this one has its caption from the start.
  EXPECT_EQ(save->caption(), "Save");
  EXPECT_TRUE(save->bold());
  EXPECT_EQ(save->reversedColor->light(), QColor(128, 128, 128));
  EXPECT_FALSE(builder.DeleteColorBarButton()->isEnabled());
  // A sample of buttons that get their captions later, when their page is first shown.
  for (SimpleButton* button : {builder.TenStep(), builder.ReloadLibraries(), builder.importColorBar()}) {
    EXPECT_TRUE(button->caption().isEmpty());
    EXPECT_FALSE(button->bold());
    EXPECT_EQ(button->fontSize(), 16);
  }
  EXPECT_EQ(builder.buttonClearTintoryCache()->caption(), "Clear cache");
  EXPECT_EQ(builder.ButtonReloadTintoryLibrary()->caption(), "List libraries");

  // The name fields differ only in spell checking; the password fields hide nothing yet.
  EXPECT_EQ(builder.adHocName()->HintText(), "Reference");
  EXPECT_EQ(builder.BuildName()->HintText(), "Reference");
  EXPECT_TRUE(builder.adHocName()->AllowsSpellChecking());
  EXPECT_FALSE(builder.BuildName()->AllowsSpellChecking());
  EXPECT_EQ(builder.ServerPassword()->theText->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(builder.TextTintoryPassword()->theText->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(builder.searchColor()->HintText(), "Search");
  EXPECT_EQ(builder.ColorBarFilter()->HintText(), "Search");
  EXPECT_TRUE(builder.SelectedServerAddress()->HintText().isEmpty());
  EXPECT_EQ(builder.serverSearchcolor()->placeholderText(), "Search");

  for (QSlider* slider :
       {builder.CyanSlider(), builder.MagentaSlider(), builder.YellowSlider(), builder.BlackSlider()}) {
    // Sliders and value fields must start in agreement, all at 0. The range is 0 to 100, and a
    // page step of 20 crosses it in five steps.
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(slider->pageStep(), 20);
  }
  for (CMYKField* field : {builder.CyanValue(), builder.MagentaValue(), builder.YellowValue(), builder.BlackValue()}) {
    EXPECT_EQ(field->text(), "0");
    EXPECT_EQ(field->value(), 0);
  }
  // The cloud service's password title is the same word in every language.
  EXPECT_EQ(builder.Label2()->text(), "Password");
  EXPECT_EQ(builder.ServerLibraryListLabel3()->text(), "Password");
  EXPECT_TRUE(builder.Description1()->text().startsWith("The substrate patch measurement"));
}

TEST_F(ColorBarBuilderTest, TheSubstrateNoteEndsInTwoBulletsWithoutAFullStop) {
  const QString note = Builder::kRelativeSubstrateNote();
  // Counts UTF-16 units, so each bullet and each no-break space counts as one. Any edit to the
  // note, even a single space, must be matched here.
  EXPECT_EQ(note.size(), 414);
  const QStringList lines = note.split('\n');
  // Seven lines mean six line breaks, as split keeps the empty lines. Asserted because the checks
  // below index up to lines[6].
  ASSERT_EQ(lines.size(), 7);
  EXPECT_TRUE(lines[1].isEmpty());
  EXPECT_TRUE(lines[3].isEmpty());
  EXPECT_EQ(lines[4], "Specify if the substrate is defined or undefined:");
  EXPECT_TRUE(lines[5].startsWith(QStringLiteral("• Defined")));
  // The space after this bullet is a no-break space, written as an escape because it looks like an
  // ordinary one. The comparison is exact, so an ordinary space in its place would fail.
  EXPECT_EQ(lines[6], QStringLiteral("•\u00A0Unspecified substrate are not tested for pass/fail"));
}

TEST_F(ColorBarBuilderTest, OpeningGivesTheListsTheirRowsAndTheButtonsTheirCaptions) {
  // Both preferences are stored before the builder exists, so that they are there when it opens;
  // the checks on the server address and the substrate row depend on them.
  preferences->IntegerValue(QStringLiteral("substratereferenceselection"), 1);
  preferences->StringValue(QStringLiteral("colorbarserver"), QStringLiteral("press-server.local"));
  const auto builder = shownBuilder();

  CheckboxList* types = builder->AdditionType();
  const QStringList captions = {"Substrate",   "Process primary", "Process overprint", "Process gray", "Process build",
                                "Ad-hoc spot", "Library color",   "Color bar",         "Print Server", "Vexo Tintory"};
  // A tag is not the row number: row 1 has tag 3, row 5 has tag 1, and 9 does not occur. Whatever
  // needs to know the chosen type must read the tag, or it breaks as soon as rows are reordered.
  const QList<int> tags = {0, 3, 4, 5, 6, 1, 2, 7, 8, 10};
  // Asserted because the loop uses the row number to index captions and tags.
  ASSERT_EQ(types->count(), captions.size());
  for (int row = 0; row < types->count(); ++row) {
    EXPECT_EQ(types->item(row)->text(), captions[row]);
    EXPECT_EQ(types->RowTagAt(row).toInt(), tags[row]);
  }
  EXPECT_EQ(types->selectedItems(), QList<QListWidgetItem*>{types->item(0)}) << "shown, the builder takes the substrate";
  EXPECT_EQ(builder->addToColorBarButton()->caption(), "Add to color bar");
  EXPECT_EQ(builder->addToColorBarButton()->fontSize(), 32);
  EXPECT_EQ(builder->addToColorBarButton()->alignment(), SimpleButton::Center);

  // The address is remembered; the passwords are hidden before their page is first seen.
  EXPECT_EQ(builder->SelectedServerAddress()->getText(), "press-server.local");
  EXPECT_EQ(builder->ServerPassword()->theText->echoMode(), QLineEdit::Password);
  EXPECT_EQ(builder->TextTintoryPassword()->theText->echoMode(), QLineEdit::Password);
  EXPECT_EQ(builder->serverUserName()->theText->font().pixelSize(), 14);

  struct Caption {
    int page;
    SimpleButton* button;
    const char* caption;
  };
  // Each entry names its type because the loop cannot deduce one from bare braces.
  for (const Caption& expected :
       {Caption{3, builder->ReloadLibraries(), "Reload libraries"}, Caption{4, builder->TenStep(), "Select 10% steps"},
        Caption{4, builder->ClearPrimarySelection(), "100% 75% 50% 25%"},
        Caption{4, builder->clearCMYKTints(), "Clear selections"},
        Caption{6, builder->selectGray10Pct(), "Select 10% steps"},
        Caption{6, builder->selectGrayQuarter(), "Select 25% 50% 75%"},
        Caption{6, builder->SelectGrayClear(), "Clear selections"},
        Caption{8, builder->DeleteColorBarButton(), "Delete"}, Caption{8, builder->importColorBar(), "Import"},
        Caption{9, builder->ReloadServerLibraryButton(), "List libraries"}}) {
    // The page must be shown before its captions are read; after construction alone, those checked
    // in ConstructionState are still empty.
    showPage(*builder, expected.page);
    EXPECT_EQ(expected.button->caption(), expected.caption);
    EXPECT_EQ(expected.button->alignment(), SimpleButton::Center) << expected.caption;
  }
  // The loop has shown page 8 by now, so this proves that opening the page does not by itself
  // enable deleting.
  EXPECT_FALSE(builder->DeleteColorBarButton()->isEnabled());

  showPage(*builder, 1);
  EXPECT_EQ(builder->SubstrateType()->count(), 2);
  EXPECT_EQ(builder->SubstrateType()->item(0)->text(), "Defined (use reference profile)");
  // The row comes from the preference stored at the top of the test. The value 1 was chosen there
  // because it differs from the first row.
  EXPECT_EQ(builder->SubstrateType()->currentRow(), 1);

  // The preview of a saved bar shows the QC panel's large rows.
  showPage(*builder, 8);
  EXPECT_EQ(builder->TheColorBar()->mode, 7);
  EXPECT_EQ(builder->TheColorBar()->DefaultRowHeight(), 94);
}

TEST_F(ColorBarBuilderTest, ARememberedSubstrateChoiceOutsideTheTwoRowsIsHeldToThem) {
  // One value too high and one too low: 7 is held to the last row, 1, and -3 to the first, 0.
  // Without the limit, a stored number outside the range would not name any row of the list.
  for (const auto& [stored, row] : {std::pair{qint64(7), 1}, std::pair{qint64(-3), 0}}) {
    preferences->IntegerValue(QStringLiteral("substratereferenceselection"), stored);
    // Each pass needs a new builder, because the stored choice has to be in place before the
    // builder opens.
    const auto builder = shownBuilder();
    showPage(*builder, 1);
    EXPECT_EQ(builder->SubstrateType()->currentRow(), row) << stored;
  }
}

TEST_F(ColorBarBuilderTest, InkButtonsOpenAsRadioOptionsAllOn) {
  const auto builder = shownBuilder();
  // Both pages are shown first, as the buttons get their state when they open.
  showPage(*builder, 4);
  showPage(*builder, 5);
  struct Ink {
    CanvasButton* button;
    const char* title;
    bool topline;
  };
  for (const Ink& ink :
       {Ink{builder->PrimarySelection(0), "Cyan", true}, Ink{builder->PrimarySelection(1), "Magenta", false},
        Ink{builder->PrimarySelection(2), "Yellow", false}, Ink{builder->PrimarySelection(3), "Black", false},
        Ink{builder->Overprint(0), "Red", true}, Ink{builder->Overprint(1), "Green", false},
        Ink{builder->Overprint(2), "Blue", false}}) {
    EXPECT_EQ(ink.button->getTitle(), ink.title);
    // Only the first button of each set draws a top line. The buttons are 40 high and stand 40
    // apart (138, 178, 218), so each begins exactly where the one above ends.
    EXPECT_EQ(ink.button->topline(), ink.topline) << ink.title;
    EXPECT_TRUE(ink.button->getSelected()) << ink.title;
    EXPECT_TRUE(ink.button->hasRadioButton) << ink.title;
    EXPECT_EQ(ink.button->FontName, "Arial Narrow");
    EXPECT_EQ(ink.button->FontSize, 18);
    // These buttons take no keyboard focus, which is why they are missing from the tab orders of
    // pages 4 and 5 in TheKeyboardVisitsEachPageInItsDesignedOrder.
    EXPECT_EQ(ink.button->focusPolicy(), Qt::NoFocus) << ink.title;
  }
}

TEST_F(ColorBarBuilderTest, OpeningPaintsTheSwatchesInTheirInksAndTheTitlesInTheTheme) {
  // Set before the builder is made, so that it opens in the dark appearance. The inks expected
  // below are the same fixed colours all the same: a swatch shows ink, not theme.
  Appearance::setDarkModeOverride(true);
  const auto builder = shownBuilder();
  showPage(*builder, 7);
  const struct {
    RoundRectangle* swatch;
    QColor ink;
  } swatches[] = {{builder->Cyan(), QColor(0, 255, 255)},
                  {builder->Magenta(), QColor(255, 0, 255)},
                  {builder->Yellow(), QColor(255, 255, 0)},
                  {builder->Black(), QColor(0, 0, 0)}};
  for (const auto& [swatch, ink] : swatches) {
    // The swatch is drawn into a picture and read at (11, 11), the middle of its 22 by 22 pixels,
    // well away from the border. That checks what is painted, not merely which colour is stored.
    const QImage picture = swatch->grab().toImage();
    EXPECT_RGB(picture.pixelColor(11, 11), ink);
    EXPECT_EQ(swatch->BorderColor, T7NGUI::SmartBlack());
  }
  EXPECT_EQ(builder->BuildSimulation()->FillColor, T7NGUI::SmartWhite());
  for (ThemeLabel* title : {builder->LibraryListTitle(), builder->LibraryListTitle6(),
                            builder->ServerColorReferenceListLabel1(), builder->Description1()})
    EXPECT_EQ(title->textColor(), T7NGUI::SmartBlack());
  // The search fields take the theme's field colours when they open.
  EXPECT_EQ(builder->serverSearchcolor()->palette().color(QPalette::Base), T7NGUI::themeColor(T7NGUI::SmartWhite()));
}

// Tab from the patch-type list through the shown page's controls and back.
TEST_F(ColorBarBuilderTest, TheKeyboardVisitsEachPageInItsDesignedOrder) {
  // The preview of saved bars is greyed while it has no patches to show, and then takes no keys.
  auto saved = std::make_shared<PatchSet>();
  // One patch is enough for page 8 to have something to preview. The bar joins the registry before
  // the builder is made; without it TheColorBar would be missing from the order expected for page
  // 8.
  saved->addPatch(ColorBarPatchDefinition::CreateGenericReference(nullptr, 100), false);
  colorBars.colorBars.append(saved);
  const auto builder = shownBuilder();
  builder->activateWindow();
  // Keyboard focus exists only in the active window. Without it focusWidget could be null and the
  // key presses below would have no target, so the test stops here.
  ASSERT_TRUE(QTest::qWaitForWindowActive(builder.get()));
  // Returns the named controls that Tab reaches on a page, starting at the patch-type list and
  // ending when the focus is back there. The list itself is not included, so an empty result means
  // that the page has no keyboard stops.
  const auto tabOrder = [&](int page) {
    showPage(*builder, page);
    builder->AdditionType()->setFocus();
    QList<QWidget*> visited;
    // The limit ends the walk if the focus never returns to the list. The longest expected round,
    // page 7, has nine stops, so 20 leaves room to report extra ones.
    for (int step = 0; step < 20; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focused = QApplication::focusWidget();
      if (focused == builder->AdditionType()) break;
      // A text field's container hands the focus to its inner field.
      for (QWidget* up = focused; up; up = up->parentWidget()) {
        // Climbs from the focused widget to the first ancestor with a name of its own, passing
        // over the inner text field and the viewport of Qt's scroll areas. The result then holds
        // the controls the accessors return, and the pointers can be compared directly.
        if (!up->objectName().isEmpty() && up->objectName() != "theText" &&
            up->objectName() != "qt_scrollarea_viewport") {
          visited.append(up);
          break;
        }
      }
    }
    return visited;
  };
  using Order = QList<QWidget*>;
  EXPECT_EQ(tabOrder(0), Order{});
  EXPECT_EQ(tabOrder(1), Order{builder->SubstrateType()});
  EXPECT_EQ(tabOrder(2), Order{builder->adHocName()});
  // The extra parentheses are needed: the macro would otherwise split its arguments at the commas
  // inside the braces. The order is not the one on screen, since searchColor stands above
  // ColorList but comes after it.
  EXPECT_EQ(tabOrder(3), (Order{builder->libraryList(), builder->ColorList(), builder->searchColor(),
                                builder->SelectedSpotTints()}));
  EXPECT_EQ(tabOrder(4), Order{builder->SelectedTints()});
  // The overprint buttons take no focus, so Tab goes straight back to the patch-type list.
  EXPECT_EQ(tabOrder(5), Order{});
  EXPECT_EQ(tabOrder(6), Order{builder->GrayPatches()});
  // All sliders come first, then all value fields in the same ink order, and the name last
  // although it stands above them.
  EXPECT_EQ(tabOrder(7), (Order{builder->CyanSlider(), builder->MagentaSlider(), builder->YellowSlider(),
                                builder->BlackSlider(), builder->CyanValue(), builder->MagentaValue(),
                                builder->YellowValue(), builder->BlackValue(), builder->BuildName()}));
  EXPECT_EQ(tabOrder(8), (Order{builder->TheColorBar(), builder->colorBarList(), builder->ColorBarFilter()}));
  // This page starts at its right-hand list and reaches the server address, user name and password
  // last; page 10 does the reverse and starts with the e-mail address and password.
  EXPECT_EQ(tabOrder(9),
            (Order{builder->ServerSelectedSpotTints(), builder->serverSearchcolor(), builder->ServerColorLIst(),
                   builder->serverLibraryList(), builder->Servers(), builder->SelectedServerAddress(),
                   builder->serverUserName(), builder->ServerPassword()}));
  EXPECT_EQ(tabOrder(10),
            (Order{builder->TextTintoryEmail(), builder->TextTintoryPassword(), builder->TintoryColors(),
                   builder->TintoryLibraryList1(), builder->TintoryTInts(), builder->serverSearchcolor1()}));
}

// The builder of the QC panel's view area, every page, light and dark.
class ColorBarBuilderScreenshotsTest : public ScreenshotsOf<PanelHomeTest> {
protected:
  // Declared again because this fixture derives from ScreenshotsOf and not from
  // ColorBarBuilderTest.
  T7NApp::ColorBarRegistry colorBars{portalState};
  Tintory::Catalogue cloudCatalogue;
};

TEST_P(ColorBarBuilderScreenshotsTest, EveryPage) {
  const auto window = host(1100, 682);
  // The builder is a local object with the window as its parent, so it must be declared after the
  // window. It is then destroyed first and takes itself off the window's children; in the other
  // order the window would delete an object on the stack.
  Builder builder(colorBars, cloudCatalogue, window.get());
  for (int page = 0; page < Builder::kPageCount; ++page) {
    builder.PagePanel1()->setCurrentIndex(page);
    // The page number is padded to two digits, giving page03 and page10, so that the pictures sort
    // in page order.
    save(*window, QStringLiteral("colorbarbuilder-page%1").arg(page, 2, 10, QLatin1Char('0')));
  }
}

// Bool() runs the test once with false and once with true, one run for each appearance, and
// appearanceName gives each run its name.
INSTANTIATE_TEST_SUITE_P(Appearances, ColorBarBuilderScreenshotsTest, ::testing::Bool(), appearanceName);

}  // namespace
