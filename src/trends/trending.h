#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "trends/TrendChart.h"

class ColorBarPatchDefinition;
class DeDataPoint;
class ListBox;
class PatchSet;
class RoundRectangle;
class ScatterColumn;
class ThemeLabel;
class VariabilityReport;
class VariabilityReportDisplay;
class deData;

// The trend page of the QC panel: a run of saved jobs of one colour bar as a trend chart of the
// test chosen in the list beside it, a variability chart of the colour differences between
// sheets, and a column of patch scatters. A pressed trend point is passed up as SelectedPatch;
// two sheets picked in the variability chart open in the history browser once confirmed.
class trending : public QWidget {
  Q_OBJECT
public:
  using Jobs = QList<std::shared_ptr<PatchSet>>;
  using TestType = TrendChart::TestType;

  explicit trending(QWidget* parent = nullptr);

  // Rebuilds the view from the jobs, in the order given (the newest last).
  void BuildData(const Jobs& jobs);
  // The values the trend chart plots for the key; none for a blank key.
  std::optional<QList<double>> getDataSetForGeneralized(const QString& key) const;
  Jobs getJobs() const { return allJobs; }
  const Jobs& jobs() const { return allJobs; }
  // The selected row's test; Delta E when none is selected.
  TestType getTestType() const;
  const QStringList& keys() const { return CIDS; }

  // Whether the test can be plotted for a key represented by the patch.
  static bool qualifies(const ColorBarPatchDefinition& patch, TestType test);

  // Whether the view follows the job in work; unset: false.
  std::function<bool()> isLive;

  ListBox* theTest() const { return mTheTest; }
  TrendChart* TrendChart1() const { return mTrendChart1; }
  VariabilityReportDisplay* VariabilityReportDisplay1() const { return mVariabilityReportDisplay1; }
  ScatterColumn* ScatterColumn1() const { return mScatterColumn1; }

signals:
  // A point of the trend chart was pressed: its job (none when the position had none) and key.
  void SelectedPatch(const std::shared_ptr<PatchSet>& job, const QString& key);
  void TestTypeUpdated(const Jobs& jobs);

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  void theTest_SelectionChanged();
  void TrendChart1_SelectedPatch(const std::shared_ptr<PatchSet>& job, const QString& key);
  void VariabilityReportDisplay1_selectedPoint(const std::shared_ptr<deData>& data,
                                               const std::shared_ptr<DeDataPoint>& point);

private:
  void CreateControls();
  void theTest_Opening();
  void Event_Opening();
  void tryGraph();
  void showChart(TestType test);

  Jobs allJobs;
  QStringList CIDS;
  QList<std::shared_ptr<ColorBarPatchDefinition>> Cols;
  std::shared_ptr<VariabilityReport> mReport;

  RoundRectangle *mRectangle1 = nullptr, *mRectangle2 = nullptr, *mRectangle3 = nullptr;
  RoundRectangle *mWhiteTop = nullptr, *mWhiteBottom = nullptr;
  ThemeLabel *mLabel2 = nullptr, *mLabel4 = nullptr, *mLabel5 = nullptr;
  ListBox* mTheTest = nullptr;
  TrendChart* mTrendChart1 = nullptr;
  VariabilityReportDisplay* mVariabilityReportDisplay1 = nullptr;
  ScatterColumn* mScatterColumn1 = nullptr;
  bool mOpened = false;
};
