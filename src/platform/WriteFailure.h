#pragma once

#include <QString>

// Why a file could not be written, told in the user's words. The system's reason (its error
// number) of the last write that failed on this thread is kept here by the safe write and the
// database connection, as errno is, so that the box that tells of a failed export can say why
// without every writer between them handing it on. A caller that reads it notes 0 before its
// write, so that an older failure is not told as this one's.
namespace WriteFailure {

// Notes the system's error of a write that failed just now; 0 for a failure without one.
void note(int systemError);
// The last one noted on this thread; 0 for none.
int last();

// The reason and what to do about it: a read-only folder, no permission, a full disk, a file in
// use, a folder that is gone, a folder where the file should be, or else the system's own words.
QString describe(int systemError);
// The reason of the last failed write.
QString describeLast();

// The system's error that writing a file at `path` would meet, found without writing it: a folder
// in its place, a folder that is missing or cannot be written, a file that cannot be replaced; 0
// when nothing stands in the way. For dialogs of the platform that refuse such a file in words of
// their own, so that ours can tell why first.
int probe(const QString& path);

// A box's message with the reason below it, when there is one.
QString withReason(const QString& message, const QString& reason);

}  // namespace WriteFailure
