#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "controls/CellAlignment.h"
#include "controls/ColorPair.h"

class ColorBarPatchDefinition;
class CMLab;
class cmDensity;

// The content of the numbers table of one patch, kept apart from its painting: headings, column
// widths, and rows of cells with text, alignment, alignment offset and colour tags. SetPatch
// lays out and fills it for a patch; the numbers widget shows it.
class NumericTable {
public:
  using Alignment = CellAlignment;

  struct Cell {
    QString text;
    Alignment alignment = Alignment::Default;
    int offset = 0;  // pixels added to the aligned position; -20 puts a decimal separator 20 from the right
    std::shared_ptr<ColorPair> tag;
  };
  struct Row {
    QList<Cell> cells;  // one per column; cell 0 holds the row label
    std::shared_ptr<ColorPair> tag;
  };

  // Lays out and fills the table for the patch and answers true; no patch changes nothing and
  // answers false (the widget then shows its "No Selection" page).
  bool SetPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch);

  // --- The grid --------------------------------------------------------------------------------

  int rowCount() const { return int(mRows.size()); }
  int columnCount() const { return int(mHeaders.size()); }
  const QStringList& headers() const { return mHeaders; }
  const QList<int>& columnWidths() const { return mWidths; }
  const Row& row(int index) const { return mRows.at(index); }
  const Cell& cell(int row, int column) const { return mRows.at(row).cells.at(column); }

  // The colours a cell is painted in: its own tag's, else its row's, else SmartWhite and
  // SmartBlack; out-of-range cells (the area below the last row) take the defaults.
  QColor background(int row, int column) const;
  QColor foreground(int row, int column) const;

  // Writes the values into the row from column 1 on: "N/A" right-aligned, anything else
  // decimal-aligned 20 pixels from the right edge. Column 0 and later columns stay.
  void WriteDataRow(const QStringList& values, int row);
  // "N/A", right-aligned, in every value column of the row or in column 1 only; rows the table
  // does not have are ignored.
  void fillNA(int row, bool allColumns);

  // Cells of a colour row; a missing value appends "N/A" cells (`missingAsNA`) or empty ones,
  // always as many as its columns, so every cell stays under its heading.
  static void appendLabCH(QStringList& cells, const std::shared_ptr<CMLab>& colour, bool missingAsNA);
  static void appendDensity(QStringList& cells, const std::shared_ptr<cmDensity>& density, bool missingAsNA);
  static void appendHueErrorAndGrayness(QStringList& cells, const std::shared_ptr<cmDensity>& density,
                                        bool missingAsNA);

private:
  struct Shape;
  class PatchLayout;
  class Fill;

  void clear();
  int AddRow(const QString& label);
  void setHeaders(const QStringList& headers);
  Cell* cellAt(int row, int column);
  void writeCheck(int row, const QString& text, Alignment alignment, int offset);

  QStringList mHeaders;
  QList<int> mWidths;
  QList<Row> mRows;
};
