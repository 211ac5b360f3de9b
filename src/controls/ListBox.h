#pragma once

#include <QListWidget>

// The plain list box of the layouts: one column of text rows of one height, on the theme's field
// colour with the theme's text colour, each row optionally underlined by a horizontal grid line.
class ListBox : public QListWidget {
  Q_OBJECT
public:
  explicit ListBox(QWidget* parent = nullptr);

  int DefaultRowHeight() const { return mRowHeight; }
  void setDefaultRowHeight(int height);
  bool hasHorizontalGridLines() const { return mGridLines; }
  void setHorizontalGridLines(bool lines);
  // Once a row is selected, the user cannot leave the list without one (RequiredSelection).
  void setSelectionRequired(bool required) { mSelectionRequired = required; }

protected:
  void paintEvent(QPaintEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
  int mRowHeight = 22;
  bool mGridLines = false;
  bool mSelectionRequired = false;
};
