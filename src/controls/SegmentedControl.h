#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// A row of segments of which one is selected at a time, drawn in the theme's colours. Pressing
// a segment selects it and raises Pressed with its index. Segments keep the widths they were
// given until sizeToFit shares the control's width among them.
class SegmentedControl : public QWidget {
  Q_OBJECT
public:
  struct Segment {
    QString caption;
    int width = 0;
    QString toolTip;
  };

  explicit SegmentedControl(QWidget* parent = nullptr);

  int segmentCount() const { return static_cast<int>(mSegments.size()); }
  // The segment at `index`; OutOfBoundsException outside the segments.
  const Segment& segment(int index) const;
  void setToolTipOf(int index, const QString& toolTip);
  void addSegment(const Segment& segment, bool selected = false);
  // Removes the segment; a removed selected segment leaves none selected.
  void removeSegment(int index);

  // -1 when none is selected.
  int selectedIndex() const { return mSelected; }
  // An index outside the segments selects none.
  void setSelectedIndex(int index);

  // Each segment gets the whole part of the width divided by their number, the last one also
  // the remainder.
  void sizeToFit(int width);
  void sizeToFit() { sizeToFit(width()); }

signals:
  void Opening();  // once, when the control is first shown
  void Pressed(int index);

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  int segmentAt(int x) const;
  void checkIndex(int index) const;

  QList<Segment> mSegments;
  int mSelected = -1;
  bool mOpened = false;
};
