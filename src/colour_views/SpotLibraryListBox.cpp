#include "colour_views/SpotLibraryListBox.h"

#include <QDebug>
#include <QFileInfo>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>
#include <utility>

#include "colour/T7NGUI.h"
#include "controls/KeyKeeping.h"
#include "controls/PortalWait.h"
#include "controls/ReadableItemDelegate.h"
#include "controls/RequiredSelection.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/Fonts.h"
#include "portal_state/QVDPortal.h"
#include "portal_state/UnconfirmedChange.h"
#include "preferences/Preferences.h"

namespace {

// The theme's field colour under every row, and its text colour for the rows that name a library
// file, both read as each row is painted so that they follow the appearance; the selected row
// keeps the selection colour with its text moved only as far as it must be to read on it.
class LibraryRowDelegate : public ReadableItemDelegate {
public:
  explicit LibraryRowDelegate(SpotLibraryListBox* list) : ReadableItemDelegate(list), mList(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), SpotLibraryListBox::RowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ReadableItemDelegate::paint(painter, option, index);
    if (mList->hasHorizontalGridLines()) drawGridLine(painter, option);
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    try {
      QPalette palette = editor->palette();
      palette.setColor(QPalette::Base, T7NGUI::themeColor(T7NGUI::SmartWhite()));
      palette.setColor(QPalette::Text, T7NGUI::themeColor(T7NGUI::SmartBlack()));
      editor->setPalette(palette);
    } catch (const std::exception& failure) {
      qWarning() << "SpotLibraryListBox: editor keeps the platform's colours -" << failure.what();
    }
    return editor;
  }

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    try {
      const bool ofLibrary = !index.data(SpotLibraryListBox::FileRole).toString().isEmpty();
      const QColor field = T7NGUI::themeColor(T7NGUI::SmartWhite());
      const QColor text = T7NGUI::themeColor(T7NGUI::SmartBlack());
      for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        option->palette.setColor(group, QPalette::Base, field);
        if (!ofLibrary) continue;
        option->palette.setColor(group, QPalette::Text, text);
        option->palette.setColor(group, QPalette::HighlightedText, text);
      }
    } catch (const std::exception& failure) {
      qWarning() << "SpotLibraryListBox: row painted in the platform's colours -" << failure.what();
    }
    finishOption(*option);
  }

private:
  SpotLibraryListBox* mList;
};

}  // namespace

SpotLibraryListBox::SpotLibraryListBox(QVDPortal::PortalState& portal, QWidget* parent)
    : QListWidget(parent), mPortal(portal) {
  T7NGUI::ensureColorsLoaded();
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Renaming starts only from a double press on the selected row of a list that allows it.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  setFont(Fonts::font(QStringLiteral("Arial"), 12));
  setItemDelegate(new LibraryRowDelegate(this));
  mSelectionWatch = connect(this, &QListWidget::itemSelectionChanged, this, &SpotLibraryListBox::SelectionChanged);
}

SpotLibraryListBox::~SpotLibraryListBox() {
  // The base class empties the rows as it goes, which must not reach this list's handling.
  disconnect(mSelectionWatch);
  Deregister(this);
}

void SpotLibraryListBox::showEvent(QShowEvent* event) {
  QListWidget::showEvent(event);
  if (!mRegistered) Opening();
}

void SpotLibraryListBox::Opening() {
  registerListBox(this);
  mRegistered = true;
  listLIbraries({});
}

void SpotLibraryListBox::closeEvent(QCloseEvent* event) {
  QListWidget::closeEvent(event);
  if (!event->isAccepted()) return;
  Deregister(this);
  mRegistered = false;
}

// The space below the last row shows the same field colour as the rows.
void SpotLibraryListBox::paintEvent(QPaintEvent* event) {
  try {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), T7NGUI::themeColor(T7NGUI::SmartWhite()));
  } catch (const std::exception& failure) {
    qWarning() << "SpotLibraryListBox: background left to the platform -" << failure.what();
  }
  QListWidget::paintEvent(event);
}

QString SpotLibraryListBox::fileAt(int row) const {
  const QListWidgetItem* cell = item(row);
  return cell ? cell->data(FileRole).toString() : QString();
}

int SpotLibraryListBox::selectedRow() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.first());
}

void SpotLibraryListBox::withoutSelectionEvents(const std::function<void()>& change) {
  const bool wasReloading = std::exchange(mReloadingCatalog, true);
  const auto restore = qScopeGuard([&] { mReloadingCatalog = wasReloading; });
  change();
}

void SpotLibraryListBox::listLIbraries(const QString& libraryName) {
  QString wantedName = libraryName.trimmed().toLower();
  QString wantedPath;
  if (const int selected = selectedRow(); wantedName.isEmpty() && selected >= 0) {
    wantedName = item(selected)->text().trimmed().toLower();
    wantedPath = fileAt(selected);
  }

  int target = -1;
  try {
    withoutSelectionEvents([&] {
      clear();
      for (const QString& file : SpotColorLibrary::ListLibraries(false)) {
        const QString displayName = SpotColorLibrary::DisplayNameForFile(file);
        auto* row = new QListWidgetItem(displayName, this);
        row->setData(FileRole, file);
        row->setToolTip(displayName);
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        // The path, when there is one, finds the same library again even under a new name; the
        // last match wins.
        const bool match = wantedPath.isEmpty()
                               ? !wantedName.isEmpty() && displayName.trimmed().toLower() == wantedName
                               : SpotColorLibrary::SameFile(file, wantedPath);
        if (match) target = count() - 1;
      }
    });
  } catch (const std::exception& failure) {
    qWarning() << "SpotLibraryListBox: listing stopped -" << failure.what();
    return;
  }
  if (target >= 0) QTimer::singleShot(100, this, [this, target] { setRow(target); });
}

void SpotLibraryListBox::setRow(const QVariant& value) {
  bool isNumber = false;
  const int row = value.toInt(&isNumber);
  if (!isNumber || row < 0 || row >= count()) return;
  scrollToItem(item(row), QAbstractItemView::PositionAtTop);
  setCurrentRow(row);
}

void SpotLibraryListBox::SelectionChanged() {
  if (mReloadingCatalog) return;
  try {
    if (CurrentLibrary) CurrentLibrary->disconnect();
    CurrentLibrary.reset();
    // A row left from before its library went away must not make an empty file in its place.
    const QString file = fileAt(selectedRow());
    if (!file.isEmpty() && QFileInfo::exists(file)) CurrentLibrary = openLibrary(file);
    if (!announceSelection()) return;
    tellPortalOfPick();
  } catch (const std::exception& failure) {
    qWarning() << "SpotLibraryListBox: selection handling failed -" << failure.what();
  }
}

std::shared_ptr<SpotColorLibrary> SpotLibraryListBox::openLibrary(const QString& file) const {
  return std::make_shared<SpotColorLibrary>(file, false, &mPortal);
}

void SpotLibraryListBox::tellPortalOfPick() { mPortal.LibrarySelectionChanged(); }

bool SpotLibraryListBox::announceSelection() {
  const QPointer<SpotLibraryListBox> self(this);
  emit LibrarySelectionChanged();
  if (!self) return false;
  emit ShowColors();
  return !self.isNull();
}

void SpotLibraryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  DoublePressed();
}

void SpotLibraryListBox::setRenameWaitPage(QWidget* page, bool* busy) {
  mRenameWaitPage = page;
  mRenameWaitBusy = busy;
}

void SpotLibraryListBox::setHorizontalGridLines(bool lines) {
  mGridLines = lines;
  viewport()->update();
}

// A list that requires a selection refuses only the user's clearing of its row (a Control-press
// on it, a press below the rows); choosing another row, and every change made in code, go
// through.
QItemSelectionModel::SelectionFlags SpotLibraryListBox::selectionCommand(const QModelIndex& index,
                                                                         const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
  return SelectionRequired && event ? RequiredSelection::kept(*this, index, command) : command;
}

void SpotLibraryListBox::keyPressEvent(QKeyEvent* event) {
  QListWidget::keyPressEvent(event);
  keepKey(this, event);
}

void SpotLibraryListBox::DoublePressed() {
  if (!UserCanEdit) return;
  const int row = selectedRow();
  if (row < 0 || row > count() - 1) return;
  try {
    if (CurrentLibrary && !CurrentLibrary->CanModify()) return;
  } catch (const std::exception& failure) {
    qWarning() << "SpotLibraryListBox: no rename -" << failure.what();
    return;
  }
  mEditedCell = model()->index(row, 0);
  editItem(item(row));
}

void SpotLibraryListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QListWidget::closeEditor(editor, hint);
  const QPersistentModelIndex edited = std::exchange(mEditedCell, {});
  if (!edited.isValid()) return;
  try {
    CellAction(edited.row());
  } catch (const std::exception& failure) {
    qWarning() << "SpotLibraryListBox: rename failed -" << failure.what();
  }
}

void SpotLibraryListBox::CellAction(int row) {
  QListWidgetItem* cell = item(row);
  if (!cell || !CurrentLibrary || !CurrentLibrary->CanModify()) return;
  const QString typedName = cell->text();
  const QString oldName = CurrentLibrary->DisplayName();
  if (typedName.trimmed().isEmpty() || oldName.compare(typedName, Qt::CaseInsensitive) == 0) return;
  if (!SpotColorLibrary::CanAddLibraryWithName(typedName)) {
    cell->setText(oldName);
    T7NApp::T7NMessageBox(QStringLiteral("Duplicate name"), QStringLiteral("Please select a distinct name"));
    return;
  }
  renameTo(row, typedName);
}

void SpotLibraryListBox::renameTo(int row, const QString& typedName) {
  // Held here too: while the portal answers, a broadcast may take the library from the list.
  const std::shared_ptr<SpotColorLibrary> library = CurrentLibrary;
  const QString oldName = library->DisplayName();
  const QString oldFile = library->file();
  const QPointer<SpotLibraryListBox> self(this);
  const QPersistentModelIndex cell = model()->index(row, 0);
  bool renamed = false;
  {
    // No other action may start on the page, and no reading go into the library, while the
    // rename waits for the portal.
    const PortalWait waiting(mRenameWaitPage ? mRenameWaitPage.data() : this,
                             mRenameWaitPage ? mRenameWaitBusy : nullptr);
    renamed = library->RenameConfirmed(typedName);
  }
  QListWidgetItem* renamedRow = self && cell.isValid() ? self->item(cell.row()) : nullptr;
  if (renamed) {
    // A local library now lies in a file of the new name; the rows of every list point there,
    // so that each refill finds the same library again by its file. (A portal library keeps its
    // file; a refill during the wait may have closed the object, leaving it none to tell.)
    FileRenamed(oldFile, library->file());
    LibraryCatalogChanged();
    return;
  }
  if (renamedRow) renamedRow->setText(oldName);
  const QString error = library->LastMutationError.trimmed().isEmpty() ? QStringLiteral("The library could not be renamed.")
                                                                        : library->LastMutationError;
  // A rename whose answer never came may have been made: the list shows the old name until the
  // synchronisation says which holds.
  T7NApp::T7NMessageBox(UnconfirmedChange::title(QStringLiteral("Library not changed"), error), error);
}

void SpotLibraryListBox::ANameChanged(const QString& oldName, const QString& newFile) {
  if (oldName.isEmpty() || newFile.isEmpty() || !QFileInfo::exists(newFile)) return;
  const QString newName = SpotColorLibrary::FileNameToLibraryname(QFileInfo(newFile).fileName());
  for (int row = 0; row < count(); ++row) {
    QListWidgetItem* cell = item(row);
    if (cell->text().compare(oldName, Qt::CaseInsensitive) != 0) continue;
    cell->setData(FileRole, newFile);
    cell->setText(newName);
  }
}

void SpotLibraryListBox::RemoveLibraryWIthName(const QString& libraryName) {
  const QString wanted = libraryName.trimmed().toLower();
  QListWidgetItem* picked = item(selectedRow());
  bool pickedWent = false;
  withoutSelectionEvents([&] {
    for (int row = count() - 1; row >= 0; --row) {
      // By the file's name: a portal library is found by its file, not its display name.
      const QString key = SpotColorLibrary::FileNameToLibraryname(QFileInfo(fileAt(row)).fileName());
      if (key.trimmed().toLower() != wanted) continue;
      if (item(row) == picked) {
        CurrentLibrary.reset();  // not disconnected: it closes when nothing else holds it
        picked = nullptr;
        pickedWent = true;
      }
      delete takeItem(row);
    }
    // Qt selects a neighbour of a removed current row; the pick stays as it was, or none.
    if (picked) setCurrentItem(picked);
    else clearSelection();
  });
  if (pickedWent) announceSelection();
}
