#include <QProgressBar>

#include "library_server/ServerControlFixture.h"
#include "support/RequiredSelectionPresses.h"

namespace {

using Fault = LibraryServerStandIn::Fault;

// The server's library "Spot" holds Green, Light grey and Red; the administrator is signed in
// with the local library "House" (Teal, Coral, Ivory) chosen.
class PanelColoursTest : public ServerControlTest {
protected:
  void SetUp() override {
    ServerControlTest::SetUp();
    ASSERT_TRUE(server->shelf().create("Spot"));
    ASSERT_EQ(server->shelf().addColours("Spot", {lab("Green", 54, -72, 18), lab("Light grey", 80, 0, 1),
                                                  lab("Red", 50, 60, 40)}),
              0);
    make();
    signIn();
    // signIn returns quietly when the sign-in is refused and the panel stays on another page, so
    // the library page is asserted here before its lists are used.
    ASSERT_EQ(panel->PagePanel1()->currentIndex(), 1);
    chooseLocal("House", {lab("Teal", 55, -37, -11), lab("Coral", 67, 45, 29), lab("Ivory", 95, 0, 8)});
    server->clearRequests();
    asked.clear();
  }
  void press(SimpleButton* button) {
    button->Press();
    ASSERT_TRUE(idle());
  }
  static void selectRows(LibraryColors* list, const QList<int>& rows) {
    // QItemSelectionModel::Select adds to what is selected, so the old selection is dropped first;
    // {0, 2} then leaves exactly those two rows chosen.
    list->setSelectedRowIndex(-1);
    for (const int row : rows) list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
  }
};

}  // namespace

TEST_F(PanelColoursTest, TheColourListsFollowTheChosenLibrariesAndTheirSearchFields) {
  ServerControl& p = *panel;
  EXPECT_EQ(names(p.ColorList()->GetAllColors()), (QStringList{"Teal", "Coral", "Ivory"}));
  p.searchColor()->setText(" cOR ");
  EXPECT_EQ(names(p.ColorList()->GetAllColors()), QStringList{"Coral"});

  chooseRemote("Spot");
  EXPECT_EQ(p.CurrentLibrary, "Spot");
  EXPECT_EQ(names(p.ServerColorLIst()->GetAllColors()), (QStringList{"Green", "Light grey", "Red"}));
  // The search matches anywhere in the name: "gre" is found in Green and inside Light grey, but
  // not in Red.
  p.serverSearchcolor()->setText("gre");
  EXPECT_EQ(names(p.ServerColorLIst()->GetAllColors()), (QStringList{"Green", "Light grey"}));
  p.serverSearchcolor()->setText({});
  EXPECT_EQ(names(p.ServerColorLIst()->GetAllColors()), (QStringList{"Green", "Light grey", "Red"}));
  EXPECT_EQ(p.ServerColorLIst()->SelectedRowIndex(), 0);

  // A list that arrives for another library than the one chosen is not shown, and the colours
  // received for the chosen one stay.
  p.LiveSocket()->CurrentLibrary = "Other";
  p.LiveSocket()->Colors = {std::static_pointer_cast<CMLab>(lab("Stray", 50, 0, 0))};
  emit p.LiveSocket()->GotColors();
  EXPECT_EQ(p.ServerColorLIst()->RowCount(), 0);
  EXPECT_EQ(p.serverListedColors.size(), 3);
  // Typing filters the colours kept in serverListedColors, not the last answer: "r" occurs in all
  // three names, and Stray, which has an r too, would show up had it been taken in.
  p.serverSearchcolor()->setText("r");
  EXPECT_EQ(names(p.ServerColorLIst()->GetAllColors()), (QStringList{"Green", "Light grey", "Red"}));

  // Letting go of the remote library empties its list.
  p.RemoteLibraryList()->clearSelection();
  ASSERT_TRUE(idle());
  EXPECT_TRUE(p.CurrentLibrary.isEmpty());
  EXPECT_EQ(p.ServerColorLIst()->RowCount(), 0);
  EXPECT_TRUE(p.serverListedColors.isEmpty());
  EXPECT_FALSE(p.serverSearchcolor()->isEnabled());
}

TEST_F(PanelColoursTest, UploadsTheChosenLocalColoursIntoTheRemoteLibrary) {
  ServerControl& p = *panel;
  press(p.UploadSelectionButton());
  EXPECT_EQ(asked,
            QStringList{"Select remote library|Please select a library from the server before proceeding"});
  EXPECT_TRUE(actionsSent().isEmpty());

  chooseRemote("Spot");
  selectRows(p.ColorList(), {0, 2});
  asked.clear();
  // -1 means the server never saw add_colors, 0 that the bar was hidden then, 1 that it was on
  // show. The bar is hidden again by the time press returns, so it can only be caught while the
  // request is being handled.
  int barShownAtAnswer = -1;
  server->setRequestObserver([&](const LibraryServerStandIn::Request& request) {
    if (request.action == "add_colors") barShownAtAnswer = p.ProgressBar1()->isVisible();
  });
  press(p.UploadSelectionButton());
  EXPECT_EQ(barShownAtAnswer, 1);
  EXPECT_FALSE(p.ProgressBar1()->isVisible());
  EXPECT_EQ(names(server->shelf().colours("Spot")), (QStringList{"Green", "Light grey", "Red", "Teal", "Ivory"}));
  EXPECT_EQ(asked, QStringList{"Upload complete|The remote library was successfully updated."});
  EXPECT_EQ(names(p.ServerColorLIst()->GetAllColors()), (QStringList{"Green", "Light grey", "Red", "Teal", "Ivory"}));
  EXPECT_TRUE(eventsRecorded().isEmpty());
}

TEST_F(PanelColoursTest, DeletesTheChosenRemoteColoursOnceConfirmed) {
  ServerControl& p = *panel;
  chooseRemote("Spot");
  server->clearRequests();
  QStringList questions;
  answers["T7NMessageBoxConfirm"] = [&](const ModalQuestions::Question& question) {
    questions << question.text;
    return QVariant(false);
  };
  selectRows(p.ServerColorLIst(), {1});
  press(p.DeleteSelectionButton());
  selectRows(p.ServerColorLIst(), {0, 2});
  press(p.DeleteSelectionButton());
  EXPECT_EQ(questions, (QStringList{"Are you sure you want to delete this reference from the server?\n\n"
                                    "This cannot be undone.",
                                    "Are you sure you want to delete these references from the server?\n\n"
                                    "This cannot be undone."}));
  EXPECT_TRUE(actionsSent().isEmpty());
  EXPECT_TRUE(eventsRecorded().isEmpty());

  answer("T7NMessageBoxConfirm", true);
  // The refused question left rows 0 and 2 chosen, so this press removes Green and Red, and Light
  // grey remains.
  press(p.DeleteSelectionButton());
  EXPECT_EQ(names(server->shelf().colours("Spot")), QStringList{"Light grey"});
  EXPECT_EQ(names(p.ServerColorLIst()->GetAllColors()), QStringList{"Light grey"});
  EXPECT_EQ(asked.last(), "Deletion complete|The remote library was successfully updated.");
  EXPECT_EQ(eventsRecorded(), QStringList{"remote_add_colors"});
}

// An answer listing the libraries again may arrive while the question is open and let the chosen
// library go: the colours still go from the library they were chosen in, and the panel cannot be
// pressed meanwhile.
TEST_F(PanelColoursTest, ADeletionActsOnTheLibraryItWasConfirmedFor) {
  ServerControl& p = *panel;
  chooseRemote("Spot");
  server->clearRequests();
  // Starts as true so that the check below also fails when the question is never asked.
  bool enabledDuringQuestion = true;
  answers["T7NMessageBoxConfirm"] = [&](const ModalQuestions::Question&) {
    enabledDuringQuestion = p.isEnabled();
    // The new listing lets go of the chosen library while the question is still open. Green must
    // nevertheless be deleted from Spot, so the panel has to hold on to the library's name and the
    // colours from before the question instead of reading CurrentLibrary afterwards.
    emit p.LiveSocket()->GotLibraries();
    return QVariant(true);
  };
  selectRows(p.ServerColorLIst(), {0});
  press(p.DeleteSelectionButton());
  EXPECT_FALSE(enabledDuringQuestion);
  EXPECT_TRUE(p.isEnabled());
  EXPECT_TRUE(p.CurrentLibrary.isEmpty());
  EXPECT_EQ(names(server->shelf().colours("Spot")), (QStringList{"Light grey", "Red"}));
}

// Both colour lists require a selection once made.
TEST_F(PanelColoursTest, NoPressClearsTheChosenColours) {
  chooseRemote("Spot");
  RequiredSelectionPresses::expectKept(*panel->ColorList(), "ColorList");
  RequiredSelectionPresses::expectKept(*panel->ServerColorLIst(), "ServerColorLIst");
}

// The server's answers to adding and deleting colours: the message, and whether the colours are
// asked for again.
TEST_F(PanelColoursTest, AnswersToColourChanges) {
  struct Case {
    const char* action;
    QByteArray reply;
    const char* message;
    bool refreshed;
  };
  // Of these results only "complete" with errors asks for the colours again, since part of the
  // change may have gone through; the others leave the list as it is.
  const QList<Case> cases{
      {"add_colors", R"({"result":"complete","errors":1})",
       "Some errors|There were problems uploading the selected colors.\n\n\n"
       "Please make sure that the colors you are uploading have unique names.",
       true},
      {"add_colors", R"({"result":"no_colors"})", "Upload failed|There was an problem updating this library", false},
      {"add_colors", R"({"result":"empty_name"})",
       "Library not found|There was a problem accessing the selected remote library.", false},
      {"delete_colors", R"({"result":"complete","errors":2})",
       "Some errors|There were problems removing the selected colors.", true},
      {"delete_colors", R"({"result":"error"})", "Error|There was an problem updating this library", false},
      {"delete_colors", R"({"result":"invalid_library"})",
       "Library not found|There was a problem accessing the selected remote library.", false},
  };
  ServerControl& p = *panel;
  answer("T7NMessageBoxConfirm", true);
  chooseRemote("Spot");
  for (const Case& c : cases) {
    // Both lists get a chosen row in each round, as a refresh refills the server list and the
    // button pressed depends on the case.
    selectRows(p.ColorList(), {0});
    selectRows(p.ServerColorLIst(), {0});
    // The fault answers in place of the server for this action alone: library_colors still reads
    // the untouched shelf, which is why three rows remain even after a deletion answered with
    // "complete".
    server->setFault(c.action, Fault::reply(200, c.reply));
    server->clearRequests();
    asked.clear();
    // The action is a plain char pointer; wrapping the literal in QByteArray compares the text
    // instead of the addresses.
    press(c.action == QByteArray("add_colors") ? p.UploadSelectionButton() : p.DeleteSelectionButton());
    EXPECT_EQ(asked, QStringList{c.message}) << c.reply.constData();
    EXPECT_EQ(actionsSent().contains("library_colors"), c.refreshed) << c.reply.constData();
    EXPECT_FALSE(p.ProgressBar1()->isVisible());
    EXPECT_EQ(p.ServerColorLIst()->RowCount(), 3) << c.reply.constData();
    server->clearFaults();
  }
}
