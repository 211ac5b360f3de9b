#pragma once

#include <QListWidget>
#include <QVariant>

// A list box whose rows show a round marker before their text, like radio buttons: a ring, with
// a dot while the row is selected. A row's mark is the list's own selection of that row.
class MarkerListBox : public QListWidget {
  Q_OBJECT
public:
  // Adds a row showing text 40 points right of the ring, with tag as its row tag.
  void addItem(const QString& text, const QVariant& tag);
  QVariant RowTagAt(int row) const;
  // A colour here shows the row's text in that colour (CheckboxList).
  void setCellTagAt(int row, const QVariant& tag);

  int DefaultRowHeight() const { return mDefaultRowHeight; }
  void setDefaultRowHeight(int height);

signals:
  void Opening();  // once, when the list is first shown, after its font is set; owners fill it here

protected:
  MarkerListBox(QAbstractItemView::SelectionMode mode, bool textColourFromCellTag, QWidget* parent);
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // No key goes on to the window around the list.
  void keyPressEvent(QKeyEvent* event) override;

private:
  int mDefaultRowHeight = 40;
  bool mOpened = false;
};

// Marks any number of rows: a click toggles the clicked row's mark and raises
// SelectionCountChanged; the keyboard changes nothing.
class CheckBoxListMultiple : public MarkerListBox {
  Q_OBJECT
public:
  explicit CheckBoxListMultiple(QWidget* parent = nullptr);

  int getCount() const;  // the number of marked rows

signals:
  void SelectionCountChanged();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// One choice: the list's usual single selection by click or keyboard. A row whose cell tag
// holds a colour shows its text in that colour.
class CheckboxList : public MarkerListBox {
  Q_OBJECT
public:
  explicit CheckboxList(QWidget* parent = nullptr);
};
