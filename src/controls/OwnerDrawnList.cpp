#include "controls/OwnerDrawnList.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "controls/BoundaryStyle.h"
#include "controls/Graphics.h"
#include "controls/GraphicsEffects.h"
#include "controls/KeyKeeping.h"
#include "controls/NameElision.h"
#include "controls/RequiredSelection.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"

namespace {

// Hands each cell to the list's painter, as wide as the list and one default row high.
class RowDelegate : public QStyledItemDelegate {
public:
  explicit RowDelegate(OwnerDrawnList* list) : QStyledItemDelegate(list), mList(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    bool painted = false;
    runHandler("OwnerDrawnList.paintRow", [&] {
      painter->save();
      painter->translate(option.rect.topLeft());
      painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
      painted = mList->paintRow(*painter, option.rect.size(), index.row());
      painter->restore();
    });
    if (!painted) QStyledItemDelegate::paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {mList->viewport()->width(), mList->DefaultRowHeight()};
  }

private:
  OwnerDrawnList* mList;
};

// The program's style, drawing a scroll bar in bands of rows: the groove and the handle of a list's
// bar are shaded fills as tall as the list, which Qt would hand to its thread pool at every change
// of the row count. The style paints the bar opaquely; where it does not, the bar is drawn as usual.
class BandedScrollBarStyle : public BoundaryStyle {
public:
  using BoundaryStyle::BoundaryStyle;

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    if (control != CC_ScrollBar) {
      BoundaryStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    const auto drawBar = [&](QPainter& onto) { BoundaryStyle::drawComplexControl(control, option, &onto, widget); };
    if (!GraphicsEffects::drawOpaqueInBands(*painter, option->rect, drawBar)) drawBar(*painter);
  }
};

QStyle* bandedScrollBarStyle() {
  static QPointer<BandedScrollBarStyle> style;
  if (!style) {
    // Over the platform's own style, whether or not the program's is installed over it yet.
    const auto* program = qobject_cast<const QProxyStyle*>(QApplication::style());
    const QString platform = program && program->baseStyle() ? program->baseStyle()->name() : QApplication::style()->name();
    style = new BandedScrollBarStyle(QStyleFactory::create(platform));
    style->setParent(qApp);
  }
  return style;
}

}  // namespace

OwnerDrawnList::OwnerDrawnList(QWidget* parent) : QListView(parent) {
  T7NGUI::ensureColorsLoaded();
  setItemDelegate(new RowDelegate(this));
  setUniformItemSizes(true);
  setResizeMode(QListView::Adjust);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  setFont(rowFont());
  verticalScrollBar()->setStyle(bandedScrollBarStyle());
}

void OwnerDrawnList::keyPressEvent(QKeyEvent* event) {
  QListView::keyPressEvent(event);
  keepKey(this, event);
}

QString OwnerDrawnList::rowName(int) const { return {}; }

bool OwnerDrawnList::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QListView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString name = index.isValid() ? rowName(index.row()) : QString();
  if (name.isEmpty()) QToolTip::hideText();
  else QToolTip::showText(help->globalPos(), name, viewport(), visualRect(index));
  return true;
}

QFont OwnerDrawnList::rowFont() { return Fonts::font(QStringLiteral("Arial"), 12); }

void OwnerDrawnList::DrawText(Graphics& g, const QString& text, const QColor& colour, double x, double y,
                              double right, const QFont& font) {
  g.setColor(colour);
  g.setFont(font);
  g.drawText(NameElision::tellApart(text, g.font(), qMax(0.0, right - x)), x, y);
}

void OwnerDrawnList::drawSelectionRing(Graphics& g, double height, const QColor& colour, bool selected) {
  g.setColor(colour);
  g.setPenSize(2);
  g.drawOval(15, height / 2 - 10, 20, 20);
  g.setPenSize(1);
  if (selected) g.fillOval(18, height / 2 - 7, 14, 14);
}

bool OwnerDrawnList::onWholePixels(const QPainter& painter) {
  const QTransform world = painter.worldTransform();
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  return world.type() <= QTransform::TxTranslate && world.dx() == std::round(world.dx()) &&
         world.dy() == std::round(world.dy()) && ratio == std::round(ratio);
}

void OwnerDrawnList::fillWholePixels(QPainter& painter, const QRectF& area, const QColor& colour) {
  const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(area, colour);
  painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

void OwnerDrawnList::outlineSwatch(Graphics& g, QPainter& painter, double width, double inset, const QColor& colour,
                                   bool selected, bool firstRow, bool nextRowSelected) const {
  const double x = inset;
  const double h = mRowHeight;
  const double p = selected ? 4 : 1;
  const double penBefore = g.penSize();
  g.setColor(colour);
  g.setPenSize(p);
  // An edge is a line of the pen's width with square caps: on whole pixels, and in an opaque
  // colour, the rectangle it covers filled without antialiasing leaves the same pixels, and a
  // fresh row of a list draws its outline several times faster so.
  const bool fillEdges = colour.alpha() == 255 && onWholePixels(painter);
  const auto edge = [&](double x1, double y1, double x2, double y2) {
    const QRectF covered(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2) + p, std::max(y1, y2) + p));
    if (!fillEdges || (x1 == x2 && y1 == y2) || QRectF(covered.toRect()) != covered) {
      g.drawLine(x1, y1, x2, y2);
      return;
    }
    fillWholePixels(painter, covered, colour);
  };
  if (firstRow || selected) edge(firstRow ? x + 25 : x, 0, width - x, 0);
  edge(x, firstRow ? 25 : 0, x, h / 2);
  edge(x, h / 2, x, h);
  if (!nextRowSelected) edge(x, h - p, width - x, h - p);
  if (firstRow) {
    // The upper left quarter of a circle of radius 25 joins the left and the top edge.
    const QPointF centre(x + 25 + p / 2, 25 + p / 2);
    QPainterPath corner(centre - QPointF(0, 25));
    corner.arcTo(QRectF(centre - QPointF(25, 25), QSizeF(50, 50)), 90, 90);
    painter.strokePath(corner, QPen(colour, p));
  }
  if (p == 1)
    edge(width - x, 0, width - x, h);
  else
    edge(width - x - p / 2, 0, width - x - p / 2, h);
  g.setPenSize(penBefore);
}

void OwnerDrawnList::setRows(QAbstractItemModel* rows) {
  setModel(rows);
  // Rows taken away take the user's choice with them: what stays selected is the code's.
  const auto forgetChoice = [this] { mSelectionChosen = false; };
  connect(rows, &QAbstractItemModel::rowsRemoved, this, forgetChoice);
  connect(rows, &QAbstractItemModel::modelReset, this, forgetChoice);
}

QItemSelectionModel::SelectionFlags OwnerDrawnList::selectionCommand(const QModelIndex& index, const QEvent* event) const {
  auto command = QListView::selectionCommand(index, event);
  if (!event) return command;  // the code's own change of the current row
  if (mSelectionRequired) command = RequiredSelection::kept(*this, index, command);
  if (command != QItemSelectionModel::NoUpdate) mSelectionChosen = true;
  return command;
}

int OwnerDrawnList::RowCount() const { return model() ? model()->rowCount() : 0; }

int OwnerDrawnList::SelectedRowIndex() const {
  int first = -1;
  for (const QModelIndex& index : selectionModel()->selectedIndexes())
    if (first < 0 || index.row() < first) first = index.row();
  return first;
}

void OwnerDrawnList::setSelectedRowIndex(int row) {
  mSelectionChosen = false;
  if (row < 0 || row >= RowCount()) {
    selectionModel()->clear();
    return;
  }
  selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

bool OwnerDrawnList::RowSelectedAt(int row) const {
  return row >= 0 && row < RowCount() && selectionModel()->isRowSelected(row, {});
}

void OwnerDrawnList::setDefaultRowHeight(int height) {
  mRowHeight = height;
  scheduleDelayedItemsLayout();
  viewport()->update();
}

void OwnerDrawnList::RefreshCell(int row) {
  if (row >= 0 && row < RowCount()) viewport()->update(visualRect(model()->index(row, 0)));
}

int OwnerDrawnList::RowFromXY(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  return index.isValid() ? index.row() : -1;
}

// Below the last row the list shows the painter's placeholder, one default row at a time.
void OwnerDrawnList::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  const int count = RowCount();
  int top = count > 0 ? visualRect(model()->index(count - 1, 0)).bottom() + 1 : 0;
  if (top >= viewport()->height()) return;
  QPainter painter(viewport());
  const QSize cell(viewport()->width(), mRowHeight);
  for (int row = count; top < viewport()->height(); ++row, top += mRowHeight) {
    if (!event->rect().intersects(QRect(QPoint(0, top), cell))) continue;
    runHandler("OwnerDrawnList.paintRow", [&] {
      painter.save();
      painter.translate(0, top);
      paintRow(painter, cell, row);
      painter.restore();
    });
  }
}

void GrayLines::draw(QPainter& painter, double width, double height, double rowHeight, double inset) {
  const bool dark = Appearance::isDarkMode();
  if (dark != mWasDark) mPicture = {};
  mWasDark = dark;
  const QSize size{int(width), int(height)};
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  if (mPicture.isNull() || mPicture.deviceIndependentSize().toSize() != size ||
      mPicture.devicePixelRatio() != ratio) {
    mPicture = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
    mPicture.setDevicePixelRatio(ratio);
    const QColor grey = dark ? QColor(20, 20, 20) : QColor(230, 230, 230);
    mPicture.fill(grey);
    // A band inset from every edge, cut by transparent stripes 7 wide every 12, rising to the right.
    GraphicsEffects::applyMask(mPicture, [&](QPainter& mask) {
      mask.fillRect(QRectF(inset, inset, width - 2 * inset, height - 2 * inset), Qt::black);
      mask.setCompositionMode(QPainter::CompositionMode_Clear);
      mask.setRenderHint(QPainter::Antialiasing, true);
      mask.setPen(QPen(Qt::black, 7));
      for (double t = -12; t <= 2 * width; t += 12) mask.drawLine(QPointF(-10, t), QPointF(t, -10));
    });
    QPainter frame(&mPicture);
    Graphics g(frame);
    g.setColor(grey);
    g.setPenSize(2);
    g.drawRect(inset, inset, width - 2 * inset, rowHeight - inset);
  }
  painter.drawImage(QPointF(0, 0), mPicture);
}
