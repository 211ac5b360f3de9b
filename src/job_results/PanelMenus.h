#pragma once

#include <QList>
#include <functional>
#include <utility>

class QAction;
class QWidget;

// How a panel takes part in the application's one menu bar: its actions bound to items by name,
// and a refresh of the items' enabled state each time a menu is about to open. Every panel
// bound to an item hears it; an action of a panel not on show answers false and does nothing.
namespace PanelMenus {

using Binding = std::pair<const char*, std::function<bool()>>;

// Binds each action to the item of that name for the panel's lifetime; an error an action raises
// goes to the application's handler of unhandled errors. `menuBarSelected` runs before any menu
// of the bar opens. Nothing without the application's menu bar (tests, tools).
void bind(QWidget* panel, const QList<Binding>& bindings, const std::function<void()>& menuBarSelected);

// Sets the item's enabled state; nothing for an item the bar does not have.
void enable(QAction* item, bool enabled);

}  // namespace PanelMenus
