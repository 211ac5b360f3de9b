#pragma once

#include <QList>
#include <functional>
#include <memory>

#include "job_results/JobExports.h"
#include "job_results/PanelMenus.h"

class ColorBar;
class ColorBarPatchDefinition;
class ColorMeasurementDashboard;
class DensityDeltaEWidget;
class LCHGraphWidget;
class NumericWidget;
class SpectralCurveWidget;

// The results of the job a panel shows, as the QC panel and the history browser both have them:
// a patch shown on every result view, and the export items of the menu bar with their commands.
// Each panel places the views in its own layout, makes one of these over them and owns it; what
// differs between the two panels is in its Rules.
class JobResultPanel {
public:
  using PatchSetPtr = std::shared_ptr<PatchSet>;
  using Patch = std::shared_ptr<ColorBarPatchDefinition>;

  // The views the panel made; they outlive this object. The bar's set is the job shown.
  struct Views {
    ColorBar* bar = nullptr;
    ColorMeasurementDashboard* dashboard = nullptr;
    SpectralCurveWidget* curve = nullptr;
    LCHGraphWidget* lch = nullptr;
    DensityDeltaEWidget* densityDeltaE = nullptr;
    NumericWidget* numbers = nullptr;
  };

  // What the owning panel decides.
  struct Rules {
    // Every command of a panel not on show answers false and does nothing.
    std::function<bool()> onShow;
    JobExports::Messages messages;
    // The job the template and the job file are written from: the dashboard's entries go into it.
    std::function<PatchSetPtr()> jobForEntries;
    // Whether the job's measurements may leave the panel (the job file, the texts, the
    // workbook); a refusal is told by it, before any dialog.
    std::function<bool(const PatchSetPtr& job)> measurementsMayLeave;
    // ".csv" is added to a CSV file's name chosen without it.
    bool csvTakesExtension = false;
  };

  JobResultPanel(const Views& views, Rules rules);

  // Shows the patch (nullptr: none) on the dashboard, the spectral curve, the LCh graph, the
  // density and delta-E view and the numbers. The job is the bar's, which the caller asked the
  // list for once: the list checks its set's order each time it hands the set out, and a patch
  // is shown on every selection and every reading.
  void showPatch(const Patch& patch, const PatchSet* job);

  // The commands bound to the export items of the menu bar, by the items' names.
  QList<PanelMenus::Binding> exportBindings();
  // The template needs rows; the other exports need measurements that may leave the panel. The
  // library manager's two export items are never a job panel's.
  static void enableExports(bool hasRows, bool measurementsReady);

  // The export commands; false only while the panel is not on show.
  bool exportColorBarTemplate();
  bool exportQCResults();
  bool exportTabDelimited();
  bool exportCSV();
  bool exportSpreadsheet();
  bool exportCxF3();

private:
  // The bar's job; nullptr when its measurements may not leave the panel (the refusal told).
  PatchSetPtr leavingJob();
  JobExports::Entries dashboardEntries() const;

  Views mViews;
  Rules mRules;
};
