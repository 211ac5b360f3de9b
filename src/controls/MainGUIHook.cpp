/*
 * Holds the current main window and its installed actions, and forwards calls from other windows
 * to those actions through run(), which needs both to be present.
 */
#include "controls/MainGUIHook.h"

#include <QPointer>
#include <QWidget>

#include "platform/ProcessState.h"

namespace {
// Guarded, so that a destroyed main window reads as none.
QPointer<QWidget>& mainWindow() {
  static QPointer<QWidget> window;
  return window;
}

MainGUI::Actions& actions() {
  static MainGUI::Actions installed;
  return installed;
}

void run(const std::function<void()>& action) {
  if (mainWindow() && action) action();
}
}  // namespace

namespace MainGUI {

QWidget* current() { return mainWindow(); }
void setCurrent(QWidget* window) { mainWindow() = window; }

void setActions(Actions installed) { actions() = std::move(installed); }
// Process state outlives a main window, so a reset clears both the window and the actions.
const ProcessState::OnReset kResetWithTheProcess([] {
  setCurrent(nullptr);
  setActions({});
});

void ping() { run(actions().ping); }
void openConnectDialogue() { run(actions().openConnectDialogue); }
void LoadJobsToHistory(const Jobs& jobs, const QString& patchName) {
  // Checked here because the lambda is itself never empty: run() would accept it and the call
  // inside would throw std::bad_function_call.
  if (actions().LoadJobsToHistory) run([&] { actions().LoadJobsToHistory(jobs, patchName); });
}
void ContinueMeasurement(const Jobs& jobs) {
  if (actions().ContinueMeasurement) run([&] { actions().ContinueMeasurement(jobs); });
}
void BeginScan() { run(actions().BeginScan); }

}  // namespace MainGUI
