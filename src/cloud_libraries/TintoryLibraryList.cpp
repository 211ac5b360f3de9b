#include "cloud_libraries/TintoryLibraryList.h"

#include <QHeaderView>

#include "controls/ReadableItemDelegate.h"
#include "platform/Fonts.h"
#include "cloud_libraries/TintoryManager.h"

namespace {

using Tintory::CollectionPtr;
using Tintory::LibraryPtr;
using Categories = Tintory::Library::Categories;

// What each row carries besides its text.
constexpr int kCategoryRole = Qt::UserRole + 1;    // a category row: the category
constexpr int kLibraryRole = Qt::UserRole + 2;     // a library or collection row: the library
constexpr int kCollectionRole = Qt::UserRole + 3;  // a collection row: the collection
constexpr int kAwaitedRole = Qt::UserRole + 4;     // an opened row: the job whose answer fills it

quint64 awaitedJob(const QTreeWidgetItem* row) { return row->data(0, kAwaitedRole).toULongLong(); }

bool isExpandable(const QTreeWidgetItem* row) {
  return row->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

}  // namespace

TintoryLibraryList::TintoryLibraryList(Tintory::Catalogue& catalogue, QWidget* parent)
    : QTreeWidget(parent), mCatalogue(catalogue) {
  setColumnCount(1);
  setHeaderHidden(true);
  header()->setStretchLastSection(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setExpandsOnDoubleClick(false);
  setFont(Fonts::font(QStringLiteral("System"), 13));
  setItemDelegate(new ReadableItemDelegate(this));
  connect(this, &QTreeWidget::itemExpanded, this, &TintoryLibraryList::RowExpanded);
  connect(this, &QTreeWidget::itemCollapsed, this, &TintoryLibraryList::RowCollapsed);
  connect(this, &QTreeWidget::itemSelectionChanged, this, &TintoryLibraryList::SelectionChanged);
  connect(this, &QTreeWidget::itemDoubleClicked, this, &TintoryLibraryList::DoublePressed);
}

void TintoryLibraryList::showEvent(QShowEvent* event) {
  QTreeWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  emit Opening();
}

std::optional<Categories> TintoryLibraryList::categoryOf(const QTreeWidgetItem* row) {
  const QVariant category = row ? row->data(0, kCategoryRole) : QVariant();
  if (!category.isValid()) return std::nullopt;
  return Categories(category.toLongLong());
}

LibraryPtr TintoryLibraryList::libraryOf(const QTreeWidgetItem* row) {
  return row ? row->data(0, kLibraryRole).value<LibraryPtr>() : nullptr;
}

CollectionPtr TintoryLibraryList::collectionOf(const QTreeWidgetItem* row) {
  return row ? row->data(0, kCollectionRole).value<CollectionPtr>() : nullptr;
}

void TintoryLibraryList::removeAllRows() {
  mQuiet = true;
  clear();
  mQuiet = false;
}

void TintoryLibraryList::Empty() {
  currentLibrary.reset();
  currentCollection.reset();
  mTopJob = 0;
  removeAllRows();
  emit ColorsCleared();
}

void TintoryLibraryList::Reload() {
  Empty();
  mTopJob = CategoriesOfInterest.isEmpty() ? TintoryThread::GetCategories(mCatalogue, this, true)
                                           : TintoryThread::GetCategories(mCatalogue, this, CategoriesOfInterest, true);
}

void TintoryLibraryList::TintoryGotCategoryList(quint64 job, const QList<Categories>& categories) {
  if (job != mTopJob) return;
  removeAllRows();
  if (!hasTopLevelCategories()) {
    mTopJob = categories.isEmpty() ? 0 : TintoryThread::GetLibraryList(mCatalogue, this, categories.first(), true);
    return;
  }
  for (const Categories category : categories) {
    auto* row = new QTreeWidgetItem(this, {Tintory::Manager::LibraryCategoryToString(category, true)});
    QFont bold = font();
    bold.setBold(true);
    row->setFont(0, bold);
    row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    row->setData(0, kCategoryRole, qint64(category));
  }
}

QList<QTreeWidgetItem*> TintoryLibraryList::libraryRowsFor(const QList<LibraryPtr>& libraries) {
  QList<QTreeWidgetItem*> rows;
  rows.reserve(libraries.size());
  for (const LibraryPtr& library : libraries) {
    auto* row = new QTreeWidgetItem(QStringList{library->Name});
    row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    row->setData(0, kLibraryRole, QVariant::fromValue(library));
    rows.append(row);
  }
  return rows;
}

void TintoryLibraryList::TintoryGotLibraryList(quint64 job, Categories category, const QList<LibraryPtr>& libraries) {
  // Rows go in together, so that the list lays them out once.
  if (!hasTopLevelCategories()) {
    if (job != mTopJob) return;
    removeAllRows();
    addTopLevelItems(libraryRowsFor(libraries));
    return;
  }
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = topLevelItem(i);
    if (categoryOf(row) != category || awaitedJob(row) != job || !row->isExpanded() || row->childCount() > 0) continue;
    row->addChildren(libraryRowsFor(libraries));
  }
}

QList<QTreeWidgetItem*> TintoryLibraryList::libraryRows() const {
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = topLevelItem(i);
    if (libraryOf(top)) rows.append(top);
    for (int j = 0; j < top->childCount(); ++j) {
      if (libraryOf(top->child(j))) rows.append(top->child(j));
    }
  }
  return rows;
}

void TintoryLibraryList::TintoryGotCollectionList(quint64 job, const LibraryPtr& library,
                                                  const QList<CollectionPtr>& collections) {
  for (QTreeWidgetItem* row : libraryRows()) {
    if (awaitedJob(row) != job || !library) continue;
    // The row now stands for the library as loaded, with its colours (and its name, which a
    // newer version may have changed).
    row->setData(0, kLibraryRole, QVariant::fromValue(library));
    row->setText(0, library->Name);
    if (row->isExpanded() && row->childCount() == 0) {
      QList<QTreeWidgetItem*> children;
      for (const CollectionPtr& collection : collections) {
        auto* child = new QTreeWidgetItem(QStringList{collection->Name});
        child->setData(0, kLibraryRole, QVariant::fromValue(library));
        child->setData(0, kCollectionRole, QVariant::fromValue(collection));
        children.append(child);
      }
      row->addChildren(children);
    }
    if (row->isSelected()) SelectionChanged();  // show the colours that have come
  }
}

void TintoryLibraryList::RowExpanded(QTreeWidgetItem* row) {
  if (const LibraryPtr library = libraryOf(row)) {
    if (!collectionOf(row)) row->setData(0, kAwaitedRole, TintoryThread::GetCurrent(mCatalogue, this, library));
  } else if (const auto category = categoryOf(row)) {
    row->setData(0, kAwaitedRole, TintoryThread::GetLibraryList(mCatalogue, this, *category, true));
  }
}

void TintoryLibraryList::RowCollapsed(QTreeWidgetItem* row) {
  // Opening the row again loads its children anew.
  const QList<QTreeWidgetItem*> children = row->takeChildren();
  qDeleteAll(children);
}

void TintoryLibraryList::SelectionChanged() {
  if (mQuiet) return;
  emit ColorsCleared();
  currentCollection.reset();
  currentLibrary.reset();
  const QList<QTreeWidgetItem*> selected = selectedItems();
  const LibraryPtr library = selected.isEmpty() ? nullptr : libraryOf(selected.first());
  if (!library) return;
  currentLibrary = library;
  currentCollection = collectionOf(selected.first());
  emit ShowColors(library->GetColors(currentCollection ? currentCollection->ID : QString()));
}

void TintoryLibraryList::DoublePressed(QTreeWidgetItem* row) {
  if (row && isExpandable(row)) row->setExpanded(!row->isExpanded());
}

bool TintoryLibraryList::awaits(quint64 job) const {
  if (job == mTopJob) return true;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    const QTreeWidgetItem* top = topLevelItem(i);
    if (awaitedJob(top) == job) return true;
    for (int j = 0; j < top->childCount(); ++j) {
      if (awaitedJob(top->child(j)) == job) return true;
    }
  }
  return false;
}

void TintoryLibraryList::reportFailure(quint64 job, void (TintoryLibraryList::*event)()) {
  if (job == 0 || !awaits(job)) return;
  currentLibrary.reset();
  currentCollection.reset();
  mTopJob = 0;
  removeAllRows();
  emit ColorsCleared();
  emit(this->*event)();
}

void TintoryLibraryList::TintoryFailedToConnect(quint64 job) { reportFailure(job, &TintoryLibraryList::FailedToConnect); }

void TintoryLibraryList::TintoryUnauthorized(quint64 job) { reportFailure(job, &TintoryLibraryList::Unauthorized); }
