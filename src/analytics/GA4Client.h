#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "platform/GA4.h"

class QNetworkAccessManager;

// The usage-analytics client: one per process. Init keeps the installation's
// client identifier in a small file in the preferences folder, starts this
// run's session and installs the recorders of platform/GA4.h. Events and screen
// views are queued, gathered into batches while a screen is current, newest
// first, and posted as JSON to the collector's collect address without waiting
// for the answer; nothing is retried. Without a collector nothing is posted.
// Everything runs on the user-interface thread; a report from another thread is
// handed over to it.
namespace GA4 {

struct RecordedEvent {
  QString name; // "screen_view" for a view of a screen
  Parameters parameters;
};

// What the machine tells about itself for the user properties; an empty text or
// a memory size of 0 is not sent.
struct SystemFacts {
  QString osName, osVersion, cpuBrand, machineModel;
  double physicalMemory = 0; // bytes
};

// The first call starts analytics as "Vexo Orvel" and answers true; later calls
// answer true and change nothing. False when the installation's identity could
// not be read or kept; it counts as started all the same and is not tried again
// in the run.
bool Init(const QString &applicationName, const QString &measurementID,
          const QString &apiSecret);
bool isInitialized();

// Every event queued in the run, in order (a bounded record, oldest dropped).
QList<RecordedEvent> recordedEvents();

// The fixed identifier under which a screen is reported: the class is looked up
// first, then the name, both trimmed and lower-cased; "other" for a screen in
// neither list.
QString CanonicalScreenID(const QString &name, const QString &className);
// The country and the language of a locale identifier such as "de_DE@euro":
// "DE", "de_DE".
QString CountryCode(const QString &localeIdentifier);
QString LanguageCode(const QString &localeIdentifier);
// FNV-1a (64 bits) of the text's UTF-8 bytes: the same number on every run and
// machine.
qint64 StableHash(const QString &text);
// The installation's client identifier and the anonymous user identifier
// derived from it.
QString ClientID();
QString UserID();
QString AnonymousUserID();
// The file that keeps the client identifier of the application named.
QString IdentityFile(const QString &applicationName);
// The batch requests still referenced: in flight, or finished and not yet
// purged.
int liveSenderCount();
// The operating system, processor, memory and machine model as this computer
// tells them.
SystemFacts ReadSystemFacts();

// Sources and timings that tests replace; an empty source keeps the real one.
struct TestHooks {
  std::function<QString()> localeIdentifier;
  std::function<SystemFacts()> systemFacts;
  std::function<double()> clockMilliseconds; // the monotonic module clock
  QNetworkAccessManager *network = nullptr;
  int triggerIntervalMs = 10000;
  int sendTimeoutMs = 30000;
};
void setTestHooks(const TestHooks &hooks);
// Forgets everything, hooks included, aborts the requests in flight and removes
// the recorders (tests: the next Init starts as a new run would).
void resetClient();
// Makes the next start-up fail before it reads the identity: it counts as
// started, answers false and records nothing (tests).
void setInitFails(bool fails);

} // namespace GA4
