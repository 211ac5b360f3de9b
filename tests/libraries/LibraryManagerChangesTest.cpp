// The library manager page changing libraries: removing colours and libraries, pasting, exporting
// and naming new libraries, with the questions and portal waits they go through.
#include "LibraryManagerLogicFixture.h"

namespace {

// A suite of its own: googletest tells suites apart by their fixture, and a fixture from a header
// shared by two files is two fixtures to it.
class LibraryManagerChangesTest : public LibraryManagerLogicTest {};

// --- Removing --------------------------------------------------------------------------------------

TEST_F(LibraryManagerChangesTest, RemovingThreeColoursWhoseMiddleOneFailsRemovesTheOthersAndSaysWhyOnce) {
  auto library = portalLibrary("ws-spots", "lib-1", "Workspace Spots");
  for (const char* name : {"One", "Two", "Three", "Four"}) ASSERT_TRUE(library->addColor(lab(name, 40)));
  undeletable["c2"] = QStringLiteral("Two is used by a job.");
  auto page = shownPage();
  pick(*page, "Workspace Spots");

  // Nothing without a selected row, and nothing when the question is declined.
  page->ColorList()->selectionModel()->clearSelection();
  page->currentColor = library->Colors[0];
  page->deleteColorButton()->Press();
  selectRows(*page, {0});
  answers["T7NMessageBoxConfirm"] = false;
  page->deleteColorButton()->Press();
  EXPECT_EQ(questions, QStringList{"T7NMessageBoxConfirm / Are you sure you want to permanently delete this color?\n\n"
                                   "This cannot be undone."});
  EXPECT_EQ(listed(*page).size(), 4);

  questions.clear();
  selectRows(*page, {0, 1, 2});
  answers["T7NMessageBoxConfirm"] = true;
  page->deleteColorButton()->Press();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains("delete these colors?"));
  EXPECT_EQ(messages, QStringList{"Cannot remove / Two is used by a job."});
  EXPECT_EQ(listed(*page), QStringList({"Two", "Four"}));
  ASSERT_EQ(eventNames(), QStringList{"remove_colors"});
  EXPECT_EQ(events[0].second.value(0).second, QVariant(QStringLiteral("2")));
  EXPECT_TRUE(page->isEnabled());
}

// A synchronisation finishing while the page waits refills the library list, which hands the list
// a new object of the library (closing the one the page holds) and selects the first colour; a
// reading arrives as well. Neither changes what the user confirmed.
TEST_F(LibraryManagerChangesTest, ARefillOrAReadingDuringEachWaitOfAMultiDeleteChangesOnlyTheConfirmedColours) {
  auto library = portalLibrary("ws-spots", "lib-1", "Workspace Spots");
  for (const char* name : {"One", "Two", "Three", "Four"}) ASSERT_TRUE(library->addColor(lab(name, 40)));
  library.reset();
  auto page = shownPage();
  pick(*page, "Workspace Spots");
  watched = page.get();
  QList<bool> busyWaits;
  duringWait = [&] {
    busyWaits << !page->isEnabled();
    page->libraryList()->listLIbraries("Workspace Spots");
    page->SetMeasurement(cmSpectralSet(spectrum("M0", 0.3)));
  };
  selectRows(*page, {1, 3});
  page->currentColor = page->ColorList()->getSelectedColor();
  answers["T7NMessageBoxConfirm"] = true;
  page->deleteColorButton()->Press();

  EXPECT_EQ(deletedOnPortal, QStringList({"c4", "c2"}));
  EXPECT_EQ(busyWaits, QList<bool>({false, true, true}));  // the question, then each portal call
  EXPECT_EQ(listed(*page), QStringList({"One", "Three"}));
  SpotColorLibrary stored(libraryFile("ws-spots"));
  QStringList names;
  for (const auto& colour : stored.Colors) names << colour->name;
  EXPECT_EQ(names, QStringList({"One", "Three"}));
  EXPECT_TRUE(toldUntakenReadingOnce()) << "once for the readings of the question and both waits";
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
  EXPECT_TRUE(page->isEnabled());
}

// The library deleted is the one confirmed, whatever a refill did meanwhile: closed the object the
// page holds, or chose another library of the list.
TEST_F(LibraryManagerChangesTest, ALibraryIsDeletedAsConfirmedWhateverARefillDidDuringTheQuestion) {
  const struct {
    const char* kind;
    bool portal;
    const char* refillTo;
  } cases[] = {{"local, taken up again", false, "Inks"}, {"local, another chosen", false, "Brand"},
               {"workspace, taken up again", true, "Inks"}, {"workspace, another chosen", true, "Brand"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.kind);
    if (row.portal) {
      portalLibrary("inks", "lib-inks", "Inks");
    } else {
      userLibrary("Inks");
    }
    const QString file = libraryFile(row.portal ? "inks" : "Inks");
    userLibrary("Brand");
    auto page = shownPage();
    pick(*page, "Inks");
    duringWait = [&] {
      if (questions.size() == 1) page->libraryList()->listLIbraries(row.refillTo);
    };
    questions.clear();
    deletedOnPortal.clear();
    answers["T7NMessageBoxConfirm"] = true;
    page->DeleteLibraryButton()->Press();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(deletedOnPortal, row.portal ? QStringList{"ws-1 lib-inks"} : QStringList());
    EXPECT_EQ(SpotColorLibrary::ListLibraries(false), QStringList{libraryFile("Brand")});
    EXPECT_TRUE(page->isEnabled());
    duringWait = {};
    page.reset();
    SpotColorLibrary::RemoveLocalWithName("Brand");
  }
}

// A reading that arrives while the user is asked whether to delete the library is not taken into
// the library being decided on, and the user is told once, when the answer is given.
TEST_F(LibraryManagerChangesTest, AReadingDuringTheLibraryDeleteQuestionIsToldNotTaken) {
  userLibrary("Inks");
  auto page = shownPage();
  pick(*page, "Inks");
  duringWait = [&] {
    page->SetMeasurement(cmSpectralSet(spectrum("M0", 0.3)));
    page->SetMeasurement(cmSpectralSet(spectrum("M0", 0.4)));
  };
  answers["T7NMessageBoxConfirm"] = false;  // the library is kept
  page->DeleteLibraryButton()->Press();
  EXPECT_EQ(questions.size(), 1);
  EXPECT_TRUE(toldUntakenReadingOnce()) << messages.join(" | ").toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
  ASSERT_TRUE(page->CurrentLibrary());
  EXPECT_TRUE(page->CurrentLibrary()->Colors.isEmpty());
}

// A paste into a workspace library asks the portal once a line: the page waits for every one of
// them, a refill or a reading meanwhile changes nothing, and exactly the pasted lines are stored.
TEST_F(LibraryManagerChangesTest, APasteWaitsForEachLineAndStoresExactlyThePastedColours) {
  portalLibrary("ws-spots", "lib-1", "Workspace Spots")->addColor(lab("Old", 40));
  auto page = shownPage();
  pick(*page, "Workspace Spots");
  enabledDuringPortalCalls.clear();
  watched = page.get();
  duringWait = [&] { page->libraryList()->listLIbraries("Workspace Spots"); };
  QGuiApplication::clipboard()->setText("Red\t50\t60\t30\nBlue\t30\t10\t-60\nGrey\t50\t0\t0");
  EXPECT_TRUE(page->_EditPaste_Action());
  EXPECT_EQ(enabledDuringPortalCalls, QList<bool>({false, false, false}));
  EXPECT_EQ(listed(*page), QStringList({"Old", "Red", "Blue", "Grey"}));
  EXPECT_EQ(portalColourCount, 4);
  EXPECT_TRUE(toldUntakenReadingOnce()) << "once for the readings of all three waits";
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
  EXPECT_TRUE(page->isEnabled());
}

// --- Exports ---------------------------------------------------------------------------------------

// The row the list selects by itself when it fills is no choice of the user's: only colours the
// user selected make the export ask.
TEST_F(LibraryManagerChangesTest, AnExportAsksAboutTheSelectionOnlyWhenTheUserMadeOne) {
  auto inks = userLibrary("Inks");
  for (const char* name : {"One", "Two", "Three"}) ASSERT_TRUE(inks->addColor(lab(name, 40)));
  auto page = shownPage();
  pick(*page, "Inks");
  ASSERT_EQ(page->ColorList()->SelectedRowIndex(), 0);
  const auto kinds = [&] {
    QStringList asked;
    for (const QString& question : questions) asked << question.section(" / ", 0, 0);
    questions.clear();
    return asked;
  };
  answers["save-file"] = QString();  // cancelled: nothing is written
  answers["T7NMessageBoxThreeWay"] = 2;  // "All"
  EXPECT_TRUE(page->_ExportLibrary_Action());
  EXPECT_EQ(kinds(), QStringList{"save-file"});

  LibraryColors* list = page->ColorList();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
  EXPECT_TRUE(page->_ExportASE_Action());
  EXPECT_EQ(kinds(), QStringList({"T7NMessageBoxThreeWay", "save-file"}));

  // A refill takes the choice away again.
  page->showLibraryColors(QString());
  EXPECT_TRUE(page->_ExportSaveToCXF_Action());
  EXPECT_EQ(kinds(), QStringList{"save-file"});
}

// --- Libraries -------------------------------------------------------------------------------------

TEST_F(LibraryManagerChangesTest, NewLibrariesTakeTheFirstFreeNumberAndTheSelectionStays) {
  selectWorkspace(true);
  userLibrary("Untitled library");
  userLibrary("untitled LIBRARY 2");
  userLibrary("Inks");
  auto page = shownPage();
  pick(*page, "Inks");
  page->NewLibraryButton()->Press();
  page->NewLibraryButton()->Press();
  EXPECT_EQ(createdLibraries, QStringList({"Untitled library 3", "Untitled library 4"}));
  EXPECT_EQ(eventNames(), QStringList({"new_library", "new_library"}));
  EXPECT_EQ(refreshes, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->libraryList()->count() == 5 && page->CurrentLibrary(); }, 2000));
  EXPECT_EQ(page->CurrentLibrary()->DisplayName(), "Inks");

  // Without the right the store says why; the event is sent all the same.
  workspaceWritable = false;
  page->NewLibraryButton()->Press();
  EXPECT_EQ(messages,
            QStringList{"Cannot create / You do not have permission to create libraries in the selected workspace."});
  EXPECT_EQ(eventNames().size(), 3);
}

TEST_F(LibraryManagerChangesTest, RemovingALibraryAsksByNameAndClearsThePage) {
  userLibrary("Inks")->addColor(lab("Red", 50));
  userLibrary("Brand");
  auto other = std::make_unique<SpotLibraryListBox>(portal);
  other->show();
  auto page = shownPage();
  pick(*page, "Inks");

  answers["T7NMessageBoxConfirm"] = false;
  page->DeleteLibraryButton()->Press();
  EXPECT_EQ(questions, QStringList{"T7NMessageBoxConfirm / Are you sure you want to delete this library (Inks)?\n\n"
                                   "This cannot be undone."});
  EXPECT_TRUE(page->CurrentLibrary());
  EXPECT_TRUE(events.isEmpty());

  answers["T7NMessageBoxConfirm"] = true;
  page->DeleteLibraryButton()->Press();
  EXPECT_FALSE(page->CurrentLibrary());
  EXPECT_FALSE(page->currentColor);
  EXPECT_EQ(page->ColorList()->RowCount(), 0);
  EXPECT_EQ(eventNames(), QStringList{"remove_library"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return other->count() == 1; }, 2000));
  EXPECT_EQ(other->item(0)->text(), "Brand");
}

}  // namespace
