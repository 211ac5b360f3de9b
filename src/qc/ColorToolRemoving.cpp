// Removing patches from the bar and clearing their measurements.
#include "qc/ColorTool.h"

void ColorTool::RemoveButton_Pressed() {}
void ColorTool::ClearButton_Pressed() {}
