// Importing measured jobs and CGATS files into the bar.
#include "qc/ColorTool.h"

bool ColorTool::_FileImportresultsfromfile_Action() { return false; }
bool ColorTool::_FilekImportCGATs_Action() { return false; }
void ColorTool::importCGATS(const QString&) {}
