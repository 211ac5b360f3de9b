#pragma once

#include <QHeaderView>

// A table header whose labels stay readable in narrow sections: a label too wide for its section
// is broken at a space into two lines when both then fit, and cut short with an ellipsis only
// when no break fits; the platform's header would cut it off at both ends. A header with a
// broken label is one line taller.
class ElidingHeader : public QHeaderView {
public:
  using QHeaderView::QHeaderView;

  // The label as it is drawn in `room` pixels: whole, in two lines, or cut short.
  static QString fitted(const QString& label, const QFontMetrics& metrics, int room);

protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
  QSize sectionSizeFromContents(int logicalIndex) const override;

private:
  int roomIn(int logicalIndex) const;
};
