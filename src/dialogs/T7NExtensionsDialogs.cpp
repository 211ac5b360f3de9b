/*
 * Brings the three confirmation questions down to T7NMessageBoxConfirm::Ask and returns its
 * answer, with confirmationText preparing the message for each of them.
 */
#include "dialogs/T7NExtensionsDialogs.h"

#include "dialogs/T7NMessageBoxConfirm.h"
#include "texts/Translations.h"

namespace T7NExtensions {

namespace {

// The question, then the warning when the change cannot be undone.
QString confirmationText(const QString& message, bool canBeUndone) {
  // "Replace?" becomes the text and one line break when the change can be undone, otherwise the
  // text, an empty line and the warning.
  return canBeUndone ? message + QLatin1Char('\n')
                     : message + QStringLiteral("\n\n") + Translations::kCannotBeUndone();
}

}  // namespace

bool Confirm(const QString& message, bool canBeUndone) {
  return CustomConfirm(Translations::kConfirm(), message, canBeUndone);
}

bool Confirm(const QString& message, bool canBeUndone, const QString& confirmCaption, const QString& cancelCaption) {
  return T7NMessageBoxConfirm::Ask(Translations::kConfirm(), confirmationText(message, canBeUndone), confirmCaption,
                                   cancelCaption);
}

bool CustomConfirm(const QString& title, const QString& message, bool canBeUndone) {
  return T7NMessageBoxConfirm::Ask(title, confirmationText(message, canBeUndone));
}

}  // namespace T7NExtensions
