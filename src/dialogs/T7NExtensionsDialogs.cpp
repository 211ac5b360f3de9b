#include "dialogs/T7NExtensionsDialogs.h"

#include "dialogs/T7NMessageBoxConfirm.h"
#include "texts/Translations.h"

namespace T7NExtensions {

bool Confirm(const QString& message, bool canBeUndone) {
  return CustomConfirm(Translations::kConfirm(), message, canBeUndone);
}

bool CustomConfirm(const QString& title, const QString& message, bool canBeUndone) {
  const QString text = canBeUndone ? message + QLatin1Char('\n')
                                   : message + QStringLiteral("\n\n") + Translations::kCannotBeUndone();
  return T7NMessageBoxConfirm::Ask(title, text);
}

}  // namespace T7NExtensions
