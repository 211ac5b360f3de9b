#include "controls/T7NExtensionsWindows.h"

#include <QApplication>
#include <QWidget>


namespace T7NExtensions {

namespace {

QWidget* frontmostVisibleWindow(const QWidget* except) {
  if (QWidget* active = QApplication::activeWindow(); active && active != except && active->isVisible()) return active;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != except && window->isVisible()) return window;
  return nullptr;
}

}  // namespace

void CenterMeOver(QWidget* window, QWidget* over) {
  if (!window) return;
  if (!over) over = frontmostVisibleWindow(window);
  if (!over) return;
  const QRect frame = over->geometry();
  window->move(int(frame.left() + frame.width() / 2.0 - window->width() / 2.0),
               int(frame.top() + frame.height() / 2.0 - window->height() / 2.0));
}

void CenterMeIn(QWidget* window, const QRect& area) {
  window->move(int(area.left() + (area.width() - window->width()) / 2.0),
               int(area.top() + (area.height() - window->height()) / 2.0));
}

}  // namespace T7NExtensions
