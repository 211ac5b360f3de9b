#pragma once

#include <memory>

#include "trends/SeriesChart.h"
#include "trends/VariabilityReport.h"

// A variability report as bars: one series per colour in the colour itself. In consecutive-pair
// order each category is a pair of neighbouring used jobs ("1 - 2", "2 - 3" ...) and a colour's
// bar stands in the category of its own pair, so a pair without a difference leaves a gap there;
// in worst-first order a colour's bars are its largest differences, largest first. A pressed bar
// raises selectedPoint with the colour's series and the point behind the bar.
class VariabilityReportDisplay : public SeriesChart {
  Q_OBJECT
public:
  explicit VariabilityReportDisplay(QWidget* parent = nullptr);

  void BuildData(const std::shared_ptr<VariabilityReport>& report, bool naturalOrder);
  void Reset();

  bool isNaturalOrder = true;

signals:
  void selectedPoint(const std::shared_ptr<deData>& data, const std::shared_ptr<DeDataPoint>& point);

private:
  void Event_Pressed(int series, int position);
  QList<double> valuesOf(const deData& data, qint64 pairs) const;
};
