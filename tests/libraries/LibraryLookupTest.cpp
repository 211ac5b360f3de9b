// The library lookup with its local source: where its controls sit at the design size and in
// the tools panel, the remembered source, a reading listing a library's colours nearest first
// by the tolerance set's formula (Lab and spectral colours), the search filter, the sample
// button, the comparison of the picked colour, and the analytics of a reading.
#include <QRegularExpression>
#include <QTest>

#include "colour/T7NCMToleranceSet.h"
#include "controls/CanvasButton.h"
#include "controls/ListBox.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "libraries/MeasurementCompare.h"
#include "LibraryLookupFixture.h"
#include "model/ColorBarPatchDefinition.h"
#include "library_server/popupServerList.h"
#include "support/RequiredSelectionPresses.h"

namespace {

using Formula = T7NCM::DeltaETypes;

// --- Layout ----------------------------------------------------------------------------------------

class LibraryLookupLayoutTest : public LibraryLookupTest {
protected:
  // The controls have different parents, some of them pages inside the panel, so positions are
  // brought into the lookup's own coordinates before they are compared.
  QRect frameOf(const QWidget* control) const {
    return QRect(control->parentWidget()->mapTo(lookup.get(), control->pos()), control->size());
  }
};

TEST_F(LibraryLookupLayoutTest, ControlsSitWhereDesignedAndFollowTheToolsPanelsSize) {
  struct Row {
    const char* name;
    // A function rather than a pointer, since the table is built before `open` makes the tool.
    std::function<QWidget*(LibraryLookupControl&)> control;
    QRect designed;
    QRect inToolsPanel;  // at 1420 x 647
  };
  // From the first size to the second the tool loses 80 in width and 89 in height. Controls that
  // stretch lose it themselves, as the page panel does from 738 x 600 to 658 x 511; the comparison
  // keeps its width and moves left from 774 to 694; fixed ones such as the address stay as they
  // are.
  const Row rows[] = {
      {"page panel", [](LibraryLookupControl& l) -> QWidget* { return l.PagePanel1; }, {20, 68, 738, 600}, {20, 68, 658, 511}},
      {"local search", [](LibraryLookupControl& l) -> QWidget* { return l.searchColor; }, {312, 110, 446, 40}, {312, 110, 366, 40}},
      {"local colours", [](LibraryLookupControl& l) -> QWidget* { return l.ColorList; }, {312, 162, 446, 506}, {312, 162, 366, 417}},
      {"local libraries", [](LibraryLookupControl& l) -> QWidget* { return l.libraryList; }, {20, 162, 280, 506}, {20, 162, 280, 417}},
      {"references heading", [](LibraryLookupControl& l) -> QWidget* { return l.LibraryListTitle1; }, {319, 68, 439, 30}, {319, 68, 359, 30}},
      {"reload", [](LibraryLookupControl& l) -> QWidget* { return l.ReloadLibraries; }, {20, 110, 280, 40}, {20, 110, 280, 40}},
      {"server search", [](LibraryLookupControl& l) -> QWidget* { return l.serverSearchcolor; }, {312, 169, 446, 40}, {312, 169, 366, 40}},
      {"server colours", [](LibraryLookupControl& l) -> QWidget* { return l.ServerColorLIst; }, {312, 221, 446, 447}, {312, 221, 366, 358}},
      {"server libraries", [](LibraryLookupControl& l) -> QWidget* { return l.serverLibraryList; }, {20, 221, 280, 447}, {20, 221, 280, 358}},
      {"address", [](LibraryLookupControl& l) -> QWidget* { return l.SelectedServerAddress; }, {21, 96, 256, 22}, {21, 96, 256, 22}},
      {"servers", [](LibraryLookupControl& l) -> QWidget* { return l.Servers; }, {280, 96, 23, 20}, {280, 96, 23, 20}},
      {"user", [](LibraryLookupControl& l) -> QWidget* { return l.serverUserName; }, {312, 96, 153, 22}, {312, 96, 153, 22}},
      {"password", [](LibraryLookupControl& l) -> QWidget* { return l.ServerPassword; }, {472, 96, 278, 22}, {472, 96, 198, 22}},
      {"list libraries", [](LibraryLookupControl& l) -> QWidget* { return l.ReloadServerLibraryButton; }, {21, 169, 279, 40}, {21, 169, 279, 40}},
      {"sample", [](LibraryLookupControl& l) -> QWidget* { return l.SampleButton; }, {20, 680, 738, 56}, {20, 591, 658, 56}},
      {"local source", [](LibraryLookupControl& l) -> QWidget* { return l.LibrarySource[0]; }, {254, 0, 180, 40}, {254, 0, 180, 40}},
      {"server source", [](LibraryLookupControl& l) -> QWidget* { return l.LibrarySource[1]; }, {446, 0, 180, 40}, {446, 0, 180, 40}},
      {"heading", [](LibraryLookupControl& l) -> QWidget* { return l.LibraryListTitle2; }, {13, 10, 219, 30}, {13, 10, 219, 30}},
      {"comparison", [](LibraryLookupControl& l) -> QWidget* { return l.MeasurementCompare1; }, {774, 20, 706, 716},
       {694, 20, 706, 627}},
  };
  open();
  for (const Row& row : rows) EXPECT_EQ(frameOf(row.control(*lookup)), row.designed) << row.name;
  // The controls of each page as it comes on show.
  lookup->resize(1420, 647);
  // Only controls on the page in front are compared at the new size, so both pages are brought
  // forward in turn; handling events lets a page take its layout before it is measured.
  for (const int page : {0, 1}) {
    lookup->PagePanel1->setCurrentIndex(page);
    QApplication::processEvents();
    for (const Row& row : rows)
      if (row.control(*lookup)->isVisibleTo(lookup.get()))
        EXPECT_EQ(frameOf(row.control(*lookup)), row.inToolsPanel) << row.name;
  }
}

TEST_F(LibraryLookupLayoutTest, TextsAreTheToolsOwnAndOnlyTheServerSearchHints) {
  open();
  EXPECT_EQ(lookup->LibraryListTitle2->text(), "Library source");
  EXPECT_EQ(lookup->LibraryListTitle->text(), "Color libraries");
  EXPECT_EQ(lookup->ServerColorReferenceListLabel->text(), "Color references");
  EXPECT_EQ(lookup->ReloadLibraries->caption(), "Reload libraries");
  EXPECT_EQ(lookup->ReloadServerLibraryButton->caption(), "List libraries");
  EXPECT_EQ(lookup->SampleButton->caption(), "No sample");
  EXPECT_EQ(lookup->LibrarySource[0]->getTitle(), "Local");
  EXPECT_EQ(lookup->LibrarySource[1]->getTitle(), "Server");
  EXPECT_EQ(lookup->searchColor->HintText(), "");
  EXPECT_EQ(lookup->serverSearchcolor->HintText(), "Search");
  EXPECT_EQ(lookup->ServerPassword->theText->echoMode(), QLineEdit::Password);
}

TEST_F(LibraryLookupLayoutTest, TheRememberedSourceIsShownAndATapRemembersItAtOnce) {
  struct Case {
    QVariant stored;  // none: no preference
    int page;
  };
  // With no preference, or with a number that names no page such as 7 or -1, the tool falls back
  // to the local source.
  const Case cases[] = {{QVariant(), 0}, {0, 0}, {1, 1}, {7, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toString().toStdString());
    // The preferences last through the whole loop, so the value of the case before has to go, or
    // the first case would not be one without a preference.
    preferences->remove("librarylookup");
    if (c.stored.isValid()) preferences->IntegerValue("librarylookup", c.stored.toInt());
    // Makes a new tool each time, and so reads the preference anew.
    open();
    EXPECT_EQ(lookup->PagePanel1->currentIndex(), c.page);
    EXPECT_EQ(lookup->LibrarySource[0]->getSelected(), c.page == 0);
    EXPECT_EQ(lookup->LibrarySource[1]->getSelected(), c.page == 1);
  }

  // The last case left the local page in front with -1 stored, so the tap has something to change.
  QTest::mouseClick(lookup->LibrarySource[1], Qt::LeftButton);
  EXPECT_EQ(lookup->PagePanel1->currentIndex(), 1);
  EXPECT_FALSE(lookup->LibrarySource[0]->getSelected());
  EXPECT_TRUE(lookup->LibrarySource[1]->getSelected());
  // A second dictionary opened on the same file sees only what was written out; the one in memory
  // would not prove that the choice was saved.
  EXPECT_EQ(T7NDictionary(preferences->location(), QString()).integerValue("librarylookup"), 1);
}

// --- Local source ----------------------------------------------------------------------------------

class LibraryLookupLocalTest : public LibraryLookupTest {
protected:
  void SetUp() override {
    LibraryLookupTest::SetUp();
    if (HasFatalFailure()) return;
    open();
  }
  // The Lab of a flat reading under the tolerance set's light.
  static std::shared_ptr<CMLab> labOf(double level) { return grey("", level)->ToLab("D50", "2"); }
};

// Two colours that the formulas weigh differently: one lighter than the reading, one redder.
// CIE2000 finds the redder one nearer, CMC (2:1), which forgives lightness, the lighter one.
// The lookup's four lists require a selection: no press clears the library or the colour shown.
TEST_F(LibraryLookupLocalTest, NoPressClearsTheChosenLibraryOrColour) {
  const auto sample = labOf(0.184);
  // "Near" is the reading's own Lab and "Far" lies 30 lower, so a nearest colour is certain, and
  // with it a comparison that a press could clear.
  pickLibrary("Greys", {named("Near", sample->L(), sample->a(), sample->b()), named("Far", sample->L() - 30, 0, 0)});
  ASSERT_TRUE(lookup->SetMeasurement(reading(0.184)));
  RequiredSelectionPresses::expectKept(*lookup->libraryList, "libraryList");
  EXPECT_TRUE(lookup->CurrentLibrary());
  RequiredSelectionPresses::expectKept(*lookup->ColorList, "ColorList");
  EXPECT_TRUE(lookup->ShownComparison);
  // The server's lists are filled by hand: how they answer to presses does not depend on a server.
  lookup->ServerColorLIst->addColor(named("Server colour", 50, 0, 0), true);
  RequiredSelectionPresses::expectKept(*lookup->ServerColorLIst, "ServerColorLIst");
  lookup->serverLibraryList->addItem(QStringLiteral("Server library"));
  // The row is selected beforehand, as there must be a selection for the presses to keep.
  lookup->serverLibraryList->item(0)->setSelected(true);
  RequiredSelectionPresses::expectKept(*lookup->serverLibraryList, "serverLibraryList");
}

TEST_F(LibraryLookupLocalTest, AReadingListsTheComparableLabColoursNearestFirstByTheFormula) {
  const auto sample = labOf(0.184);
  const double L = sample->L(), a = sample->a(), b = sample->b();
  // The last two have the reading's exact Lab and would head the list at a distance of zero; they
  // must be left out for their light and their condition. Near L 50, CIE2000 makes "Lighter" about
  // 5.9 away and "Redder" about 4.1. CMC at 2:1 halves the weight of lightness, which brings
  // "Lighter" to about 2.7 and in front.
  pickLibrary("Greys", {named("Far", L - 30, a, b), named("Lighter", L + 6, a, b), named("Redder", L, a + 3, b),
                        named("Other light", L, a, b, "D65"), named("Other condition", L, a, b, "D50", "M1")});
  struct Case {
    Formula formula;
    QStringList order;
  };
  const Case cases[] = {{Formula::CIE2000, {"Redder", "Lighter", "Far"}},
                        {Formula::CMC, {"Lighter", "Redder", "Far"}},
                        {Formula::EvaluatedOnly, {"Redder", "Lighter", "Far"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.formula));
    // The formula is changed in the tolerance set between readings, and the next reading must
    // order the list by it without the library being picked again.
    current()->DeltaEType = c.formula;
    EXPECT_TRUE(lookup->SetMeasurement(reading(0.184)));
    EXPECT_EQ(names(lookup->ColorList), c.order);
    ASSERT_TRUE(lookup->ShownComparison);
    // Nobody has pressed a colour: the reading itself puts the nearest one into the comparison.
    EXPECT_EQ(lookup->ShownComparison->Title, c.order.first());
    EXPECT_EQ(lookup->MeasurementCompare1->ReferenceName, c.order.first()) << "the comparison view shows it";
    EXPECT_EQ(lookup->ShownComparison->ProcessLab->name, c.order.first()) << "the library colour is the standard";
    EXPECT_EQ(lookup->ShownComparison->SampleValue(), lookup->measurementSpectral);
  }
}

TEST_F(LibraryLookupLocalTest, SpectralColoursOfTheReadingsConditionAreListedByTheirLabUnderItsLight) {
  pickLibrary("Spectra", {grey("Dark", 0.1), grey("Mid", 0.35), grey("Light", 0.6), grey("Paper", 0.95),
                          grey("Light M1", 0.6, "M1")});
  lookup->SetMeasurement(reading(0.55));
  // The lightness of the reading is about 79, against 82 for Light, 66 for Mid, 98 for Paper and
  // 38 for Dark. "Light M1" has the same reflectance as "Light" and is missing only because of its
  // condition.
  EXPECT_EQ(names(lookup->ColorList), QStringList({"Light", "Mid", "Paper", "Dark"}));
  ASSERT_TRUE(lookup->ShownComparison);
  EXPECT_EQ(lookup->ShownComparison->ReferenceValue()->name, "Light");

  // A reading in M1 finds only the M1 colour.
  current()->defaultMCondition = T7NCM::MeasurementModes::M1;
  lookup->SetMeasurement(reading(0.55, "M1"));
  EXPECT_EQ(names(lookup->ColorList), QStringList({"Light M1"}));
}

TEST_F(LibraryLookupLocalTest, TheSearchTextFindsNamesAndNotesTrimmedAndInAnyCase) {
  auto noted = named("Ocean", 50, -20, -30);
  noted->Comment = "a WARM backup";
  pickLibrary("Named", {named("Warm Red", 50, 60, 40), named("Cool Grey", 60, 0, -2), noted});
  lookup->searchColor->setText("  warm ");
  // "Ocean" is found by its note alone. With no reading set, the matches keep the library's order.
  EXPECT_EQ(names(lookup->ColorList), QStringList({"Warm Red", "Ocean"}));
  // The comparison follows the first colour of the narrowed list.
  EXPECT_EQ(lookup->ShownComparison->Title, "Warm Red");
  lookup->searchColor->setText("");
  EXPECT_EQ(names(lookup->ColorList), QStringList({"Warm Red", "Cool Grey", "Ocean"}));
}

TEST_F(LibraryLookupLocalTest, TheSampleButtonShowsTheReadingAndAPressRemovesIt) {
  pickLibrary("Greys", {named("Dark", 30, 0, 0), named("Light", 80, 0, 0)});
  EXPECT_EQ(names(lookup->ColorList), QStringList({"Dark", "Light"}));
  lookup->SetMeasurement(reading(0.55));
  ASSERT_TRUE(lookup->measurementSample);
  const CMLab& sample = *lookup->measurementSample;
  // The lightness is taken from the sample itself, so the caption is held to the value the tool
  // uses; a and b only have to be numbers with two decimals, possibly negative.
  const QString lightness = QString::number(sample.L(), 'f', 2);
  EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^M0 D50/2º ") + lightness +
                                 ", -?\\d+\\.\\d\\d, -?\\d+\\.\\d\\d\nClick to remove sample$")
                  .match(lookup->SampleButton->caption())
                  .hasMatch())
      << lookup->SampleButton->caption().toStdString();
  // The caption now has two lines and a smaller size; without a sample the size goes back to 28.
  EXPECT_EQ(lookup->SampleButton->fontSize(), 18);
  EXPECT_EQ(names(lookup->ColorList), QStringList({"Light", "Dark"}));

  QTest::mouseClick(lookup->SampleButton, Qt::LeftButton);
  EXPECT_EQ(lookup->SampleButton->caption(), "No sample");
  EXPECT_EQ(lookup->SampleButton->fontSize(), 28);
  EXPECT_FALSE(lookup->measurementSample);
  // Without a reading there is nothing to be near to, so the order by distance has to be dropped
  // as well, and the comparison moves to the library's first colour with no sample beside it.
  EXPECT_EQ(names(lookup->ColorList), QStringList({"Dark", "Light"})) << "library order again";
  ASSERT_TRUE(lookup->ShownComparison);
  EXPECT_EQ(lookup->ShownComparison->Title, "Dark");
  EXPECT_FALSE(lookup->ShownComparison->SampleValue());

  // Without a sample a press changes nothing.
  lookup->SampleButton->Press();
  EXPECT_EQ(lookup->SampleButton->caption(), "No sample");
}

TEST_F(LibraryLookupLocalTest, AReadingThatCannotBeUsedKeepsWhatIsShown) {
  // No library picked: the reading is shown, nothing listed or compared, nothing reported.
  EXPECT_TRUE(lookup->SetMeasurement(reading(0.5)));
  EXPECT_TRUE(lookup->SampleButton->caption().startsWith("M0 D50/2"));
  EXPECT_EQ(lookup->ColorList->RowCount(), 0);
  EXPECT_FALSE(lookup->ShownComparison);
  EXPECT_EQ(lookup->MeasurementCompare1->ReferenceName, "");
  // Reports are sent with a delay, so a check made at once would pass even if one were on its way.
  QTest::qWait(20);
  EXPECT_TRUE(events.isEmpty());

  // A reading without the judged condition forgets only the spectrum.
  const QString shown = lookup->SampleButton->caption();
  // M2 is judged now while the reading has only M0. The spectrum of the last reading is dropped,
  // but its Lab sample and the caption stay.
  current()->defaultMCondition = T7NCM::MeasurementModes::M2;
  EXPECT_TRUE(lookup->SetMeasurement(reading(0.2)));
  EXPECT_FALSE(lookup->measurementSpectral);
  EXPECT_TRUE(lookup->measurementSample);
  EXPECT_EQ(lookup->SampleButton->caption(), shown);
}

TEST_F(LibraryLookupLocalTest, AReadingOfReflectancesNoInstrumentGivesChangesNothing) {
  pickLibrary("Greys", {named("Dark", 30, 0, 0), named("Light", 80, 0, 0)});
  // One level is far beyond any reflectance and the other is negative. Both must be refused before
  // a Lab value made from them reaches the button or the order of the list.
  for (const double level : {1e300, -20.0}) {
    SCOPED_TRACE(level);
    EXPECT_TRUE(lookup->SetMeasurement(reading(level)));
    EXPECT_FALSE(lookup->measurementSpectral);
    EXPECT_FALSE(lookup->measurementSample);
    EXPECT_EQ(lookup->SampleButton->caption(), "No sample");
    EXPECT_EQ(names(lookup->ColorList), QStringList({"Dark", "Light"}));
  }
}

// Each reading and keystroke draws only what it changed: what the window then shows must be
// what drawing the whole lookup afresh gives.
TEST_F(LibraryLookupLocalTest, TheWindowShowsAfterEachStepWhatAFreshDrawingShows) {
  // Kept because the last step of the loop switches to CMC, and the second appearance has to start
  // from the same formula as the first.
  const Formula formula = current()->DeltaEType;
  for (const bool dark : {false, true}) {
    const char* appearance = dark ? "dark" : "light";
    Appearance::setDarkModeOverride(dark);
    current()->DeltaEType = formula;
    open();
    // The home is the same for both rounds, so each needs a library name of its own.
    pickLibrary(dark ? "Mixed dark" : "Mixed light",
                {grey("Dark", 0.1), named("Warm", 50, 40, 20), grey("Mid", 0.35), grey("Light", 0.6),
                 named("Cool", 70, -20, -30), grey("Paper", 0.95), named("Pale", 90, 2, 4)});
    const auto expectShownAsDrawn = [&](const char* step) {
      // Painting is posted as events that can post more, so the queue is worked through several
      // times before the window is looked at.
      for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
      // What is on the screen comes from the partial repaints, whereas `grab` below draws every
      // widget anew; a region that was not marked for repainting shows as a difference. Both go
      // into one pixel format, as images of different formats don't compare equal.
      const QImage shown = lookup->screen()->grabWindow(lookup->winId()).toImage().convertToFormat(QImage::Format_RGB32);
      const QImage drawn = lookup->grab().toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_EQ(shown.size(), drawn.size()) << appearance << ": " << step;
      EXPECT_TRUE(shown == drawn) << appearance << ": " << step;
    };
    expectShownAsDrawn("listed");
    lookup->SetMeasurement(reading(0.3));
    expectShownAsDrawn("a reading");
    // Leaves Dark, Warm, Paper and Pale of the seven, so the rows that fall free must be painted
    // over.
    lookup->searchColor->setText("a");
    expectShownAsDrawn("a keystroke narrowing the list");
    lookup->SetMeasurement(reading(0.62));
    expectShownAsDrawn("a reading of the narrowed list");
    lookup->searchColor->setText("");
    expectShownAsDrawn("the search emptied");
    // Nothing changes in this step, so a repaint left out must still leave the right picture.
    lookup->SetMeasurement(reading(0.62));
    expectShownAsDrawn("the same reading again");
    current()->DeltaEType = Formula::CMC;
    lookup->SetMeasurement(reading(0.45));
    expectShownAsDrawn("a reading by another formula");
  }
}

TEST_F(LibraryLookupLocalTest, AReadingIsReportedWithItsSourceAndTheNearestColour) {
  pickLibrary("Greys", {named("Dark", 30, 0, 0), named("Light", 80, 0, 0)});
  lookup->SetMeasurement(reading(0.55));
  // The event may not go out within the call, as reporting must not hold up the list.
  EXPECT_TRUE(events.isEmpty()) << "the list is drawn first";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 2000));
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].first, "measurement");
  const GA4::Parameters& pairs = events[0].second;
  ASSERT_FALSE(pairs.isEmpty());
  EXPECT_EQ(pairs.first(), std::make_pair(QString("source"), QVariant("local")));
  QHash<QString, QVariant> values;
  // Only the first and the last pair have a fixed place; the others are looked up by name, so
  // their order is free.
  for (const auto& [key, value] : pairs) values.insert(key, value);
  EXPECT_EQ(values["measurement_workflow"].toString(), "library");
  EXPECT_EQ(values["patch_type"].toString(), "spot");
  // Just the name is checked, because the time differs from run to run.
  EXPECT_EQ(pairs.last().first, "engagement_time_msec");
}

}  // namespace
