// Files dropped on the colour-bar list.
#include "qc/ColorTool.h"

void ColorTool::TheColorBar_DropObject(ColorBar*, const QMimeData*, Qt::DropAction) {}
