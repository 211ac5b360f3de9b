/*
 * Static wrappers give each menu command the same shape, a function from panel to `bool`, so that
 * tests can name a command without repeating its route. Exports go through the panel's job
 * results, correction and reference update through its own menu handlers; the handler's answer
 * comes back unchanged.
 */
#pragma once

#include "qc/ColorTool.h"

// The panel's export, correction and reference commands, run as their menu items run them.
struct ColorToolMenuCommands {
  using Command = bool (*)(ColorTool& tool);

  static bool exportTemplate(ColorTool& tool) { return tool.jobResults().exportColorBarTemplate(); }
  static bool exportJob(ColorTool& tool) { return tool.jobResults().exportQCResults(); }
  static bool exportTab(ColorTool& tool) { return tool.jobResults().exportTabDelimited(); }
  static bool exportCSV(ColorTool& tool) { return tool.jobResults().exportCSV(); }
  static bool exportWorkbook(ColorTool& tool) { return tool.jobResults().exportSpreadsheet(); }
  static bool exportCxF3(ColorTool& tool) { return tool.jobResults().exportCxF3(); }
  static bool applySCCA(ColorTool& tool) { return tool._EditApplySCCA_Action(); }
  static bool updateReferences(ColorTool& tool) { return tool._EditUpdatereferences_Action(); }
};
