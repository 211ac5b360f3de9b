#pragma once

#include <QList>
#include <QString>

#include "platform/GA4.h"

// The usage-analytics client. For now it keeps what the program reports in memory, in order,
// and sends nothing; the collector's protocol comes later behind the same recorders.
namespace GA4 {

struct RecordedEvent {
  QString name;  // "screen_view" for a view of a screen
  Parameters parameters;
};

// The first call stores the names, installs the recorders and answers true; later calls answer
// true at once. A failed start-up is not tried again in the run.
bool Init(const QString& applicationName, const QString& measurementID, const QString& apiSecret);
bool isInitialized();

QList<RecordedEvent> recordedEvents();
// Removes the recorders and forgets the events (tests).
void resetClient();
// Makes the next start-up fail as a client that cannot keep its installation's identity does:
// it counts as started, answers false and records nothing (tests).
void setInitFails(bool fails);

}  // namespace GA4
