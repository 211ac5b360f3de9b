#include "controls/MainGUI.h"

#include <QPointer>
#include <QWidget>

namespace {
// Guarded, so that a destroyed main window reads as none.
QPointer<QWidget>& mainWindow() {
  static QPointer<QWidget> window;
  return window;
}
}  // namespace

namespace MainGUI {

QWidget* current() { return mainWindow(); }
void setCurrent(QWidget* window) { mainWindow() = window; }

}  // namespace MainGUI
