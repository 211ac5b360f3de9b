// The library list driven offscreen over real library files: listing and re-selection, the
// pick, renaming in place, painting, and the broadcasts that reach every shown list.
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "colour_views/SpotLibraryListBox.h"
#include "support/LibraryListDriving.h"
#include "support/LibraryListFixture.h"
#include "support/RequiredSelectionPresses.h"

namespace {

using namespace LibraryListDriving;

// The lists are locals of the tests, or are reset in TearDown, so they go before the fixture whose
// portal and event record they use.
class SpotLibraryListBoxTest : public LibraryListTest {
protected:
  // A list shown as a window of its own, so that it registers and fills itself.
  std::unique_ptr<SpotLibraryListBox> shownList(const QString& name, bool userCanEdit = false) {
    auto list = std::make_unique<SpotLibraryListBox>(portal);
    list->UserCanEdit = userCanEdit;
    list->resize(285, 514);
    // Watching starts before the list is shown, so anything its first fill raised would be
    // recorded too. The refill test relies on this when it expects no events from a freshly shown
    // list.
    watch(*list, name);
    showAndWait(*list);
    return list;
  }
  // Records the list's events as "<name>:selection" and "<name>:colours", in order.
  void watch(SpotLibraryListBox& list, const QString& name) {
    // The list is both sender and context, so the connection ends with it and a destroyed list can
    // add nothing to the record. The name is captured by copy because the parameter is a reference
    // that may not outlive the call.
    QObject::connect(&list, &SpotLibraryListBox::LibrarySelectionChanged, &list,
                     [this, name] { events << name + QStringLiteral(":selection"); });
    QObject::connect(&list, &SpotLibraryListBox::ShowColors, &list,
                     [this, name] { events << name + QStringLiteral(":colours"); });
  }
  // Gives the pair in the order the list raises it, selection before colours. Joining two pairs,
  // as in both("C") + both("B"), therefore also asserts that one list finishes both signals before
  // the next list begins.
  static QStringList both(const QString& name) {
    return {name + QStringLiteral(":selection"), name + QStringLiteral(":colours")};
  }
  // Picks the row of the file as a user would, and forgets the events that raised.
  void pick(SpotLibraryListBox& list, const QString& file) {
    // A failed ASSERT returns from this helper but not from the test that called it, so the test
    // runs on with whatever row was picked before and the events not cleared.
    const int row = rowOf(list, file);
    ASSERT_GE(row, 0) << file.toStdString();
    list.setCurrentRow(row);
    ASSERT_TRUE(list.CurrentLibrary);
    // This empties the record of all watched lists, not just this one. Call it before the action
    // under test, never between that action and its check.
    events.clear();
  }
  // One record shared by all watched lists, which is what lets a test check the order in which a
  // broadcast reaches them.
  QStringList events;
};

TEST_F(SpotLibraryListBoxTest, RefillKeepsTheRowsFileAndPicksItAgainAHundredMillisecondsLater) {
  userLibrary("Alpha");
  userLibrary("Beta");
  userLibrary("Gamma");
  auto list = shownList("list");
  EXPECT_EQ(rowTexts(*list), QStringList({"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(list->item(1)->toolTip(), "Beta");
  EXPECT_EQ(list->selectedRow(), -1);
  EXPECT_TRUE(events.isEmpty());

  // Picking a row works at once: the library is open, both signals are out and the portal has been
  // told once by the time the call returns. Only the pick that follows a refill is delayed.
  list->setCurrentRow(1);
  ASSERT_TRUE(list->CurrentLibrary);
  EXPECT_TRUE(list->CurrentLibrary->Live());
  EXPECT_EQ(list->CurrentLibrary->name, "Beta");
  EXPECT_EQ(events, both("list"));
  EXPECT_EQ(reconciliations, 1);

  // Holding a copy keeps the old library object alive after the list lets go of it. Its emptied
  // file name can then be checked, and the later comparison of pointers cannot be misled by a new
  // object at a reused address.
  const auto before = list->CurrentLibrary;
  events.clear();
  // An empty name asks for the row picked now to be kept. Straight after the refill no row is
  // selected, yet the library stays open and nothing is raised, so between the refill and the new
  // pick the selected row and CurrentLibrary disagree.
  list->listLIbraries({});
  EXPECT_EQ(list->selectedRow(), -1);
  EXPECT_EQ(list->CurrentLibrary, before);
  EXPECT_TRUE(events.isEmpty());

  ASSERT_TRUE(waitForPick(*list));
  EXPECT_EQ(list->selectedRow(), 1);
  EXPECT_EQ(events, both("list"));
  ASSERT_TRUE(list->CurrentLibrary);
  // The new pick opens the file afresh instead of keeping the object already held, so code that
  // keeps a pointer to CurrentLibrary across a refill ends up with a closed library.
  EXPECT_NE(list->CurrentLibrary, before);
  EXPECT_EQ(list->CurrentLibrary->name, "Beta");
  EXPECT_TRUE(before->file().isEmpty()) << "the library picked before is closed";

  // A list that goes away before its re-selection is due is simply not there for it.
  list->listLIbraries({});
  // The list is destroyed while its new pick is still pending. The wait that follows outlasts the
  // hundred milliseconds, so a callback that still reached for the list would run inside this
  // test.
  list.reset();
  QTest::qWait(150);
}

TEST_F(SpotLibraryListBoxTest, ANamePicksTheLastRowOfThatNameAndARefillThenKeepsTheRowByItsFile) {
  userLibrary("Alpha");
  userLibrary("Inks");
  portalLibrary("lib-7", "lib-7", "Inks");
  userLibrary("Zinc");
  auto list = shownList("list");
  ASSERT_EQ(rowTexts(*list), QStringList({"Alpha", "Inks", "Inks", "Zinc"}));

  // The name is matched trimmed and without regard to case, so " INKS " fits rows 1 and 2, and the
  // later one is picked.
  list->listLIbraries(" INKS ");
  ASSERT_TRUE(waitForPick(*list));
  EXPECT_EQ(list->selectedRow(), 2);

  // Row 1 shares its name with row 2, so it tells the two ways of matching apart: keeping the pick
  // by name would land on row 2 again, and keeping it by file returns to row 1.
  const int earlier = 1;
  const QString earlierFile = list->fileAt(earlier);
  list->setCurrentRow(earlier);
  list->listLIbraries({});
  ASSERT_TRUE(waitForPick(*list));
  EXPECT_EQ(list->selectedRow(), earlier);
  EXPECT_TRUE(SpotColorLibrary::SameFile(list->CurrentLibrary->file(), earlierFile));
}

TEST_F(SpotLibraryListBoxTest, AnEmptiedPickClosesTheLibraryAndStillTellsTheWindowAndThePortal) {
  userLibrary("Alpha");
  userLibrary("Beta");
  auto list = shownList("list");
  pick(*list, libraryFile("Beta"));
  const auto before = list->CurrentLibrary;
  // Read after the pick, because the pick itself tells the portal once. The clearing must add
  // exactly one more.
  const int reconciledBefore = reconciliations;

  list->clearSelection();
  EXPECT_FALSE(list->CurrentLibrary);
  EXPECT_TRUE(before->file().isEmpty());
  EXPECT_EQ(events, both("list"));
  EXPECT_EQ(reconciliations, reconciledBefore + 1);
}

// Two windows of two sessions: each list opens its pick for its own window's portal state, whose
// rights the workspace library then has, and tells that state of the pick and no other.
TEST_F(SpotLibraryListBoxTest, EachListOpensItsPickForItsOwnPortalStateAndTellsThatOne) {
  portalLibrary("ws-spots", "lib-1", "Workspace Spots");
  // The state and the counter are declared ahead of the list that uses them. Locals are destroyed
  // in reverse order, so both are still there when the list goes.
  QVDPortal::PortalState readOnly;
  int readOnlyReconciliations = 0;
  QVDPortal::WorkspaceLibraryCalls calls;
  calls.CanModifyWorkspaceLibraries = [](const QString&) { return false; };
  calls.ReconcilePortalLibraries = [&] { ++readOnlyReconciliations; };
  readOnly.setWorkspaceLibraryCalls(calls);
  auto writable = shownList("writable");
  // Built by hand because shownList ties a list to the fixture's own portal state. It is not
  // watched either, so it adds nothing to the events.
  auto other = std::make_unique<SpotLibraryListBox>(readOnly);
  other->resize(285, 514);
  showAndWait(*other);

  pick(*writable, libraryFile("ws-spots"));
  pick(*other, libraryFile("ws-spots"));
  EXPECT_TRUE(writable->CurrentLibrary->CanModify());
  EXPECT_FALSE(other->CurrentLibrary->CanModify());
  // Each state is told once, by its own list. Had both picks gone to one state, the counts would
  // be 2 and 0 instead of 1 and 1.
  EXPECT_EQ(reconciliations, 1);
  EXPECT_EQ(readOnlyReconciliations, 1);
}

// A list that requires its pick keeps it against every press that would clear it, fewer
// libraries than the list has room for leaving space below the rows; pressing another row still
// moves the pick. A list without the rule lets the user clear it.
TEST_F(SpotLibraryListBoxTest, AListThatRequiresItsPickKeepsItAgainstEveryPressThatWouldClearIt) {
  userLibrary("Alpha");
  userLibrary("Beta");
  auto list = shownList("list");
  list->SelectionRequired = true;
  pick(*list, libraryFile("Beta"));
  RequiredSelectionPresses::expectKept(*list, "required");
  ASSERT_TRUE(list->CurrentLibrary);
  EXPECT_EQ(list->CurrentLibrary->name, "Beta");
  EXPECT_TRUE(events.isEmpty());
  // A plain press on another row has to get through: the rule forbids an empty pick, not a
  // different one. It also leaves row 0 picked for the press below.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  ASSERT_TRUE(list->CurrentLibrary);
  EXPECT_EQ(list->CurrentLibrary->name, "Alpha");

  list->SelectionRequired = false;
  // Pressing the selected row with Control held takes it out of the selection, and with the rule
  // switched off the list lets that happen.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(list->selectedRow(), -1);
  EXPECT_FALSE(list->CurrentLibrary);
}

TEST_F(SpotLibraryListBoxTest, ALibraryDeletedElsewhereIsNeitherPickedAgainNorMadeAfreshFromItsRow) {
  userLibrary("Alpha");
  userLibrary("Beta");
  userLibrary("Gamma");
  auto list = shownList("list");
  pick(*list, libraryFile("Beta"));
  const auto held = list->CurrentLibrary;

  SpotColorLibrary::RemoveLocalWithName("Beta");
  list->listLIbraries({});
  // Waits well past the hundred milliseconds after which a pick would come back, so its absence
  // means that none is coming, not that it is late.
  QTest::qWait(200);
  EXPECT_EQ(rowTexts(*list), QStringList({"Alpha", "Gamma"}));
  EXPECT_EQ(list->selectedRow(), -1);
  // The refill drops the row of the deleted file but leaves the library object with the list, and
  // raises nothing. An open CurrentLibrary thus does not prove that a row is selected.
  EXPECT_EQ(list->CurrentLibrary, held);
  EXPECT_TRUE(events.isEmpty());

  // Until the next refill the row of a removed library stays; picking it opens nothing and
  // leaves no empty file behind.
  SpotColorLibrary::RemoveLocalWithName("Gamma");
  // With Beta gone, row 1 is Gamma, whose file was removed after the refill. The pick still raises
  // both signals although no library opens, so whoever receives them must expect an empty
  // CurrentLibrary.
  list->setCurrentRow(1);
  EXPECT_FALSE(list->CurrentLibrary);
  EXPECT_FALSE(QFile::exists(libraryFile("Gamma")));
  EXPECT_EQ(events, both("list"));
}

TEST_F(SpotLibraryListBoxTest, RowsAreDrawnInTheThemesTextColourOnItsFieldInBothAppearances) {
  userLibrary("Alpha");
  userLibrary("Beta");
  auto list = shownList("list");
  // Light has to come first: the switch to dark is not undone within the loop. The same shown list
  // is drawn both times, so it must take its colours from the theme at the time of drawing.
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    if (dark) useDarkAppearance();
    const QImage picture = list->viewport()->grab().toImage();
    // Row 1: the list has focus, and the platform marks the row it has on row 0.
    const QRect row = list->visualItemRect(list->item(1));
    EXPECT_EQ(row.height(), SpotLibraryListBox::RowHeight);
    EXPECT_FALSE(extentOfColour(picture, row, T7NGUI::themeColor(T7NGUI::SmartBlack()), 40).isNull());
    // The first point lies at the far right of the row, clear of its short text, and the second 5
    // pixels above the bottom of the view, below both rows. The field colour must fill both
    // places.
    EXPECT_RGB(pixelAt(picture, row.right() - 2, row.center().y()), T7NGUI::themeColor(T7NGUI::SmartWhite()));
    EXPECT_RGB(pixelAt(picture, 10, picture.height() - 5), T7NGUI::themeColor(T7NGUI::SmartWhite()));
  }
}

TEST_F(SpotLibraryListBoxTest, ADoublePressStartsNoRenameWhereTheListOrTheLibraryForbidsIt) {
  userLibrary("Local");
  portalLibrary("catalogue", "cat-1", "Catalogue", true);
  portalLibrary("team", "team-1", "Team");
  // Each case withholds one permission and grants the others, so a rename that starts points to
  // the one check that let it through.
  struct Case {
    const char* what;
    bool userCanEdit;
    const char* library;
    bool workspaceWritable;
  };
  const Case cases[] = {
      {"a list that does not allow renaming", false, "Local", true},
      {"a provided library", true, "catalogue", true},
      {"a workspace library the account may not change", true, "team", false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    // Set before the list is made and the library opened, so the whole case runs under one set of
    // rights.
    workspaceWritable = each.workspaceWritable;
    auto list = shownList("list", each.userCanEdit);
    pick(*list, libraryFile(each.library));
    doublePress(*list);
    EXPECT_EQ(openEditor(*list), nullptr);
  }
}

TEST_F(SpotLibraryListBoxTest, ARenameThatChangesNothingOrTakesAnotherLibrarysNameIsRefused) {
  userLibrary("Beta");
  userLibrary("Gamma");
  auto list = shownList("list", true);
  // Two outcomes are told apart. Where nothing is said, the row goes on showing what was typed;
  // where the name is taken, a message appears and the row shows the old name again. In both, the
  // library and its file stay "Beta".
  struct Case {
    const char* typed;
    const char* message;  // none: nothing is said
    const char* rowShows;
  };
  const Case cases[] = {
      {"   ", nullptr, "   "},
      {"bETA", nullptr, "bETA"},
      {" GAMMA ", "Duplicate name / Please select a distinct name", "Beta"},
      // Blanks make it another text, and the registry compares names trimmed.
      {" Beta ", "Duplicate name / Please select a distinct name", "Beta"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.typed);
    // Each case starts from a fresh fill, because the one before may have left its typed text in
    // the row. After the second case row 0 reads "bETA", and the refill brings back "Beta" from
    // the library, which was never renamed.
    list->listLIbraries("Beta");
    ASSERT_TRUE(waitForPick(*list));
    messages.clear();
    typeName(*list, each.typed);
    // The null message has to be tested first: it stands for an empty list, and must not become a
    // list holding one empty string.
    EXPECT_EQ(messages, each.message ? QStringList{each.message} : QStringList{});
    EXPECT_EQ(list->item(list->selectedRow())->text(), each.rowShows);
    EXPECT_TRUE(QFile::exists(libraryFile("Beta")));
    EXPECT_EQ(list->CurrentLibrary->DisplayName(), "Beta");
  }
}

TEST_F(SpotLibraryListBoxTest, ARenameThePortalRefusesPutsTheOldNameBackAndSaysWhy) {
  portalLibrary("team", "team-1", "Team Spots");
  auto list = shownList("list", true);
  struct Case {
    const char* portalError;
    const char* message;
  };
  // The portal's own words are shown when it gives some. An error of blanks alone counts as none
  // and is replaced by a general sentence, so the user is never shown an empty reason.
  const Case cases[] = {
      {"The name is taken on the portal.", "Library not changed / The name is taken on the portal."},
      {" ", "Library not changed / The library could not be renamed."},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.portalError);
    pick(*list, libraryFile("team"));
    // Starts out true so that the check below also fails if the portal is never asked. Only a call
    // made while the list is disabled turns it false.
    bool enabledWhileAsking = true;
    // Stands in for the portal's answer and runs in the middle of the rename, which is the one
    // moment when the disabled state can be seen: the list is enabled again once the rename
    // returns.
    portalRename = [&](const QString&, QString& error) {
      enabledWhileAsking = list->isEnabled();
      error = QString::fromUtf8(each.portalError);
      return false;
    };
    messages.clear();
    typeName(*list, "Brand Spots");
    EXPECT_FALSE(enabledWhileAsking) << "nothing else may start on the list while the portal answers";
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(messages, QStringList{each.message});
    EXPECT_EQ(list->item(list->selectedRow())->text(), "Team Spots");
    EXPECT_EQ(list->CurrentLibrary->DisplayName(), "Team Spots");
  }
}

TEST_F(SpotLibraryListBoxTest, ARenameRenamesTheFileRefillsEveryListAndKeepsTheLibraryPicked) {
  userLibrary("Alpha");
  userLibrary("Beta");
  userLibrary("Gamma");
  // A second list with a different pick shows that the rename refills lists that took no part in
  // it, and that each gets back its own row and not the renamed one.
  auto other = shownList("other");
  pick(*other, libraryFile("Gamma"));
  auto list = shownList("list", true);
  pick(*list, libraryFile("Beta"));

  typeName(*list, "Delta");
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_FALSE(QFile::exists(libraryFile("Beta")));
  EXPECT_TRUE(QFile::exists(libraryFile("Delta")));
  EXPECT_TRUE(list->isEnabled());
  for (SpotLibraryListBox* each : {list.get(), other.get()}) {
    // The rename refills both lists, so each pick returns only after the delay. Reading
    // selectedRow before that would give -1, which is no row to ask for its text.
    ASSERT_TRUE(waitForPick(*each));
    EXPECT_EQ(rowTexts(*each), QStringList({"Alpha", "Delta", "Gamma"}));
  }
  EXPECT_EQ(list->item(list->selectedRow())->text(), "Delta");
  EXPECT_TRUE(SpotColorLibrary::SameFile(list->CurrentLibrary->file(), libraryFile("Delta")));
  EXPECT_EQ(other->item(other->selectedRow())->text(), "Gamma");
}

TEST_F(SpotLibraryListBoxTest, BroadcastsReachTheNewestListFirstAndSkipAListDestroyedOnTheWay) {
  userLibrary("Alpha");
  auto a = shownList("A");
  auto b = shownList("B");
  auto c = shownList("C");
  auto empty = shownList("empty");
  for (SpotLibraryListBox* each : {a.get(), b.get(), c.get()}) pick(*each, libraryFile("Alpha"));
  // The list shown last comes first, whether or not it has a library. The checks on event order
  // below rest on this.
  ASSERT_EQ(SpotLibraryListBox::GetListBoxes(), QList<QPointer<SpotLibraryListBox>>({empty.get(), c.get(), b.get(), a.get()}));

  SpotLibraryListBox::RefreshForWorkspaceSettings();
  EXPECT_EQ(events, both("C") + both("B") + both("A")) << "a list without a library is only repainted";

  events.clear();
  // C is told before B, so B is destroyed while the broadcast is under way and before its turn,
  // and the events go from C straight to A. The handler may run again on later picks, since
  // resetting an empty pointer does nothing.
  QObject::connect(c.get(), &SpotLibraryListBox::LibrarySelectionChanged, c.get(), [&] { b.reset(); });
  SpotLibraryListBox::RefreshForWorkspaceSettings();
  EXPECT_EQ(events, both("C") + both("A"));
  EXPECT_EQ(SpotLibraryListBox::GetListBoxes().size(), 3);

  // Closing takes a list out of the register while the object lives on, so being registered
  // follows being shown and not the lifetime.
  a->close();
  EXPECT_EQ(SpotLibraryListBox::GetListBoxes(), QList<QPointer<SpotLibraryListBox>>({empty.get(), c.get()}));
  SpotLibraryListBox::LibraryCatalogChanged();
  EXPECT_EQ(c->selectedRow(), -1) << "refilled, its pick comes back later";
  EXPECT_EQ(a->selectedRow(), 0) << "a closed list is no longer told";
  EXPECT_TRUE(waitForPick(*c));
}

TEST_F(SpotLibraryListBoxTest, ABroadcastStartedWithinAnotherSeesTheListsAsTheyAreThen) {
  userLibrary("Alpha");
  portalLibrary("p1", "lib-1", "Inks");
  auto list = shownList("list");
  pick(*list, libraryFile("Alpha"));
  std::unique_ptr<SpotLibraryListBox> late;
  bool seenWithin = false;
  QObject::connect(list.get(), &SpotLibraryListBox::ShowColors, list.get(), [&] {
    // The handler shows and picks in another list, so it must act once; a second call would
    // replace the list already made.
    if (late) return;
    // Showing the list waits for its window inside the signal handler, so a new list registers
    // while the outer broadcast is still running.
    late = shownList("late");
    // Picks directly and not through pick(), which would clear the events that the outer broadcast
    // has already recorded.
    late->setCurrentRow(rowOf(*late, libraryFile("p1")));
    seenWithin = SpotLibraryListBox::PortalLibraryIsSelected("lib-1");
  });

  SpotLibraryListBox::RefreshForWorkspaceSettings();
  EXPECT_TRUE(seenWithin);
  // The pair of "late" comes from its own pick in the handler. Had the outer broadcast gone on to
  // the new list, that pair would be there twice.
  EXPECT_EQ(events, both("list") + both("late")) << "the outer broadcast tells only the lists it found";
}

TEST_F(SpotLibraryListBoxTest, RemovedAndRenamedLibrariesChangeOnlyTheirOwnRows) {
  userLibrary("Alpha");
  userLibrary("Beta");
  userLibrary("Gamma");
  portalLibrary("p1", "lib-1", "Portal Inks");
  auto list = shownList("list");
  pick(*list, libraryFile("Beta"));

  SpotLibraryListBox::LibraryRemoved("Alpha");
  SpotLibraryListBox::LibraryRemoved(" Portal Inks ");  // found by its file's name only
  EXPECT_EQ(rowTexts(*list), QStringList({"Beta", "Gamma", "Portal Inks"}));
  EXPECT_TRUE(events.isEmpty());
  // The name is matched trimmed and without regard to case, against the file's name "p1" and not
  // the title in the row, which is why the call with the title above changed nothing.
  SpotLibraryListBox::LibraryRemoved(" P1 ");
  EXPECT_EQ(rowTexts(*list), QStringList({"Beta", "Gamma"}));
  // The pick stays on Beta while its index moves from 1 to 0, because the row above it is gone. A
  // row number must not be kept across a removal.
  EXPECT_EQ(list->selectedRow(), 0);

  // A new file that does not exist leaves the row as it was. The copy made next puts such a file
  // in place, and the same call then takes effect.
  SpotLibraryListBox::LibraryNameChanged("gamma", libraryFile("Nowhere"));
  EXPECT_EQ(rowTexts(*list), QStringList({"Beta", "Gamma"}));
  ASSERT_TRUE(QFile::copy(libraryFile("Gamma"), libraryFile("Renamed")));
  SpotLibraryListBox::LibraryNameChanged("gamma", libraryFile("Renamed"));
  EXPECT_EQ(rowTexts(*list), QStringList({"Beta", "Renamed"}));
  EXPECT_EQ(list->fileAt(1), libraryFile("Renamed"));
  // The change updates the row's text and file but not its tooltip, which keeps the old name here.
  EXPECT_EQ(list->item(1)->toolTip(), "Gamma");
  EXPECT_TRUE(events.isEmpty());

  const int reconciledBefore = reconciliations;
  SpotLibraryListBox::LibraryRemoved(" BETA ");
  EXPECT_EQ(rowTexts(*list), QStringList({"Renamed"}));
  EXPECT_EQ(list->selectedRow(), -1);
  EXPECT_FALSE(list->CurrentLibrary);
  EXPECT_EQ(events, both("list"));
  // Removing the picked library clears the pick and raises both signals but does not tell the
  // portal, unlike clearing the selection by hand.
  EXPECT_EQ(reconciliations, reconciledBefore);
}

// Lists showing the portal library "lib-1" and one showing a user library.
class PortalLibraryListsTest : public SpotLibraryListBoxTest {
protected:
  // The order of showing matters: broadcasts go from the newest list to the oldest, so the tests
  // expect "second" before "first".
  void SetUp() override {
    SpotLibraryListBoxTest::SetUp();
    userLibrary("Alpha");
    portalLibrary("p1", "lib-1", "Inks");
    other = shownList("other");
    first = shownList("first");
    second = shownList("second");
    pick(*other, libraryFile("Alpha"));
    pick(*first, libraryFile("p1"));
    pick(*second, libraryFile("p1"));
    // The three picks have each told the portal, so the count starts again for the tests.
    reconciliations = 0;
  }
  // The lists go before the base class tears down, because TearDown runs before any member is
  // destroyed. Left to the destructors, they would outlive whatever the base takes apart here.
  void TearDown() override {
    first.reset();
    second.reset();
    other.reset();
    SpotLibraryListBoxTest::TearDown();
  }
  std::unique_ptr<SpotLibraryListBox> other, first, second;
};

TEST_F(PortalLibraryListsTest, ReleasingAPortalLibraryClearsThePickOfEveryListShowingIt) {
  const auto held = first->CurrentLibrary;
  // The id is matched trimmed and without regard to case. The flag says whether the portal is to
  // be told: with false the count stays 0, with true it rises by one for each list that lets go,
  // here 2.
  SpotLibraryListBox::ReleasePortalLibrary(" LIB-1 ", false);
  for (SpotLibraryListBox* each : {first.get(), second.get()}) {
    EXPECT_FALSE(each->CurrentLibrary);
    EXPECT_EQ(each->selectedRow(), -1);
    EXPECT_EQ(each->count(), 2) << "the row stays until the next refill";
  }
  EXPECT_TRUE(held->file().isEmpty());
  EXPECT_EQ(events, both("second") + both("first"));
  EXPECT_EQ(reconciliations, 0);
  EXPECT_TRUE(other->CurrentLibrary);

  pick(*first, libraryFile("p1"));
  pick(*second, libraryFile("p1"));
  reconciliations = 0;
  SpotLibraryListBox::ReleasePortalLibrary("lib-1", true);
  EXPECT_EQ(reconciliations, 2);

  // Deleting the library through the store releases it in the lists as well.
  pick(*first, libraryFile("p1"));
  // A library object of its own on the same file, not the one the list holds, so the list can
  // learn of the deletion only through the broadcast. The second list has had no library since the
  // release above and raises nothing.
  SpotColorLibrary library(libraryFile("p1"), false, &portal);
  ASSERT_TRUE(library.DeleteConfirmed()) << library.LastMutationError.toStdString();
  EXPECT_FALSE(first->CurrentLibrary);
  EXPECT_EQ(events, both("first"));
}

TEST_F(PortalLibraryListsTest, SwitchingMovesEveryListShowingTheLibraryToItsNewFile) {
  const auto oldLibrary = first->CurrentLibrary;
  // A target that does not exist is turned down before anything is closed, so the lists keep the
  // very same library object.
  SpotLibraryListBox::SwitchPortalLibrary("lib-1", libraryFile("missing"));
  EXPECT_EQ(first->CurrentLibrary, oldLibrary);
  EXPECT_TRUE(events.isEmpty());

  const auto newer = userLibrary("p1 newer");
  // Gives the new local file the same portal id, with its own title. The switch then shows that
  // title in the row, while the tooltip stays as it was filled.
  ASSERT_TRUE(newer->SetPortalMetadata("lib-1", kWorkspace, "Inks (2026)", false, true, "r2"));
  SpotLibraryListBox::SwitchPortalLibrary(" lib-1", libraryFile("p1 newer"));
  for (SpotLibraryListBox* each : {first.get(), second.get()}) {
    ASSERT_TRUE(each->CurrentLibrary);
    EXPECT_TRUE(SpotColorLibrary::SameFile(each->CurrentLibrary->file(), libraryFile("p1 newer")));
    EXPECT_EQ(each->fileAt(each->selectedRow()), libraryFile("p1 newer"));
    EXPECT_EQ(each->item(each->selectedRow())->text(), "Inks (2026)");
    EXPECT_EQ(each->item(each->selectedRow())->toolTip(), "Inks");
  }
  EXPECT_TRUE(oldLibrary->file().isEmpty());
  EXPECT_EQ(events, both("second") + both("first"));
  EXPECT_EQ(reconciliations, 0);
  EXPECT_EQ(other->CurrentLibrary->name, "Alpha");

  // A file that does not open leaves the lists without a library, and without a word.
  QFile junk(libraryFile("junk"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a library");
  // Closed before the switch, so that the text is written out and the file can be read. It exists,
  // unlike the missing one above, so the switch goes ahead and fails only on opening it.
  junk.close();
  events.clear();
  SpotLibraryListBox::SwitchPortalLibrary("lib-1", libraryFile("junk"));
  EXPECT_FALSE(first->CurrentLibrary);
  EXPECT_FALSE(second->CurrentLibrary);
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(PortalLibraryListsTest, ChangedContentIsReadAgainByEveryListButTheOneThatMadeIt) {
  EXPECT_FALSE(SpotLibraryListBox::PortalLibraryIsSelected("  "));
  EXPECT_TRUE(SpotLibraryListBox::PortalLibraryIsSelected(" LIB-1 "));
  EXPECT_FALSE(SpotLibraryListBox::PortalLibraryIsSelected("lib-9"));

  const auto firstBefore = first->CurrentLibrary;
  const auto secondBefore = second->CurrentLibrary;
  // The second argument names the library object through which the change was made. The list
  // holding it already has the new content and keeps its object, while the other opens the file
  // again and is the only one to tell the portal.
  SpotLibraryListBox::PortalLibraryContentChanged("lib-1", firstBefore.get());
  EXPECT_EQ(first->CurrentLibrary, firstBefore);
  EXPECT_NE(second->CurrentLibrary, secondBefore);
  EXPECT_TRUE(second->CurrentLibrary->Live());
  EXPECT_EQ(events, both("second"));
  EXPECT_EQ(reconciliations, 1);

  events.clear();
  // With no such object named, no list is passed over and both read the file again. The list on
  // the user library stays out of it, as its library does not have this id.
  SpotLibraryListBox::PortalLibraryContentChanged("lib-1", nullptr);
  EXPECT_NE(first->CurrentLibrary, firstBefore);
  EXPECT_EQ(events, both("second") + both("first"));
}

}  // namespace
