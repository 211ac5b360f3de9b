#pragma once

#include "qc/ColorTool.h"

// The panel's export, correction and reference commands, run as their menu items run them.
struct ColorToolMenuCommands {
  using Command = bool (*)(ColorTool& tool);

  static bool exportTemplate(ColorTool& tool) { return tool._ExportExportColorBarTemplate_Action(); }
  static bool exportJob(ColorTool& tool) { return tool._ExportExportQCResults_Action(); }
  static bool exportTab(ColorTool& tool) { return tool._ExportkSaveTabDelim_Action(); }
  static bool exportCSV(ColorTool& tool) { return tool._ExportSaveCSV_Action(); }
  static bool exportWorkbook(ColorTool& tool) { return tool._ExportSaveMSExcel_Action(); }
  static bool exportCxF3(ColorTool& tool) { return tool._ExportSaveToCXF_Action(); }
  static bool applySCCA(ColorTool& tool) { return tool._EditApplySCCA_Action(); }
  static bool updateReferences(ColorTool& tool) { return tool._EditUpdatereferences_Action(); }
};
