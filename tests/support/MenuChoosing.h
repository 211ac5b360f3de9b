#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "controls/MenuItems.h"

// Chooses a menu item as the user does: the menus are opened first, which enables the items of
// the page on show, and an item still disabled fails the test instead of doing nothing.
inline void chooseMenuItem(const char* item) {
  for (QAction* menu : MenuItems::applicationMenuBar()->actions())
    if (menu->menu()) emit menu->menu()->aboutToShow();
  QAction* action = MenuItems::find(QString::fromLatin1(item));
  ASSERT_TRUE(action && action->isEnabled()) << item;
  action->trigger();
}
