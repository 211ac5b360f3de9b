#pragma once

#include <QList>
#include <QPixmap>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "colour/T7NCMTypes.h"
#include "controls/OwnerDrawnList.h"
#include "controls/TaggedRows.h"

class CMColor;
class CMLab;

// The colours of a colour library, one row each, every row carrying its colour: filtered by a
// search text on names and comments and, against a measured Lab value, ordered nearest first.
class LibraryColors : public OwnerDrawnList {
  Q_OBJECT
public:
  using Colour = std::shared_ptr<CMColor>;
  // The cell tag of a row listed against a reference: its difference from the reference.
  struct ReferenceDifference {
    double difference = 0;
    std::shared_ptr<CMLab> reference;  // none: the row was not listed against a reference
  };

  class DifferencesAnswer;
  // What a filtered fill lists, by the colours' places in the list it was given, with each
  // colour's difference when ordered against a reference.
  // Only the first `ordered` colours are sure to stand in order; the rest follow in no order,
  // and their differences may be NaN, not yet worked out (the answer works them out).
  struct Selection {
    std::vector<size_t> places;
    std::vector<double> differences;  // empty without a reference
    size_t ordered = 0;
    QString demethname;
    std::shared_ptr<DifferencesAnswer> answer;  // none without a reference
  };

  explicit LibraryColors(QWidget* parent = nullptr);
  ~LibraryColors() override;

  // Appends a row for the colour; with select, row 0 is selected when no row is. Unless
  // updates are paused the window is told. No colour: nothing.
  void addColor(const Colour& colour, bool select);
  // Lists the colours that the search text finds in their names or comments (all of them when
  // it is blank), and with a reference only Lab and spectral colours of its conditions, nearest
  // first. The rows are added in one pass; row 0 is selected when any is listed.
  void AddWIthFilters(const QString& searchText, const std::shared_ptr<CMLab>& reference,
                      const QList<Colour>& colours, T7NCM::DeltaETypes type);
  // The colours that a filtered fill lists, the first `ordered` of them in order (nearest
  // first, equal differences in the order of the list); colours whose Lab value or difference
  // cannot be worked out are left out and logged. Only the differences of colours that can be
  // among the first `ordered` are sure to be worked out.
  Selection filterAndOrder(const QString& searchText, const std::shared_ptr<CMLab>& reference,
                           const QList<Colour>& colours, T7NCM::DeltaETypes type,
                           size_t ordered = std::numeric_limits<size_t>::max()) const;
  // Works out the colours' Lab values under the conditions of `expected` (its illuminant,
  // observer and measurement condition) when the event loop is next idle, so that the first
  // reading under them finds them ready instead of waiting for every spectrum's. A later request
  // takes the place of one not yet worked out; a fill finds the values only for the same list
  // copy under the same conditions.
  void prepareFor(const std::shared_ptr<CMLab>& expected, const QList<Colour>& colours);
  // Removes the row, or every row for -1.
  void Delete(int row);
  QList<Colour> GetAllColors() const;
  // The colour of the row (-1: the selected row); nothing outside the list.
  Colour getSelectedColor(int row = -1) const;
  QList<Colour> getSelectedColors() const;
  // Ends a bulk fill: announces the selected colour and the row count.
  void ping();

  bool paintRow(QPainter& painter, const QSize& size, int row) override;
  // The colour's name, whole.
  QString rowName(int row) const override;
  // Paints the row into a cell of `size`; false for no colour or one without a Lab value.
  bool PaintRow(QPainter& painter, const QSize& size, int row);
  ReferenceDifference cellTag(int row) const;

  // Everything the picture of a row shows.
  struct RowLook {
    QSize size;
    int rowHeight = 0;
    qreal ratio = 1;
    double textHeight = 0;
    bool dark = false;
    QColor screen, contrast, outline;
    QString name, data, lab, hex;
    bool firstRow = false, selected = false, nextRowSelected = false;
    bool withReference = false;
    QString difference, method;
    QColor referenceScreen;
    bool operator==(const RowLook&) const = default;
  };

  bool pauseUpdates = false;  // set around a bulk fill; ping clears it
  bool HasFilter = false;     // the last fill was ordered against a reference
  QString demethname;         // the difference formula of the last filtered fill
  GrayLines grayLines;

signals:
  void Opening();
  void ShowColor(const std::shared_ptr<CMColor>& colour);
  void Updated(qint64 rows);

protected:
  void showEvent(QShowEvent* event) override;

private:
  // A fill against a reference puts in order only the rows on show; the rows past them are
  // listed in the order found (their places in the filled list break ties of equal
  // differences), and are put in order when the event loop is next idle or as soon as one of
  // them is asked for.
  struct Unordered {
    int from = 0;
    std::shared_ptr<DifferencesAnswer> differences;  // works out those not yet worked out
  };
  // A row refers to its colour by its place in the list it was filled from, and keeps its
  // difference; the reference is the fill's. A fill of 10,000 rows then copies and drops no
  // colour pointer: their counts live all over the heap, and touching them took longer than
  // ordering the colours.
  struct Cell {
    double difference = 0;
    bool againstReference = false;
  };
  using Rows = TaggedRows<qsizetype, Cell>;

  Colour colourAt(int row) const;
  void announceSelection();
  void showUpdate();
  int rowsOnShow() const;
  // Puts the rows past those on show in order when `row` lies among them.
  void orderRowsTo(int row) const;
  // What the row shows; nothing for a row without a colour that has a Lab value.
  std::optional<RowLook> lookOf(const QPainter& painter, const QSize& size, int row) const;
  void drawRow(QPainter& painter, const RowLook& look);
  static QColor backgroundColour();
  static void fillBackground(QPainter& painter, const QSize& size);

  class Differences;
  class SearchTexts;
  struct Preparation {
    std::shared_ptr<CMLab> expected;
    QList<Colour> colours;
  };

  Rows* mRows;
  QList<Colour> mListed;             // the colours the rows refer to
  std::shared_ptr<CMLab> mReference;  // the last fill's, for its rows
  std::unique_ptr<Differences> mDifferences;
  std::unique_ptr<SearchTexts> mSearchTexts;
  std::optional<Preparation> mPreparation;
  mutable std::optional<Unordered> mUnordered;
  std::vector<std::pair<RowLook, QPixmap>> mPictures;  // the rows last drawn, oldest first
  bool mOpened = false;
};
