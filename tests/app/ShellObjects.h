#pragma once

#include "cloud_libraries/TintoryCatalogue.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/WorkPool.h"
#include "portal/QVDPortalColorBars.h"
#include "portal_state/QVDPortal.h"
#include "storage/T7NApp.h"

// What the program's shell makes and owns for the whole run, made afresh for one test: the saved
// colour bars, the portal's bars among them, the cloud catalogue and the pool that split work runs
// on. Declared before what is handed them, so that they are made before it and let go after it.
struct ShellObjects {
  WorkPool work;
  T7NApp::ColorBarRegistry colorBars;
  QVDPortal::RegisteredColorBars portalColorBars{colorBars};
  Tintory::Catalogue catalogue;
};

// Hands the store and the library store the portal state for what reads them before the
// application object is made and after it went (it hands them its own while it lives); nullptr
// takes it back, once the work that reads it has stopped.
inline void handStoresThePortalState(QVDPortal::PortalState* portal) {
  SpotColorLibrary::setPortalState(portal);
  T7NApp::setPortalState(portal);
}
