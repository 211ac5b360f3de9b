#pragma once

#include "cloud_libraries/TintoryCatalogue.h"
#include "platform/WorkPool.h"
#include "portal/QVDPortalColorBars.h"
#include "portal_state/QVDPortal.h"
#include "colour_bar_store/ColorBarStore.h"
#include "job_store/JobStore.h"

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
