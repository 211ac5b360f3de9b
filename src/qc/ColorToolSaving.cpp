// Saving the measured job, printing and the PDF report, hot-folder output and the panel's
// standard saving messages.
#include "qc/ColorTool.h"

bool ColorTool::canSave() { return false; }
bool ColorTool::canOfferSave() { return false; }
bool ColorTool::doSave() { return false; }
std::shared_ptr<MyDynaPDFMBS> ColorTool::doSaveGetPDF() { return nullptr; }
bool ColorTool::doPrint(bool) { return false; }
void ColorTool::SaveToHot(const PatchSetPtr&) {}
void ColorTool::NoDataMessage() {}
void ColorTool::incompleteMessage() {}
void ColorTool::ProblemSavingMessage() {}
void ColorTool::ProblemSavingColorBarMessage() {}
