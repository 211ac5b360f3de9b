#pragma once

#include <QFont>
#include <QImage>
#include <QListView>

class Graphics;
class QPainter;

// A list whose rows are drawn entirely by their painter: every row is DefaultRowHeight() high
// and as wide as the list, and the space below the last row is drawn by the same painter as
// rows past the end (the placeholder of an empty row). Rows are selected as in the framework's
// list box: SelectedRowIndex is the first selected row, -1 for none.
class OwnerDrawnList : public QListView {
  Q_OBJECT
public:
  explicit OwnerDrawnList(QWidget* parent = nullptr);

  int RowCount() const;
  int SelectedRowIndex() const;
  // Selects only that row and makes it current; -1 clears the selection.
  void setSelectedRowIndex(int row);
  // Once a row is selected, the user cannot leave the list without one (RequiredSelection).
  void setSelectionRequired(bool required) { mSelectionRequired = required; }
  // The selection is the user's: a click or key chose it since the code last selected a row or
  // the rows last changed. A row the code selects when it fills the list is no choice of the user.
  bool SelectionChosen() const { return mSelectionChosen; }
  bool RowSelectedAt(int row) const;
  int DefaultRowHeight() const { return mRowHeight; }
  void setDefaultRowHeight(int height);
  // Repaints the row later.
  void RefreshCell(int row);
  // The row under a point of the list, -1 for none.
  int RowFromXY(const QPoint& point) const;

  // Paints one row (or, for a row past the end, its placeholder) at the origin of the painter
  // into a cell of `size`. True when the row was painted; false leaves the view's own background.
  virtual bool paintRow(QPainter& painter, const QSize& size, int row) = 0;

  // The whole name of a row, which the row may draw cut short; shown as the row's tooltip. None
  // (no tooltip) unless the list names its rows.
  virtual QString rowName(int row) const;

  // The font every row starts from, fixed so that the painters' baselines hold on every desktop.
  static QFont rowFont();

  // One line of text from x on the baseline y in the font and colour, shortened with an ellipsis
  // to end before `right`.
  static void DrawText(Graphics& g, const QString& text, const QColor& colour, double x, double y, double right,
                       const QFont& font);
  // The ring left on a row `height` high, with a dot in it when the row is selected.
  static void drawSelectionRing(Graphics& g, double height, const QColor& colour, bool selected);
  // Whether the painter puts whole units on whole device pixels, so that a rectangle on whole
  // units covers each of its pixels fully.
  static bool onWholePixels(const QPainter& painter);
  // Fills an area of whole pixels as antialiasing would, only faster: it covers each of them fully.
  static void fillWholePixels(QPainter& painter, const QRectF& area, const QColor& colour);
  // The outline of a row `width` wide and one default row high: left, right and bottom edges,
  // the top edge and the rounded top-left corner of a first row, a 4-pixel frame round a
  // selected row, and no bottom edge above a selected row. Restores the pen size it found.
  void outlineSwatch(Graphics& g, QPainter& painter, double width, double inset, const QColor& colour, bool selected,
                     bool firstRow, bool nextRowSelected) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  // Moves through the rows; no key goes on to the window around the list.
  void keyPressEvent(QKeyEvent* event) override;
  // The row tags live in the subclass's model; it is given to the view here.
  void setRows(QAbstractItemModel* rows);
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
  int mRowHeight = 20;
  bool mSelectionRequired = false;
  // Set by the user's input, which reaches the view through the const selectionCommand.
  mutable bool mSelectionChosen = false;
};

// The hatched grey picture that fills a row without content, built once for its size and
// appearance and then only copied.
class GrayLines {
public:
  // Draws the placeholder into a cell `width` wide and `height` high, its frame `inset` from the
  // edges and ending at `rowHeight`.
  void draw(QPainter& painter, double width, double height, double rowHeight, double inset);

  const QImage& picture() const { return mPicture; }

private:
  QImage mPicture;
  bool mWasDark = false;
};
