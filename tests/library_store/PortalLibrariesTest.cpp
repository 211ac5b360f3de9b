// Libraries backed by the portal, with the portal's calls answered by a scripted fake: the
// portal is changed first, the local copy second, the library lists last.
#include <QFile>
#include <QJsonArray>

#include "LibraryStoreFixture.h"
#include "portal_state/QVDWorkspace.h"

namespace {

// Records every portal call and gives the answers the test scripts.
struct FakePortal {
  // Each entry is the hook's name and its arguments joined by single spaces, and the tests compare
  // whole strings. A padded argument therefore shows: renaming to " Renamed " records two spaces
  // before the name.
  QStringList calls;
  bool canModify = true;
  // An empty optional plays the refusal. The default display name differs from the names the tests
  // ask for, so a check can tell the portal's name from the requested one: asking for "Studio
  // inks" gives a library shown as "Portal name".
  std::optional<QJsonObject> createdLibrary = QJsonObject{{"library_id", "lib-new"}, {"display_name", "Portal name"}};
  bool libraryDeleteSucceeds = true;
  bool libraryRenameSucceeds = true;
  // The default answer carries an id but no display name, so a saved colour keeps the name it came
  // with and "Red" is stored as "portal-colour-1 Red".
  std::optional<QJsonObject> savedColour = QJsonObject{{"color_id", "portal-colour-1"}};
  bool colourDeleteSucceeds = true;
  bool colourRenameSucceeds = true;
  QString refusal = "The portal said no.";

  // The hooks keep a pointer to this object and read its fields when they are called. A test can
  // thus change an answer after installing, but the fake has to stay at the same address for as
  // long as the state may call it.
  void install(QVDPortal::PortalState& state) {
    QVDPortal::WorkspaceLibraryCalls hooks;
    // The rights depend on the workspace as well as the flag, so selecting "ws-2" is refused even
    // while canModify is true. The question is not recorded, which lets a test expect an empty
    // call list although the rights were asked for.
    hooks.CanModifyWorkspaceLibraries = [this](const QString& workspace) { return workspace == "ws-1" && canModify; };
    hooks.CreateWorkspaceLibrary = [this](const QString& name, QString& error) {
      // The call is recorded before the answer is chosen, so refused calls appear in the list too.
      // The other recording hooks with an answer do the same.
      calls << "CreateWorkspaceLibrary " + name;
      // The error text is written on refusal and left untouched on success, so clearing an older
      // message is up to the store.
      if (!createdLibrary) error = refusal;
      return createdLibrary;
    };
    hooks.DeleteWorkspaceLibrary = [this](const QString& workspace, const QString& library, QString& error) {
      calls << "DeleteWorkspaceLibrary " + workspace + " " + library;
      if (!libraryDeleteSucceeds) error = refusal;
      return libraryDeleteSucceeds;
    };
    hooks.RenameWorkspaceLibrary = [this](const QString& workspace, const QString& library, const QString& name,
                                          QString& error) {
      calls << "RenameWorkspaceLibrary " + workspace + " " + library + " " + name;
      if (!libraryRenameSucceeds) error = refusal;
      return libraryRenameSucceeds;
    };
    hooks.CreateWorkspaceColor = [this](const QString& workspace, const QString& library,
                                        const std::shared_ptr<const CMColor>& colour, QString& error) {
      calls << "CreateWorkspaceColor " + workspace + " " + library + " " + colour->name;
      if (!savedColour) error = refusal;
      return savedColour;
    };
    hooks.DeleteWorkspaceColor = [this](const QString& workspace, const QString& library, const QString& colour,
                                        QString& error) {
      calls << "DeleteWorkspaceColor " + workspace + " " + library + " " + colour;
      if (!colourDeleteSucceeds) error = refusal;
      return colourDeleteSucceeds;
    };
    hooks.RenameWorkspaceColor = [this](const QString& workspace, const QString& library, const QString& colour,
                                        const QString& name, QString& error) {
      calls << "RenameWorkspaceColor " + workspace + " " + library + " " + colour + " " + name;
      if (!colourRenameSucceeds) error = refusal;
      return colourRenameSucceeds;
    };
    // Nothing is refreshed here. The entry only lets a test see that the store asked for a
    // synchronisation after the portal and the local copy came apart.
    hooks.BeginBackgroundRefresh = [this] { calls << "BeginBackgroundRefresh"; };
    state.setWorkspaceLibraryCalls(hooks);
  }
};

class PortalLibrariesTest : public LibraryStoreTest {
protected:
  // The base class has to start the store first. The workspace, its selection and the fake's hooks
  // follow, so that each test begins with "ws-1" selected and its rights granted.
  void SetUp() override {
    LibraryStoreTest::SetUp();
    auto workspace = std::make_shared<QVDWorkspace>();
    workspace->ID = "ws-1";
    workspace->DisplayName = "Studio";
    portalState.setWorkspaces({workspace});
    portalState.setSelectedWorkspaceID("ws-1");
    portal.install(portalState);
    SpotColorLibrary::ListBroadcasts lists;
    lists.ReleasePortalLibrary = [this](const QString& library, bool tellPortal) {
      // The flag is recorded as a word, so a deletion reads "ReleasePortalLibrary lib-new false"
      // and the tests can check the argument as well as the call.
      told << QString("ReleasePortalLibrary %1 %2").arg(library, tellPortal ? "true" : "false");
      // The library is already gone from the lists when they are told.
      EXPECT_TRUE(SpotColorLibrary::RegisteredPortalLibraryFile(library).isEmpty());
    };
    lists.PortalLibraryContentChanged = [this](const QString& library, const SpotColorLibrary* source) {
      told << "PortalLibraryContentChanged " + library;
      // The rows are counted through a second connection, which sees only what has been committed.
      // A count of 1 after adding the first colour, or 0 after deleting it, shows that the file
      // was written before the lists were told. No count is taken when the source is null.
      if (source) toldRows << rowCount(source->db->file());
    };
    SpotColorLibrary::setListBroadcasts(lists);
  }

  // A workspace library created through the fake portal.
  std::shared_ptr<SpotColorLibrary> workspaceLibrary(const QString& name) {
    QString error;
    auto made = SpotColorLibrary::CreateWorkspaceLibrary(portalState, name, error);
    EXPECT_NE(made, nullptr) << error.toStdString();
    // Forgetting the creation call lets a test compare the list with only the calls it causes
    // itself.
    portal.calls.clear();
    return made;
  }
  // The library with one colour already saved on the portal and in the file.
  std::shared_ptr<SpotColorLibrary> withColour(std::shared_ptr<CMColor>& colour) {
    auto made = workspaceLibrary("Studio inks");
    colour = lab("Red", 40, 60, 30);
    // The library writes the portal's id into the object passed in, and the caller holds that same
    // object through the reference parameter. It can go straight into a later delete or rename,
    // which then names "portal-colour-1" to the portal.
    EXPECT_TRUE(made->addColor(colour));
    portal.calls.clear();
    // Adding the colour has already told the lists once, so both records are emptied along with
    // the calls.
    told.clear();
    toldRows.clear();
    return made;
  }
  static QStringList rowNames(const QString& file) {
    // A connection of its own reads the file, not the library's memory, and goes on working after
    // failWrites has blocked the library's connection.
    auto db = connect(file);
    Sqlite::Statement rows = db->prepare("select id, name from colors order by rowid");
    QStringList names;
    while (rows.step()) names << rows.columnText(0) + " " + rows.columnText(1);
    return names;
  }
  // Makes the next writes to the library's file fail, as a full disk or a lost file system would.
  static void failWrites(SpotColorLibrary& library) {
    library.db->exec("pragma query_only = 1");
  }

  FakePortal portal;
  QStringList told;
  QList<qint64> toldRows;  // the rows in the file when the lists were told
};

TEST_F(PortalLibrariesTest, CreatingAWorkspaceLibraryBindsANewLocalFileToThePortalLibrary) {
  // The padding in the answer tests the trimming: " lib-new " has to be kept as "lib-new", and "T1
  // " has to start the revision as "T1-c0".
  portal.createdLibrary = QJsonObject{{"library_id", " lib-new "}, {"display_name", " Studio inks "}, {"updated_at", "T1 "}};
  // The text left in the variable beforehand shows that a successful creation empties the error
  // instead of merely not setting it.
  QString error = "stale";
  auto made = SpotColorLibrary::CreateWorkspaceLibrary(portalState, "Inks", error);
  ASSERT_NE(made, nullptr) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(portal.calls, QStringList{"CreateWorkspaceLibrary Inks"});
  EXPECT_EQ(made->file(), fileOf("Inks"));
  EXPECT_EQ(made->PortalLibraryID, "lib-new");
  EXPECT_EQ(made->PortalWorkspaceID, "ws-1");
  EXPECT_EQ(made->DisplayName(), "Studio inks");
  // The revision begins with the trimmed updated_at. Where the answer has none, as for the second
  // library below, it begins with "unknown".
  EXPECT_EQ(made->PortalRevision, "T1-c0");
  EXPECT_FALSE(made->PortalManaged);
  EXPECT_TRUE(made->PortalCanModify);
  // The id is trimmed for the look-up too, so a padded one still finds the file.
  EXPECT_EQ(SpotColorLibrary::RegisteredPortalLibraryFile(" lib-new "), fileOf("Inks"));
  EXPECT_EQ(SpotColorLibrary::DisplayNameForFile(fileOf("Inks")), "Studio inks");
  EXPECT_TRUE(told.isEmpty());

  // With no display name in the answer the library takes the requested name, trimmed to "Plain".
  // The file name is built from the name as it was given, so its spaces stay in " Plain .vexo".
  portal.createdLibrary = QJsonObject{{"library_id", "lib-2"}};
  auto plain = SpotColorLibrary::CreateWorkspaceLibrary(portalState, " Plain ", error);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->DisplayName(), "Plain");
  EXPECT_EQ(plain->PortalRevision, "unknown-c0");
  EXPECT_EQ(plain->file(), fileOf(" Plain "));
}

// A portal state made later (as another test's or a restart's would be) is not the library's: a
// workspace library keeps to the state it was made in, for the rights and every change.
TEST_F(PortalLibrariesTest, AWorkspaceLibraryKeepsToTheStateItWasMadeInNotOneMadeLater) {
  // This state never gets any calls installed. A library that turned to it would be refused as
  // read-only, and nothing would be recorded by the fake.
  const QVDPortal::PortalState later;
  QString error;
  auto made = SpotColorLibrary::CreateWorkspaceLibrary(portalState, "Studio inks", error);
  ASSERT_NE(made, nullptr) << error.toStdString();
  EXPECT_TRUE(made->CanModify());
  EXPECT_TRUE(made->ChangeRefusal().isEmpty());
  EXPECT_TRUE(made->addColor(lab("Red"))) << made->LastMutationError.toStdString();
  EXPECT_TRUE(made->RenameConfirmed("Inks")) << made->LastMutationError.toStdString();
  // The creation is in this list because the test calls the store directly and not through
  // workspaceLibrary, which empties the record.
  EXPECT_EQ(portal.calls, QStringList({"CreateWorkspaceLibrary Studio inks", "CreateWorkspaceColor ws-1 lib-new Red",
                                       "RenameWorkspaceLibrary ws-1 lib-new Inks"}));
}

// Opened without a portal state, a workspace library is read-only as for nobody signed in and
// none of its changes reaches a portal; a state without the client's calls creates none.
TEST_F(PortalLibrariesTest, AWorkspaceLibraryOpenedWithoutAPortalStateReachesNoPortal) {
  std::shared_ptr<CMColor> red;
  const QString file = withColour(red)->file();
  // The third argument is left out, so this object has no portal state, although the file still
  // holds its portal identity.
  SpotColorLibrary made(file, false);
  ASSERT_TRUE(made.Live());
  // The test has to stop here if the colour was not loaded, because first() below may not be
  // called on an empty list.
  ASSERT_EQ(made.Colors.size(), 1);
  EXPECT_FALSE(made.CanModify());
  EXPECT_EQ(made.ChangeRefusal(), "This library is read-only for the signed-in account.");
  EXPECT_FALSE(made.RenameConfirmed("Inks"));
  EXPECT_EQ(made.LastMutationError, "This library is read-only for the signed-in account.");
  EXPECT_FALSE(made.DeleteColor(made.Colors.first()));
  EXPECT_EQ(made.LastMutationError, "This library is read-only for the signed-in account.");
  // No calls are installed on this state, so the question about rights cannot be answered with yes
  // and the creation stops at the permission message.
  QVDPortal::PortalState nobody;
  QString error;
  EXPECT_EQ(SpotColorLibrary::CreateWorkspaceLibrary(nobody, "New", error), nullptr);
  EXPECT_EQ(error, "You do not have permission to create libraries in the selected workspace.");
  EXPECT_TRUE(portal.calls.isEmpty());
  EXPECT_EQ(rowNames(file), QStringList{"portal-colour-1 Red"});
}

// Two states side by side, as two sessions: each library follows the one it was opened with,
// for its rights and for where its changes go, whichever was opened last.
TEST_F(PortalLibrariesTest, ALibraryFollowsThePortalStateItWasOpenedWith) {
  std::shared_ptr<CMColor> red;
  const QString file = withColour(red)->file();
  QVDPortal::PortalState other;
  FakePortal otherPortal;
  otherPortal.canModify = false;
  otherPortal.install(other);
  SpotColorLibrary mine(file, false, &portalState);
  // Both objects are open on the same file, so the differing rights can only come from the state
  // passed to each of them.
  SpotColorLibrary theirs(file, false, &other);
  EXPECT_TRUE(mine.CanModify());
  EXPECT_FALSE(theirs.CanModify());
  EXPECT_FALSE(theirs.DeleteColor(theirs.Colors.first()));
  ASSERT_TRUE(mine.RenameConfirmed("Inks")) << mine.LastMutationError.toStdString();
  EXPECT_EQ(portal.calls, QStringList{"RenameWorkspaceLibrary ws-1 lib-new Inks"});
  EXPECT_TRUE(otherPortal.calls.isEmpty());
}

TEST_F(PortalLibrariesTest, EachRefusalOfCreatingLeavesNothingBehind) {
  library("Taken");
  // One way for a creation to fail: arrange prepares the portal for it, and calls lists what
  // reaches the portal before the creation gives up.
  struct Case {
    std::function<void()> arrange;
    QString name;
    QString message;
    QStringList calls;
  };
  // The cases follow the order of the steps. A taken name, missing rights and a workspace without
  // rights stop before any call. A refusal or a blank id stops after the creation call, and with a
  // blank id there is nothing to delete by. For ".." the portal has already created the library
  // when the local file cannot be made, so it is deleted there again.
  const QList<Case> cases = {
      {[] {}, " taken ", "A library with that name already exists.", {}},
      {[this] { portal.canModify = false; }, "New", "You do not have permission to create libraries in the selected workspace.", {}},
      {[this] { portalState.setSelectedWorkspaceID("ws-2"); }, "New",
       "You do not have permission to create libraries in the selected workspace.", {}},
      {[this] { portal.createdLibrary.reset(); }, "New", "The portal said no.", {"CreateWorkspaceLibrary New"}},
      {[this] { portal.createdLibrary = QJsonObject{{"library_id", "  "}}; }, "New",
       "The portal did not return an ID for the created library.", {"CreateWorkspaceLibrary New"}},
      {[] {}, "..",
       "The workspace library was not created because its local cache could not be prepared.",
       {"CreateWorkspaceLibrary ..", "DeleteWorkspaceLibrary ws-1 lib-new"}},
  };
  for (const Case& c : cases) {
    // Replacing the whole fake puts every flag and answer back to its default and empties the
    // calls, so no case inherits the one before. The object keeps its address, which the hooks
    // rely on.
    portal = FakePortal();
    portal.install(portalState);
    // An earlier case selects "ws-2", which would make the later ones fail for want of rights.
    portalState.setSelectedWorkspaceID("ws-1");
    c.arrange();
    QString error;
    EXPECT_EQ(SpotColorLibrary::CreateWorkspaceLibrary(portalState, c.name, error), nullptr) << c.message.toStdString();
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(portal.calls, c.calls) << c.message.toStdString();
    // Both the registry and the folder are checked, since a failed creation could leave a list
    // entry without a file or a file without an entry.
    EXPECT_EQ(SpotColorLibrary::UserLibraries(), QStringList{fileOf("Taken")});
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"Taken.vexo"});
  }
}

TEST_F(PortalLibrariesTest, ALocalCopyThatCannotHoldItsIdentityIsUndoneButAnEarlierFileKept) {
  // A file of that name that no library shows: opened, but it cannot take the portal row.
  QFile stray(fileOf("Stray"));
  ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
  // These bytes are not a database, so the portal row cannot be written. The message differs from
  // the one for "..", where no local copy could be prepared at all.
  stray.write(QByteArray(4096, 'x'));
  stray.close();
  QString error;
  EXPECT_EQ(SpotColorLibrary::CreateWorkspaceLibrary(portalState, "Stray", error), nullptr);
  EXPECT_EQ(error, "The workspace library identity could not be stored locally.");
  EXPECT_EQ(portal.calls, QStringList({"CreateWorkspaceLibrary Stray", "DeleteWorkspaceLibrary ws-1 lib-new"}));
  // The undo deletes the library on the portal but not this file, which was there before the call
  // and may hold somebody's data.
  EXPECT_TRUE(QFile::exists(fileOf("Stray")));
  EXPECT_TRUE(SpotColorLibrary::ListLibraries(false).isEmpty());
}

TEST_F(PortalLibrariesTest, TheIdentityIsWrittenWholeAndOnlyWithBothIds) {
  auto made = library("Bound");
  // An id of nothing but spaces counts as missing. Either id missing refuses the whole write, and
  // the properties stay as empty as they were.
  EXPECT_FALSE(made->SetPortalMetadata("lib-1", "  ", "Name", false, true, "r1"));
  EXPECT_FALSE(made->SetPortalMetadata(" ", "ws-1", "Name", false, true, "r1"));
  EXPECT_TRUE(made->PortalLibraryID.isEmpty());
  ASSERT_TRUE(made->SetPortalMetadata(" lib-1 ", " ws-1 ", " Name ", true, false, " r1 "));
  // A second write replaces the row and does not add one, so the table still counts 1 and holds
  // the values of "Second".
  ASSERT_TRUE(made->SetPortalMetadata("lib-1", "ws-1", "Second", true, false, "r2"));
  EXPECT_EQ(rowCount(fileOf("Bound"), "portal"), 1);
  auto db = connect(fileOf("Bound"));
  Sqlite::Statement row = db->prepare("select library_id, display_name, managed, can_modify, revision from portal");
  ASSERT_TRUE(row.step());
  EXPECT_EQ(row.columnText(0), "lib-1");
  EXPECT_EQ(row.columnText(1), "Second");
  EXPECT_EQ(row.columnInt64(2), 1);
  EXPECT_EQ(row.columnInt64(3), 0);
  EXPECT_EQ(row.columnText(4), "r2");
  db.reset();

  // A failed write changes neither the file's row nor the properties.
  failWrites(*made);
  EXPECT_FALSE(made->SetPortalMetadata("lib-2", "ws-1", "Third", false, true, "r3"));
  EXPECT_EQ(made->PortalLibraryID, "lib-1");
  // A new object reads the row through its own connection, so this shows what the file holds and
  // not what the first object remembers.
  EXPECT_EQ(SpotColorLibrary(fileOf("Bound"), true).PortalDisplayName, "Second");
}

TEST_F(PortalLibrariesTest, AnInsertFailingAfterTheDeleteKeepsTheEarlierIdentity) {
  // A portal table that takes the first row but refuses the second.
  {
    auto db = std::make_unique<Sqlite::Connection>(fileOf("Guarded"), LibraryFiles::cipherKey(),
                                                   Sqlite::Connection::OpenMode::Create);
    // The check on revision accepts "r1" and fails the insert for "refused". A replacement that
    // deletes the old row and then inserts the new one is thereby broken off between its two
    // steps.
    db->exec("create table version (vers integer); insert into version values (3);"
             "create table colors (rowid integer primary key, id text, name text, data text, type integer);"
             "create table portal (library_id text, workspace_id text, display_name text, managed integer, "
             "can_modify integer, revision text check (revision <> 'refused'))");
  }
  SpotColorLibrary guarded(fileOf("Guarded"));
  ASSERT_TRUE(guarded.SetPortalMetadata("lib-1", "ws-1", "First", false, true, "r1"));
  // The first row can survive this only if the delete is rolled back together with the failed
  // insert. Were the delete committed by itself, the file would be left with no identity.
  EXPECT_FALSE(guarded.SetPortalMetadata("lib-2", "ws-1", "Second", false, true, "refused"));
  EXPECT_EQ(guarded.PortalLibraryID, "lib-1");
  SpotColorLibrary reread(fileOf("Guarded"), true);
  EXPECT_EQ(reread.PortalLibraryID, "lib-1");
  EXPECT_EQ(reread.DisplayName(), "First");
}

TEST_F(PortalLibrariesTest, OneRegisteredFileStandsForEachPortalLibrary) {
  auto older = library("Older");
  ASSERT_TRUE(older->SetPortalMetadata("lib-1", "ws-1", "Shared", false, true, "r1"));
  ASSERT_TRUE(SpotColorLibrary::RegisterPortalLibrary(older.get()));
  auto catalogue = library("Catalogue");
  ASSERT_TRUE(catalogue->SetPortalMetadata("cat-1", "ws-1", "Catalogue", true, false, "r1"));
  ASSERT_TRUE(SpotColorLibrary::RegisterPortalLibrary(catalogue.get()));
  library("Local");
  // "Local" is registered too but has no portal identity, so it is not in this list.
  EXPECT_EQ(SpotColorLibrary::RegisteredPortalLibraries(), QStringList({fileOf("Catalogue"), fileOf("Older")}));

  SpotColorLibrary newer(QDir(root()).filePath("portal-cache.vexo"));
  // The id differs from the older library's only in letter case and so means the same portal
  // library. Registering this file takes "Older" out of the lists but leaves it on disk.
  ASSERT_TRUE(newer.SetPortalMetadata("LIB-1", "ws-1", "Shared", false, true, "r2"));
  ASSERT_TRUE(SpotColorLibrary::RegisterPortalLibrary(&newer));
  EXPECT_EQ(SpotColorLibrary::RegisteredPortalLibraryFile("lib-1"), newer.file());
  EXPECT_FALSE(SpotColorLibrary::UserLibraries().contains(fileOf("Older")));
  EXPECT_TRUE(QFile::exists(fileOf("Older")));

  // A library without a portal id cannot stand for a portal library, so registering it as one is
  // refused, as it is for null.
  EXPECT_FALSE(SpotColorLibrary::RegisterPortalLibrary(SpotColorLibrary::GetLibrary("Local", true).get()));
  EXPECT_FALSE(SpotColorLibrary::RegisterPortalLibrary(nullptr));
  EXPECT_TRUE(SpotColorLibrary::RegisteredPortalLibraryFile("  ").isEmpty());
  EXPECT_TRUE(SpotColorLibrary::RegisteredPortalLibraryFile("lib-9").isEmpty());
}

TEST_F(PortalLibrariesTest, DeletingAWorkspaceLibraryGoesToThePortalFirst) {
  auto made = workspaceLibrary("Studio inks");
  portal.libraryDeleteSucceeds = false;
  EXPECT_FALSE(made->DeleteConfirmed());
  EXPECT_EQ(made->LastMutationError, "The portal said no.");
  EXPECT_EQ(SpotColorLibrary::UserLibraries(), QStringList{fileOf("Studio inks")});
  EXPECT_TRUE(QFile::exists(fileOf("Studio inks")));
  EXPECT_TRUE(told.isEmpty());
  // A refused deletion has to leave the library usable, with its file still open for writing.
  // Adding a colour tells the lists, which is why the record is emptied before the next deletion.
  EXPECT_TRUE(made->addColor(lab("Still open")));

  portal.libraryDeleteSucceeds = true;
  portal.calls.clear();
  told.clear();
  ASSERT_TRUE(made->DeleteConfirmed());
  EXPECT_TRUE(made->LastMutationError.isEmpty());
  EXPECT_EQ(portal.calls, QStringList{"DeleteWorkspaceLibrary ws-1 lib-new"});
  // The flag is false because the portal has by then deleted the library itself, as the single
  // call above shows.
  EXPECT_EQ(told, QStringList{"ReleasePortalLibrary lib-new false"});
  EXPECT_TRUE(SpotColorLibrary::ListLibraries(false).isEmpty());
  EXPECT_FALSE(QFile::exists(fileOf("Studio inks")));

  portal.canModify = false;
  auto readOnly = library("Read only");
  // The stored identity says the library cannot be modified and the fake denies the rights as
  // well. The deletion then has to stop before the portal is asked.
  ASSERT_TRUE(readOnly->SetPortalMetadata("lib-ro", "ws-1", "Read only", false, false, "r1"));
  portal.calls.clear();
  EXPECT_FALSE(readOnly->DeleteConfirmed());
  EXPECT_EQ(readOnly->LastMutationError, "This library is read-only for the signed-in account.");
  EXPECT_TRUE(portal.calls.isEmpty());
}

// A list that takes up the library again while the user confirms closes the object the window
// holds; a synchronisation may meanwhile have moved the library's cache to another file.
TEST_F(PortalLibrariesTest, ADeletionConfirmedOnALibraryClosedSinceDeletesItOnThePortalAndEveryCache) {
  auto made = workspaceLibrary("Studio inks");
  auto moved = library("Studio inks moved");
  ASSERT_TRUE(moved->SetPortalMetadata("lib-new", "ws-1", "Studio inks", false, true, "r2"));
  // Registering this copy makes it the file that stands for "lib-new", in place of the one the
  // first object was created with.
  ASSERT_TRUE(SpotColorLibrary::RegisterPortalLibrary(moved.get()));
  moved->disconnect();
  // Both objects are closed before the deletion, so it has to work from the ids the object still
  // remembers, without an open connection.
  made->disconnect();
  ASSERT_TRUE(made->DeleteConfirmed()) << made->LastMutationError.toStdString();
  EXPECT_EQ(portal.calls, QStringList{"DeleteWorkspaceLibrary ws-1 lib-new"});
  // Two files are removed but the lists are told once, since both were copies of one portal
  // library.
  EXPECT_EQ(told, QStringList{"ReleasePortalLibrary lib-new false"});
  EXPECT_FALSE(QFile::exists(fileOf("Studio inks")));
  EXPECT_FALSE(QFile::exists(fileOf("Studio inks moved")));
  EXPECT_TRUE(SpotColorLibrary::ListLibraries(false).isEmpty());
  // Gone, the object opens nothing again.
  EXPECT_FALSE(made->addColor(lab("Late")));
  // Adding a colour could open the database again and so make a new, empty file under the old
  // name. The deleted object has to refuse before that.
  EXPECT_FALSE(QFile::exists(fileOf("Studio inks")));
}

TEST_F(PortalLibrariesTest, RenamingAWorkspaceLibraryChangesItsDisplayNameAndKeepsItsFile) {
  auto made = workspaceLibrary("Studio inks");
  portal.libraryRenameSucceeds = false;
  EXPECT_FALSE(made->RenameConfirmed("Renamed"));
  EXPECT_EQ(made->LastMutationError, "The portal said no.");
  // This is the name from the portal's answer to the creation, not the requested "Studio inks".
  // The refused rename leaves it as it was.
  EXPECT_EQ(made->DisplayName(), "Portal name");

  portal.libraryRenameSucceeds = true;
  portal.calls.clear();
  ASSERT_TRUE(made->RenameConfirmed(" Renamed "));
  // The portal is sent the name as typed, spaces included, while the local copy stores it trimmed
  // as "Renamed".
  EXPECT_EQ(portal.calls, QStringList{"RenameWorkspaceLibrary ws-1 lib-new  Renamed "});
  EXPECT_EQ(made->file(), fileOf("Studio inks"));
  EXPECT_EQ(made->DisplayName(), "Renamed");
  // A rename leaves the stored revision alone. This is still the value from the creation, whose
  // answer had no updated_at.
  EXPECT_EQ(made->PortalRevision, "unknown-c0");
  EXPECT_EQ(SpotColorLibrary(fileOf("Studio inks"), true).DisplayName(), "Renamed");
  EXPECT_EQ(SpotColorLibrary::DisplayNameForFile(fileOf("Studio inks")), "Renamed");
}

TEST_F(PortalLibrariesTest, AColourIsSavedOnThePortalFirstUnderThePortalsIdAndName) {
  auto made = workspaceLibrary("Studio inks");
  portal.savedColour = QJsonObject{{"color_id", " c-1 "}, {"display_name", "Portal red"}};
  auto red = lab("Red");
  ASSERT_TRUE(made->addColor(red));
  EXPECT_EQ(portal.calls, QStringList{"CreateWorkspaceColor ws-1 lib-new Red"});
  // The portal's id and name are written, trimmed, into the caller's own object, so it and the row
  // in the file go by the same id.
  EXPECT_EQ(red->GUID, "c-1");
  EXPECT_EQ(red->name, "Portal red");
  EXPECT_EQ(made->lastAddedColorName, "Portal red");
  EXPECT_EQ(rowNames(made->db->file()), QStringList{"c-1 Portal red"});
  EXPECT_EQ(told, QStringList{"PortalLibraryContentChanged lib-new"});
  EXPECT_EQ(toldRows, QList<qint64>{1});

  // Refusals change nothing local and tell no list.
  told.clear();
  // The second answer has a name but no id. Without the id the colour could not later be renamed
  // or deleted on the portal, so it counts as a failure just like a refusal.
  for (const auto& [answer, message] : QList<QPair<std::optional<QJsonObject>, QString>>{
           {std::nullopt, "The portal said no."},
           {QJsonObject{{"display_name", "No id"}}, "The portal did not return an ID for the saved color."}}) {
    portal.savedColour = answer;
    EXPECT_FALSE(made->addColor(lab("Blue")));
    EXPECT_EQ(made->LastMutationError, message);
  }
  EXPECT_EQ(made->Colors.size(), 1);
  EXPECT_EQ(rowNames(made->db->file()).size(), 1);
  EXPECT_TRUE(told.isEmpty());
}

TEST_F(PortalLibrariesTest, AColourTheCacheCannotTakeIsTakenOffThePortalAgain) {
  auto made = workspaceLibrary("Studio inks");
  // The block comes after the library exists, because creating it has to write the file. From here
  // on the portal accepts the colour and only the local step fails.
  failWrites(*made);
  portal.savedColour = QJsonObject{{"color_id", "c-1"}};
  EXPECT_FALSE(made->addColor(lab("Red")));
  EXPECT_EQ(made->LastMutationError, "The color could not be added to the local library cache.");
  EXPECT_EQ(portal.calls, QStringList({"CreateWorkspaceColor ws-1 lib-new Red", "DeleteWorkspaceColor ws-1 lib-new c-1"}));

  portal.calls.clear();
  // Now the undo fails as well, so the colour stays on the portal without a local copy. Only then
  // is a background refresh asked for; after a successful undo both sides agree and none is
  // needed.
  portal.colourDeleteSucceeds = false;
  EXPECT_FALSE(made->addColor(lab("Red")));
  EXPECT_EQ(made->LastMutationError,
            "The color was saved to the portal, but the local cache could not be updated. It will be recovered by "
            "synchronization.");
  EXPECT_EQ(portal.calls, QStringList({"CreateWorkspaceColor ws-1 lib-new Red", "DeleteWorkspaceColor ws-1 lib-new c-1",
                                       "BeginBackgroundRefresh"}));
  EXPECT_TRUE(made->Colors.isEmpty());
  EXPECT_TRUE(told.isEmpty());
}

TEST_F(PortalLibrariesTest, DeletingAColourGoesToThePortalFirst) {
  std::shared_ptr<CMColor> red;
  auto made = withColour(red);
  portal.colourDeleteSucceeds = false;
  EXPECT_FALSE(made->DeleteColor(red));
  EXPECT_EQ(made->LastMutationError, "The portal said no.");
  EXPECT_EQ(made->Colors.size(), 1);
  EXPECT_EQ(rowNames(made->db->file()).size(), 1);

  portal.colourDeleteSucceeds = true;
  portal.calls.clear();
  failWrites(*made);
  EXPECT_FALSE(made->DeleteColor(red));
  EXPECT_EQ(made->LastMutationError,
            "The color was removed from the portal, but the local cache could not be updated. Synchronization will "
            "refresh it.");
  EXPECT_EQ(portal.calls, QStringList({"DeleteWorkspaceColor ws-1 lib-new portal-colour-1", "BeginBackgroundRefresh"}));
  // The colour stays in memory because its row is still in the file. Taking it out of the list
  // alone would make the two disagree.
  EXPECT_EQ(made->Colors.size(), 1);
  EXPECT_TRUE(told.isEmpty());

  made->db->exec("pragma query_only = 0");
  // With writes allowed again the same deletion can be repeated and completes, which shows that
  // the failed attempt left the object in working order.
  ASSERT_TRUE(made->DeleteColor(red));
  EXPECT_TRUE(made->Colors.isEmpty());
  EXPECT_TRUE(rowNames(made->db->file()).isEmpty());
  EXPECT_EQ(told, QStringList{"PortalLibraryContentChanged lib-new"});
  EXPECT_EQ(toldRows, QList<qint64>{0});
}

TEST_F(PortalLibrariesTest, RenamingAColourGoesToThePortalFirst) {
  std::shared_ptr<CMColor> red;
  auto made = withColour(red);
  portal.colourRenameSucceeds = false;
  EXPECT_FALSE(made->RenameColor(red, "Crimson"));
  EXPECT_EQ(made->LastMutationError, "The portal said no.");
  // The refused name must not reach the caller's object either, or it would show a name that
  // neither the portal nor the file has.
  EXPECT_EQ(red->name, "Red");
  EXPECT_EQ(rowNames(made->db->file()), QStringList{"portal-colour-1 Red"});

  portal.colourRenameSucceeds = true;
  portal.calls.clear();
  ASSERT_TRUE(made->RenameColor(red, "Crimson"));
  EXPECT_EQ(portal.calls, QStringList{"RenameWorkspaceColor ws-1 lib-new portal-colour-1 Crimson"});
  EXPECT_EQ(rowNames(made->db->file()), QStringList{"portal-colour-1 Crimson"});
  EXPECT_EQ(told, QStringList{"PortalLibraryContentChanged lib-new"});
}

TEST_F(PortalLibrariesTest, AnUpdateMayOnlyRenameAndSendsEveryChangeOfTheName) {
  std::shared_ptr<CMColor> red;
  auto made = withColour(red);
  auto redLab = std::dynamic_pointer_cast<CMLab>(red);

  // Letter case alone is still a rename the portal must hear of.
  redLab->name = "RED";
  // The call is given only the changed colour, so the old name "Red" has to come from what the
  // library has stored. Comparing without letter case would miss this rename.
  ASSERT_TRUE(made->UpdateColorConfirmed(redLab));
  EXPECT_EQ(portal.calls, QStringList{"RenameWorkspaceColor ws-1 lib-new portal-colour-1 RED"});
  EXPECT_EQ(rowNames(made->db->file()), QStringList{"portal-colour-1 RED"});
  EXPECT_EQ(told, QStringList{"PortalLibraryContentChanged lib-new"});

  // Unchanged: no portal call, the row rewritten.
  portal.calls.clear();
  told.clear();
  ASSERT_TRUE(made->UpdateColorConfirmed(redLab));
  EXPECT_TRUE(portal.calls.isEmpty());

  // Values or notes: refused, even with a new name, and nothing written.
  told.clear();
  // Each round first restores the stored values, an L of 40 and no notes, so only one thing
  // besides the name is wrong at a time. The new name would be allowed by itself, but the update
  // is refused as a whole and the name is not sent either.
  for (const auto& change : QList<std::function<void()>>{[&] { redLab->setL(41); }, [&] { redLab->Comment = "Note"; }}) {
    redLab->setL(40);
    redLab->Comment.clear();
    redLab->name = "New name";
    change();
    EXPECT_FALSE(made->UpdateColorConfirmed(redLab));
    EXPECT_EQ(made->LastMutationError,
              "This portal currently supports renaming an existing color, but not changing its measurement data or notes.");
  }
  EXPECT_TRUE(portal.calls.isEmpty());
  EXPECT_EQ(rowNames(made->db->file()), QStringList{"portal-colour-1 RED"});

  // The portal refuses the rename; then the cache cannot follow an accepted one.
  redLab->setL(40);
  // With L and the notes restored, the name "New name" left over from the loop is the only
  // difference, so the update is now a plain rename.
  redLab->Comment.clear();
  portal.colourRenameSucceeds = false;
  EXPECT_FALSE(made->UpdateColorConfirmed(redLab));
  EXPECT_EQ(made->LastMutationError, "The portal said no.");
  portal.colourRenameSucceeds = true;
  portal.calls.clear();
  failWrites(*made);
  EXPECT_FALSE(made->UpdateColorConfirmed(redLab));
  EXPECT_EQ(made->LastMutationError,
            "The color was updated on the portal, but the local cache could not be updated. Synchronization will "
            "refresh it.");
  // An accepted rename is not taken back when the local write fails, unlike a newly added colour,
  // which is deleted again. The portal keeps the new name and a refresh is requested to bring it
  // here.
  EXPECT_EQ(portal.calls, QStringList({"RenameWorkspaceColor ws-1 lib-new portal-colour-1 New name", "BeginBackgroundRefresh"}));
  EXPECT_TRUE(told.isEmpty());
}

TEST_F(PortalLibrariesTest, AReadOnlyWorkspaceLibraryRefusesEveryChangeWithoutAskingThePortal) {
  std::shared_ptr<CMColor> red;
  auto made = withColour(red);
  // The rights are withdrawn after the library was made and filled, so each change has to ask for
  // them anew and not rely on an earlier answer.
  portal.canModify = false;
  const QString readOnly = "This library is read-only for the signed-in account.";
  EXPECT_FALSE(made->addColor(lab("Blue")));
  EXPECT_EQ(made->LastMutationError, readOnly);
  EXPECT_FALSE(made->RenameColor(red, "Crimson"));
  EXPECT_EQ(made->LastMutationError, readOnly);
  // The colour has not been altered, yet the call is refused: the rights are checked even when
  // there would be nothing to send.
  EXPECT_FALSE(made->UpdateColorConfirmed(red));
  EXPECT_EQ(made->LastMutationError, readOnly);
  EXPECT_FALSE(made->DeleteColor(red));
  EXPECT_EQ(made->LastMutationError, readOnly);
  EXPECT_TRUE(portal.calls.isEmpty());
  EXPECT_TRUE(told.isEmpty());
}

// Without the portal client's calls the store hears what a signed-out portal says.
TEST_F(PortalLibrariesTest, WithoutThePortalClientEveryPortalStepAnswersSignInRequired) {
  std::shared_ptr<CMColor> red;
  auto made = withColour(red);
  QVDPortal::WorkspaceLibraryCalls onlyRights;
  // The rights have to be granted here, or the read-only refusal would come first and the missing
  // calls would never be reached.
  onlyRights.CanModifyWorkspaceLibraries = [](const QString&) { return true; };
  portalState.setWorkspaceLibraryCalls(onlyRights);
  EXPECT_FALSE(made->addColor(lab("Blue")));
  EXPECT_EQ(made->LastMutationError, "Sign-in is required.");
  EXPECT_FALSE(made->DeleteConfirmed());
  EXPECT_EQ(made->LastMutationError, "Sign-in is required.");
  // The portal step comes before the local one, so its failure leaves the file in place.
  EXPECT_TRUE(QFile::exists(fileOf("Studio inks")));
}

}  // namespace
