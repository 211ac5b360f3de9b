#include "portal_state/UnconfirmedChange.h"

#include "texts/Translations.h"

namespace UnconfirmedChange {

QString describe(bool timedOut, const QString& outcome) {
  return Translations::fill(timedOut ? Translations::kPortalDidNotAnswerInTime()
                                     : Translations::kPortalConnectionEndedFirst(),
                            outcome);
}

// Both openings end in the same words, which no refusal of the portal's contains.
bool isUnconfirmed(const QString& reason) {
  const QString said = describe(true, QString());
  return reason.contains(said.mid(said.indexOf(QLatin1Char(','))).trimmed());
}

QString title(const QString& refusedTitle, const QString& reason) {
  return isUnconfirmed(reason) ? Translations::kNotConfirmed() : refusedTitle;
}

}  // namespace UnconfirmedChange
