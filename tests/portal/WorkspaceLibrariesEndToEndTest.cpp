// The library store's changes to workspace libraries, signed in through the portal client and
// sent to the stand-in portal: the portal is changed first, the local copy second, the library
// lists last; a refusal leaves everything local as it was, and a local step that fails after the
// portal accepted is undone on the portal where it can be.
#include <QFile>
#include <QJsonArray>
#include <ostream>

#include "colour/CMLab.h"
#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "database/Sqlite.h"
#include "portal/QVDPortalLibraries.h"
#include "support/FolderRemoval.h"
#include "support/PortalFixture.h"

namespace {

using Fault = PortalStandIn::Fault;

// The defaults give a red, so a test names only what it cares about. Each call makes a new object,
// which the library under test may change without touching another row's colour.
std::shared_ptr<CMLab> lab(const QString& name, double L = 48, double a = 68, double b = 48) {
  auto colour = std::make_shared<CMLab>(L, a, b, "D50", "2");
  colour->name = name;
  return colour;
}

// What the program keeps of its libraries on this computer.
struct LocalState {
  QStringList files;       // in the user library folder
  QStringList registered;  // "<file name>: <display name>", in registry order
  QStringList rows;        // "<id> <name>" of the library's colours table
  QString portalRow;       // "<library id> <workspace id> <display name> <managed> <can modify> <revision>"
  QStringList colours;     // "<GUID> <name>" of the library object's Colors
  // Compares all five members, so a single EXPECT_EQ against an earlier snapshot covers the
  // folder, the registry, the database file and the object in memory.
  bool operator==(const LocalState&) const = default;
  // GoogleTest finds this by its name and argument type and uses it when a comparison fails.
  // Without it the message would show raw bytes.
  friend void PrintTo(const LocalState& state, std::ostream* out) {
    *out << "files " << state.files.join(", ").toStdString() << "; registered "
         << state.registered.join(", ").toStdString() << "; rows " << state.rows.join(", ").toStdString()
         << "; portal row " << state.portalRow.toStdString() << "; colours " << state.colours.join(", ").toStdString();
  }
};

// One change the store makes to a workspace library; the text it leaves for the window.
struct StoreChange {
  const char* name;
  const char* route;
  // Returns whether the change was made and hands out its message. Some operations fill an error
  // argument and others leave the text in LastMutationError; this signature lets one loop run
  // both.
  std::function<bool(QString& error)> run;
  QString withoutRecord;  // the refusal of a 200 that lacks the created record; empty: none read
};

}  // namespace

// Signed in to the demo workspace, a fresh library folder registered by the store, and the
// library lists' broadcasts written down.
class WorkspaceLibrariesEndToEndTest : public PortalTest {
protected:
  // The broadcasts are set before the sign-in, so nothing the sign-in sets off goes unrecorded.
  // The two callbacks hold a pointer to this fixture and write into its list.
  void SetUp() override {
    PortalTest::SetUp();
    SpotColorLibrary::Init();
    SpotColorLibrary::ListBroadcasts lists;
    lists.ReleasePortalLibrary = [this](const QString& id, bool) { told << "release " + id; };
    lists.PortalLibraryContentChanged = [this](const QString& id, const SpotColorLibrary*) { told << "content " + id; };
    SpotColorLibrary::setListBroadcasts(lists);
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
  }
  // The refresh has to end before the base class takes down what it works with. The check is an
  // EXPECT because a fatal one would return here and skip the base TearDown.
  void TearDown() override {
    EXPECT_TRUE(refreshFinishes());
    PortalTest::TearDown();
  }

  // A workspace library made on the stand-in and bound to its local file, holding `red` when
  // given; nothing told yet.
  std::shared_ptr<SpotColorLibrary> workspaceLibrary(const QString& name, const std::shared_ptr<CMLab>& red = {}) {
    // May return null after a failed check, since a function that returns a value cannot use
    // ASSERT. Callers therefore assert on the result before they use it.
    QString error;
    auto made = SpotColorLibrary::CreateWorkspaceLibrary(portalState(), name, error);
    EXPECT_TRUE(made && made->Live()) << error.toStdString();
    if (made && red) {
      EXPECT_TRUE(made->addColor(red)) << made->LastMutationError.toStdString();
    }
    // Adding the colour already broadcasts a content change. Clearing it here lets a test read the
    // list as the effect of its own steps alone.
    told.clear();
    return made;
  }

  // The file is named after the name the library was created with. Renaming does not move it, so
  // "Studio inks.vexo" goes on to hold a library displayed as "Winter inks".
  static QString fileOf(const QString& name) { return QDir(SpotColorLibrary::LibraryFolder()).filePath(name + ".vexo"); }

  // Takes the folder, the registry and the memory from the running program but the rows from the
  // file itself, so a change that reached only one of them shows up as a difference.
  static LocalState local(const SpotColorLibrary& library, const QString& file) {
    LocalState state;
    state.files = QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files);
    for (const QString& registered : SpotColorLibrary::ListLibraries(false))
      state.registered << QFileInfo(registered).fileName() + ": " + SpotColorLibrary::DisplayNameForFile(registered);
    for (const auto& colour : library.Colors) state.colours << colour->GUID + " " + colour->name;
    // After a deletion, or before a creation, there is no file to open. The rows and the portal
    // row then stay empty, which is what a comparison expects of a missing library.
    if (!QFile::exists(file)) return state;
    // A connection of its own, apart from the library's, so it reads what was committed to the
    // file and not what the library's connection still holds open.
    Sqlite::Connection db(file, LibraryFiles::cipherKey(), Sqlite::Connection::OpenMode::OpenExisting);
    // Ordering by rowid keeps the list stable between two snapshots; without an order SQLite may
    // return the rows in any sequence.
    Sqlite::Statement rows = db.prepare("select id, name from colors order by rowid");
    while (rows.step()) state.rows << rows.columnText(0) + " " + rows.columnText(1);
    Sqlite::Statement row = db.prepare("select library_id, workspace_id, display_name, managed, can_modify, revision from portal");
    if (row.step()) {
      QStringList columns;
      // The six columns follow the order of the select, and a test joins its expected values in
      // that same order with single spaces. A library without a row leaves the text empty.
      for (int column = 0; column < 6; ++column) columns << row.columnText(column);
      state.portalRow = columns.join(' ');
    }
    return state;
  }

  QJsonArray portalLibraries() { return mPortal->store().libraries(mDemo.workspaceID, PortalStandIn::kColorLibraries); }
  QJsonObject portalLibrary(const QString& id) {
    // An identifier the portal does not hold gives an empty object, whose fields read as empty
    // strings or 0.
    for (const auto& entry : portalLibraries())
      if (entry.toObject().value("library_id").toString() == id) return entry.toObject();
    return {};
  }
  QJsonArray portalColours(const QString& libraryID) { return mPortal->store().colors(mDemo.workspaceID, libraryID); }
  // The names in the client's held colour-library list, joined by commas.
  std::string heldLibraryNames() {
    QStringList names;
    const auto held = QVDPortal::WorkspaceColorLibrariesResponse(portalClient()).value_or(QJsonObject());
    for (const auto& entry : held.value("libraries").toArray()) names << entry.toObject().value("display_name").toString();
    return names.join(", ").toStdString();
  }
  // The methods of the changes the stand-in received, joined by spaces.
  std::string changesSent() const {
    QStringList sent;
    // Reading requests are left out, because a background refresh may add them at any moment. A
    // creation that is taken back reads "POST DELETE".
    for (const auto& request : mPortal->requests())
      if (request.method != "GET" && request.path.contains("/qvd-api/")) sent << QString::fromLatin1(request.method);
    return sent.join(' ').toStdString();
  }

  // Makes the next writes to the library's file fail, as a full disk would.
  static void failWrites(SpotColorLibrary& library) { library.db->exec("pragma query_only = 1"); }

  // The broadcasts in the order they came, as "release <id>" or "content <id>".
  QStringList told;
};

TEST_F(WorkspaceLibrariesEndToEndTest, ALibraryAndItsColoursChangeOnThePortalFirstThenInTheLocalCopy) {
  QString error = "stale";
  auto library = SpotColorLibrary::CreateWorkspaceLibrary(portalState(), "Studio inks", error);
  ASSERT_TRUE(library && library->Live()) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  const QString id = library->PortalLibraryID, file = fileOf("Studio inks");
  const QJsonObject created = portalLibrary(id);
  ASSERT_EQ(created.value("display_name").toString(), "Studio inks");
  // The revision is the portal's time of change followed by "-c" and, here, 0 for a library
  // without colours.
  const QString revision = created.value("updated_at").toString() + "-c0";
  // Guards the line above: a missing time would leave just "-c0", and the comparison of the portal
  // row could then pass with nothing in it.
  ASSERT_NE(revision, "-c0");
  EXPECT_EQ(library->file(), file);
  // In the portal row the 0 says not managed and the 1 says that it can be modified. The two empty
  // braces are the colour rows and the colours in memory.
  EXPECT_EQ(local(*library, file),
            (LocalState{{"Studio inks.vexo"}, {"Studio inks.vexo: Studio inks"}, {},
                        QStringList({id, mDemo.workspaceID, "Studio inks", "0", "1", revision}).join(' '), {}}));
  EXPECT_EQ(SpotColorLibrary::RegisteredPortalLibraryFile(id), file);
  EXPECT_EQ(heldLibraryNames(), "Studio inks");
  EXPECT_TRUE(told.isEmpty()) << "the window announces a new library itself";

  auto red = lab(" Red ");
  // The spaces around the name are dropped on the way. The object passed in also takes over the
  // portal's colour identifier as its GUID, which the later rename, update and deletion rely on.
  ASSERT_TRUE(library->addColor(red)) << library->LastMutationError.toStdString();
  ASSERT_EQ(portalColours(id).size(), 1);
  const QJsonObject saved = portalColours(id)[0].toObject();
  EXPECT_EQ(saved.value("display_name").toString(), "Red");
  EXPECT_EQ(saved.value("l_value").toDouble(), 48);
  EXPECT_EQ(red->GUID, saved.value("color_id").toString());
  EXPECT_EQ(library->lastAddedColorName, "Red");
  EXPECT_EQ(local(*library, file).rows, QStringList{red->GUID + " Red"});
  EXPECT_EQ(local(*library, file).colours, QStringList{red->GUID + " Red"});
  EXPECT_EQ(portalLibrary(id).value("color_count").toInt(), 1);

  ASSERT_TRUE(library->RenameColor(red, "Crimson")) << library->LastMutationError.toStdString();
  EXPECT_EQ(portalColours(id)[0].toObject().value("display_name").toString(), "Crimson");
  EXPECT_EQ(local(*library, file).rows, QStringList{red->GUID + " Crimson"});

  // Here the object is edited first and then confirmed, unlike RenameColor, which is handed the
  // new name. Both must end with the portal and the file in agreement.
  red->name = "Scarlet";
  ASSERT_TRUE(library->UpdateColorConfirmed(red)) << library->LastMutationError.toStdString();
  EXPECT_EQ(portalColours(id)[0].toObject().value("display_name").toString(), "Scarlet");
  EXPECT_EQ(local(*library, file).rows, QStringList{red->GUID + " Scarlet"});

  // The portal keeps no measurement changes: refused before anything is sent.
  const std::string sent = changesSent();
  // Only L differs from what the portal holds, 50 against 48, so the refusal can come from nothing
  // but the measurement.
  red->setL(50);
  EXPECT_FALSE(library->UpdateColorConfirmed(red));
  EXPECT_EQ(library->LastMutationError.toStdString(),
            "This portal currently supports renaming an existing color, but not changing its measurement data or notes.");
  EXPECT_EQ(changesSent(), sent);
  // Sets the measurement back to what the portal holds before the next step uses the same colour.
  red->setL(48);

  ASSERT_TRUE(library->DeleteColor(red)) << library->LastMutationError.toStdString();
  EXPECT_TRUE(portalColours(id).isEmpty());
  EXPECT_TRUE(local(*library, file).rows.isEmpty());
  EXPECT_TRUE(library->Colors.isEmpty());
  // Four broadcasts: the addition, the rename, the update and the deletion. The refused update in
  // between adds none.
  EXPECT_EQ(told, QStringList(4, "content " + id)) << "once for each change of a colour, after the local step";

  told.clear();
  ASSERT_TRUE(library->RenameConfirmed(" Winter inks ")) << library->LastMutationError.toStdString();
  EXPECT_EQ(portalLibrary(id).value("display_name").toString(), "Winter inks");
  // The rename changes the display name in the registry and in the portal row. The file name
  // stays, and so does the revision stored when the library was created.
  EXPECT_EQ(local(*library, file),
            (LocalState{{"Studio inks.vexo"}, {"Studio inks.vexo: Winter inks"}, {},
                        QStringList({id, mDemo.workspaceID, "Winter inks", "0", "1", revision}).join(' '), {}}));
  ASSERT_TRUE(refreshFinishes());
  EXPECT_EQ(heldLibraryNames(), "Winter inks");

  // An earlier revision's file in the portal cache goes with the library.
  ASSERT_TRUE(portalState().Cache()->MakeManagedLibraryFolder(id));
  // Only the path is asked for here. The next line makes an empty file there, closed again as soon
  // as the temporary QFile goes at the end of that statement.
  const QString older = portalState().Cache()->ManagedLibraryGeneratedFile(id, "2020-01-01T00:00:00Z-c0");
  ASSERT_TRUE(QFile(older).open(QIODevice::WriteOnly));
  ASSERT_TRUE(library->DeleteConfirmed()) << library->LastMutationError.toStdString();
  EXPECT_FALSE(QFile::exists(older));
  EXPECT_TRUE(library->LastMutationError.isEmpty());
  EXPECT_TRUE(portalLibraries().isEmpty());
  EXPECT_FALSE(QFile::exists(file));
  // The list was cleared before the rename, so this also shows that renaming a library broadcasts
  // nothing and deleting it broadcasts one release.
  EXPECT_EQ(told, QStringList{"release " + id});
  // The content sync that followed the rename built the library's file in the portal cache; the
  // sync after the deletion takes it out of the lists again.
  ASSERT_TRUE(refreshFinishes());
  EXPECT_TRUE(SpotColorLibrary::ListLibraries(false).isEmpty()) << SpotColorLibrary::ListLibraries(false).join(", ").toStdString();
  EXPECT_EQ(heldLibraryNames(), "");
}

// Every failure but a lost answer (AChangeWhoseAnswerWasLost... below), after which the portal may
// have made the change.
TEST_F(WorkspaceLibrariesEndToEndTest, WhateverThePortalFailsWithNothingLocalChangesAndTheMessageSaysWhy) {
  setRequestTimeout(300);
  auto red = lab("Red");
  auto library = workspaceLibrary("Studio inks", red);
  ASSERT_TRUE(library);
  const QString id = library->PortalLibraryID, file = library->file();
  // The change is an argument of this call, so it has run by the time the body reads
  // LastMutationError. Reading the message in the same expression as the change would not fix that
  // order.
  const auto lastError = [&](bool done, QString& error) {
    error = library->LastMutationError;
    return done;
  };
  const QList<StoreChange> changes = {
      {"create a library", PortalStandIn::kColorLibrariesPost,
       [this](QString& e) { return SpotColorLibrary::CreateWorkspaceLibrary(portalState(), "Seasonal", e) != nullptr; },
       "The portal did not return the created workspace library."},
      {"rename the library", PortalStandIn::kColorLibrariesPatch,
       [&](QString& e) { return lastError(library->RenameConfirmed("Winter inks"), e); }, {}},
      {"delete the library", PortalStandIn::kColorLibrariesDelete,
       [&](QString& e) { return lastError(library->DeleteConfirmed(), e); }, {}},
      {"add a colour", PortalStandIn::kColorsPost, [&](QString& e) { return lastError(library->addColor(lab("Blue")), e); },
       "The portal did not return the saved workspace color."},
      {"rename a colour", PortalStandIn::kColorsPatch,
       [&](QString& e) { return lastError(library->RenameColor(red, "Crimson"), e); }, {}},
      {"update a colour",
       PortalStandIn::kColorsPatch,
       [&](QString& e) {
         // Edits a copy, so that a refused update cannot be confused with the test's own edit:
         // `red` must still be named "Red" at the end.
         auto edited = red->Copy();
         edited->name = "Scarlet";
         return lastError(library->UpdateColorConfirmed(edited), e);
       },
       {}},
      {"delete a colour", PortalStandIn::kColorsDelete, [&](QString& e) { return lastError(library->DeleteColor(red), e); }, {}},
  };
  // Each row sets up one kind of failure for the route it is given. Withdrawing the right needs no
  // route, because it holds for all changes alike.
  const struct {
    const char* what;
    std::function<void(const char* route)> arrange;
    QString message;  // empty: the change's refusal of an answer without its record
  } faults[] = {
      {"no right to change the libraries", [&](const char*) { setLibraryRight(false); },
       "You may not change the libraries of this workspace."},
      {"server error", [&](const char* route) { mPortal->setFault(route, Fault()); }, "The portal request failed."},
      {"200 without the record", [&](const char* route) { mPortal->setFault(route, {Fault::Kind::EmptyObject}); }, {}},
  };
  // Taken once, before the loops, and compared after every pair. A trace left by one pair would
  // therefore fail the later ones as well.
  const LocalState before = local(*library, file);
  const QJsonArray libraries = portalLibraries(), colours = portalColours(id);
  for (const auto& fault : faults) {
    for (const StoreChange& change : changes) {
      // Renaming and deleting read no record from the answer, so an empty 200 is no failure to
      // them and would really change the library. Leaving out those five pairs makes 16 of the 21
      // run.
      if (fault.message.isEmpty() && change.withoutRecord.isEmpty()) continue;
      SCOPED_TRACE(std::string(change.name) + ", " + fault.what);
      fault.arrange(change.route);
      QString error;
      EXPECT_FALSE(change.run(error));
      EXPECT_EQ(error.toStdString(), (fault.message.isEmpty() ? change.withoutRecord : fault.message).toStdString());
      EXPECT_EQ(local(*library, file), before);
      EXPECT_EQ(portalLibraries(), libraries);
      EXPECT_EQ(portalColours(id), colours);
      EXPECT_TRUE(told.isEmpty());
      // Both kinds of arrangement are undone whichever was used, so the next change meets only its
      // own fault.
      mPortal->clearFaults();
      setLibraryRight(true);
    }
  }
  // Neither "Seasonal" nor "Winter inks" may have slipped into the held list through one of the
  // refused changes.
  EXPECT_EQ(heldLibraryNames(), "Studio inks");
  EXPECT_EQ(red->name, "Red");
}

TEST_F(WorkspaceLibrariesEndToEndTest, ALibraryWhoseLocalCopyCannotBeMadeIsTakenOffThePortalAgain) {
  const QString cannotBeMade = "The workspace library was not created because its local cache could not be prepared.";
  const struct {
    const char* what;
    std::function<void()> arrange;
    QString message;
    bool undoneOnThePortal;
  } cases[] = {
      {"the library folder is gone", [] { ASSERT_TRUE(removeTestFolder(SpotColorLibrary::LibraryFolder())); },
       cannotBeMade, true},
      {"a file of that name is no library",
       [] {
         // The file is 4096 bytes of 'x', which SQLite cannot read as a database. It is closed
         // when the lambda ends, before the library is created over its name.
         QFile stray(fileOf("Seasonal"));
         ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
         stray.write(QByteArray(4096, 'x'));
       },
       "The workspace library identity could not be stored locally.", true},
      {"the portal refuses taking it off again: the next synchronisation brings it down",
       [this] {
         // Two failures at once: the local copy cannot be made, and the DELETE meant to take the
         // library back is refused too, so it stays on the portal.
         ASSERT_TRUE(removeTestFolder(SpotColorLibrary::LibraryFolder()));
         mPortal->setFault(PortalStandIn::kColorLibrariesDelete, Fault());
       },
       cannotBeMade, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SpotColorLibrary::Init();  // the folder made again
    c.arrange();
    // Listed after the row has been arranged, so the stray file counts as already there and must
    // survive. A folder that is gone lists as empty both times.
    const QStringList files = QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files);
    mPortal->clearRequests();
    QString error;
    EXPECT_EQ(SpotColorLibrary::CreateWorkspaceLibrary(portalState(), "Seasonal", error), nullptr);
    EXPECT_EQ(error.toStdString(), c.message.toStdString());
    // The DELETE is sent in the third row as well, where the portal refuses it.
    EXPECT_EQ(changesSent(), "POST DELETE");
    EXPECT_EQ(portalLibraries().size(), c.undoneOnThePortal ? 0 : 1);
    EXPECT_EQ(QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files), files) << "an earlier file is kept";
    EXPECT_TRUE(SpotColorLibrary::ListLibraries(false).isEmpty());
    // The held list follows the portal and not the local failure: a library that could not be
    // taken back is still shown there.
    EXPECT_EQ(heldLibraryNames(), c.undoneOnThePortal ? "" : "Seasonal");
    ASSERT_TRUE(refreshFinishes());
    mPortal->clearFaults();
    // The third row leaves "Seasonal" on the portal, so the store is emptied to let a row count
    // from nothing.
    mPortal->store().setLibraries(mDemo.workspaceID, PortalStandIn::kColorLibraries, {});
  }
  EXPECT_TRUE(told.isEmpty());
}

TEST_F(WorkspaceLibrariesEndToEndTest, AColourTheLocalCopyCannotTakeAfterThePortalDidIsUndoneThereOrLeftToTheSync) {
  const struct {
    const char* what;
    std::function<bool(SpotColorLibrary&, const std::shared_ptr<CMLab>& red)> run;
    // When set, deleting a colour fails on the portal, and deleting is how an added colour is
    // taken back.
    bool portalRefusesUndo;
    QString message;
    QStringList portalNames;  // the colours on the portal afterwards
  } cases[] = {
      {"added, then taken off the portal again",
       [](SpotColorLibrary& library, const auto&) { return library.addColor(lab("Blue")); }, false,
       "The color could not be added to the local library cache.", {"Red"}},
      {"added, and the portal refuses taking it off",
       [](SpotColorLibrary& library, const auto&) { return library.addColor(lab("Blue")); }, true,
       "The color was saved to the portal, but the local cache could not be updated. It will be recovered by "
       "synchronization.",
       {"Red", "Blue"}},
      {"deleted", [](SpotColorLibrary& library, const auto& red) { return library.DeleteColor(red); },
       false,
       "The color was removed from the portal, but the local cache could not be updated. Synchronization will "
       "refresh it.",
       {}},
      {"renamed through an update",
       [](SpotColorLibrary& library, const auto& red) {
         // The copy still stands for the same portal colour: the portal ends with "Scarlet" in
         // place of "Red", not with both.
         auto edited = red->Copy();
         edited->name = "Scarlet";
         return library.UpdateColorConfirmed(edited);
       },
       false,
       "The color was updated on the portal, but the local cache could not be updated. Synchronization will "
       "refresh it.",
       {"Scarlet"}},
      {"renamed", [](SpotColorLibrary& library, const auto& red) { return library.RenameColor(red, "Crimson"); },
       false, "", {"Crimson"}},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto red = lab("Red");
    auto library = workspaceLibrary(QString("Studio inks %1").arg(++made), red);
    ASSERT_TRUE(library);
    // Whatever the creation set off has to be over, or the check for a running refresh further
    // down could be met by that one and not by the failed change.
    ASSERT_TRUE(refreshFinishes());
    if (c.portalRefusesUndo) mPortal->setFault(PortalStandIn::kColorsDelete, Fault());
    failWrites(*library);
    EXPECT_FALSE(c.run(*library, red));
    EXPECT_EQ(library->LastMutationError.toStdString(), c.message.toStdString());
    QStringList names;
    for (const auto& colour : portalColours(library->PortalLibraryID)) names << colour.toObject().value("display_name").toString();
    EXPECT_EQ(names, c.portalNames);
    // Whatever the portal now holds, the file keeps its single row "Red", and the list in memory
    // keeps its one colour with it.
    EXPECT_EQ(local(*library, library->file()).rows, QStringList{red->GUID + " Red"});
    EXPECT_EQ(library->Colors.size(), 1);
    EXPECT_TRUE(told.isEmpty()) << "no list is told of a change the local copy did not take";
    EXPECT_TRUE(refreshRunning() || c.message.isEmpty()) << "the synchronisation is asked to repair the local copy";
    ASSERT_TRUE(refreshFinishes());
    mPortal->clearFaults();
  }
}

// A change the portal took while its answer never came (stalled past the time-out, then
// answering once the client had given up): the user is told that it may have been made, the
// change is made once on the portal whatever the user tries meanwhile, and the sync after it
// shows on this computer what the portal holds.
TEST_F(WorkspaceLibrariesEndToEndTest, AChangeWhoseAnswerWasLostIsMadeOnceAndTheNextSyncShowsIt) {
  const QString mayHaveBeenMade =
      "The portal did not answer in time, so the change may have been made there all the same. The library will "
      "show what the portal holds after the next synchronization: look at it once the title bar says \"Data "
       "synchronized\", and make the change again only if it is missing.";
  struct Change {
    const char* name;
    const char* route;
    std::function<bool(SpotColorLibrary&, const std::shared_ptr<CMLab>& red, QString& error)> run;
    QStringList libraries;  // on the portal and listed here afterwards, "<name>: <colours>"
  };
  // The change has run before the body starts, so the message read here is the one it left behind.
  const auto lastError = [](SpotColorLibrary& library, bool done, QString& error) {
    error = library.LastMutationError;
    return done;
  };
  const QList<Change> changes = {
      {"create a library", PortalStandIn::kColorLibrariesPost,
       [this](SpotColorLibrary&, const auto&, QString& e) {
         return SpotColorLibrary::CreateWorkspaceLibrary(portalState(), "Seasonal", e) != nullptr;
       },
       {"Seasonal: ", "Studio inks: Red"}},
      {"rename the library", PortalStandIn::kColorLibrariesPatch,
       [&](SpotColorLibrary& l, const auto&, QString& e) { return lastError(l, l.RenameConfirmed("Winter inks"), e); },
       {"Winter inks: Red"}},
      {"delete the library", PortalStandIn::kColorLibrariesDelete,
       [&](SpotColorLibrary& l, const auto&, QString& e) { return lastError(l, l.DeleteConfirmed(), e); }, {}},
      {"add a colour", PortalStandIn::kColorsPost,
       [&](SpotColorLibrary& l, const auto&, QString& e) { return lastError(l, l.addColor(lab("Blue")), e); },
       {"Studio inks: Red, Blue"}},
      {"rename a colour", PortalStandIn::kColorsPatch,
       [&](SpotColorLibrary& l, const auto& red, QString& e) { return lastError(l, l.RenameColor(red, "Crimson"), e); },
       {"Studio inks: Crimson"}},
      {"delete a colour", PortalStandIn::kColorsDelete,
       [&](SpotColorLibrary& l, const auto& red, QString& e) { return lastError(l, l.DeleteColor(red), e); },
       {"Studio inks: "}},
  };
  // What the portal holds, and what this computer lists, in the same form.
  const auto onThePortal = [this] {
    QStringList held;
    for (const auto& entry : portalLibraries()) {
      QStringList names;
      for (const auto& colour : portalColours(entry.toObject().value("library_id").toString()))
        names << colour.toObject().value("display_name").toString();
      held << entry.toObject().value("display_name").toString() + ": " + names.join(", ");
    }
    held.sort();
    return held;
  };
  const auto listedHere = [] {
    QStringList listed;
    // Opens every registered file as a new object, so the names come from what the sync stored and
    // not from the library the test still has in hand.
    for (const QString& file : SpotColorLibrary::RegisteredPortalLibraries()) {
      SpotColorLibrary library(file, false);
      QStringList names;
      for (const auto& colour : library.Colors) names << colour->name;
      listed << library.DisplayName() + ": " + names.join(", ");
      library.disconnect();
    }
    listed.sort();
    return listed;
  };
  // Six changes in two passes make 12 rows: first the sync alone settles the change, then the user
  // tries again as well.
  for (const bool triedAgain : {false, true}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.name) + (triedAgain ? ", tried again meanwhile" : ", left to the sync"));
      // The row before's libraries are deleted, then go from this computer with the sync.
      for (const auto& entry : portalLibraries()) {
        // Deleted through the portal client and not in the store, so this also ends with no answer
        // outstanding from a deletion the test made itself.
        QString error;
        ASSERT_TRUE(portalState().DeleteWorkspaceLibrary(
            mDemo.workspaceID, entry.toObject().value("library_id").toString(), error))
            << error.toStdString();
      }
      ASSERT_TRUE(refreshFinishes());
      ASSERT_EQ(listedHere(), QStringList());
      // Each row makes "Studio inks" under the same file name, so the folder has to be empty
      // first.
      for (const QString& file : QDir(SpotColorLibrary::LibraryFolder()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::remove(QDir(SpotColorLibrary::LibraryFolder()).filePath(file)));
      auto red = lab("Red");
      auto library = workspaceLibrary("Studio inks", red);
      ASSERT_TRUE(library);
      ASSERT_TRUE(refreshFinishes());
      // Shortened only now, so that setting up the library had the normal time. It goes back to
      // 2000 below, before the further requests and the next row's deletions.
      setRequestTimeout(300);
      mPortal->setFault(change.route, {Fault::Kind::Stall});
      QString error;
      EXPECT_FALSE(change.run(*library, red, error));
      EXPECT_EQ(error.toStdString(), mayHaveBeenMade.toStdString());
      EXPECT_TRUE(refreshRunning()) << "the sync is asked to show what the portal holds";
      if (triedAgain) {
        // A second try while the portal is still silent must fail with the same message, not
        // report success.
        EXPECT_FALSE(change.run(*library, red, error));
        EXPECT_EQ(error.toStdString(), mayHaveBeenMade.toStdString());
      }
      // This sync ends before the portal carries out the change, so it cannot show it yet. That is
      // why another one is started further down.
      ASSERT_TRUE(refreshFinishes());
      mPortal->answerStalled();  // the portal makes what it was asked, its answers going nowhere
      setRequestTimeout(2000);
      if (triedAgain) {
        // Now that the portal has made the change, trying again must succeed without making it
        // twice. Even a deletion counts as done although the library or colour is already gone.
        EXPECT_TRUE(change.run(*library, red, error)) << error.toStdString();
      }
      // A repeated creation would show as a second "Seasonal: " and a repeated addition as "Red,
      // Blue, Blue".
      EXPECT_EQ(onThePortal(), change.libraries) << "made once";
      portalState().BeginBackgroundRefresh();
      ASSERT_TRUE(refreshFinishes());
      EXPECT_EQ(listedHere(), change.libraries);
      // The test lets go of its own library before the next row removes the files in the folder.
      library->disconnect();
    }
  }
}
