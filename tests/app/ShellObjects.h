#pragma once

#include "cloud_libraries/TintoryCatalogue.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/WorkPool.h"
#include "portal/QVDPortalColorBars.h"
#include "portal_state/QVDPortal.h"
#include "storage/T7NApp.h"

// What the program's shell makes and owns for the whole run, made afresh for one test with the
// test's portal state: the job store, the saved colour bars, the portal's bars among them, the
// cloud catalogue and the pool that split work runs on. Declared before what is handed them, so
// that they are made before it and let go after it.
struct ShellObjects {
  explicit ShellObjects(QVDPortal::PortalState& portal) : jobs(portal, &work), colorBars(portal) {}

  WorkPool work;
  T7NApp::JobStore jobs;
  T7NApp::ColorBarRegistry colorBars;
  QVDPortal::RegisteredColorBars portalColorBars{colorBars};
  Tintory::Catalogue catalogue;
};

// Hands the library store the portal state for what reads it before the application object is
// made and after it went (it hands it its own while it lives); nullptr takes it back, once the
// work that reads it has stopped.
inline void handStoresThePortalState(QVDPortal::PortalState* portal) { SpotColorLibrary::setPortalState(portal); }
