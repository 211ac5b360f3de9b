/*
 * Builds the application's menu bar and hands the same object to every caller until it is deleted.
 * The constructor runs one builder per menu, and those builders create their entries through three
 * helpers that put an object name and an "autoEnabled" property on each action. Other code reaches
 * an entry by that name, as EarlyStartup does with "FileQuit", so changing a name here breaks the
 * lookup without a compile error.
 */
#include "app/MainMenuBar.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "platform/ProcessState.h"
#include "settings/AdminLock.h"
#include "texts/Translations.h"

namespace {
// A QPointer turns null when the bar is deleted, whoever deletes it, so instance() builds a new
// bar instead of returning a dangling pointer.
QPointer<MainMenuBar>& theBar() {
  static QPointer<MainMenuBar> bar;
  return bar;
}
}  // namespace

MainMenuBar* MainMenuBar::instance() {
  if (!theBar()) theBar() = new MainMenuBar;
  return theBar();
}

// Deleting null does nothing, so this may run before any bar exists or twice in a row. The guarded
// pointer clears itself.
void MainMenuBar::destroy() { delete theBar().data(); }
const ProcessState::OnReset kResetWithTheProcess(&MainMenuBar::destroy);

// The order of these calls is the order of the menus along the bar.
MainMenuBar::MainMenuBar() {
  setObjectName(QStringLiteral("MainMenuBar"));
  FileMenu();
  EditMenu();
  ToolsMenu();
  HelpMenu();
}

// The menu and its action in the bar share one name, so a search by name succeeds for either type.
QMenu* MainMenuBar::topMenu(const char* name, const QString& caption) {
  QMenu* menu = addMenu(caption);
  menu->setObjectName(QLatin1String(name));
  menu->menuAction()->setObjectName(QLatin1String(name));
  menu->menuAction()->setProperty("autoEnabled", true);
  return menu;
}

// `shortcut` must not be null, because its first character is read; "" stands for no shortcut, and
// the "shortcutText" property is then set to an empty text. `autoEnabled` also gives the starting
// state: "FileSave" begins greyed, "FilePrint" begins usable.
QAction* MainMenuBar::item(QMenu* menu, const char* name, const QString& caption, const char* shortcut,
                           bool autoEnabled) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  action->setProperty("shortcutText", QString::fromLatin1(shortcut));
  action->setProperty("autoEnabled", autoEnabled);
  if (*shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  action->setEnabled(autoEnabled);
  return action;
}

void MainMenuBar::separator(QMenu* menu, const char* name) {
  QAction* action = menu->addSeparator();
  action->setObjectName(QLatin1String(name));
  action->setProperty("autoEnabled", true);
}

void MainMenuBar::FileMenu() {
  using namespace Translations;
  QMenu* file = topMenu("FileMenu", kFile());
  item(file, "FileSave", kSave(), "Ctrl+S", false);
  item(file, "FileSaveColorBar", kSaveColorBar(), "Ctrl+Shift+S", false);
  separator(file, "UntitledSeparator0");
  item(file, "FileImportresultsfromfile", kImportQCResults(), "Ctrl+O", false);
  item(file, "FilekImportCGATs", kImportCGATs(), "Ctrl+Shift+O", false);
  item(file, "FileMigrateQVD1", QStringLiteral("Migrate from Vexo Orvel 1..."), "", true);

  // Made by hand because topMenu() adds to the bar itself. Its parent is the File menu, so the
  // search for the bar's direct children in EarlyStartup passes it by and its own opening is not
  // connected to Event_MenuBarSelected.
  QMenu* exports = file->addMenu(kExport());
  exports->setObjectName(QStringLiteral("FileExport"));
  exports->menuAction()->setObjectName(QStringLiteral("FileExport"));
  exports->menuAction()->setProperty("autoEnabled", true);
  // Saving the colour-bar template has Ctrl+Shift+S; one key for two enabled items would make Qt
  // run neither, so the export of the results has a key of its own.
  item(exports, "ExportExportQCResults", kExportQCResults(), "Ctrl+Shift+E", false);
  item(exports, "ExportExportColorBarTemplate", kExportColorbarTemplate(), "Ctrl+Alt+S", false);
  item(exports, "ExportLibrary", kLibrary(), "", false);
  separator(exports, "UntitledSeparator2");
  item(exports, "ExportSaveToCXF", QStringLiteral("CxF3"), "", false);
  item(exports, "ExportSaveMSExcel", QStringLiteral("MS Excel"), "", false);
  item(exports, "ExportASE", QStringLiteral("ASE"), "", false);
  separator(exports, "UntitledSeparator3");
  item(exports, "ExportSaveCSV", QStringLiteral("CSV"), "", false);
  item(exports, "ExportkSaveTabDelim", kSaveTabDelim(), "", false);

  separator(file, "UntitledSeparator4");
  item(file, "FileResumemeasurements", kResumeMeasurements(), "Ctrl+R", true);
  separator(file, "UntitledSeparator");
  item(file, "FilePageSetup", kPageSetup(), "Ctrl+Shift+P", true);
  item(file, "FilePrint", kPrint(), "Ctrl+P", true);
  item(file, "FileDirectPrint", kDirectPrint(), "Ctrl+Alt+P", true);
  separator(file, "UntitledSeparator5");
  // The explicit role lets macOS move the item to the application menu without guessing from a
  // translated caption.
  item(file, "FileQuit", kQuit(), "", true)->setMenuRole(QAction::QuitRole);
}

void MainMenuBar::EditMenu() {
  using namespace Translations;
  QMenu* edit = topMenu("EditMenu", kEdit());
  item(edit, "EditUndo", kUndo(), "Ctrl+Z", true);
  separator(edit, "EditSeparator1");
  item(edit, "EditCut", kCut(), "Ctrl+X", true);
  item(edit, "EditCopy", kCopy(), "Ctrl+C", true);
  item(edit, "EditPaste", kPaste(), "Ctrl+V", true);
  item(edit, "EditClear", kDelete(), "", true);
  separator(edit, "EditSeparator2");
  item(edit, "EditSelectAll", kSelectAll(), "Ctrl+A", true);
  separator(edit, "UntitledSeparator1");
  // Unlike the editing commands above, these two start disabled and wait to be enabled.
  item(edit, "EditApplySCCA", kApplySCCA(), "", false);
  item(edit, "EditUpdatereferences", kUpdateReferences(), "", false);
}

// All four items start disabled, so the menu opens but offers nothing until they are enabled from
// outside.
void MainMenuBar::ToolsMenu() {
  QMenu* tools = topMenu("ToolsMenu", Translations::kTools());
  item(tools, "MenuEnableAdminLock", AdminLock::kEnableAdminLock(), "", false);
  item(tools, "MenuDisableAdminLock", AdminLock::kDisableAdminLock(), "", false);
  item(tools, "menuSetAdminLockPassword", AdminLock::kSetAdminLockPassword(), "", false);
  item(tools, "menuRemoveAdminLockPassword", AdminLock::kRemoveAdminLockPassword(), "", false);
}

// The menu has no items: it stays greyed rather than opening on nothing.
void MainMenuBar::HelpMenu() { topMenu("HelpMenu", Translations::kHelp())->menuAction()->setEnabled(false); }
