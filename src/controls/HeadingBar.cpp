/*
 * Paints the bar in two passes: the viewport is filled first, then the base header's painting
 * calls paintSection, which lays each section's fill, separator and heading over it. The style
 * flags decide whether separators and the first heading appear.
 */
#include "controls/HeadingBar.h"

#include <QPainter>

#include "controls/Graphics.h"
#include "platform/Fonts.h"

HeadingBar::HeadingBar(QWidget* parent, Style style) : QHeaderView(Qt::Horizontal, parent), mStyle(style) {
  setFixedHeight(kHeight);
  setSectionResizeMode(QHeaderView::Fixed);
  setSectionsClickable(false);
  setHighlightSections(false);
  setSortIndicatorShown(false);
}

// The bar is black also right of the last section.
void HeadingBar::paintEvent(QPaintEvent* event) {
  {
    // The block ends this painter before the base class opens its own on the same viewport, since
    // a widget takes one active painter at a time.
    QPainter painter(viewport());
    runHandler("HeadingBar background",
               [&] { painter.fillRect(viewport()->rect(), T7NGUI::themeColor(T7NGUI::SmartBlack())); });
  }
  QHeaderView::paintEvent(event);
}

void HeadingBar::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  runHandler("HeadingBar section", [&] {
    painter->save();
    painter->translate(rect.topLeft());
    Graphics graphics(*painter);
    graphics.setColor(T7NGUI::SmartBlack());
    graphics.fillRect(0, 0, rect.width(), rect.height());
    graphics.setColor(T7NGUI::SmartWhite());
    if (mStyle.separators) graphics.fillRect(rect.width() - 2, 0, 2, rect.height());
    if (logicalIndex >= 1 || mStyle.firstHeadingLeft) {
      graphics.setFont(Fonts::font("Arial", 12));
      const QString heading = model()->headerData(logicalIndex, Qt::Horizontal).toString();
      const QFontMetricsF metrics = graphics.metrics();
      // In a section 100 wide, a heading 40 wide starts at 50 - 20 = 30.
      const double x = logicalIndex == 0 ? kFirstHeadingLeft
                                         : rect.width() / 2.0 - metrics.horizontalAdvance(heading) / 2;
      graphics.drawText(heading, x, rect.height() / 2.0 + metrics.ascent() / 2);
    }
    painter->restore();
  });
}
