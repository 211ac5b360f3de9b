#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Listeners.h"
#include "database/SQLiteHelper.h"
#include "database/Sqlite.h"
#include "job_history/HistoryStore.h"

namespace QVDPortal {
class PortalState;
}

// The colour-bar store: the database "colorbars.db" with the list of saved colour bars of the
// active account and workspace, and the listener told of each save the portal keeps.
//
// Threads: everything here runs on the user-interface thread; opening the database may run on
// any. Operations report failure through their result and never show a message themselves.
namespace T7NApp {

// The open colour-bar database "colorbars.db", or nullptr.
std::shared_ptr<Sqlite::Connection> ColorBars();
// The account and workspace a local colour bar was saved in: the signed-in user's id and the
// selected workspace's id, both trimmed and lower-cased. A bar saved with no workspace selected,
// and every bar of a store older than the mark, is bound to none: it is listed while no
// workspace is selected, and the first workspace it is listed in afterwards takes it for good.
struct ColorBarOwner {
  QString account;
  QString workspace;
  bool bound() const { return !workspace.isEmpty(); }
  bool operator==(const ColorBarOwner&) const = default;
};
// The owner a bar saved now gets, from the portal's signed-in user and selected workspace (the
// remembered one at an offline start); none bound without a workspace.
ColorBarOwner ActiveColorBarOwner(QVDPortal::PortalState& portal);

// The list of saved colour bars with the one told of its changes, on the user-interface thread
// only. The program's is made and owned by the shell and handed to the windows and operations
// that list, add or take out bars; a test makes its own, so each starts from an empty list.
// It lists the bars of the account and workspace of the portal state it is made with.
class ColorBarRegistry {
public:
  explicit ColorBarRegistry(QVDPortal::PortalState& portal) : mPortal(portal) {}
  // Handed down by reference: a copy would be a second list that the windows do not show.
  ColorBarRegistry(const ColorBarRegistry&) = delete;
  ColorBarRegistry& operator=(const ColorBarRegistry&) = delete;
  // Whose account and workspace the bars listed, added and bound follow; it outlives the list.
  QVDPortal::PortalState& portal() const { return mPortal; }

  // Every saved colour bar, in ascending order of name. The portal client also adds, removes and
  // clears entries.
  QList<PatchSetPtr> colorBars;
  // Told after the store added bars to the list or took one out of it, so that the lists on show
  // follow at once; installed by the main window. Empty: nobody is told.
  std::function<void()> listener;
  // The local bars of colorBars (the others are the portal's) with the owner each was stored
  // under, and the owner whose bars are listed; none before the first listing.
  QList<QPair<PatchSetPtr, ColorBarOwner>> local;
  std::optional<ColorBarOwner> listedOwner;

private:
  QVDPortal::PortalState& mPortal;
};

// Tests and tools that open the colour-bar database themselves hand it over here.
void setColorBars(std::shared_ptr<Sqlite::Connection> database);

// Forgets the colour-bar handle and the save listener (tests).
void resetColorBars();

// What opening the colour bars did with a file whose pages no longer read: where it was kept
// aside and how many of its bars the new file took over.
struct ColorBarRecovery {
  QString damagedFile;  // empty when the file was sound (or was left where it is)
  int recoveredBars = 0;
};
// The colour-bar database of `folder`, opened (created or upgraded) and tuned: nullptr when it
// cannot be opened. Start-up opens it on a worker thread beside the history: it touches no module
// state and may run on any thread. Hand the result over with setColorBars, then LoadColorBars.
// The colour bars' pages are checked at every open, the file being small: a damaged one is kept
// aside, a new one started with the bars that still read, and `recovery` (when given) says so;
// one that cannot be moved aside gives nullptr.
std::shared_ptr<Sqlite::Connection> OpenColorBarDatabase(const QString& folder, ColorBarRecovery* recovery = nullptr);
inline constexpr const char* kColorBarFileName = "colorbars.db";

// "colorbars.db": one table of JSON records with the account and workspace each was saved in,
// schema version 2; version 1, without the two marks, is upgraded with its bars bound to none.
class ColorBarDB : public SQLiteHelper {
public:
  static constexpr qint64 kVersion = 2;
  ColorBarDB();

  bool Event_AddInitialData(Sqlite::Connection& database);
  bool Event_CreateTables(Sqlite::Connection& database);
  void Event_Error(SQLiteHelper::SQLErrorType type);
  qint64 Event_Update(Sqlite::Connection& database, qint64 currentVersion);
};

// Copies every row of the damaged colour-bar file that still reads into the new store, in one
// transaction; the rows copied. A row whose pages do not read is passed over.
int CopyReadableColorBars(const QString& damagedFile, const QString& key, Sqlite::Connection& into);
// Lists the local colour bars of the active owner (ActiveColorBarOwner) in place of the local
// bars listed before (rows that are empty or not JSON are skipped), sorts the list and tells its
// listener. With a workspace selected, the bars bound to none are first bound to it in the store.
// The bars of other owners stay in the store, unlisted. The portal's bars in the list stay.
// These operations list into, and read, the registry they are given.
void LoadColorBars(ColorBarRegistry& colorBars);
// LoadColorBars when the active owner is not the one whose bars are listed: at sign-in, sign-out
// and a change of workspace.
void FollowColorBarOwner(ColorBarRegistry& colorBars);
// The owner a listed local bar was stored under; none for a bar that is not a listed local one
// (a portal bar).
std::optional<ColorBarOwner> ListedColorBarOwner(const ColorBarRegistry& colorBars, const PatchSetPtr& colorBar);
// Stores the bar under a new identifier without measurements or notes, bound to the active owner,
// lists the copy read back and starts a portal content sync. False when nothing was stored; a
// failure after the insert leaves no row behind.
bool addColorBar(ColorBarRegistry& colorBars, const PatchSetPtr& colorBar);
// As addColorBar but keeping the notes and starting no sync: the stored copy, or nullptr.
PatchSetPtr AddMigratedColorBar(ColorBarRegistry& colorBars, const PatchSetPtr& colorBar);
// A new patch set from the first stored row of that identifier, or nullptr.
PatchSetPtr getColorBarWithID(const QString& id);
// The name trimmed, or "name 2", "name 3", ... when a listed bar has it (letter case ignored).
QString GetDistinctColorBarName(const ColorBarRegistry& colorBars, const QString& name);
// Deletes every row of the bar's identifier and drops that very object from the list.
bool removeColorbar(ColorBarRegistry& colorBars, const PatchSetPtr& colorBar);
void sortColorBarList(ColorBarRegistry& colorBars);
// Tells the registry's listener, when it has one.
void tellColorBarListChanged(const ColorBarRegistry& colorBars);
// Told after each job saved to the history and each colour bar added to the store (not a bar
// migrated from the earlier version), once the store has let go of the history: what the portal
// keeps of this computer has grown. Each portal client's content sync listens from its start, to
// send it, until the client lets its registration go; without a listener a save tells no one.
using SaveListeners = Listeners<>;
[[nodiscard]] SaveListeners::Registration listenToSaves(SaveListeners::Listener listener);
void tellSaved();

}  // namespace T7NApp
