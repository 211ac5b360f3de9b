#include "controls/MenuItems.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "platform/Errors.h"

namespace {

QPointer<QMenuBar>& bar() {
  static QPointer<QMenuBar> menuBar;
  return menuBar;
}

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
