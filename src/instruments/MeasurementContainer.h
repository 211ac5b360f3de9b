#pragma once

#include <QList>

#include "colour/cmSpectralSet.h"

// A panel that accepts measurements. The panel's own instrument listener (a
// PanelMeasurementListener of the views) hands it the readings while it is on show.
class MeasurementContainer {
public:
  virtual ~MeasurementContainer() = default;

  // True when this panel's own measure button is the one pressed last, so the arriving reading
  // was asked for here.
  virtual bool RequestedMeasurement() = 0;
  // One spot reading.
  virtual void SetMeasurement(const cmSpectralSet& measurement) = 0;
  // One strip scan: one set per patch, in scan order.
  virtual void SetScan(const QList<cmSpectralSet>& scan) = 0;
};
