#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

// The results of a colour bar or measured job as a table of typed cells, the one source of the
// text exports, the spreadsheet report and the PDF report's table of colours.
namespace Exporter {

// One value of the table with its kind; the kind alone decides rounding and number pattern.
class Cell {
public:
  enum class Datatypes : qint64 { Text = 0, LabValue = 1, Reflectance = 2, ToneValue = 4, Difference = 5, ChannelValue = 6 };

  Cell(const QVariant& value, Datatypes type) : value(value), DataType(type) {}

  // The value written by its kind, locale-neutral ("52.35", "0.4570", "50.0"). A number that
  // is not finite, or too large for a double to hold its decimals, gives the empty text.
  QString ToString() const;
  // A numeric kind whose value can be written as a number (see ToString).
  bool hasNumber() const;
  bool isText() const { return DataType == Datatypes::Text; }

  QVariant value;
  Datatypes DataType;
  // Carried with the cell for callers that mark one; every writer outputs hidden cells alike.
  bool Hidden = false;
};

using CellRef = std::shared_ptr<Cell>;

// The cells of one table line by column (a position may be empty) and the line's reference
// and sample swatch colours.
class Row {
public:
  Row() = default;
  // `count` empty positions; none for a negative count.
  explicit Row(qint64 count);

  void add(const CellRef& cell) { Cells.append(cell); }
  // Fills an existing position; an index outside the row changes nothing.
  void addAt(const CellRef& cell, qint64 index);
  // A new cell of the value at an existing position, as addAt.
  void addAt(const QVariant& value, Cell::Datatypes type, qint64 index) {
    addAt(std::make_shared<Cell>(value, type), index);
  }
  qint64 count() const { return Cells.size(); }
  // The cell at a position; nullptr for an empty or missing one.
  CellRef at(qint64 index) const { return index >= 0 && index < Cells.size() ? Cells.at(index) : nullptr; }

  QList<CellRef> Cells;
  QColor ReferenceColor = Qt::white;
  QColor SampleColor = Qt::white;
};

using Rows = QList<Row>;

}  // namespace Exporter
