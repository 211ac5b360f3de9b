// Substrate correction of the bar's measurements.
#include "qc/ColorTool.h"

bool ColorTool::_EditApplySCCA_Action() { return false; }
