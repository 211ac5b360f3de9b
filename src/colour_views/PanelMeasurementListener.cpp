#include "colour_views/PanelMeasurementListener.h"

#include <QApplication>

#include "colour/CMLab.h"
#include "controls/AwareContainer.h"
#include "instruments/MeasurementContainer.h"

PanelMeasurementListener::PanelMeasurementListener(AwareContainer& panel, MeasurementContainer& measurements)
    : mPanel(panel), mMeasurements(measurements) {
  mNotifier.MeasurementAvailable = [this](const cmSpectralSet& measurement) {
    return measurementAvailable(measurement);
  };
  mNotifier.ScanAvailable = [this](const QList<cmSpectralSet>& scan) { return scanAvailable(scan); };
  mNotifier.Register();
}

void PanelMeasurementListener::takeLabResults(std::function<void(const std::shared_ptr<CMLab>&)> take) {
  if (!take) {
    mNotifier.LabMeasurementAvailable = nullptr;
    return;
  }
  mNotifier.LabMeasurementAvailable = [this, take = std::move(take)](const std::shared_ptr<CMLab>& lab) {
    if (!lab || !onShow()) return false;
    take(lab);
    return true;
  };
}

// The main window hides the pages it does not show and keeps isShowing on the one it shows; a
// panel of its own window keeps isShowing and is on show while shown.
bool PanelMeasurementListener::onShow() const { return mPanel.isShowing && mPanel.isVisible(); }

bool PanelMeasurementListener::measurementAvailable(const cmSpectralSet& measurement) {
  if (!onShow()) return false;
  const bool requested = mMeasurements.RequestedMeasurement();
  // Neither asked for here nor started on the instrument: it belongs to no one.
  if (!requested && !measurement.HardwareDriven) return true;
  // A reading started on the instrument while another window is in front belongs to that window.
  if (measurement.HardwareDriven && QApplication::activeWindow() != mPanel.window()) return false;
  mMeasurements.SetMeasurement(measurement);
  return true;
}

bool PanelMeasurementListener::scanAvailable(const QList<cmSpectralSet>& scan) {
  if (!onShow()) return false;
  mMeasurements.SetScan(scan);
  return true;
}
