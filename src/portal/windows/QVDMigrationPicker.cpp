/*
 * Shows the items of a migration inventory as a checkable list and returns the ones the user
 * chose. Choose runs the dialog through ModalQuestions, with the answer passed as row numbers and
 * turned back into items afterwards. This rests on one rule: row n of the list is item n of the
 * inventory. Ticking a row updates the Migrate button, and pressing that button stores the checked
 * rows before the dialog closes.
 */
#include "portal/windows/QVDMigrationPicker.h"

#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTreeWidget>

#include "controls/SimpleButton.h"
#include "platform/Fonts.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace {
// The order must match the texts from rowTexts and the header labels, which are filled by
// position.
enum Column { MigrateColumn, NameColumn, TypeColumn, ContentsColumn, StatusColumn };

const QString kTitle = QStringLiteral("Migrate libraries and color bars");

// The first text stays empty because that column holds just the check box. A library with 12
// decoded entries reads "12 colors", a color bar "12 patches".
QStringList rowTexts(const QVDMigrationItem& item) {
  const bool library = item.ItemKind == QVDMigrationItem::ItemKinds::Library;
  const QString contents = QString::number(item.DecodedCount) + (library ? QStringLiteral(" colors") : QStringLiteral(" patches"));
  return {QString(), item.DisplayName, library ? QStringLiteral("Library") : QStringLiteral("Color bar"), contents,
          item.Status};
}
}  // namespace

QVDMigrationPicker::QVDMigrationPicker(QWidget* parent) : DialogFrame(760, 510, parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(kTitle);
  Heading = addLabel(QRect(24, 20, 712, 28), QStringLiteral("System Bold"), 18, QStringLiteral("Choose what to migrate"),
                     false, Qt::AlignLeft | Qt::AlignVCenter);
  ItemList = new QTreeWidget(this);
  ItemList->setGeometry(24, 106, 712, 310);
  ItemList->setFont(Fonts::font(QStringLiteral("System"), 13));
  ItemList->setToolTip(QStringLiteral("Check each item you want to migrate"));
  ItemList->setRootIsDecorated(false);
  ItemList->setSelectionMode(QAbstractItemView::NoSelection);
  ItemList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ItemList->setHeaderLabels({QStringLiteral("Migrate"), QStringLiteral("Name"), QStringLiteral("Type"),
                             QStringLiteral("Contents"), QStringLiteral("Status")});
  // Turned off so that the name column takes the spare width: the four fixed columns use 458 of
  // the 712 pixels, leaving about 254 for the name.
  ItemList->header()->setStretchLastSection(false);
  ItemList->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
  ItemList->setColumnWidth(MigrateColumn, 78);
  ItemList->setColumnWidth(TypeColumn, 110);
  ItemList->setColumnWidth(ContentsColumn, 100);
  ItemList->setColumnWidth(StatusColumn, 170);
  CancelButton = addButton(QRect(536, 462, 90, 30), Translations::kCancel(), false);
  CancelButton->setToolTip(QStringLiteral("Close without migrating"));
  MigrateButton = addButton(QRect(636, 462, 100, 30), QStringLiteral("Migrate"), true);
  MigrateButton->setToolTip(QStringLiteral("Migrate the selected items"));
  MigrateButton->setEnabled(false);

  connect(ItemList, &QTreeWidget::itemChanged, this, &QVDMigrationPicker::UpdateButtons);
  connect(CancelButton, &SimpleButton::Pressed, this, &QVDMigrationPicker::CancelButton_Pressed);
  connect(MigrateButton, &SimpleButton::Pressed, this, &QVDMigrationPicker::MigrateButton_Pressed);
}

// Gives the chosen items in inventory order, or an empty list when there is no inventory or the
// user cancels.
QList<QVDMigrationItemPtr> QVDMigrationPicker::Choose(const std::shared_ptr<QVDMigrationInventory>& inventory,
                                                     QWidget* parent) {
  if (!inventory) return {};
  const QVariant answer = ModalQuestions::ask(
      {QStringLiteral("QVDMigrationPicker"), kTitle, QString(), {Translations::kCancel(), QStringLiteral("Migrate")}, [&] {
         QVDMigrationPicker picker(parent);
         picker.mInventory = inventory;
         picker.PopulateList();
         picker.exec();
         QVariantList rows;
         // Stays empty after Cancel or the close button, since only the Migrate button fills the
         // selected rows.
         for (const int row : picker.mSelectedRows) rows.append(row);
         return QVariant(rows);
       }});
  QSet<int> rows;
  for (const QVariant& row : answer.toList()) rows.insert(row.toInt());
  const QList<QVDMigrationItemPtr> items = inventory->Items();
  QList<QVDMigrationItemPtr> chosen;
  for (int row = 0; row < items.size(); ++row) {
    // Row numbers outside the list never come up in this loop, and null or unselectable items are
    // refused again here, so the result does not depend on the answer being well formed.
    if (rows.contains(row) && items[row] && items[row]->Selectable) chosen.append(items[row]);
  }
  return chosen;
}

void QVDMigrationPicker::PopulateList() {
  // Setting a check state would otherwise emit itemChanged for row after row while the list is
  // half filled; the one UpdateButtons call at the end takes its place.
  const QSignalBlocker filling(ItemList);
  ItemList->clear();
  for (const QVDMigrationItemPtr& item : mInventory->Items()) {
    // A null item still gets a row, blank and disabled. Skipping it would shift the later rows
    // away from their inventory positions.
    auto* row = new QTreeWidgetItem(ItemList, item ? rowTexts(*item) : QStringList());
    row->setSizeHint(MigrateColumn, QSize(78, 30));
    if (item && item->Selectable) {
      row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      row->setCheckState(MigrateColumn, Qt::Unchecked);
    } else {
      row->setFlags(Qt::NoItemFlags);
    }
  }
  UpdateButtons();
}

QList<int> QVDMigrationPicker::CheckedRows() const {
  QList<int> rows;
  for (int row = 0; row < ItemList->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = ItemList->topLevelItem(row);
    // Rows that cannot be ticked are passed over, whatever check state they report.
    if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(MigrateColumn) == Qt::Checked) rows.append(row);
  }
  return rows;
}

void QVDMigrationPicker::UpdateButtons() { MigrateButton->setEnabled(!CheckedRows().isEmpty()); }

void QVDMigrationPicker::CancelButton_Pressed() { reject(); }

void QVDMigrationPicker::MigrateButton_Pressed() {
  mSelectedRows = CheckedRows();
  // With nothing checked the dialog stays open, so an accepted dialog has at least one row.
  if (!mSelectedRows.isEmpty()) accept();
}
