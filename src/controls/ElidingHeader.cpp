#include "controls/ElidingHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>

void ElidingHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
  QHeaderView::initStyleOptionForIndex(option, logicalIndex);
  // The style draws the label inside the section less a margin on either side.
  const int room = sectionSize(logicalIndex) - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
  option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, room);
}
