/*
 * Turns a variability report into bar series and turns a pressed bar back into the pair of jobs
 * behind it. BuildData clears the chart, stores the chosen order and adds one series per colour,
 * with the colour's deData attached as the series tag. Event_Pressed reads that tag and uses the
 * same stored order to find the point, so isNaturalOrder has to stay as it was when the bars were
 * built.
 */
#include "trends/VariabilityReportDisplay.h"

#include <cmath>

#include "model/ColorBarPatchDefinition.h"

namespace {

using PT = ColorBarPatchDefinition::PatchTypes;

// Black and substrate bars follow the appearance so that they stay visible on a dark chart.
std::shared_ptr<const T7NGUI::ColorGroup> barColour(const ColorBarPatchDefinition& model) {
  if (model.PatchType == PT::Black || model.PatchType == PT::Substrate) return T7NGUI::SmartBlack();
  // The reference gives the bar its colour where there is one; the patch's own sample is only the
  // fallback.
  const auto value = model.hasReference() ? ColorBarPatchDefinition::PatchValueTypes::Reference
                                          : ColorBarPatchDefinition::PatchValueTypes::Sample;
  return std::make_shared<const T7NGUI::ColorGroup>(
      model.toRGB(value, ColorBarPatchDefinition::RGBTypes::Display));
}

}  // namespace

VariabilityReportDisplay::VariabilityReportDisplay(QWidget* parent) : SeriesChart(parent) {
  connect(this, &SeriesChart::pressed, this, &VariabilityReportDisplay::Event_Pressed);
}

void VariabilityReportDisplay::Reset() {
  clearContent();
  resetStyle();
}

void VariabilityReportDisplay::BuildData(const std::shared_ptr<VariabilityReport>& report, bool naturalOrder) {
  // Comes before the check of the report, so that a null or empty report leaves an empty chart;
  // trending::BuildData clears the display this way.
  Reset();
  isNaturalOrder = naturalOrder;
  if (!report || report->Count() == 0) return;
  textColour = std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0), QColor(255, 255, 255));
  // Neighbouring pairs are one fewer than the used jobs: 4 jobs give 3 pairs, a single job gives
  // none.
  const qint64 pairs = report->Count() - 1;
  bool shown = false;
  for (const QString& key : report->getGeneralizedColorIDS()) {
    const auto data = report->GetDataSet(key);
    const auto model = report->getTemplateColor(key);
    if (!data || !model) continue;
    Series series;
    series.label = report->getColorName(key);
    series.colour = barColour(*model);
    series.fill = true;
    series.type = DrawType::Bar;
    series.values = valuesOf(*data, pairs);
    // Event_Pressed casts the tag back with std::any_cast, which needs exactly this type,
    // std::shared_ptr<deData>.
    series.tag = data;
    addSeries(std::move(series));
    shown = true;
  }
  // Worst first, the same position means a different pair for each colour, so no common label
  // would fit.
  if (!naturalOrder || !shown) return;
  QStringList labels;
  for (qint64 j = 0; j < pairs; ++j) labels.append(QStringLiteral("%1 - %2").arg(j + 1).arg(j + 2));
  addLabels(labels);
}

// In consecutive-pair order the value of pair (j, j + 1) stands at position j; worst first, a
// colour shows as many of its largest differences as it has consecutive pairs.
QList<double> VariabilityReportDisplay::valuesOf(const deData& data, qint64 pairs) const {
  QList<double> values;
  if (isNaturalOrder) {
    // Starts with every position a gap. With 4 jobs and no difference for the middle pair the
    // result is like 1.2, NAN, 0.8.
    values = QList<double>(pairs, NAN);
    for (const auto& point : data.NaturalOrder)
      if (point->idx1 >= 0 && point->idx1 < pairs) values[point->idx1] = point->de;
    return values;
  }
  for (qint64 j = 0; j < data.Count(); ++j) values.append(data.getWorstDE(j));
  return values;
}

void VariabilityReportDisplay::Event_Pressed(int seriesIndex, int position) {
  if (seriesIndex < 0 || seriesIndex >= series().size()) return;
  const auto* data = std::any_cast<std::shared_ptr<deData>>(&series()[seriesIndex].tag);
  if (!data || !*data) return;
  std::shared_ptr<DeDataPoint> point;
  if (isNaturalOrder) {
    // Searched by idx1 because NaturalOrder has no entries for gaps: if pair 0 is missing, the bar
    // at position 1 is entry 0.
    for (const auto& candidate : (*data)->NaturalOrder)
      if (candidate->idx1 == position) point = candidate;
  } else {
    point = (*data)->getWorst(position);
  }
  if (point) emit selectedPoint(*data, point);
}
