#pragma once

#include <QString>

#include "cloud_libraries/TintoryCache.h"
#include "cloud_libraries/TintoryManager.h"
#include "cloud_libraries/TintoryThread.h"

// The client of the cloud colour-library service as tests use it: pointed at a stand-in, and
// put back as it was found.
namespace CloudLibraryClient {

// Requests go to the address, trusting the certificates of the PEM file, and give up after three
// seconds. Each test makes the catalogue it hands the client, which holds its account and cache.
inline void pointAt(const QString& baseURL, const QString& caFile) {
  Tintory::ServiceSettings settings;
  settings.baseURL = baseURL;
  settings.caFile = caFile;
  settings.requestTimeoutMs = 3000;
  Tintory::setSettings(settings);
}

// No thread of the loader outlives the test: one still winding down as the process ends would
// leave its TLS library state behind. The settings go back to none.
inline void reset() {
  TintoryThread::Shutdown();
  Tintory::setSettings({});
}

}  // namespace CloudLibraryClient
