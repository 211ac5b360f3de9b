// The panel's items of the application's menu bar: binding, enabling, and the saving and
// printing commands.
#include <QAction>

#include "controls/AppCore.h"
#include "colour_views/ColorBar.h"
#include "controls/MenuItems.h"
#include "model/PatchSet.h"
#include "platform/GA4.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "job_results/JobResultPanel.h"
#include "job_results/PanelMenus.h"
#include "texts/Translations.h"

using PanelMenus::enable;

// The panel's own commands are joined to the export bindings of mJobResults in one list. The
// handlers below answer false while the panel is not showing.
void ColorTool::AddMenuHandlers() {
  PanelMenus::bind(this,
                   mJobResults->exportBindings() + QList<PanelMenus::Binding>{
                       {"EditApplySCCA", [this] { return _EditApplySCCA_Action(); }},
                       {"EditUpdatereferences", [this] { return _EditUpdatereferences_Action(); }},
                       {"FileDirectPrint", [this] { return _FileDirectPrint_Action(); }},
                       {"FileImportresultsfromfile", [this] { return _FileImportresultsfromfile_Action(); }},
                       {"FilekImportCGATs", [this] { return _FilekImportCGATs_Action(); }},
                       {"FilePrint", [this] { return _FilePrint_Action(); }},
                       {"FileSave", [this] { return _FileSave_Action(); }},
                       {"FileSaveColorBar", [this] { return _FileSaveColorBar_Action(); }},
                   },
                   [this] { Event_MenuBarSelected(); });
}

// Works out every state afresh from the bar as it is now. While the panel is hidden or there is no
// menu bar, the items keep the state they had.
void ColorTool::Event_MenuBarSelected() {
  if (!isShowing || !MenuItems::applicationMenuBar()) return;
  const bool hasRows = mTheColorBar->RowCount() > 0;
  const bool complete = canSave();
  enable(FileSave(), complete);
  enable(FileSaveColorBar(), hasRows);
  enable(EditUpdatereferences(), complete);
  // Imports need neither rows nor a complete bar, so an empty panel can be filled; unsaved
  // measurements are settled inside the import.
  enable(FilekImportCGATs(), true);
  // The test of complete comes first, so the patch set is not asked when canSave() is false.
  enable(EditApplySCCA(),
         complete && mTheColorBar->GetPatchSet()->canApplySCCA() == PatchSet::SCCAOption::CanApply);
  enable(FileImportresultsfromfile(), true);
  AppCore* app = AppCore::current();
  // With a complete bar but no saved printer setup, FilePrint is enabled and this item is not.
  enable(FileDirectPrint(), complete && app && app->SavedPrinterSetup().has_value());
  enable(FilePrint(), complete);
  JobResultPanel::enableExports(hasRows, complete);
}

bool ColorTool::_FileDirectPrint_Action() {
  if (!isShowing) return false;
  doPrint(false);
  GA4::AddEvent(QStringLiteral("print"), {{QStringLiteral("name"), QStringLiteral("PDF Report")}});
  return true;
}

bool ColorTool::_FilePrint_Action() {
  if (!isShowing) return false;
  // Passes on doPrint's answer, so false does not only mean a hidden panel.
  return doPrint(true);
}

bool ColorTool::_FileSave_Action() {
  if (!isShowing) return false;
  // The patches are cleared only after doSave() succeeds; otherwise the readings stay on the bar.
  if (doSave()) {
    ClearPatchesForNewJob();
    SavedMessage();
  }
  // Also reached when doSave() returned false: the command still counts as handled.
  return true;
}

bool ColorTool::_FileSaveColorBar_Action() {
  if (!isShowing) return false;
  doSaveColorBar();
  return true;
}
