#pragma once

#include <QtGlobal>
#include <functional>

class QCoreApplication;

// What the user does at the mouse and the keyboard, as long work behind the window needs to know
// it: the check of every page of a large history after a crash reads for minutes, and a press
// that meets it at work must answer as fast as without it. Such work waits between its slices
// while the user acts (waitUntilIdle) and goes on once they have left the window alone a moment.
namespace UserActivity {

// How long after the user's last press, key or turn of the wheel background work still waits:
// longer than the work a press starts (a search through the portal's round trip, the page drawn),
// so that the slices resume only once its answer is on screen.
inline constexpr qint64 kQuietMs = 1500;

// Notes every press or release of a mouse button or a key, every turn of the wheel and every touch
// that reaches the application from now on. A moving mouse alone is not counted: a pointer resting
// over the window would hold the work back for good. Once per process; later calls do nothing.
void watch(QCoreApplication& application);

// Notes the user's input now (what watch's filter does for every such event).
void noteInput();

// Whether the user gave input within the last `withinMs` milliseconds.
bool actedWithin(qint64 withinMs);

// For a slice boundary of long background work: returns at once while the user leaves the window
// alone; otherwise waits until no input has come for `quietMs`, or until `stopped` says true.
// Whether the work is to stop.
bool waitUntilIdle(const std::function<bool()>& stopped, qint64 quietMs = kQuietMs);

}  // namespace UserActivity
