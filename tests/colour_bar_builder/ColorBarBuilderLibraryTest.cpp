// The library colour page over real library files: the libraries and their colours with the
// search field, the add button's state, and the rules by which one press adds all its colours at
// the ticked tints or nothing; the tint lists every spot-colour page shares.
#include <QItemSelectionModel>
#include <QSignalBlocker>

#include "BuilderHostFixture.h"
#include "colour/CMLab.h"
#include "colour/T7NGUI.h"
#include "colour/cmSpectral.h"
#include "colour_views/LibraryColors.h"
#include "library_store/SpotColorLibrary.h"
#include "model/ColorBarPatchDefinition.h"
#include "support/LibraryListDriving.h"
#include "support/ElidedNames.h"
#include "support/LibraryColourRows.h"
#include "support/RequiredSelectionPresses.h"

namespace {

using Types = ColorBarPatchDefinition::PatchTypes;
using Colour = std::shared_ptr<CMColor>;

std::shared_ptr<CMLab> labColour(const QString& name, double L = 50, const QString& illuminant = QStringLiteral("D50"),
                           const QString& observer = QStringLiteral("2"), const QString& mode = QStringLiteral("M0")) {
  auto colour = std::make_shared<CMLab>(L, 20, -30, illuminant, observer);
  colour->name = name;
  colour->MeasurementMode = mode;
  return colour;
}

std::shared_ptr<cmSpectral> spectral(const QString& name, const QString& mode = QStringLiteral("M0")) {
  QList<double> reflectances;
  for (int band = 0; band < 36; ++band) reflectances << (band < 10 ? 0.08 : 0.85);  // an orange: no blue
  auto colour = std::make_shared<cmSpectral>(reflectances, mode);
  colour->name = name;
  return colour;
}

// The builder on its library page, with colour libraries in the home's library folder.
class ColorBarBuilderLibraryTest : public BuilderHostTest {
protected:
  void SetUp() override {
    BuilderHostTest::SetUp();
    if (HasFatalFailure()) return;
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
  }

  static void library(const QString& name, const QList<Colour>& colours) {
    const auto made = SpotColorLibrary::createLibrary(name);
    ASSERT_TRUE(made) << name.toStdString();
    for (const Colour& colour : colours) ASSERT_TRUE(made->addColor(colour)) << colour->name.toStdString();
  }
  // Shows the page and picks the library as a click on its row would.
  void open(const QString& name) {
    choose(Builder::kLibraryRow);
    SpotLibraryListBox* libraries = builder->libraryList();
    const auto rows = libraries->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << name.toStdString();
    libraries->setCurrentItem(rows.first());
  }
  QStringList listed() const {
    QStringList names;
    for (const Colour& colour : builder->ColorList()->GetAllColors()) names << colour->name;
    return names;
  }
  // Selects the rows of the colour list, as clicks with the modifier for several would.
  void selectColours(const QList<int>& rows) {
    LibraryColors* list = builder->ColorList();
    list->setSelectedRowIndex(rows.isEmpty() ? -1 : rows.first());
    for (const int row : rows.mid(1)) list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
  }
  // Lists the colours on the page as a library would, all of them selected.
  void offer(const QList<Colour>& colours) {
    choose(Builder::kLibraryRow);
    builder->ColorList()->AddWIthFilters({}, nullptr, colours, T7NCM::DeltaETypes::CIE2000);
    QList<int> rows;
    for (int row = 0; row < colours.size(); ++row) rows << row;
    selectColours(rows);
  }
  // Toggles the tint's row of the list as a click on it does.
  static void click(CheckBoxListMultiple* tints, int tint) {
    const auto rows = tints->findItems(QStringLiteral("%1%").arg(tint), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    tints->scrollToItem(rows.first());
    QTest::mouseClick(tints->viewport(), Qt::LeftButton, {}, tints->visualItemRect(rows.first()).center());
  }
  bool addEnabled() const { return builder->addToColorBarButton()->isEnabled(); }
};

// The library page's lists and the server page's library list require a selection: no press
// leaves the builder without its library or its colours, fewer libraries than the list holds
// leaving room below the rows.
TEST_F(ColorBarBuilderLibraryTest, NoPressClearsTheChosenLibraryOrColours) {
  library("Inks", {labColour("Orange"), labColour("Green")});
  library("Others", {labColour("Blue")});
  open("Inks");
  ASSERT_TRUE(builder->libraryList()->CurrentLibrary);
  RequiredSelectionPresses::expectKept(*builder->libraryList(), "libraryList");
  ASSERT_TRUE(builder->libraryList()->CurrentLibrary);
  EXPECT_EQ(builder->libraryList()->CurrentLibrary->name, "Inks");
  ASSERT_EQ(listed().size(), 2);
  RequiredSelectionPresses::expectKept(*builder->ColorList(), "ColorList");
  auto* serverLibraries = builder->findChild<QListWidget*>(QStringLiteral("serverLibraryList"));
  ASSERT_TRUE(serverLibraries);
  {
    const QSignalBlocker quiet(serverLibraries);  // no server to ask for its colours
    serverLibraries->addItem(QStringLiteral("Server library"));
    serverLibraries->item(0)->setSelected(true);
    RequiredSelectionPresses::expectKept(*serverLibraries, "serverLibraryList");
  }
}

TEST_F(ColorBarBuilderLibraryTest, EverySpotTintListOpensWithTwentyFourTintsAndOnlyTheSolidTicked) {
  QStringList texts;
  for (int tint = 100; tint >= 5; tint -= 5) texts << QStringLiteral("%1%").arg(tint);
  texts << "4%" << "3%" << "2%" << "1%";
  const std::pair<Builder::Row, CheckBoxListMultiple* (Builder::*)() const> lists[] = {
      {Builder::kLibraryRow, &Builder::SelectedSpotTints},
      {Builder::kServerRow, &Builder::ServerSelectedSpotTints},
      {Builder::kTintoryRow, &Builder::TintoryTInts}};
  for (const auto& [row, accessor] : lists) {
    choose(row);
    const CheckBoxListMultiple* list = (builder.get()->*accessor)();
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    EXPECT_EQ(shown, texts) << list->objectName().toStdString();
    EXPECT_EQ(list->RowTagAt(23).toDouble(), 1.0);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(), "100%");
  }
}

// The library list keeps its pick against a Control-click, which clears the pick of an ordinary
// list, and only it of the two library lists draws a line under each row.
TEST_F(ColorBarBuilderLibraryTest, TheLibraryListKeepsItsPickAndOnlyItDrawsRowLines) {
  library("Inks", {labColour("Alpha")});
  library("Paper", {labColour("Bravo")});
  open("Inks");
  SpotLibraryListBox* libraries = builder->libraryList();
  const QRect inks = libraries->visualItemRect(libraries->findItems("Inks", Qt::MatchExactly).first());
  QTest::mouseClick(libraries->viewport(), Qt::LeftButton, Qt::ControlModifier, inks.center());
  ASSERT_EQ(libraries->selectedItems().size(), 1);
  EXPECT_EQ(libraries->selectedItems().first()->text(), "Inks");
  EXPECT_EQ(listed(), QStringList{"Alpha"});
  const QRect paper = libraries->visualItemRect(libraries->findItems("Paper", Qt::MatchExactly).first());
  QTest::mouseClick(libraries->viewport(), Qt::LeftButton, {}, paper.center());
  EXPECT_EQ(listed(), QStringList{"Bravo"});

  const QImage picture = libraries->viewport()->grab().toImage();
  EXPECT_EQ(picture.pixelColor(paper.center().x(), paper.bottom()), T7NGUI::themeColor(T7NGUI::smartGray()));
  EXPECT_TRUE(libraries->hasHorizontalGridLines());
  EXPECT_FALSE(builder->serverLibraryList()->hasHorizontalGridLines());
}

TEST_F(ColorBarBuilderLibraryTest, FiveColoursComeColourByColourEachInTheTintListsOrder) {
  library("Inks", {labColour("Alpha", 40), labColour("Bravo", 50), labColour("Charlie", 60), labColour("Delta", 70), labColour("Echo", 80),
                   labColour("Foxtrot", 90)});
  open("Inks");
  selectColours({0, 1, 2, 3, 4});
  click(builder->SelectedSpotTints(), 10);  // ticked before the 50 above it: the list's order counts
  click(builder->SelectedSpotTints(), 50);
  ASSERT_TRUE(addEnabled());
  press();
  const auto handed = takeHandedOver();
  ASSERT_EQ(handed.size(), 1);
  QStringList expected;
  for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
    expected << name << QStringLiteral("%1 50%").arg(name) << QStringLiteral("%1 10%").arg(name);
  EXPECT_EQ(titles(handed[0]), expected);
  EXPECT_TRUE(takeMessages().isEmpty());

  const Patch& solid = handed[0][0];
  EXPECT_EQ(solid->PatchType, Types::Spot);
  ASSERT_TRUE(solid->ProcessLab);
  EXPECT_DOUBLE_EQ(solid->ProcessLab->L(), 40);
  const Patch& half = handed[0][1];
  EXPECT_EQ(half->TintValue, 50);
  EXPECT_TRUE(half->ignoreTest);
  ASSERT_TRUE(half->simulatedReference);
  EXPECT_EQ(half->simulatedReference->name, "Alpha");
  EXPECT_NE(solid->ProcessLab, builder->ColorList()->getSelectedColor(0)) << "the patch holds a copy";

  // The page keeps its choices, so the same press again meets what the first one added: first
  // the solid, and with it unticked the tint, whose title carries its percentage.
  EXPECT_EQ(builder->ColorList()->getSelectedColors().size(), 5);
  press();
  EXPECT_EQ(takeMessages(), QStringList{"Duplicate patch: The color bar already has a matching spot color patch. "
                                        "Alpha 100%.\n\nPlease make sure all selected patches are unique."});
  click(builder->SelectedSpotTints(), 100);
  press();
  EXPECT_EQ(takeMessages(), QStringList{"Duplicate patch: The color bar already has a matching spot color patch. "
                                        "Alpha 50%.\n\nPlease make sure all selected patches are unique."});
  EXPECT_TRUE(takeHandedOver().isEmpty());
}

TEST_F(ColorBarBuilderLibraryTest, ARefusedPressAddsNoneOfItsColours) {
  bar->addPatch(ColorBarPatchDefinition::CreateGenericReference(labColour("  lake "), 100), false);
  struct Case {
    const char* what;
    QList<Colour> colours;
    QString message;
  };
  const QString incompatibleLab =
      "Incompatible: Only lab values with matching Illuminant, Observer, and measurement condition can be added to a "
      "color bar.";
  const QList<Case> cases = {
      {"six colours, however wrong", {labColour("A"), labColour("B", 50, "D65"), labColour("Lake"), labColour("D"), labColour("E"), labColour("F")},
       "Too many spot colors: A maximum of 5 colors can be added at a time."},
      {"a third under D65", {labColour("A"), labColour("B"), labColour("C", 50, "D65")}, incompatibleLab},
      {"observer 10", {labColour("A", 50, "D50", "10")}, incompatibleLab},
      {"Lab under M1", {labColour("A", 50, "D50", "2", "M1")}, incompatibleLab},
      {"a spectrum under M1", {labColour("A"), spectral("Orange", "M1")},
       "Incompatible measurements: The selected color has a different measurement mode than the current colorbar."},
      {"the bar's lake", {labColour("A"), labColour("Lake")},
       "Duplicate patch: The color bar already has a matching spot color patch. Lake 100%.\n\nPlease make sure all "
       "selected patches are unique."},
  };
  for (const Case& refused : cases) {
    offer(refused.colours);
    press();
    EXPECT_EQ(takeMessages(), QStringList{refused.message}) << refused.what;
    EXPECT_TRUE(takeHandedOver().isEmpty()) << refused.what;
  }
  EXPECT_EQ(bar->Strip.size(), 1);
}

TEST_F(ColorBarBuilderLibraryTest, WithoutATintTheButtonIsOffAndAStalePressSaysSo) {
  offer({labColour("A"), labColour("B")});
  EXPECT_TRUE(addEnabled());
  click(builder->SelectedSpotTints(), 100);
  EXPECT_FALSE(addEnabled());
  builder->addToColorBarButton()->setEnabled(true);
  press();
  EXPECT_EQ(takeMessages(), QStringList{"No selection: Please select at least one tint."});
  EXPECT_TRUE(takeHandedOver().isEmpty());
  click(builder->SelectedSpotTints(), 100);
  selectColours({});
  EXPECT_FALSE(addEnabled());
}

TEST_F(ColorBarBuilderLibraryTest, ColoursOfOneNameAreBothAddedAndSpectraTakeTheBarsLight) {
  bar->getTolerances()->defaultIll = "D65";
  bar->getTolerances()->DefaultObs = "10";
  const auto orange = spectral("Orange");
  offer({labColour("Lake", 50, "D65", "10"), labColour("Lake", 60, "D65", "10"), orange});
  press();
  const auto handed = takeHandedOver();
  ASSERT_EQ(handed.size(), 1);
  EXPECT_EQ(titles(handed[0]), (QStringList{"Lake", "Lake", "Orange"}));
  const auto reference = handed[0][2]->ReferenceValue();
  ASSERT_TRUE(reference);
  EXPECT_EQ(reference->DefaultIll, "D65");
  EXPECT_EQ(reference->DefaultObs, "10");
  EXPECT_TRUE(orange->DefaultIll.isEmpty()) << "the listed colour is left as the library holds it";
}

TEST_F(ColorBarBuilderLibraryTest, TheSearchKeepsColoursByNameOrCommentAndTheFirstIsSelected) {
  auto commented = labColour("Red");
  commented->Comment = "by the lake side";
  library("Waters", {labColour("Green"), labColour("Blue Lake"), commented});
  open("Waters");
  EXPECT_EQ(listed(), (QStringList{"Green", "Blue Lake", "Red"}));
  struct Case {
    const char* typed;
    QStringList kept;
  };
  const Case cases[] = {{"  LAKE ", {"Blue Lake", "Red"}}, {"violet", {}}, {"   ", {"Green", "Blue Lake", "Red"}}};
  for (const Case& search : cases) {
    builder->searchColor()->setText(search.typed);
    EXPECT_EQ(listed(), search.kept) << search.typed;
    EXPECT_EQ(builder->ColorList()->SelectedRowIndex(), search.kept.isEmpty() ? -1 : 0);
    EXPECT_EQ(addEnabled(), !search.kept.isEmpty()) << search.typed;
  }
  // The search text stays when the library changes.
  builder->searchColor()->setText("lake");
  library("Lakes", {labColour("Lake Blue"), labColour("Sea")});
  builder->ReloadLibraries()->Press();
  ASSERT_TRUE(LibraryListDriving::waitForPick(*builder->libraryList()));
  open("Lakes");
  EXPECT_EQ(listed(), QStringList{"Lake Blue"});
}

TEST_F(ColorBarBuilderLibraryTest, OnlyALibraryWithColoursWantsAMeasurement) {
  library("Empty", {});
  library("Inks", {labColour("A")});
  choose(Builder::kLibraryRow);
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_FALSE(addEnabled());
  EXPECT_FALSE(builder->WantsMeasurement());
  open("Empty");
  EXPECT_FALSE(builder->WantsMeasurement());
  EXPECT_FALSE(addEnabled());
  open("Inks");
  EXPECT_TRUE(builder->WantsMeasurement());
  EXPECT_TRUE(addEnabled());
}

TEST_F(ColorBarBuilderLibraryTest, AListRefilledBehindAnotherPageLeavesThatPagesButtonAlone) {
  library("Inks", {labColour("A")});
  open("Inks");
  click(builder->SelectedSpotTints(), 100);
  ASSERT_FALSE(addEnabled());
  choose(Builder::kSubstrateRow);
  ASSERT_TRUE(addEnabled());
  SpotLibraryListBox::LibraryCatalogChanged();
  ASSERT_TRUE(LibraryListDriving::waitForPick(*builder->libraryList()));
  EXPECT_EQ(listed(), QStringList{"A"});
  EXPECT_TRUE(addEnabled());
}

}  // namespace

// The page's colour list at its design size: a name with room is drawn whole, names that differ
// only at their end or in their middle stay apart when cut, and each row shows its whole name as
// a tooltip.
TEST_F(ColorBarBuilderLibraryTest, TheColourListDrawsNamesWholeWhereTheyFitAndApartWhereCut) {
  for (const QList<ElidedNames::Row>& rows :
       {LibraryColourRows::namesToTellApart(), LibraryColourRows::namesThatDifferInTheMiddle()}) {
    QList<Colour> colours;
    for (const auto& row : rows) colours << labColour(row.name);
    offer(colours);
    LibraryColors* list = builder->ColorList();
    ElidedNames::expectReadable(*list, rows,
                                [&](QPaintDevice& device) { LibraryColourRows::draw(*list, rows.size(), device); });
  }
}
