#pragma once

#include <QKeyEvent>

// Return, Enter and a line feed (character codes 13 and 10): the single-line entry controls take
// them as a confirmation of what was typed, never as text; the text area as a line break.
inline bool isConfirmationKey(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->text() == QLatin1String("\r") || event->text() == QLatin1String("\n");
}
