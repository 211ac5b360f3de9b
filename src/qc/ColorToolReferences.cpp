// Turning measured samples into the bar's references.
#include "qc/ColorTool.h"

bool ColorTool::_EditUpdatereferences_Action() { return false; }
