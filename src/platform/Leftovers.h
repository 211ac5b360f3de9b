#pragma once

#include <QRegularExpression>
#include <QString>

// Temporary files and folders that a run makes beside lasting ones carry the number of the
// process that made them, so that a later start can tell the ones a killed run left behind from
// the ones another copy of the program is still writing.
namespace Leftovers {

// The part of a temporary name that names this process: "p<process id>".
QString ownerTag();

// Whether the process a tag names no longer runs. An empty tag (a name made before names carried
// one) counts as ended.
bool ownerEnded(const QString& tag);

// Removes the entries of the absolute folder whose names match `name` (anchored at both ends by
// the caller) and whose owner, the
// capture "owner" of the match, ended: folders with all they hold, files with their SQLite
// journal. An entry without a tag goes once it has not changed for an hour. Nothing is removed
// in a folder that is empty or relative.
void removeEnded(const QString& folder, const QRegularExpression& name);

}  // namespace Leftovers
