#pragma once

#include <QList>
#include <QTreeWidget>

#include "cloud_libraries/Tintory.h"
#include "cloud_libraries/TintoryThread.h"

// The catalogue of the cloud library service as an expandable list: categories, the libraries
// of each and the collections of each library, each level loaded when the row above it opens.
// Selecting a library or a collection hands its colours to the window through ShowColors.
//
// Answers arrive later and in any order: each is matched to the row that asked for it, and one
// that no row waits for any more (the row was closed, or opened again and asked anew, or the list
// was emptied) is dropped.
class TintoryLibraryList : public QTreeWidget, public TintoryThreadReceiver {
  Q_OBJECT
public:
  // Its rows are loaded into, and read from, the catalogue given, which outlives the list.
  explicit TintoryLibraryList(Tintory::Catalogue& catalogue, QWidget* parent = nullptr);

  // Empties the list and loads its top level anew.
  void Reload();
  // Removes every row and forgets the selection.
  void Empty();

  // Set by the window before Reload. With more than one, the list shows a row per category;
  // otherwise the libraries of the first category that holds any stand at the top.
  QList<Tintory::Library::Categories> CategoriesOfInterest;
  Tintory::CollectionPtr currentCollection;  // of the selected collection row
  Tintory::LibraryPtr currentLibrary;        // of the selected library or collection row

  void TintoryFailedToConnect(quint64 job) override;
  void TintoryGotCategoryList(quint64 job, const QList<Tintory::Library::Categories>& categories) override;
  void TintoryGotCollectionList(quint64 job, const Tintory::LibraryPtr& library,
                                const QList<Tintory::CollectionPtr>& collections) override;
  void TintoryGotLibraryList(quint64 job, Tintory::Library::Categories category,
                             const QList<Tintory::LibraryPtr>& libraries) override;
  void TintoryUnauthorized(quint64 job) override;

  // What a row stands for.
  static std::optional<Tintory::Library::Categories> categoryOf(const QTreeWidgetItem* row);
  static Tintory::LibraryPtr libraryOf(const QTreeWidgetItem* row);
  static Tintory::CollectionPtr collectionOf(const QTreeWidgetItem* row);

signals:
  void ColorsCleared();
  void FailedToConnect();
  void Opening();
  void ShowColors(const QList<Tintory::ColorPtr>& colors);
  void Unauthorized();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void RowExpanded(QTreeWidgetItem* row);
  void RowCollapsed(QTreeWidgetItem* row);
  void SelectionChanged();
  void DoublePressed(QTreeWidgetItem* row);

  bool hasTopLevelCategories() const { return CategoriesOfInterest.size() > 1; }
  // Every row, quietly: no selection change is reported while rows go.
  void removeAllRows();
  // Rows for libraries, not yet in the list.
  static QList<QTreeWidgetItem*> libraryRowsFor(const QList<Tintory::LibraryPtr>& libraries);
  // True when the job's answer is still awaited by the top level or by a row.
  bool awaits(quint64 job) const;
  // Every library row, in list order.
  QList<QTreeWidgetItem*> libraryRows() const;
  void reportFailure(quint64 job, void (TintoryLibraryList::*event)());

  Tintory::Catalogue& mCatalogue;
  quint64 mTopJob = 0;  // the job whose answer fills the top level
  bool mQuiet = false;  // rows are being removed by the list itself
  bool mOpened = false;
};
