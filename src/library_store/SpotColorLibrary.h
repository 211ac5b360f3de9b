#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "database/SQLiteHelper.h"

class CMColor;
namespace QVDPortal {
class PortalState;
}

// One spot colour library: an enciphered SQLite file ("<name>.vexo") holding Lab and spectral
// colours, one JSON colour per row, and for the local copy of a portal library its portal
// identity. An object opens one file; several objects may have the same file open, each with its
// own connection, and each object stays with the thread that opened it.
//
// The class also keeps the registry of library files the program knows (user and workspace
// libraries, and the managed libraries the portal provides read-only), their display names, and
// the operations that create, import, rename and delete whole libraries.
//
// A workspace library follows the portal state it was opened with: its workspace and rights say
// whether it may be changed, and its changes go to the portal through it. Whoever opens one
// gives it the state it has (a library list its window's, the portal client its own); opened
// without one, a workspace library is read-only, as for nobody signed in.
//
// Changes answer true/false (a batch: a count or -1) and leave the reason of a refusal in
// LastMutationError for the calling window to show; nothing here shows a message.
class SpotColorLibrary : public SQLiteHelper {
  Q_OBJECT

public:
  // Opens the file, creating it when missing; an empty path gives a library that is not Live.
  // With metadataOnly only the portal identity is read and Colors stays empty. The portal state,
  // when given, must outlive the object.
  explicit SpotColorLibrary(const QString& file = {}, bool metadataOnly = false,
                            QVDPortal::PortalState* portal = nullptr);
  ~SpotColorLibrary() override;

  // --- The file --------------------------------------------------------------------------------

  void ReloadColors();
  bool Live() const { return db != nullptr; }
  // The open file's path; empty without a database and after disconnect.
  QString file() const;
  std::shared_ptr<Sqlite::Connection> getDB() const { return db; }
  // Closes the database; Live stays true while file() answers empty. A list closes the object it
  // drops while a window may still hold it for a change under way: the changes below then go
  // on over a connection of their own to the file the object opened, while that file is there.
  void disconnect();

  // The portal's display name for a portal library, else `name`.
  virtual QString DisplayName() const;
  // False for a provided library, true for a local one, the workspace right for a workspace one.
  virtual bool CanModify() const;
  // Why no change can be made now (working offline, or read-only for this account), in the
  // words a refused change gives; empty when one can. Asked before the user types a change, so
  // that nothing typed is lost with the refusal.
  QString ChangeRefusal();
  // A managed library the portal provides read-only.
  virtual bool isOEM() const;

  // --- Colours ---------------------------------------------------------------------------------

  bool hasColorWithName(const QString& colourName) const;
  virtual bool CanAddSpot(const std::shared_ptr<const CMColor>& colour) const;
  virtual bool CanRenameSpot(const std::shared_ptr<const CMColor>& colour, const QString& newName);
  // Stores the colour under a unique trimmed name and appends it; the colour's name and GUID
  // may be changed on the way.
  virtual bool addColor(const std::shared_ptr<CMColor>& colour);
  // A batch in one transaction: the number added, 0 for none, -1 (with `error`) when refused or
  // failed, in which case neither the file nor Colors keep any of it.
  virtual qint64 AddColorsToLocalCache(const QList<std::shared_ptr<CMColor>>& colours, QString& error);
  virtual bool UpdateColorConfirmed(const std::shared_ptr<CMColor>& colour);
  virtual void updateColor(const std::shared_ptr<CMColor>& colour);
  virtual bool RenameColor(const std::shared_ptr<CMColor>& colour, const QString& newName);
  virtual bool DeleteColor(const std::shared_ptr<CMColor>& colour);

  // --- Whole libraries -------------------------------------------------------------------------

  virtual bool DeleteConfirmed();
  virtual void Delete();
  virtual bool RenameConfirmed(const QString& newName);
  virtual void rename(const QString& newName);

  // A new empty user library under a name no registered library shows; nullptr for a taken
  // name or no library folder; a library that is not Live when its file cannot be made.
  static std::shared_ptr<SpotColorLibrary> createLibrary(const QString& name);
  static std::shared_ptr<SpotColorLibrary> addNew(const QString& name);
  // A copy of a library file under the first free name (the given one, else the file's).
  static std::shared_ptr<SpotColorLibrary> ImportLibrary(const QString& file, const QString& name);
  // A new library holding the colours of a CxF3 file.
  static std::shared_ptr<SpotColorLibrary> ImportCXF(const QString& file);
  static void RemoveLocalWithName(const QString& name);

  // --- Portal libraries ------------------------------------------------------------------------

  // A workspace library made on the portal first, in that state's selected workspace, then as a
  // local file bound to it; the library answered follows that state.
  static std::shared_ptr<SpotColorLibrary> CreateWorkspaceLibrary(QVDPortal::PortalState& portal, const QString& name,
                                                                  QString& error);
  virtual bool SetPortalMetadata(const QString& libraryID, const QString& workspaceID, const QString& displayName,
                                 bool managed, bool canModify, const QString& revision);
  // Registers the library so that it is the one registered file of its portal library.
  static bool RegisterPortalLibrary(const SpotColorLibrary* library);
  static QStringList RegisteredPortalLibraries();
  // The registered file of that portal library; empty when there is none.
  static QString RegisteredPortalLibraryFile(const QString& libraryID);

  // --- The registry ----------------------------------------------------------------------------

  // A user library file that the start-up found damaged and kept aside, for the start-up to tell.
  struct DamagedLibrary {
    QString name;    // the library's name, as its file names it
    QString file;    // where it was
    QString keptAs;  // where it went; empty when it could not be moved and stays where it was
  };

  // Start-up: the library folders, then the user folder's libraries registered. A user library
  // file that is damaged, whether it opens or not, is kept aside (LibraryFiles::keepDamagedAside)
  // and noted for TakeDamagedLibraries; one that is only busy or of another key stays.
  static void Init();
  // The damaged libraries found since the last call, each given once.
  static QList<DamagedLibrary> TakeDamagedLibraries();
  static void ProcessLibraryFolder(const QString& folder, bool providedList);
  static void LibraryRegister(const SpotColorLibrary* library, bool sortAfter);
  static void LIbraryDeregister(const SpotColorLibrary* library);
  // Copies of the registered files; any thread may read them.
  static QStringList UserLibraries();
  static QStringList OEMLIbraries();
  static QStringList ListLibraries(bool userOnly);
  static void SortLibraries(QStringList& files);
  static QString DisplayNameForFile(const QString& file);
  static QString FileKey(const QString& file);
  static bool SameFile(const QString& first, const QString& second);
  static QString FileNameToLibraryname(const QString& fileName);
  static std::shared_ptr<SpotColorLibrary> GetLibrary(const QString& name, bool metadataOnly);
  static bool CanAddLibraryWithName(const QString& name);
  // The user's library folder, and the folder of shipped libraries (recorded, not scanned).
  static QString LibraryFolder();
  static QString OemLibraryFolder();

  // --- What the library lists do when a portal library changes ----------------------------------

  // Installed by the library list, which lives in a higher layer; unset, nothing is told.
  struct ListBroadcasts {
    std::function<void(const QString& libraryID, bool tellPortal)> ReleasePortalLibrary;
    std::function<void(const QString& libraryID, const SpotColorLibrary* source)> PortalLibraryContentChanged;
  };
  static void setListBroadcasts(ListBroadcasts broadcasts);

  // Back to a fresh start (tests): an empty registry, no folders.
  static void reset();

  QList<std::shared_ptr<CMColor>> Colors;
  std::shared_ptr<Sqlite::Connection> db;
  QString name;
  QString PortalLibraryID;
  QString PortalWorkspaceID;
  QString PortalDisplayName;
  QString PortalRevision;
  bool PortalManaged = false;
  bool PortalCanModify = false;
  QString lastAddedColorName;
  QString LastMutationError;

private:
  // The row of a colour as stored.
  struct StoredRow {
    qint64 rowid = 0;
    QString name;
    QString data;
  };
  // The names and ids a batch has to stay clear of, so that each colour of a large batch costs
  // a look-up rather than a pass over the library.
  struct BatchIndex {
    QSet<QString> names;  // compared as names are
    QSet<QString> ids;
  };

  // The file.
  void open(const QString& file, bool metadataOnly);
  void OpenExisting(bool metadataOnly);
  void readPortalRow();
  void readColours();
  bool isPortalBacked() const;
  // Clears the last refusal; false, with the reason kept, when the library may not be changed.
  bool mayChange();
  // Opens the file this object opened again when another holder closed it; false when it cannot.
  bool reopenIfClosed();
  // A library on the file when it exists; lookups never make a file.
  static std::shared_ptr<SpotColorLibrary> openIfPresent(const QString& file, bool metadataOnly);

  // Whole libraries.
  bool deleteLocalLibrary();
  bool renameLocalLibrary(const QString& newName);
  bool deletePortalLibrary();
  bool renamePortalLibrary(const QString& newName);
  static void forgetFile(const QString& file);

  // Colours and their rows.
  static bool storable(const CMColor& colour);
  static std::optional<QJsonObject> colourJson(const CMColor& colour);
  void giveUniqueName(CMColor& colour) const;
  void appendAdded(const std::shared_ptr<CMColor>& colour);
  void beginBatchIndex();
  bool rowCarriesID(const QString& id);
  bool listHoldsGUID(const QString& id) const;
  std::optional<StoredRow> storedRow(const QString& id);
  bool insertRow(const CMColor& colour);
  bool rewriteRow(qint64 rowid, const CMColor& colour, bool withType);
  bool deleteRow(const CMColor& colour);

  // The portal steps of the colour operations.
  bool addPortalColour(const std::shared_ptr<CMColor>& colour);
  void undoPortalColour(const CMColor& colour);
  bool updateOnPortal(const CMColor& colour, const StoredRow& row);
  bool renameOnPortal(const CMColor& colour, const QString& newName);
  bool deleteOnPortal(const CMColor& colour);
  // A portal step done whose local step failed: the message, and a refresh that repairs the cache.
  void reportPortalStepWithoutCache(const QString& message);
  // The portal state for a portal step; none, with the refusal in `error`, without one.
  QVDPortal::PortalState* portalForChange(QString& error) const;
  void tellListsContentChanged();

  std::optional<BatchIndex> mBatch;
  QVDPortal::PortalState* mPortal = nullptr;  // the one it was opened with, if any
  // The file this object opened, kept when it is closed: what a confirmed change refers to.
  QString mOpenedFile;
};

// The library files' key: a setting with the program's default. Every file is opened with a raw
// key derived once per run from it, so opening a file costs no key derivation of its own.
namespace LibrarySettings {
QString libraryFileKey();
void setLibraryFileKey(const QString& key);
void reset();
}  // namespace LibrarySettings
