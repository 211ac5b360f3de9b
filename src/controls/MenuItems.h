#pragma once

#include <QString>

class QAction;
class QMenuBar;
class QWidget;

// The items of the application's menu bar as the windows enable them. The shell builds the bar
// and hands it over here; every accessor looks its item up afresh, by name without regard to
// letter case, through all menus and sub-menus, so the caller always gets the live item.
namespace MenuItems {

void setApplicationMenuBar(QMenuBar* bar);
QMenuBar* applicationMenuBar();

// A menu bar in `window` (its child) that shows the application's bar: the very same menus, so
// their items, their enabling and whoever handles them are shared with every other window that
// shows it. nullptr while the shell has installed no bar (tests and tools without the shell).
QMenuBar* showApplicationMenuBar(QWidget* window);

// The item of that name, or nullptr when the bar has none. NilObjectException without a bar.
QAction* find(const QString& name);

// Items are enabled by the windows when a menu opens. From this call on, a key press that is
// the shortcut of an item runs that enabling first, as if a menu had opened, so that the key
// acts on what the items would show: Ctrl+S saves before the File menu was ever opened.
void enableBeforeShortcuts();

}  // namespace MenuItems

QAction* menuRemoveAdminLockPassword();
QAction* menuSetAdminLockPassword();
QAction* MenuDisableAdminLock();
QAction* MenuEnableAdminLock();
QAction* EditUpdatereferences();
QAction* EditApplySCCA();
QAction* EditPaste();
QAction* FileDirectPrint();
QAction* FilePrint();
QAction* FileResumemeasurements();
QAction* ExportkSaveTabDelim();
QAction* ExportSaveCSV();
QAction* ExportASE();
QAction* ExportSaveMSExcel();
QAction* ExportSaveToCXF();
QAction* ExportLibrary();
QAction* ExportExportColorBarTemplate();
QAction* ExportExportQCResults();
QAction* FilekImportCGATs();
QAction* FileImportresultsfromfile();
QAction* FileSaveColorBar();
QAction* FileSave();
