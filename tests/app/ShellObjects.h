#pragma once

#include "cloud_libraries/TintoryCatalogue.h"
#include "portal/QVDPortalColorBars.h"
#include "storage/T7NApp.h"

// What the program's shell makes and owns for the whole run, made afresh for one test: the saved
// colour bars, the portal's bars among them and the cloud catalogue. Declared before what is
// handed them, so that they are made before it and let go after it.
struct ShellObjects {
  T7NApp::ColorBarRegistry colorBars;
  QVDPortal::RegisteredColorBars portalColorBars{colorBars};
  Tintory::Catalogue catalogue;
};
