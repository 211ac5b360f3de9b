// Exporting the bar as a template, the job file, text, spreadsheet and CxF3.
#include "qc/ColorTool.h"

bool ColorTool::_ExportExportColorBarTemplate_Action() { return false; }
bool ColorTool::_ExportExportQCResults_Action() { return false; }
bool ColorTool::_ExportkSaveTabDelim_Action() { return false; }
bool ColorTool::_ExportSaveCSV_Action() { return false; }
bool ColorTool::_ExportSaveMSExcel_Action() { return false; }
bool ColorTool::_ExportSaveToCXF_Action() { return false; }
