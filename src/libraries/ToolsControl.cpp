#include "libraries/ToolsControl.h"

#include "controls/LockingLayout.h"
#include "controls/MeasurementButton.h"

ToolsControl::ToolsControl(QWidget* parent) : AwareContainer(parent) {
  resize(1440, 801);
  MeasurementButton1 = new MeasurementButton(this);
  MeasurementButton1->setGeometry(20, 721, 1408, 60);
  LockingLayout::lock(MeasurementButton1, LockingLayout::LockLeft | LockingLayout::LockRight | LockingLayout::LockBottom);
}

bool ToolsControl::RequestedMeasurement() { return MeasurementButton::wasPressed == MeasurementButton1; }

void ToolsControl::SetMeasurement(const cmSpectralSet&) {}

void ToolsControl::SetScan(const QList<cmSpectralSet>&) {}
