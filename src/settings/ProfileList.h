#pragma once

#include <QObject>

class QAbstractItemView;
class QPainter;
class QPoint;
class QSize;

// The look and feel shared by the lists of CMYK profiles (the settings window's and the CMYK
// calculator's): a ring on each row with a dot in the selected one, and a thin line between
// rows. The row's own text is drawn by each list over this background.
namespace ProfileList {

// Fills one cell `cell` in size at the painter's origin. `rowExists` is false for the space past
// the last row, which gets only the fill.
void paintCellBackground(QPainter& painter, const QSize& cell, bool rowExists, bool selected, bool lastRow,
                         int defaultRowHeight);

// True when a press at `point` (in the list's viewport) hits no row. Such a press is consumed
// so that clicking the empty area never clears the chosen profile.
bool pressHitsNoRow(const QAbstractItemView& list, const QPoint& point);

}  // namespace ProfileList

// Tells every list of CMYK profiles that the settings window added or removed one, so that the
// lists follow the loaded profiles without waiting for a reload.
class ProfilesNotifier : public QObject {
  Q_OBJECT
public:
  static ProfilesNotifier& instance();

signals:
  void ProfilesChanged();
};
