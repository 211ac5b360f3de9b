#pragma once

#include "controls/AwareContainer.h"
#include "instruments/MeasurementContainer.h"

class MeasurementButton;

// The tools panel of the main window. It will hold the lookup and comparison tools; for now it
// holds their measure button, by which the main window tells the readings this panel asked for.
class ToolsControl : public AwareContainer, public MeasurementContainer {
  Q_OBJECT
public:
  explicit ToolsControl(QWidget* parent = nullptr);

  // True when this panel's measure button is the one pressed last.
  bool RequestedMeasurement() override;
  // A reading goes to the tool on show; with no tool yet it is dropped.
  void SetMeasurement(const cmSpectralSet& measurement) override;
  // A strip scan is accepted and ignored.
  void SetScan(const QList<cmSpectralSet>& scan) override;

  MeasurementButton* MeasurementButton1 = nullptr;
};
