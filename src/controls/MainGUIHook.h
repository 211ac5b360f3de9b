#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class PatchSet;
class QWidget;

// The main window as the windows below it see it. The main window sits above this library, so
// it introduces itself here when it opens; dialogs centre over it and the message box takes it
// as its parent.
namespace MainGUI {

// The main window now open; nullptr before it has opened and once it is gone.
QWidget* current();
// Called by the main window when it opens (and with nullptr by tests).
void setCurrent(QWidget* window);

using Jobs = QList<std::shared_ptr<PatchSet>>;

// What the main window does when a window below it asks: refresh its status information, open
// a new connection window modally, show jobs in the history panel (selecting the patch of that
// name there; empty: none), resume jobs on the QC panel, and start a search for instruments.
// Installed by the main window when it opens.
struct Actions {
  std::function<void()> ping{};
  std::function<void()> openConnectDialogue{};
  std::function<void(const Jobs& jobs, const QString& patchName)> LoadJobsToHistory{};
  std::function<void(const Jobs& jobs)> ContinueMeasurement{};
  std::function<void()> BeginScan{};
};
void setActions(Actions actions);

// Each runs the main window's action; nothing while no main window is open or none is installed.
void ping();
void openConnectDialogue();
void LoadJobsToHistory(const Jobs& jobs, const QString& patchName);
void ContinueMeasurement(const Jobs& jobs);
void BeginScan();

}  // namespace MainGUI
