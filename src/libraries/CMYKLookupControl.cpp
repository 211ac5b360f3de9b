#include "libraries/CMYKLookupControl.h"

#include "colour/cmSpectralSet.h"

CMYKLookupControl::CMYKLookupControl(QWidget* parent) : QWidget(parent) { resize(1420, 647); }

void CMYKLookupControl::SetMeasurement(const cmSpectralSet&) {}
