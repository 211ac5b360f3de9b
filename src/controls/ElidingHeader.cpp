/*
 * Fits column labels to their sections. Both the painting path (initStyleOptionForIndex) and the
 * measuring path (sectionSizeFromContents) put the label through fitted with the room from roomIn,
 * so the height asked for and the text drawn follow the same rule.
 */
#include "controls/ElidingHeader.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionHeader>
#include <cstdlib>

QString ElidingHeader::fitted(const QString& label, const QFontMetrics& metrics, int room) {
  if (metrics.horizontalAdvance(label) <= room) return label;
  // The break nearest the middle of those that let both lines fit.
  int best = -1;
  // A space at position 0 is no break, as it would leave the first line empty.
  for (int at = label.indexOf(u' '); at > 0; at = label.indexOf(u' ', at + 1)) {
    if (metrics.horizontalAdvance(label.left(at)) > room || metrics.horizontalAdvance(label.mid(at + 1)) > room) continue;
    // Doubling avoids halves, and a tie keeps the earlier break: in "Dot gain 50" (11 characters)
    // the spaces at 3 and 8 both score 5, so 3 stays.
    if (best < 0 || std::abs(2 * at - int(label.size())) < std::abs(2 * best - int(label.size()))) best = at;
  }
  if (best > 0) return label.left(best) + u'\n' + label.mid(best + 1);
  return metrics.elidedText(label, Qt::ElideRight, room);
}

// The style draws the label inside the section less a margin on either side.
int ElidingHeader::roomIn(int logicalIndex) const {
  return sectionSize(logicalIndex) - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
}

void ElidingHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
  QHeaderView::initStyleOptionForIndex(option, logicalIndex);
  option->text = fitted(option->text, option->fontMetrics, roomIn(logicalIndex));
}

QSize ElidingHeader::sectionSizeFromContents(int logicalIndex) const {
  QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
  if (orientation() != Qt::Horizontal || !model()) return size;
  const QString label = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
  if (fitted(label, fontMetrics(), roomIn(logicalIndex)).contains(u'\n'))
    size.setHeight(size.height() + fontMetrics().lineSpacing());
  return size;
}
