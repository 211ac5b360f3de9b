// The colour-bar builder's and the G7 overview's requests to the panel.
#include "qc/ColorTool.h"

ColorTool::PatchSetPtr ColorTool::G7_getPatchSet() { return nullptr; }
void ColorTool::G7_ReportComplete() {}
void ColorTool::ColorBarBuilder1_ClosePressed() {}
void ColorTool::ColorBarBuilder1_AddPatchSet(const PatchSetPtr&) {}
ColorTool::PatchSetPtr ColorTool::ColorBarBuilder1_GetPatchSet() { return nullptr; }
std::shared_ptr<T7NCM::ToleranceSet> ColorTool::ColorBarBuilder1_getTolerances() { return nullptr; }
void ColorTool::ColorBarBuilder1_AddPatches(const QList<Patch>&) {}
