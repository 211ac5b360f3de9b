#pragma once

#include <QString>

#include "platform/GA4.h"

// The facts of the connected instrument that go with the analytics events of the windows that
// calibrate and connect instruments.
namespace VexoGA4Analytics {

// Appends to the caller's list a fixed engagement time, the trimmed feature word unless it is
// blank, then the model, aperture and firmware of the connected instrument (and, for the
// maker's own instruments, its interface, battery, lifetime scan count and reference
// temperature). Only the first connected family is described, tried in the order i1Pro 3,
// eXact, eXact 2, MYIRO-1, the maker's. A driver failure passes on, leaving the pairs appended
// so far.
void AddDeviceInfo(GA4::Parameters& parameters, const QString& feature);

}  // namespace VexoGA4Analytics
