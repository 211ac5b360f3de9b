#include "libraries/LibraryLookupControl.h"

#include "colour/cmSpectralSet.h"

LibraryLookupControl::LibraryLookupControl(QWidget* parent) : QWidget(parent) { resize(1420, 647); }

void LibraryLookupControl::SetMeasurement(const cmSpectralSet&) {}
