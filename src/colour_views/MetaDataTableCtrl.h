#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "colour_views/MetadataTable.h"

// The framed metadata editor: a MetadataTable, Table, below a painted header band with the
// captions "Field" and "Value", and the metadata operations its owners call. The owner makes it
// read-only by answering BlockEdit with true and hears SelectionChanged to refresh its controls.
class MetaDataTableCtrl : public QWidget {
  Q_OBJECT
public:
  explicit MetaDataTableCtrl(QWidget* parent = nullptr);
  ~MetaDataTableCtrl() override;

  void AddField() { Table->AddField(); }
  void ClearAllValues() { Table->ClearAllValues(); }
  void DeleteSelected() { Table->DeleteSelected(); }
  QList<MetadataPair> getMetadata() const { return Table->getMetadata(); }
  // The selected row's key as it stands in the cell; empty without a selection.
  QString getSelectedKey() const;
  // Adds a row for each key not yet present (trimmed, letter case ignored); existing rows and
  // their values are never changed and no event is raised.
  void MergeFields(const QStringList& keys);
  // Every row removed; raises nothing itself.
  void RemoveAll() { Table->setRowCount(0); }
  int SelectedRowCount() const { return Table->SelectedRowCount(); }
  // Enables or disables the list alone.
  void setEnabled(bool enabled) { Table->setEnabled(enabled); }
  void setFields(const QStringList& keys) { Table->SetFields(keys); }
  void setMetadata(const QList<MetadataPair>& pairs) { Table->SetMetadata(pairs); }
  // The selected row's value becomes the trimmed text; nothing without a selection.
  void SetValueAtSelection(const QString& value);
  // The type of every value cell that has no type of its own.
  void setValueColumnFormat(MetadataTable::CellTypes type) { Table->setColumnTypeAt(1, type); }

  MetadataTable* Table = nullptr;

  // Asked before every user edit; true forbids it. Unset answers false.
  std::function<bool()> BlockEdit;

signals:
  void SelectionChanged();

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private slots:
  void Table_SelectionChanged() { emit SelectionChanged(); }

private:
  void CreateControls();
  bool Table_BlockEdit() const { return BlockEdit ? BlockEdit() : false; }
  // The list below the 30-point header band and above the 10-point bottom band.
  void placeTable();

  bool mOpened = false;
};
