// Spot measurements and strip scans: the panel's side of the instrument.
#include "qc/ColorTool.h"

bool ColorTool::RequestedMeasurement() { return false; }
void ColorTool::SetMeasurement(const cmSpectralSet&) {}
void ColorTool::SetScan(const QList<cmSpectralSet>&) {}
void ColorTool::MeasureNow() {}
void ColorTool::remoteMeasurementCalled() {}
void ColorTool::ProcessStripReference(const std::shared_ptr<StripReference>&) {}
void ColorTool::DeviceUpdated() {}

// The main window hands Lab-only results here; the panel works with spectra and drops them.
void ColorTool::setLabMeasurement(const std::shared_ptr<CMLab>&) {}
