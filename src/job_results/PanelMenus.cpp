/*
 * Connects menu items, found by name, and the bar's menus to a panel's callbacks; the panel is
 * each connection's context, so Qt drops them when it is destroyed.
 */
#include "job_results/PanelMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "controls/AppCore.h"
#include "controls/MenuItems.h"

namespace PanelMenus {

void bind(QWidget* panel, const QList<Binding>& bindings, const std::function<void()>& menuBarSelected) {
  QMenuBar* bar = MenuItems::applicationMenuBar();
  if (!bar) return;
  for (const auto& [name, action] : bindings) {
    QAction* item = MenuItems::find(QString::fromLatin1(name));
    if (!item) continue;
    QObject::connect(item, &QAction::triggered, panel, [action = action] {
      // Qt does not support exceptions leaving a slot, so standard ones end here.
      try {
        action();
      } catch (const std::exception& error) {
        AppCore::Event_UnhandledException(error);
      }
    });
  }
  // Menus added to the bar after this call are not connected.
  for (QAction* menu : bar->actions())
    if (menu->menu()) QObject::connect(menu->menu(), &QMenu::aboutToShow, panel, menuBarSelected);
}

void enable(QAction* item, bool enabled) {
  if (item) item->setEnabled(enabled);
}

}  // namespace PanelMenus
