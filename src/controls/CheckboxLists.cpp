/*
 * Shows lists whose rows carry a round marker, with the list's selection as the only record of
 * what is marked. Each row's text offset and tags are stored in its item under private roles; the
 * delegate reads them back through the index and paints the whole row. The base class sets up the
 * delegate, font and background. One subclass replaces mouse and key handling with plain toggling,
 * the other keeps the usual single selection and turns on coloured text.
 */
#include "controls/CheckboxLists.h"

#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "controls/Graphics.h"
#include "controls/KeyKeeping.h"
#include "controls/TextContrast.h"
#include "platform/Fonts.h"

namespace {

// These numbers overlap those of CellRoles, so the two sets cannot share one model.
enum Roles { TextOffsetRole = Qt::UserRole + 1, RowTagRole, CellTagRole };

// Paints every row whole: background, ring, dot of a marked row, separator and text. Nothing of
// the list's own background or selection highlight shows.
class MarkerDelegate : public QStyledItemDelegate {
public:
  MarkerDelegate(MarkerListBox* list, bool textColourFromCellTag)
      : QStyledItemDelegate(list), mList(list), mTextColourFromCellTag(textColourFromCellTag) {}

  // The height comes from the list, so a new row height takes effect at the next layout.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), mList->DefaultRowHeight());
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The view paints its rows with one painter, so the shift, clip, pen and font set here must
    // not reach the next row.
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
    Graphics g(*painter);
    const double w = option.rect.width();
    const double h = option.rect.height();

    g.setColor(T7NGUI::SmartWhite());
    g.fillRect(0, 0, w, h);
    g.setColor(T7NGUI::SmartBlack());
    g.setPenSize(2);
    // The ring spans 2 to 22 and the dot 5 to 19 across, so they share a centre; in a row 40 high
    // the ring runs from 10 to 30 down.
    g.drawOval(2, h / 2 - 10, 20, 20);
    if (option.state & QStyle::State_Selected) {
      g.setPenSize(1);
      g.fillOval(5, h / 2 - 7, 14, 14);
    }
    g.setPenSize(1);
    g.setColor(QColor(220, 220, 220));
    // Three pixels above the row's lower edge: at 37 for a height of 40.
    const double separator = mList->DefaultRowHeight() - 3;
    g.drawLine(0, separator, w, separator);

    painter->setPen(textColour(index));
    painter->setFont(mList->font());
    const int offset = index.data(TextOffsetRole).toInt();
    painter->drawText(QRectF(offset, 0, w - offset, h), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

private:
  QColor textColour(const QModelIndex& index) const {
    const QColor under = T7NGUI::themeColor(T7NGUI::SmartWhite());
    if (mTextColourFromCellTag) {
      // A row's own colour, such as red for an overprint, moved where it must be to read.
      const QColor tagged = index.data(CellTagRole).value<QColor>();
      const QFont font = mList->font();
      // A missing tag, or one that holds no colour, gives an invalid QColor and falls through to
      // the normal text colour. QFontInfo supplies the pixel size because QFont itself reports -1
      // when its size was set in points.
      if (tagged.isValid())
        return TextContrast::readable(tagged, under, mList->isEnabled(), QFontInfo(font).pixelSize(), font.bold());
    }
    return T7NGUI::themeColor(T7NGUI::SmartBlack());
  }

  MarkerListBox* mList;
  bool mTextColourFromCellTag;
};

}  // namespace

MarkerListBox::MarkerListBox(QAbstractItemView::SelectionMode mode, bool textColourFromCellTag, QWidget* parent)
    : QListWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setSelectionMode(mode);
  // Lets the view measure one row and use its size for all, which holds only while every row has
  // the same height.
  setUniformItemSizes(true);
  // A view does not own its delegate; the list passed as the parent deletes it.
  setItemDelegate(new MarkerDelegate(this, textColourFromCellTag));
}

// Building the item with the list as parent appends it and gives the list ownership. A row added
// by another way has no offset, which reads as 0, and its text would start over the ring.
void MarkerListBox::addItem(const QString& text, const QVariant& tag) {
  auto* item = new QListWidgetItem(text, this);
  item->setData(TextOffsetRole, 40);
  item->setData(RowTagRole, tag);
}

QVariant MarkerListBox::RowTagAt(int row) const {
  // item gives null for a row out of range, which becomes an invalid QVariant.
  const QListWidgetItem* it = item(row);
  return it ? it->data(RowTagRole) : QVariant();
}

void MarkerListBox::setCellTagAt(int row, const QVariant& tag) {
  if (QListWidgetItem* it = item(row)) it->setData(CellTagRole, tag);
}

void MarkerListBox::setDefaultRowHeight(int height) {
  mDefaultRowHeight = height;
  // The view keeps the positions it has worked out, so rows would stay at the old height without a
  // new layout.
  doItemsLayout();
}

void MarkerListBox::showEvent(QShowEvent* event) {
  QListWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  // Replaces a font set before the first show; an owner who wants another sets it in answer to
  // Opening.
  setFont(Fonts::font(QStringLiteral("Arial"), 18));
  emit Opening();
}

// The area below the last row is plain background, without markers or lines.
void MarkerListBox::paintEvent(QPaintEvent* event) {
  {
    // This painter must end before the base class opens its own on the same viewport, hence the
    // block.
    QPainter painter(viewport());
    painter.fillRect(event->rect(), T7NGUI::themeColor(T7NGUI::SmartWhite()));
  }
  QListWidget::paintEvent(event);
}

void MarkerListBox::keyPressEvent(QKeyEvent* event) {
  // The list acts on the key first; keepKey follows because the base class may leave the event
  // ignored, and Qt would then offer it to the parent.
  QListWidget::keyPressEvent(event);
  keepKey(this, event);
}

CheckBoxListMultiple::CheckBoxListMultiple(QWidget* parent)
    : MarkerListBox(QAbstractItemView::MultiSelection, false, parent) {}

int CheckBoxListMultiple::getCount() const {
  int count = 0;
  // The local count hides the method of that name, hence this->.
  for (int row = 0; row < this->count(); ++row) {
    if (item(row)->isSelected()) ++count;
  }
  return count;
}

// A click on a row toggles its mark alone; a click below the rows changes nothing.
void CheckBoxListMultiple::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) {
    // Changes the clicked row alone and leaves the current row where it was. The signal follows
    // the change, so getCount already gives the new number; selecting rows from code does not
    // raise it.
    selectionModel()->select(index, QItemSelectionModel::Toggle);
    emit SelectionCountChanged();
  }
  event->accept();
}

// The second click of a double click toggles again, like any click.
void CheckBoxListMultiple::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// Dragging and releasing select nothing: only clicks change marks.
void CheckBoxListMultiple::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void CheckBoxListMultiple::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// Bypasses the base handler, so arrows and space neither move nor mark.
void CheckBoxListMultiple::keyPressEvent(QKeyEvent* event) { event->accept(); }

CheckboxList::CheckboxList(QWidget* parent) : MarkerListBox(QAbstractItemView::SingleSelection, true, parent) {}
