#pragma once

#include <QString>

// A change sent to the portal whose answer never came (the time ran out, or the connection
// ended first) may have been made there all the same: it is neither done nor refused. The words
// that say so are made here, and recognised here, so that a window that tells a failed change can
// title it by what is known rather than as refused.
namespace UnconfirmedChange {

// "The portal did not answer in time, so the change may have been made there all the same."
// followed by what happens next and what the user can do, `outcome`.
QString describe(bool timedOut, const QString& outcome);

// Whether the reason given for a failed change is one describe() made.
bool isUnconfirmed(const QString& reason);

// The title of the box that tells a failed change: "Not confirmed" when the reason says that the
// change may have been made, else the window's own title for a refusal ("Cannot add").
QString title(const QString& refusedTitle, const QString& reason);

}  // namespace UnconfirmedChange
