#pragma once

#include <QList>
#include <memory>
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
  using Rows = TaggedRows<Colour, ReferenceDifference>;

  // What a filtered fill lists, in order, with each colour's difference when ordered against a
  // reference.
  struct Selection {
    std::vector<Colour> colours;
    std::vector<double> differences;  // empty without a reference
    QString demethname;
  };

  explicit LibraryColors(QWidget* parent = nullptr);

  // Appends a row for the colour; with select, row 0 is selected when no row is. Unless
  // updates are paused the window is told. No colour: nothing.
  void addColor(const Colour& colour, bool select);
  // Lists the colours that the search text finds in their names or comments (all of them when
  // it is blank), and with a reference only Lab and spectral colours of its conditions, nearest
  // first. The rows are added in one pass; row 0 is selected when any is listed.
  void AddWIthFilters(const QString& searchText, const std::shared_ptr<CMLab>& reference,
                      const QList<Colour>& colours, T7NCM::DeltaETypes type);
  // The colours that a filtered fill lists, in order; colours whose Lab value or difference
  // cannot be worked out are left out and logged.
  static Selection filterAndOrder(const QString& searchText, const std::shared_ptr<CMLab>& reference,
                                  const QList<Colour>& colours, T7NCM::DeltaETypes type);
  // Removes the row, or every row for -1.
  void Delete(int row);
  QList<Colour> GetAllColors() const;
  // The colour of the row (-1: the selected row); nothing outside the list.
  Colour getSelectedColor(int row = -1) const;
  QList<Colour> getSelectedColors() const;
  // Ends a bulk fill: announces the selected colour and the row count.
  void ping();

  bool paintRow(QPainter& painter, const QSize& size, int row) override;
  // Paints the row into a cell of `size`; false for no colour or one without a Lab value.
  bool PaintRow(QPainter& painter, const QSize& size, int row);
  ReferenceDifference cellTag(int row) const { return mRows->cellTag(row); }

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
  void announceSelection();
  void showUpdate();

  Rows* mRows;
  bool mOpened = false;
};
