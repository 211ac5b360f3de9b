#include "controls/T7NExtensionsWindows.h"

#include <QApplication>
#include <QWidget>

#include "controls/T7NMessageBoxConfirm.h"
#include "texts/Translations.h"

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

bool Confirm(const QString& message, bool canBeUndone) {
  return CustomConfirm(Translations::kConfirm(), message, canBeUndone);
}

bool CustomConfirm(const QString& title, const QString& message, bool canBeUndone) {
  const QString text = canBeUndone ? message + QLatin1Char('\n')
                                   : message + QStringLiteral("\n\n") + Translations::kCannotBeUndone();
  return T7NMessageBoxConfirm::Ask(title, text);
}

}  // namespace T7NExtensions
