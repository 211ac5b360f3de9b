#pragma once

#include <functional>
#include <memory>

#include "instruments/T7NDeviceNotifier.h"

class AwareContainer;
class CMLab;
class MeasurementContainer;

// A measuring panel's own ear on the instruments. The panel on show takes the readings meant for
// it straight from the instrument broadcast, so that no window above has to find the panel: a
// spot reading it asked for with its own button, or one started on the instrument while its
// window is in front (one started there while another window is in front belongs to that window,
// and a reading neither asked for nor started on the instrument is dropped), and every strip
// scan. A panel that is not on show lets every reading pass to the listeners registered before
// it.
//
// The listener is registered while it lives; the panel owns it.
class PanelMeasurementListener {
public:
  PanelMeasurementListener(AwareContainer& panel, MeasurementContainer& measurements);

  // Lab-only results go to `take` while the panel is on show, and no older listener sees them;
  // without it they pass the panel by.
  void takeLabResults(std::function<void(const std::shared_ptr<CMLab>&)> take);

  // The panel is the one on show: shown, and the page its window shows.
  bool onShow() const;

private:
  bool measurementAvailable(const cmSpectralSet& measurement);
  bool scanAvailable(const QList<cmSpectralSet>& scan);

  AwareContainer& mPanel;
  MeasurementContainer& mMeasurements;
  T7NDevice::Notifier mNotifier;
};
