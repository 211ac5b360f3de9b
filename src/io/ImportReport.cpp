/*
 * Turns a reader's tallies into user messages; a file gets a refusal or a summary, never both.
 */
#include "io/ImportReport.h"

QString ImportReport::refusal(const QString& fileName) const {
  if (!refused()) return {};
  // first() needs a non-empty list, so without a recorded problem a general reason stands in.
  const QString why = problems.isEmpty()
                          ? QStringLiteral("it holds no colour values.")
                          : QStringLiteral("%1: %2").arg(problems.first().place, problems.first().reason);
  return QStringLiteral("No colours could be read from \"%1\": %2").arg(fileName, why);
}

QString ImportReport::summary() const {
  if (!partial()) return {};
  return QStringLiteral("Read %1 of %2 colours.").arg(entriesRead).arg(entriesFound);
}
