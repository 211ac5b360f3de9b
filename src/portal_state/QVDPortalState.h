#pragma once

// The portal state object, PortalState, is declared with its operations in QVDPortal.h.
#include "portal_state/QVDPortal.h"
