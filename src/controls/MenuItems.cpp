#include "controls/MenuItems.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "platform/Errors.h"
#include "platform/ProcessState.h"

namespace {

QPointer<QMenuBar>& bar() {
  static QPointer<QMenuBar> menuBar;
  return menuBar;
}

bool isShortcutIn(const QList<QAction*>& actions, const QKeySequence& key) {
  for (const QAction* action : actions) {
    if (action->shortcuts().contains(key)) return true;
    if (const QMenu* menu = action->menu(); menu && isShortcutIn(menu->actions(), key)) return true;
  }
  return false;
}

// Sees each key before the shortcuts do: the override question comes first for every press.
class EnablingBeforeShortcuts final : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The question goes on to the focused object's parents when it leaves it unanswered: one run
    // per key, at the object it was asked of.
    if (event->type() == QEvent::ShortcutOverride && bar() && watched == QGuiApplication::focusObject())
      enableFor(*static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
  }

private:
  static void enableFor(const QKeyEvent& press) {
    switch (press.key()) {
      case Qt::Key_Control: case Qt::Key_Shift: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
      case Qt::Key_unknown:
        return;  // a modifier alone is no shortcut
      default:
        break;
    }
    if (!isShortcutIn(bar()->actions(), QKeySequence(press.keyCombination()))) return;
    // Every window's enabling listens to each top-level menu's opening; one of them runs it all once.
    for (QAction* entry : bar()->actions())
      if (QMenu* menu = entry->menu()) {
        emit menu->aboutToShow();
        return;
      }
  }
};

QAction* findIn(const QList<QAction*>& actions, const QString& name) {
  for (QAction* action : actions) {
    if (action->objectName().compare(name, Qt::CaseInsensitive) == 0) return action;
    if (QMenu* menu = action->menu())
      if (QAction* found = findIn(menu->actions(), name)) return found;
  }
  return nullptr;
}

}  // namespace

namespace MenuItems {

void setApplicationMenuBar(QMenuBar* menuBar) { bar() = menuBar; }
const ProcessState::OnReset kResetWithTheProcess([] { setApplicationMenuBar(nullptr); });
QMenuBar* applicationMenuBar() { return bar(); }

QMenuBar* showApplicationMenuBar(QWidget* window) {
  if (!bar()) return nullptr;
  auto* shown = new QMenuBar(window);
  shown->setObjectName(bar()->objectName());
  // The application bar's own top-level entries: each opens the one menu both bars share.
  shown->addActions(bar()->actions());
  return shown;
}

QAction* find(const QString& name) {
  if (!bar()) throw NilObjectException(QStringLiteral("The application has no menu bar."));
  return findIn(bar()->actions(), name);
}

void enableBeforeShortcuts() {
  static QPointer<EnablingBeforeShortcuts> filter;
  if (filter || !QCoreApplication::instance()) return;
  filter = new EnablingBeforeShortcuts(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace MenuItems

#define MENU_ITEM(name) \
  QAction* name() { return MenuItems::find(QStringLiteral(#name)); }

MENU_ITEM(menuRemoveAdminLockPassword)
MENU_ITEM(menuSetAdminLockPassword)
MENU_ITEM(MenuDisableAdminLock)
MENU_ITEM(MenuEnableAdminLock)
MENU_ITEM(EditUpdatereferences)
MENU_ITEM(EditApplySCCA)
MENU_ITEM(EditPaste)
MENU_ITEM(FileDirectPrint)
MENU_ITEM(FilePrint)
MENU_ITEM(FileResumemeasurements)
MENU_ITEM(ExportkSaveTabDelim)
MENU_ITEM(ExportSaveCSV)
MENU_ITEM(ExportASE)
MENU_ITEM(ExportSaveMSExcel)
MENU_ITEM(ExportSaveToCXF)
MENU_ITEM(ExportLibrary)
MENU_ITEM(ExportExportColorBarTemplate)
MENU_ITEM(ExportExportQCResults)
MENU_ITEM(FilekImportCGATs)
MENU_ITEM(FileImportresultsfromfile)
MENU_ITEM(FileSaveColorBar)
MENU_ITEM(FileSave)
