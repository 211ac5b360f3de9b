/*
 * Filters a window's key presses, turning a plain confirmation key or Escape into a press of the
 * matching button and letting other keys go on.
 */
#include "controls/WindowKeys.h"

#include <QKeyEvent>
#include <QWidget>

#include "controls/ConfirmationKey.h"
#include "controls/SimpleButton.h"

WindowKeys::WindowKeys(QWidget* window, SimpleButton* defaultButton, SimpleButton* cancelButton)
    : QObject(window), mDefault(defaultButton), mCancel(cancelButton) {
  window->installEventFilter(this);
}

void WindowKeys::install(QWidget* window, SimpleButton* defaultButton, SimpleButton* cancelButton) {
  // The window is the filter's parent and deletes it, so no pointer is kept.
  new WindowKeys(window, defaultButton, cancelButton);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // A modifier held with the key makes it another command (Ctrl+Return is no Return).
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  // A button deleted meanwhile reads as null here, and its key then goes on to the window.
  SimpleButton* button = isConfirmationKey(key) ? mDefault.data() : key->key() == Qt::Key_Escape ? mCancel.data() : nullptr;
  if (!button) return false;
  button->Press();
  return true;
}
