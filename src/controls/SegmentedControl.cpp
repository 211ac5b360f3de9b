/*
 * Lays the segments side by side from the left edge by their stored widths; painting and segmentAt
 * add up the same widths, so what is drawn and what is hit agree. A press runs through segmentAt
 * to setSelectedIndex and then goes out as Pressed. The selected index is -1 or a valid position
 * in the list, and adding, removing and selecting keep it so.
 */
#include "controls/SegmentedControl.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "colour/T7NGUI.h"
#include "platform/Errors.h"

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setFocusPolicy(Qt::NoFocus);
}

void SegmentedControl::checkIndex(int index) const {
  if (index < 0 || index >= segmentCount())
    throw OutOfBoundsException(QStringLiteral("No segment %1 of %2").arg(index).arg(segmentCount()));
}

const SegmentedControl::Segment& SegmentedControl::segment(int index) const {
  checkIndex(index);
  return mSegments.at(index);
}

void SegmentedControl::setToolTipOf(int index, const QString& toolTip) {
  checkIndex(index);
  mSegments[index].toolTip = toolTip;
}

void SegmentedControl::addSegment(const Segment& segment, bool selected) {
  mSegments.append(segment);
  if (selected) mSelected = segmentCount() - 1;
  update();
}

void SegmentedControl::removeSegment(int index) {
  checkIndex(index);
  mSegments.removeAt(index);
  // The selection stays with its segment as later ones move down: with 3 selected, removing 1
  // leaves 2 selected, while removing 4 leaves 3.
  if (mSelected == index)
    mSelected = -1;
  else if (mSelected > index)
    --mSelected;
  update();
}

void SegmentedControl::setSelectedIndex(int index) {
  const int selected = index >= 0 && index < segmentCount() ? index : -1;
  if (selected == mSelected) return;
  mSelected = selected;
  update();
}

void SegmentedControl::sizeToFit(int width) {
  if (mSegments.isEmpty()) return;
  // The empty list has returned already, so this never divides by zero. A width of 100 over three
  // segments gives 33 each, and the last becomes 34.
  const int share = width / segmentCount();
  for (Segment& segment : mSegments) segment.width = share;
  mSegments.last().width += width - share * segmentCount();
  update();
}

int SegmentedControl::segmentAt(int x) const {
  int left = 0;
  for (int i = 0; i < segmentCount(); ++i) {
    // The right edge belongs to the next segment: with widths 33, 33 and 34, x = 33 is segment 1
    // and x = 100 is none.
    left += mSegments.at(i).width;
    if (x < left) return i;
  }
  return -1;
}

bool SegmentedControl::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = segmentAt(help->pos().x());
    const QString tip = index < 0 ? QString() : mSegments.at(index).toolTip;
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, this);
    return true;
  }
  return QWidget::event(event);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = T7NGUI::themeColor(T7NGUI::SmartBlack());
  const QColor paper = T7NGUI::themeColor(T7NGUI::SmartWhite());
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(ink);
  painter.setBrush(paper);
  painter.drawRoundedRect(frame, 5, 5);
  int left = 0;
  for (int i = 0; i < segmentCount(); ++i) {
    const Segment& segment = mSegments.at(i);
    const QRect area(left, 0, segment.width, height());
    if (i == mSelected) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(ink);
      painter.drawRoundedRect(QRectF(area).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    } else if (i > 0 && i - 1 != mSelected) {
      // Dividers touching the selected segment are left out: with 1 selected of four, only the one
      // between 2 and 3 is drawn.
      painter.setPen(ink);
      painter.drawLine(QPointF(left + 0.5, 3), QPointF(left + 0.5, height() - 3));
    }
    painter.setPen(i == mSelected ? paper : ink);
    painter.drawText(area, Qt::AlignCenter, segment.caption);
    left += segment.width;
  }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
  const int index = isEnabled() ? segmentAt(qRound(event->position().x())) : -1;
  if (index < 0) return QWidget::mousePressEvent(event);
  // Selecting comes first, so a handler of Pressed already reads the new selectedIndex. Pressing
  // the selected segment again still raises Pressed.
  setSelectedIndex(index);
  emit Pressed(index);
}

void SegmentedControl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  emit Opening();
}
