// The panel's items of the application's menu bar: binding, enabling, and the saving and
// printing commands.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "controls/App.h"
#include "controls/ColorBar.h"
#include "controls/MenuItems.h"
#include "model/PatchSet.h"
#include "platform/GA4.h"
#include "qc/ColorMeasurementDashboard.h"
#include "qc/ColorTool.h"
#include "storage/T7NApp.h"
#include "texts/Translations.h"

namespace {

using Handler = bool (ColorTool::*)();

void enable(QAction* item, bool enabled) {
  if (item) item->setEnabled(enabled);
}

}  // namespace

void ColorTool::AddMenuHandlers() {
  // A panel made without the application's menu bar (tests, tools) has nothing to bind.
  QMenuBar* bar = MenuItems::applicationMenuBar();
  if (!bar) return;
  const std::pair<const char*, Handler> bindings[] = {
      {"EditApplySCCA", &ColorTool::_EditApplySCCA_Action},
      {"EditUpdatereferences", &ColorTool::_EditUpdatereferences_Action},
      {"ExportExportColorBarTemplate", &ColorTool::_ExportExportColorBarTemplate_Action},
      {"ExportExportQCResults", &ColorTool::_ExportExportQCResults_Action},
      {"ExportkSaveTabDelim", &ColorTool::_ExportkSaveTabDelim_Action},
      {"ExportSaveCSV", &ColorTool::_ExportSaveCSV_Action},
      {"ExportSaveMSExcel", &ColorTool::_ExportSaveMSExcel_Action},
      {"ExportSaveToCXF", &ColorTool::_ExportSaveToCXF_Action},
      {"FileDirectPrint", &ColorTool::_FileDirectPrint_Action},
      {"FileImportresultsfromfile", &ColorTool::_FileImportresultsfromfile_Action},
      {"FilekImportCGATs", &ColorTool::_FilekImportCGATs_Action},
      {"FilePrint", &ColorTool::_FilePrint_Action},
      {"FileSave", &ColorTool::_FileSave_Action},
      {"FileSaveColorBar", &ColorTool::_FileSaveColorBar_Action},
  };
  for (const auto& [name, handler] : bindings) {
    QAction* item = MenuItems::find(QString::fromLatin1(name));
    if (!item) continue;
    // Every panel bound to the item hears it; those not on show answer false and do nothing.
    connect(item, &QAction::triggered, this, [this, handler = handler] {
      try {
        (this->*handler)();
      } catch (const std::exception& error) {
        AppCore::Event_UnhandledException(error);
      }
    });
  }
  for (QAction* menu : bar->actions())
    if (menu->menu()) connect(menu->menu(), &QMenu::aboutToShow, this, &ColorTool::Event_MenuBarSelected);
}

void ColorTool::Event_MenuBarSelected() {
  if (!isShowing || !MenuItems::applicationMenuBar()) return;
  const bool hasRows = mTheColorBar->RowCount() > 0;
  const bool complete = canSave();
  enable(FileSave(), complete);
  enable(FileSaveColorBar(), hasRows);
  enable(EditUpdatereferences(), complete);
  enable(FilekImportCGATs(), true);
  enable(EditApplySCCA(),
         complete && mTheColorBar->GetPatchSet()->canApplySCCA() == PatchSet::SCCAOption::CanApply);
  enable(FileImportresultsfromfile(), true);
  AppCore* app = AppCore::current();
  enable(FileDirectPrint(), complete && app && app->SavedPrinterSetup().has_value());
  enable(FilePrint(), complete);
  enable(ExportExportQCResults(), complete);
  enable(ExportExportColorBarTemplate(), hasRows);
  for (QAction* item : {ExportSaveToCXF(), ExportSaveMSExcel(), ExportSaveCSV(), ExportkSaveTabDelim()})
    enable(item, complete);
  enable(ExportLibrary(), false);
  enable(ExportASE(), false);
}

bool ColorTool::_FileDirectPrint_Action() {
  if (!isShowing) return false;
  doPrint(false);
  GA4::AddEvent(QStringLiteral("print"), {{QStringLiteral("name"), QStringLiteral("PDF Report")}});
  return true;
}

bool ColorTool::_FilePrint_Action() {
  if (!isShowing) return false;
  return doPrint(true);
}

bool ColorTool::_FileSave_Action() {
  if (!isShowing) return false;
  if (doSave()) {
    ClearPatchesForNewJob();
    SavedMessage();
  }
  return true;
}

bool ColorTool::_FileSaveColorBar_Action() {
  if (!isShowing) return false;
  doSaveColorBar();
  return true;
}
