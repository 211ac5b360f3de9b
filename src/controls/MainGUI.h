#pragma once

#include <functional>

class QWidget;

// The main window as the windows below it see it. The main window sits above this library, so
// it introduces itself here when it opens; dialogs centre over it and the message box takes it
// as its parent.
namespace MainGUI {

// The main window now open; nullptr before it has opened and once it is gone.
QWidget* current();
// Called by the main window when it opens (and with nullptr by tests).
void setCurrent(QWidget* window);

// What the main window does when a window below it asks: refresh its status information, and
// open a new connection window modally. Installed by the main window when it opens.
struct Actions {
  std::function<void()> ping;
  std::function<void()> openConnectDialogue;
};
void setActions(Actions actions);

// Each runs the main window's action; nothing while no main window is open or none is installed.
void ping();
void openConnectDialogue();

}  // namespace MainGUI
