/*
 * Collects reported events in one in-memory list guarded by a mutex. Init installs recorders that
 * feed both plain events and screen views through record(), and resetClient takes them out again.
 */
#include "services/GA4Client.h"

#include <mutex>

namespace {

struct Client {
  bool initialized = false;
  bool initFails = false;
  QString applicationName, measurementID, apiSecret;
  QList<GA4::RecordedEvent> events;
};

// Instrument drivers report from the user-interface thread, but nothing stops a worker.
std::mutex clientMutex;
// Hands out a bare reference, so callers hold clientMutex for as long as they use it.
Client& client() {
  static Client c;
  return c;
}

void record(const QString& name, const GA4::Parameters& parameters) {
  std::lock_guard lock(clientMutex);
  client().events.append({name, parameters});
}

}  // namespace

namespace GA4 {

bool Init(const QString& applicationName, const QString& measurementID, const QString& apiSecret) {
  {
    std::lock_guard lock(clientMutex);
    if (client().initialized) return true;
    client().initialized = true;
    client().applicationName = applicationName;
    client().measurementID = measurementID;
    client().apiSecret = apiSecret;
    if (client().initFails) return false;
  }
  // Installed after the lock's block has ended; record() takes clientMutex itself, and that mutex
  // is not recursive.
  setEventRecorder(record);
  setScreenRecorder([](const QString& screenTitle, const QString& className, QWidget*, const Parameters& parameters) {
    // Class "Panel" with title "Main" gives the screen_id "Panel.Main", placed ahead of the
    // caller's parameters.
    Parameters withScreen{{QStringLiteral("screen_id"), className + u'.' + screenTitle}};
    withScreen += parameters;
    record(QStringLiteral("screen_view"), withScreen);
  });
  return true;
}

bool isInitialized() {
  std::lock_guard lock(clientMutex);
  return client().initialized;
}

QList<RecordedEvent> recordedEvents() {
  std::lock_guard lock(clientMutex);
  return client().events;
}

void setInitFails(bool fails) {
  std::lock_guard lock(clientMutex);
  client().initFails = fails;
}

void resetClient() {
  setEventRecorder({});
  setScreenRecorder({});
  std::lock_guard lock(clientMutex);
  // Also clears the initialized and initFails flags, so the next Init runs in full.
  client() = Client();
}

}  // namespace GA4
