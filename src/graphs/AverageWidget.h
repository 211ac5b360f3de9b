#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <memory>

class CMLab;

// Several readings of one colour at a glance: a disc cut into equal slices, one per reading,
// with their average as a smaller disc in the centre. A single reading is the average, so its
// disc shows only that. The disc sits in the top-left corner.
class AverageWidget : public QWidget {
public:
  explicit AverageWidget(QWidget* parent = nullptr);

  // No average shows black in the centre. Repaints later.
  void setValues(const QList<std::shared_ptr<CMLab>>& readings, const std::shared_ptr<CMLab>& average);

  QList<QColor> Colors;
  QColor centroid = Qt::black;

protected:
  void paintEvent(QPaintEvent* event) override;
};
