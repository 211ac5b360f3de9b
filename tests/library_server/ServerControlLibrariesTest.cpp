#include <QProgressBar>
#include <QSignalSpy>

#include "library_server/ServerControlFixture.h"
#include "support/LibraryListDriving.h"

namespace {

using Fault = LibraryServerStandIn::Fault;

// The server holds "Spot" with three colours and "Empty"; the administrator is signed in.
class PanelLibrariesTest : public ServerControlTest {
protected:
  void SetUp() override {
    ServerControlTest::SetUp();
    ASSERT_TRUE(server->shelf().create("Spot"));
    ASSERT_EQ(server->shelf().addColours("Spot", {lab("Red", 50, 60, 40), lab("Green", 54, -72, 18),
                                                  lab("Blue", 30, 20, -60)}),
              0);
    ASSERT_TRUE(server->shelf().create("Empty"));
    make();
    signIn();
    ASSERT_EQ(panel->PagePanel1()->currentIndex(), 1);
    server->clearRequests();
    asked.clear();
  }
  // Presses the button and waits for the answer and what it asks next.
  void press(SimpleButton* button) {
    button->Press();
    ASSERT_TRUE(idle());
  }
  // What a download left in the temporary folder.
  QStringList strayFiles() const { return QDir(path("tmp")).entryList(QDir::Files | QDir::Hidden); }
};

}  // namespace

TEST_F(PanelLibrariesTest, CreatesRenamesAndDeletesLibrariesOnTheServer) {
  ServerControl& p = *panel;
  answer("T7NNameBox", " Proofs ");
  press(p.NewLibraryButton());
  EXPECT_EQ(server->shelf().names(), (QStringList{"Spot", "Empty", "Proofs"}));
  EXPECT_EQ(rows(*p.RemoteLibraryList()), (QStringList{"Spot", "Empty", "Proofs"}));

  chooseRemote("Proofs");
  answer("T7NNameBox", "Final proofs");
  press(p.RenameLibraryButton());
  EXPECT_EQ(server->shelf().names(), (QStringList{"Spot", "Empty", "Final proofs"}));
  EXPECT_TRUE(p.CurrentLibrary.isEmpty());  // a new list restores no choice

  chooseRemote("Final proofs");
  answer("T7NMessageBoxConfirm", true);
  press(p.DeleteLibraryButton());
  EXPECT_EQ(server->shelf().names(), (QStringList{"Spot", "Empty"}));
  EXPECT_EQ(rows(*p.RemoteLibraryList()), (QStringList{"Spot", "Empty"}));
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(dialogs, (QStringList{"Library name|Specify a name for a new remote library",
                                "Rename library|\"Specify a new name for a new remote library \"Proofs\"",
                                "Confirm|Are you sure you want to delete this library (Final proofs)?\n\n"
                                "This cannot be undone."}));
  // Renaming records no event, so the three changes leave two.
  EXPECT_EQ(eventsRecorded(), (QStringList{"remote_new_library", "remote_remove_library"}));
}

TEST_F(PanelLibrariesTest, NothingIsSentWithoutANewNameOrAConfirmation) {
  ServerControl& p = *panel;
  chooseRemote("Spot");
  server->clearRequests();
  struct Case {
    SimpleButton* button;
    QVariant answer;  // to the name box or the confirmation; null: cancelled
  };
  // The blank name is empty once trimmed, and " spot " equals Spot when outer spaces and case are
  // ignored, so neither is a new name. As no listing arrives in between, Spot stays chosen through
  // all five rounds.
  for (const Case& c : {Case{p.NewLibraryButton(), {}}, Case{p.NewLibraryButton(), " \t "},
                        Case{p.RenameLibraryButton(), {}}, Case{p.RenameLibraryButton(), " spot "},
                        Case{p.DeleteLibraryButton(), false}}) {
    answer("T7NNameBox", c.answer);
    answer("T7NMessageBoxConfirm", c.answer);
    press(c.button);
  }
  EXPECT_TRUE(actionsSent().isEmpty());
  EXPECT_TRUE(eventsRecorded().isEmpty());
}

// The server's answers to creating, renaming and deleting: the message, and whether the list is
// asked for again.
TEST_F(PanelLibrariesTest, AnswersToLibraryChanges) {
  struct Case {
    const char* action;
    const char* result;
    const char* message;
    bool relisted;
  };
  const QList<Case> cases{
      {"new_library", "error", "Cannot add|There was a problem adding this library", false},
      {"new_library", "library_exists", "Duplicate name|A library with this name already exists.", false},
      {"rename_library", "error", "Error|There was a problem renaming this library.", false},
      {"rename_library", "invalid_library",
       "Library not found|There was a problem accessing the selected remote library.", true},
      {"rename_library", "library_exists", "Duplicate name|A library with this name already exists.", true},
      {"delete_library", "error", "Error|There was a problem removing this library", true},
      {"delete_library", "invalid_library", "Library not available|The library referenced is no longer available", true},
  };
  ServerControl& p = *panel;
  // The name must differ from Spot: a rename to the same name would send nothing, and the fault
  // set for it would never be reached.
  answer("T7NNameBox", "Other");
  answer("T7NMessageBoxConfirm", true);
  const QHash<QString, SimpleButton*> buttons{{"new_library", p.NewLibraryButton()},
                                              {"rename_library", p.RenameLibraryButton()},
                                              {"delete_library", p.DeleteLibraryButton()}};
  for (const Case& c : cases) {
    chooseRemote("Spot");
    // The fault replaces the server's answer and leaves the shelf alone, so Spot is still there
    // after a round that tried to delete it.
    server->setFault(c.action, Fault::result(c.result));
    server->clearRequests();
    asked.clear();
    press(buttons.value(c.action));
    EXPECT_EQ(asked, QStringList{c.message}) << c.action << " " << c.result;
    // The same result can differ here by action: "library_exists" asks for the list again after a
    // rename but not after a creation.
    EXPECT_EQ(actionsSent().contains("library_list"), c.relisted) << c.action << " " << c.result;
    EXPECT_TRUE(p.NewLibraryButton()->isEnabled()) << c.action << " " << c.result;
    server->clearFaults();
    // With the fault gone, a reload puts each round back at the same start, a fresh list with
    // nothing chosen, whether or not the answer had already asked for one.
    press(p.ReloadRemoteLibraries());
  }
}

TEST_F(PanelLibrariesTest, UploadsTheChosenLocalLibraryAndDownloadsTheChosenRemoteOne) {
  ServerControl& p = *panel;
  chooseLocal("House colours", {lab("Teal", 55, -37, -11), lab("Coral", 67, 45, 29)});
  // The bar moves while press is still waiting, so the spy has to be in place before it.
  QSignalSpy progress(p.ProgressBar1(), &QProgressBar::valueChanged);
  press(p.UploadLibraryButton());
  EXPECT_EQ(names(server->shelf().colours("House colours")), (QStringList{"Teal", "Coral"}));
  EXPECT_EQ(rows(*p.RemoteLibraryList()), (QStringList{"Spot", "Empty", "House colours"}));
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_EQ(p.ProgressBar1()->value(), 100);
  EXPECT_EQ(eventsRecorded(), QStringList{});

  // The download is offered with exactly one of the remote library's colours chosen.
  chooseRemote("Spot");
  // No colour is clicked: the server's colour list chooses its first row when it is filled, and
  // that single choice enables the button.
  ASSERT_TRUE(p.DownloadLibraryButton()->isEnabled());
  press(p.DownloadLibraryButton());
  // The wait in press only covers the socket. The received library reaches the local list
  // separately, so it is waited for by name, for up to 2 seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p.libraryList()->findItems("Spot", Qt::MatchExactly).isEmpty(); }, 2000));
  ASSERT_TRUE(LibraryListDriving::waitForPick(*p.libraryList()));
  ASSERT_TRUE(p.CurrentSpotColorLibrary());
  // The download adds Spot to the local list but must not take over the choice already made there.
  EXPECT_EQ(p.CurrentSpotColorLibrary()->DisplayName(), "House colours");
  EXPECT_EQ(names(SpotColorLibrary::GetLibrary("Spot", false)->Colors), (QStringList{"Red", "Green", "Blue"}));
  EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(", ").toStdString();
  EXPECT_TRUE(asked.isEmpty());
}

// A download that yields no library, a refusal of prohibited content and names that carry markup:
// a clear message each time, no file left behind, nothing shown as markup.
TEST_F(PanelLibrariesTest, AHostileServerGetsNoFileAndNoMarkupIn) {
  ServerControl& p = *panel;
  const QStringList filesBefore = QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files);
  chooseRemote("Spot");
  // The first reply carries text that holds no library, the second a number where text is
  // expected; both say "success", so the result field alone does not show that a library came.
  for (const Fault& fault : {Fault::reply(200, R"({"result":"success","data":"bm90IGEgbGlicmFyeQ=="})"),
                             Fault::reply(200, R"({"result":"success","data":7})")}) {
    server->setFault("get_library", fault);
    press(p.DownloadLibraryButton());
  }
  // Each says why, in the box itself: no library of ours, and none at all.
  ASSERT_EQ(asked.size(), 2);
  const QString problem = "|There was a problem downloading this library.\n\n";
  EXPECT_TRUE(asked[0].startsWith(problem + "What the server sent is no Vexo Orvel color library")) << asked[0].toStdString();
  EXPECT_TRUE(asked[1].startsWith(problem + "The server sent no library.")) << asked[1].toStdString();
  EXPECT_EQ(QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files), filesBefore);
  EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(", ").toStdString();

  asked.clear();
  server->setFault("new_library", Fault::result("prohibited"));
  answer("T7NNameBox", "Anything");
  press(p.NewLibraryButton());
  EXPECT_EQ(asked, QStringList{"|Prohibted content\nThis content isn't available for offline browsing"});

  server->clearFaults();
  server->setFault("library_list",
                   Fault::reply(200, R"({"result":"success","list":["<b>Bold</b><img src='x'>"]})"));
  press(p.ReloadRemoteLibraries());
  ASSERT_EQ(rows(*p.RemoteLibraryList()), QStringList{"<b>Bold</b><img src='x'>"});
  // The item's text is drawn as it stands, but Qt shows a tooltip that looks like markup as rich
  // text, so the name has to arrive there with its angle brackets escaped.
  const QString tip = p.RemoteLibraryList()->item(0)->toolTip();
  EXPECT_TRUE(tip.contains("&lt;b&gt;Bold&lt;/b&gt;&lt;img src='x'&gt;")) << tip.toStdString();
}
