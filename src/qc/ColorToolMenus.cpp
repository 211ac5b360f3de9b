// The panel's items of the application's menu bar: binding, enabling, and the saving and
// printing commands.
#include "qc/ColorTool.h"

void ColorTool::AddMenuHandlers() {}
void ColorTool::Event_MenuBarSelected() {}
bool ColorTool::_FileDirectPrint_Action() { return false; }
bool ColorTool::_FilePrint_Action() { return false; }
bool ColorTool::_FileSave_Action() { return false; }
bool ColorTool::_FileSaveColorBar_Action() { return false; }
