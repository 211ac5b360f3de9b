// Clearing the panel for a new job or a workspace change, and resuming saved jobs.
#include "qc/ColorTool.h"

void ColorTool::ClearPatchesForNewJob() {}
void ColorTool::ClearForWorkspaceChange() {}
void ColorTool::ContinueHistory(const Jobs&) {}
void ColorTool::removedPatches() {}
