/*
 * Shows a modal list of migration items with check boxes and returns the ones the user ticked,
 * leaving the copying to the caller. Choose() builds, fills and runs the window inside a
 * ModalQuestions callback; the answer travels as row numbers, which are turned back into items and
 * tested again afterwards. A row's tick is the list's own selection, so the mouse, the keyboard
 * and the buttons change that selection and the Migrate button is refreshed from it. mRowItems
 * pairs rows with items by position, so it and the list must be filled together. The delegate
 * paints the ticks from the same selection.
 */
#include "portal_windows/QVDMigrationPicker.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QTreeWidget>

#include "colour/T7NGUI.h"
#include "controls/ConfirmationKey.h"
#include "controls/SimpleButton.h"
#include "platform/Fonts.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace {
// The order matches the header labels and the texts of rowTexts(), and the values serve as column
// indexes, so a change here must be made in all three places.
enum Column { MigrateColumn, NameColumn, TypeColumn, ContentsColumn, StatusColumn };

const QString kTitle = QStringLiteral("Migrate libraries and color bars");
constexpr int kRowHeight = 30;
// The tick in PaintCheckBox() is drawn at fixed offsets of up to 15 pixels inside this box, so a
// smaller box needs new offsets there.
constexpr int kBoxSize = 18;
constexpr int kBoxLeft = 12;

// One text for each column. The first is empty because the delegate paints the check box there; a
// library with 12 decoded entries reads "Library" and "12 colors". Any kind other than Library is
// shown as a color bar.
QStringList rowTexts(const QVDMigrationItem& item) {
  const bool library = item.ItemKind == QVDMigrationItem::ItemKinds::Library;
  const QString contents = QString::number(item.DecodedCount) + (library ? QStringLiteral(" colors") : QStringLiteral(" patches"));
  return {QString(), item.DisplayName, library ? QStringLiteral("Library") : QStringLiteral("Color bar"), contents,
          item.Status};
}

QTreeWidget* makeItemList(QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setGeometry(24, 106, 712, 310);
  list->setFont(Fonts::font(QStringLiteral("System"), 13));
  list->setToolTip(QStringLiteral("Check each item you want to migrate"));
  list->setRootIsDecorated(false);
  // Lets the view measure one row and use its height for the rest, which holds because
  // PopulateList() gives the rows the same height.
  list->setUniformRowHeights(true);
  list->setItemsExpandable(false);
  list->setDragEnabled(false);
  // Several rows may be checked at once, and a check is the row's selection.
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setHeaderLabels({QStringLiteral("Migrate"), QStringLiteral("Name"), QStringLiteral("Type"),
                         QStringLiteral("Contents"), QStringLiteral("Status")});
  // The name column takes the spare width instead of the last one. The other four need 78 + 110 +
  // 100 + 170 = 458 of the 712 pixels, so the columns fit without a horizontal scroll bar.
  list->header()->setStretchLastSection(false);
  list->header()->setSectionsMovable(false);
  list->header()->setSectionResizeMode(QHeaderView::Interactive);
  list->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
  list->setColumnWidth(MigrateColumn, 78);
  list->setColumnWidth(TypeColumn, 110);
  list->setColumnWidth(ContentsColumn, 100);
  list->setColumnWidth(StatusColumn, 170);
  // The platform's blue under white text is too faint to read; checked rows take the colour of
  // the ticked box instead, in both appearances.
  QPalette palette = list->palette();
  // Both groups are set so that checked rows keep their colour when another window becomes the
  // active one.
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, QColor(113, 63, 227));
    palette.setColor(group, QPalette::HighlightedText, QColor(255, 255, 255));
  }
  list->setPalette(palette);
  return list;
}
}  // namespace

// --- The window ----------------------------------------------------------------------------------

QVDMigrationPicker::QVDMigrationPicker(QWidget* parent) : DialogFrame(760, 510, parent) {
  // CustomizeWindowHint drops the platform's default title bar buttons, so the title and the close
  // box are asked for by name.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(kTitle);
  Heading = addLabel(QRect(24, 20, 712, 28), QStringLiteral("System Bold"), 18, QStringLiteral("Choose what to migrate"),
                     false, Qt::AlignLeft | Qt::AlignVCenter);
  Explanation = addLabel(QRect(24, 54, 712, 48), QStringLiteral("System"), 13,
                         QStringLiteral("Select the custom libraries and color bars to copy into this workspace. "
                                        "Vexo Orvel 1 files are not changed."),
                         true, Qt::AlignLeft | Qt::AlignTop);
  ItemList = makeItemList(this);
  // A view does not own its delegate. This one is a child of the window, so it is still there
  // while the destructor deletes the list.
  ItemList->setItemDelegate(new QVDMigrationPickerDelegate(this));
  // An item view receives its mouse events on the viewport, so a filter on the list itself would
  // not see the presses.
  ItemList->viewport()->installEventFilter(this);
  SelectAllButton = addButton(QRect(24, 430, 130, 30), QStringLiteral("Select all ready"), false);
  SelectAllButton->setToolTip(QStringLiteral("Select every item that is ready to migrate"));
  ClearButton = addButton(QRect(164, 430, 80, 30), QStringLiteral("Clear"), false);
  ClearButton->setToolTip(QStringLiteral("Clear the current selection"));
  CancelButton = addButton(QRect(536, 462, 90, 30), Translations::kCancel(), false);
  CancelButton->setToolTip(QStringLiteral("Close without migrating"));
  MigrateButton = addButton(QRect(636, 462, 100, 30), QStringLiteral("Migrate"), true);
  MigrateButton->setToolTip(QStringLiteral("Migrate the selected items"));
  // Nothing is checked yet; UpdateButtons() enables it once a ready row is.
  MigrateButton->setEnabled(false);
  setTabOrder(ItemList, SelectAllButton);
  setTabOrder(SelectAllButton, ClearButton);
  setTabOrder(ClearButton, CancelButton);
  setTabOrder(CancelButton, MigrateButton);

  connect(ItemList, &QTreeWidget::itemSelectionChanged, this, &QVDMigrationPicker::ItemList_SelectionChanged);
  connect(SelectAllButton, &SimpleButton::Pressed, this, &QVDMigrationPicker::SelectAllButton_Pressed);
  connect(ClearButton, &SimpleButton::Pressed, this, &QVDMigrationPicker::ClearButton_Pressed);
  connect(CancelButton, &SimpleButton::Pressed, this, &QVDMigrationPicker::CancelButton_Pressed);
  connect(MigrateButton, &SimpleButton::Pressed, this, &QVDMigrationPicker::MigrateButton_Pressed);
}

// The list goes first: hiding the window lays it out once more, which reads the row items that
// the members below hold.
QVDMigrationPicker::~QVDMigrationPicker() {
  // eventFilter() reads ItemList, so it must not be called for events that reach the viewport
  // while the list is being destroyed.
  ItemList->viewport()->removeEventFilter(this);
  delete ItemList;
}

QList<QVDMigrationItemPtr> QVDMigrationPicker::Choose(const std::shared_ptr<QVDMigrationInventory>& inventory,
                                                     QWidget* parent) {
  if (!inventory) return {};
  // The callback captures the arguments by reference, so it may run only while this call lasts.
  const QVariant answer = ModalQuestions::ask(
      {QStringLiteral("QVDMigrationPicker"), kTitle, QString(), {Translations::kCancel(), QStringLiteral("Migrate")}, [&] {
         QVDMigrationPicker picker(parent);
         picker.mInventory = inventory;
         picker.PopulateList();
         // The result of exec() is not needed: mSelectedRows is filled just before the window is
         // accepted, so a cancelled run leaves it empty.
         picker.exec();
         QVariantList rows;
         for (const int row : picker.mSelectedRows) rows.append(row);
         return QVariant(rows);
       }});
  // A set drops repeated rows, and the loop below restores list order: the answer [2, 0, 2] gives
  // the items of rows 0 and 2.
  QSet<int> rows;
  for (const QVariant& row : answer.toList()) rows.insert(row.toInt());
  // Row numbers stand for positions in this list, so the inventory must keep its order between
  // PopulateList() and here.
  const QList<QVDMigrationItemPtr> items = inventory->Items();
  QList<QVDMigrationItemPtr> chosen;
  for (int row = 0; row < items.size(); ++row) {
    // The answer is not taken at its word: numbers outside the list match nothing, and a null item
    // or one that is not ready is dropped.
    if (rows.contains(row) && items[row] && items[row]->Selectable) chosen.append(items[row]);
  }
  return chosen;
}

// mInventory must be set before this is called.
void QVDMigrationPicker::PopulateList() {
  // Keeps ItemList_SelectionChanged() from running while the rows and mRowItems are out of step.
  // The buttons are therefore updated by hand at the end.
  const QSignalBlocker filling(ItemList);
  ItemList->clear();
  mRowItems.clear();
  Explanation->setText(QStringLiteral("Select the custom libraries and color bars to copy into \u201C%1.\u201D Vexo "
                                      "Orvel 1 files are not changed.")
                           .arg(mInventory->DestinationWorkspaceName));
  for (const QVDMigrationItemPtr& item : mInventory->Items()) {
    // A null item still gets an empty row and an entry in mRowItems, so that row numbers stay
    // equal to inventory positions, on which Choose() relies.
    auto* row = new QTreeWidgetItem(ItemList, item ? rowTexts(*item) : QStringList());
    row->setSizeHint(MigrateColumn, QSize(78, kRowHeight));
    // An item already in the workspace is shown as one that cannot be chosen again.
    if (item && item->AlreadyMigrated) row->setFlags(row->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    mRowItems.append(item);
  }
  UpdateButtons();
}

// value() returns a null pointer for a row out of range, so callers test the item and not the
// index.
QVDMigrationItemPtr QVDMigrationPicker::RowItem(int row) const { return mRowItems.value(row); }

bool QVDMigrationPicker::RowIsChecked(int row) const {
  if (row < 0 || row >= ItemList->topLevelItemCount()) return false;
  // The selection model's word: an item keeps its own flag even where the model refused it.
  return ItemList->selectionModel()->isSelected(ItemList->model()->index(row, MigrateColumn));
}

// Both the state of the Migrate button and the final result come from here, so they agree.
// Selectable is tested again because PopulateList() blocks selection just for rows already
// migrated; the keyboard can briefly select a row that is not ready for another reason.
QList<int> QVDMigrationPicker::CheckedRows() const {
  QList<int> rows;
  for (int row = 0; row < ItemList->topLevelItemCount(); ++row) {
    const QVDMigrationItemPtr item = RowItem(row);
    if (item && item->Selectable && RowIsChecked(row)) rows.append(row);
  }
  return rows;
}

void QVDMigrationPicker::UpdateButtons() { MigrateButton->setEnabled(!CheckedRows().isEmpty()); }

// --- Checking rows -------------------------------------------------------------------------------

// A press toggles its own row only, and only the row of a ready item; the list's own click
// selection never runs, so other checked rows stay checked.
bool QVDMigrationPicker::eventFilter(QObject* watched, QEvent* event) {
  // Qt reports the second press of a quick pair as a double click. Counting it as a press makes
  // two fast clicks toggle the row twice, back to where it was.
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  if (watched != ItemList->viewport() || !press) return DialogFrame::eventFilter(watched, event);
  const QModelIndex index = ItemList->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
  // A press below the last row has no valid index and is passed on as -1, which the handler
  // ignores.
  ItemList_CellPressed(index.isValid() ? index.row() : -1);
  return true;
}

void QVDMigrationPicker::ItemList_CellPressed(int row) {
  if (row < 0 || row >= ItemList->topLevelItemCount()) return;
  const QVDMigrationItemPtr item = RowItem(row);
  if (!item || !item->Selectable) return;
  QTreeWidgetItem* shown = ItemList->topLevelItem(row);
  // This raises itemSelectionChanged, so ItemList_SelectionChanged() runs before the next line.
  // The two calls below also cover a change the model refused, where no signal comes.
  shown->setSelected(!shown->isSelected());
  ItemList->viewport()->update();
  UpdateButtons();
}

// Selections made another way (the keyboard) may not take in a row that cannot be migrated.
void QVDMigrationPicker::ItemList_SelectionChanged() {
  // setRowSelections() changes rows one by one and each change signals again; without this test
  // every one of them would start another pass over the list.
  if (mUpdatingSelection) return;
  // Reading the selection while it is rewritten works because a row's answer depends on that row
  // alone. If the keyboard selects rows 0, 1 and 2 and row 1 is not ready, rows 0 and 2 stay
  // checked.
  setRowSelections([this](int row) {
    const QVDMigrationItemPtr item = RowItem(row);
    return RowIsChecked(row) && item && item->Selectable;
  });
}

void QVDMigrationPicker::setRowSelections(const std::function<bool(int row)>& selected) {
  mUpdatingSelection = true;
  for (int row = 0; row < ItemList->topLevelItemCount(); ++row) ItemList->topLevelItem(row)->setSelected(selected(row));
  mUpdatingSelection = false;
  ItemList->viewport()->update();
  // Needed after the loop, since the selection handler returned early while the guard was up.
  UpdateButtons();
}

// Sets the whole list, not just the missing ticks: ready rows become checked and the others
// unchecked.
void QVDMigrationPicker::SelectAllButton_Pressed() {
  setRowSelections([this](int row) {
    const QVDMigrationItemPtr item = RowItem(row);
    return item && item->Selectable;
  });
}

void QVDMigrationPicker::ClearButton_Pressed() {
  setRowSelections([](int) { return false; });
}

void QVDMigrationPicker::CancelButton_Pressed() { reject(); }

// The buttons take no focus, so Return reaches the window from the list; while Migrate is
// disabled it does nothing, and never closes the window as a cancel.
void QVDMigrationPicker::keyPressEvent(QKeyEvent* event) {
  if (!isConfirmationKey(event)) return DialogFrame::keyPressEvent(event);
  // Goes through the button and not straight to its handler, so that its disabled state counts.
  MigrateButton->Press();
  // Accepted even when the press did nothing, so that the key is not passed on to a parent widget.
  event->accept();
}

void QVDMigrationPicker::MigrateButton_Pressed() {
  // Stored before accept() because Choose() reads it as soon as exec() returns. With nothing
  // checked the window stays open.
  mSelectedRows = CheckedRows();
  if (!mSelectedRows.isEmpty()) accept();
}

// --- Drawing -------------------------------------------------------------------------------------

QRect QVDMigrationPicker::CheckBoxRect(const QRect& cell) {
  // Centred vertically at a fixed distance from the left: a cell at (0, 60) that is 30 high gives
  // a box at (12, 66), 18 by 18.
  return QRect(cell.left() + kBoxLeft, cell.top() + (cell.height() - kBoxSize) / 2, kBoxSize, kBoxSize);
}

void QVDMigrationPicker::PaintCheckBox(QPainter& painter, const QRect& cell, const QColor& under, bool selectable,
                                       bool checked) {
  painter.save();
  // The delegate skips the base painting for this column, so the whole cell must be filled here,
  // which also keeps the selection colour out of it.
  painter.fillRect(cell, under);
  const QRect box = CheckBoxRect(cell);
  const auto square = [&](const QColor& fill, const QColor& outline) {
    painter.fillRect(box, fill);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's size, so 17
    // by 17 is passed to stay within the 18 by 18 box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
  };
  // Tested first, so an item that is not ready is drawn grey even if its row is selected.
  if (!selectable) {
    square(QColor(220, 220, 220), QColor(170, 170, 170));
  } else if (checked) {
    painter.fillRect(box, QColor(113, 63, 227));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255), 2));
    const int x = box.left(), y = box.top();
    // Two strokes make the tick. For a box at (12, 66) they run from (16, 75) to (20, 79) and on
    // to (27, 71).
    painter.drawLine(QPoint(x + 4, y + 9), QPoint(x + 8, y + 13));
    painter.drawLine(QPoint(x + 8, y + 13), QPoint(x + 15, y + 5));
  } else {
    square(QColor(255, 255, 255), QColor(100, 100, 100));
  }
  painter.restore();
}

QVDMigrationPickerDelegate::QVDMigrationPickerDelegate(QVDMigrationPicker* picker)
    : QStyledItemDelegate(picker), mPicker(picker) {}

void QVDMigrationPickerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  // The base painting of the other columns calls initStyleOption() below, which is where the grey
  // text comes from.
  if (index.column() != MigrateColumn || index.row() < 0 || index.row() >= mPicker->ItemList->topLevelItemCount()) {
    QStyledItemDelegate::paint(painter, option, index);
  } else {
    const QVDMigrationItemPtr item = mPicker->RowItem(index.row());
    // On the list's own field, as the row's other cells are: the theme's white is near-black in
    // the dark appearance, a stripe beside them.
    QVDMigrationPicker::PaintCheckBox(*painter, option.rect, option.palette.color(QPalette::Base), item && item->Selectable,
                                      mPicker->RowIsChecked(index.row()));
  }
  // The list's horizontal grid line under each row.
  painter->save();
  // Drawn after the cell's content so that it stays on top; the pieces under neighbouring cells
  // join into one line.
  painter->setPen(T7NGUI::themeColor(T7NGUI::smartGray()));
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}

// Already-migrated rows are shown in grey in every column.
void QVDMigrationPickerDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  // The base call fills the option from the index, palette included, so the grey must be set after
  // it.
  QStyledItemDelegate::initStyleOption(option, index);
  const QVDMigrationItemPtr item = mPicker->RowItem(index.row());
  if (!item || !item->AlreadyMigrated) return;
  const QColor grey(148, 148, 148);
  for (const auto role : {QPalette::Text, QPalette::HighlightedText, QPalette::WindowText})
    option->palette.setColor(role, grey);
}
