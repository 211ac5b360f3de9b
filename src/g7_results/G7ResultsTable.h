#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QTableView>
#include <memory>
#include <optional>

#include "controls/ColorPair.h"

class ColorBarPatchDefinition;

// The rows of the G7 panel's per-patch list: one per patch, in the order given, each with its 14
// cell texts, the colours of its row (the reference's on-screen colour) and of its status cell,
// and the place of each text in its cell. A row is worked out when the list first asks for it,
// since the QC panel hands its bar in again with every patch it shows, mostly while the list is
// not on screen.
class G7PatchTable : public QAbstractTableModel {
public:
  using Patch = std::shared_ptr<ColorBarPatchDefinition>;

  static constexpr int kColumns = 14;
  static constexpr int kDecimalOffset = -30;

  struct Row {
    QStringList texts;
    ColorPair colours;  // every cell but the status
    ColorPair status;
  };

  explicit G7PatchTable(QObject* parent = nullptr);

  // Appends a row for every patch; `dotArea` heads columns 2 and 3 "Dot" and "Gain" instead of
  // "TV" and "TVI".
  void appendPatches(const QList<Patch>& patches, bool dotArea);
  void removeAllRows();
  // The row as shown, worked out now when it was not yet.
  const Row& row(int index) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  QStringList mHeadings;
  QList<Patch> mPatches;
  mutable QList<std::optional<Row>> mRows;
};

// The per-patch list: the black heading bar, rows 40 high in "Arial Narrow" 14, one row selected
// at a time, a vertical scroll bar when the rows need one. Column widths are given as text:
// "150,*,...,100" is 150 pixels for the first column, 100 for the last and an equal share of the
// rest for each "*", shared again whenever the list changes width.
class G7PatchList : public QTableView {
public:
  explicit G7PatchList(QWidget* parent);

  G7PatchTable& table() const { return *mTable; }
  QString columnWidths() const { return mColumnWidths; }
  void setColumnWidths(const QString& widths);

protected:
  void paintEvent(QPaintEvent* event) override;
  // The shares follow the viewport, which narrows when the scroll bar appears.
  bool viewportEvent(QEvent* event) override;

private:
  void shareColumnWidths();

  G7PatchTable* mTable;
  QString mColumnWidths;
};
