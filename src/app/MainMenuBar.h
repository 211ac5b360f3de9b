#pragma once

#include <QMenuBar>

class QAction;
class QMenu;

// The application's one menu bar: File, Edit, Tools and Help with every item under its name,
// caption and shortcut. The bar carries no behaviour: items are found by name (MenuItems),
// enabled by the application and the windows and handled by whoever owns the item.
//
// Each item carries two properties besides its name: "shortcutText", the shortcut as written in
// the table ("Ctrl+Shift+S"), and "autoEnabled": items without it stay disabled until a menu-
// enabling event enables them.
class MainMenuBar : public QMenuBar {
  Q_OBJECT
public:
  // The one bar, built on the first call.
  static MainMenuBar* instance();
  // Deletes the bar (tests); the next instance() builds a new one.
  static void destroy();

private:
  MainMenuBar();
  void FileMenu();
  void EditMenu();
  void ToolsMenu();
  void HelpMenu();

  QMenu* topMenu(const char* name, const QString& caption);
  QAction* item(QMenu* menu, const char* name, const QString& caption, const char* shortcut, bool autoEnabled);
  void separator(QMenu* menu, const char* name);
};
