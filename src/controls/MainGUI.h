#pragma once

class QWidget;

// The main window as the windows below it see it. The main window sits above this library, so
// it introduces itself here when it opens; dialogs centre over it and the message box takes it
// as its parent.
namespace MainGUI {

// The main window now open; nullptr before it has opened and once it is gone.
QWidget* current();
// Called by the main window when it opens (and with nullptr by tests).
void setCurrent(QWidget* window);

}  // namespace MainGUI
