#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "trends/SeriesChart.h"

class ColorBarPatchDefinition;
class PatchSet;

// One line per patch key across a run of saved jobs: position i is the job at position i of
// `jobs`, labelled with its sheet number and its time or date, and a line joins the values the
// chosen test gives for the key's patch in each job. A job without the key's patch, or whose
// patch has no value for the test (not computed, not measured, NaN), leaves a gap at its own
// position. A pressed point names its job and key through SelectedPatch.
class TrendChart : public SeriesChart {
  Q_OBJECT
public:
  using Jobs = QList<std::shared_ptr<PatchSet>>;

  enum class TestType : int {
    DeltaE = 0,
    DeltaL = 1,
    DeltaA = 2,
    DeltaB = 3,
    DeltaC = 4,
    DeltaH = 5,
    ToneValue = 6,
    ToneValueIncrease = 7,
    DotArea = 8,
    DotGain = 9,
    WeightedDeltaL = 10,
    WeightedDeltaCH = 11,
    LStar = 12,
    AStar = 13,
    BStar = 14,
    Chroma = 15,
    Hue = 16,
    DeltaDensity = 17,
    Density = 18,
  };

  explicit TrendChart(QWidget* parent = nullptr);

  void buildData(const Jobs& jobList, const QStringList& keys, TestType testType, bool resetFirst);
  // A copy of the values plotted for the key, in job order, gaps left out; empty when none.
  QList<double> getDataSetForGeneralized(const QString& key) const;
  void Reset();

  static QString TestTypeToString(TestType type);
  // The value the test gives for the patch; nothing where it has none (the stored result was
  // never computed, the needed sample is missing, or the number is no number).
  static std::optional<double> testValue(const ColorBarPatchDefinition& patch, TestType type);
  // The line colour of a key, decided on its first patch.
  static std::shared_ptr<const T7NGUI::ColorGroup> seriesColour(const ColorBarPatchDefinition& patch);

  const Jobs& jobs() const { return mJobs; }

signals:
  void SelectedPatch(const std::shared_ptr<PatchSet>& job, const QString& key);

private:
  void Event_Pressed(int series, int position);
  QStringList labelsFor(const Jobs& jobList) const;

  Jobs mJobs;
  std::optional<QHash<QString, QList<double>>> DataPoints;
};
