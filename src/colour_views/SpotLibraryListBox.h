#pragma once

#include <QList>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class SpotColorLibrary;
namespace QVDPortal {
class PortalState;
}

// The list of every registered colour library, one row each, that the colour-bar builder, the
// library manager, the lookup tool and the server administration panel embed. The picked
// library is kept open as CurrentLibrary, following the portal state the list was made with;
// each change of the pick is announced to the window by LibrarySelectionChanged and then
// ShowColors, and to that portal state, which may then reconcile its library files. A row shows
// the library's display name and carries its file in FileRole.
//
// Every list that has been shown is in a shared registry, so that a library created, renamed,
// deleted, changed or replaced anywhere reaches every list at once through the static
// broadcasts below. All of it runs on the user-interface thread.
class SpotLibraryListBox : public QListWidget {
  Q_OBJECT
public:
  static constexpr int FileRole = Qt::UserRole + 1;  // a row's library file (absolute path)
  static constexpr int RowHeight = 45;

  // The portal state is the embedding window's and outlives the list.
  explicit SpotLibraryListBox(QVDPortal::PortalState& portal, QWidget* parent = nullptr);
  ~SpotLibraryListBox() override;

  // Empties the list and lists every registered library; 100 ms later selects the last row
  // named libraryName (trimmed, case ignored), or, for a blank name, the row whose file was
  // selected before (else the row of that name). Until then no row is selected and the window is
  // not told; CurrentLibrary stays as it was.
  void listLIbraries(const QString& libraryName);
  // Scrolls the row to the top and selects it; a row the list does not have is ignored.
  void setRow(const QVariant& row);
  // Rows showing oldName (case ignored) take the renamed file and its name; nothing when the
  // file does not exist.
  void ANameChanged(const QString& oldName, const QString& newFile);
  // Removes the rows whose file carries that library name; when the selected row goes, the
  // window is told that nothing is picked.
  void RemoveLibraryWIthName(const QString& libraryName);
  // The file of a row; empty for a row without one or outside the list.
  QString fileAt(int row) const;
  // The selected row, or -1.
  int selectedRow() const;

  // What the broadcasts make each list do.
  void RefreshDisplayedColors();
  void ReloadPortalLibrarySelection();
  void ReleasePortalLibrarySelection(bool tellPortal);
  void SwitchPortalLibrarySelection(const QString& newFile);

  // --- The registry and its broadcasts ------------------------------------------------------
  // Each broadcast reads the registry afresh and visits the live lists newest first; a list that
  // goes away while another is told is skipped, and one list's failure does not keep the others
  // from being told.

  // The live lists, newest first, leaving out (and deregistering) `except`.
  static QList<QPointer<SpotLibraryListBox>> GetListBoxes(const SpotLibraryListBox* except = nullptr);
  static void Deregister(const SpotLibraryListBox* listBox);
  // Every list fills itself again and keeps its pick.
  static void LibraryAdded();
  static void LibraryCatalogChanged();
  // Every list holding a library tells its window to show it again under the new settings.
  static void RefreshForWorkspaceSettings();
  // Whether any list holds that portal library; true when that cannot be told.
  static bool PortalLibraryIsSelected(const QString& libraryID);
  // Lists holding that portal library move to its new file.
  static void SwitchPortalLibrary(const QString& libraryID, const QString& newFile);
  // Lists holding that portal library read it again, except the one whose library is `source`.
  static void PortalLibraryContentChanged(const QString& libraryID, const SpotColorLibrary* source);
  // Lists holding that portal library let it go and clear their pick.
  static void ReleasePortalLibrary(const QString& libraryID, bool tellPortal);
  // Every list drops the rows of the portal's libraries and lets a picked one go, so that none of
  // the workspace left stays on show until the next one's libraries are listed.
  static void DropPortalLibraries();
  static void LibraryNameChanged(const QString& oldName, const QString& newFile);
  static void LibraryRemoved(const QString& libraryName);

  // The library of the selected row, open with its colours; none without a pick.
  std::shared_ptr<SpotColorLibrary> CurrentLibrary;
  // When set, a double press on the selected row starts renaming its library in place.
  bool UserCanEdit = false;
  // The embedding window's label for the list and its search text; the list reads neither.
  QString identifier;
  QString searchString;
  // When set, the user cannot clear the selected row; picking another one still changes it.
  bool SelectionRequired = false;
  bool hasHorizontalGridLines() const { return mGridLines; }
  void setHorizontalGridLines(bool lines);
  // The page that a rename holds still while it waits for the portal, with the page's busy mark
  // (PortalWait); without one the list alone is held.
  void setRenameWaitPage(QWidget* page, bool* busy = nullptr);

signals:
  void LibrarySelectionChanged();
  void ShowColors();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Moves through the rows; no key goes on to the window around the list.
  void keyPressEvent(QKeyEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
  void Opening();
  void SelectionChanged();
  void DoublePressed();
  void CellAction(int row);
  void renameTo(int row, const QString& typedName);
  // Raises LibrarySelectionChanged and ShowColors; false when a handler destroyed the list.
  bool announceSelection();
  // The library of that file, following this list's portal state.
  std::shared_ptr<SpotColorLibrary> openLibrary(const QString& file) const;
  // Tells this list's portal state of a changed pick.
  void tellPortalOfPick();
  bool showsPortalLibrary(const QString& libraryID) const;
  // Empties or deselects in code without the selection handling taking it for a user's pick.
  void withoutSelectionEvents(const std::function<void()>& change);

  static void registerListBox(SpotLibraryListBox* listBox);
  // Every list's rows of a library whose file was renamed take its new file, so that their
  // refills find it again.
  static void FileRenamed(const QString& oldFile, const QString& newFile);

  QVDPortal::PortalState& mPortal;
  bool mGridLines = false;
  QPointer<QWidget> mRenameWaitPage;
  bool* mRenameWaitBusy = nullptr;  // the page's, valid while it lives
  bool mReloadingCatalog = false;
  bool mRegistered = false;
  QPersistentModelIndex mEditedCell;  // lost when its row goes while it is edited
  QMetaObject::Connection mSelectionWatch;
};
