#include "settings/ProfileList.h"

#include <QAbstractItemView>
#include <QPainter>

#include "colour/T7NGUI.h"
#include "controls/Graphics.h"

namespace ProfileList {

void paintCellBackground(QPainter& painter, const QSize& cell, bool rowExists, bool selected, bool lastRow,
                         int defaultRowHeight) {
  Graphics g(painter);
  g.setColor(T7NGUI::SmartWhite());
  g.fillRect(0, 0, cell.width(), cell.height());
  if (!rowExists) return;

  constexpr double kRing = 20, kDot = 14;
  const double middle = cell.height() / 2.0;
  g.setColor(T7NGUI::SmartBlack());
  g.setPenSize(2);
  g.drawOval(2, middle - kRing / 2, kRing, kRing);
  if (selected) {
    g.setPenSize(1);
    g.fillOval(5, middle - kDot / 2, kDot, kDot);
  }
  if (!lastRow) {
    g.setPenSize(1);
    g.setColor(QColor(220, 220, 220));
    const double y = defaultRowHeight - 3;
    g.drawLine(0, y, cell.width(), y);
  }
}

bool pressHitsNoRow(const QAbstractItemView& list, const QPoint& point) { return !list.indexAt(point).isValid(); }

}  // namespace ProfileList

ProfilesNotifier& ProfilesNotifier::instance() {
  static ProfilesNotifier notifier;
  return notifier;
}
