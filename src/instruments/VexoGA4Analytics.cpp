#include "instruments/VexoGA4Analytics.h"

#include "colour/T7NCMTypes.h"
#include "instruments/ExactFamily.h"
#include "instruments/MYIRO.h"
#include "instruments/VEXODriver.h"
#include "instruments/i1Pro.h"

namespace {

void add(GA4::Parameters& parameters, const char* key, const QVariant& value) {
  parameters.append({QString::fromLatin1(key), value});
}

// Each family appends its pairs and answers true when its instrument is connected. Every value
// is read from the driver as it is appended.

bool describeI1Pro(GA4::Parameters& parameters) {
  const std::shared_ptr<i1Pro> instrument = i1Pro::i1();
  if (!instrument || !instrument->Connected()) return false;
  add(parameters, "device_model", instrument->deviceType);
  add(parameters, "aperture", QStringLiteral("4.5 mm"));
  return true;
}

template <class Family>
bool describeExact(GA4::Parameters& parameters) {
  const std::shared_ptr<Family> instrument = Family::currentExact();
  if (!instrument || !Family::isConnected()) return false;
  add(parameters, "device_model", QString::fromLatin1(Family::kDeviceName));
  add(parameters, "aperture", T7NCM::ApertureToString(instrument->getAperture()));
  add(parameters, "firmware_family", instrument->getFirmware());
  add(parameters, "filter_position", instrument->GetFilterPosition());
  return true;
}

bool describeMyiro(GA4::Parameters& parameters) {
  const std::shared_ptr<MYIRO> instrument = MYIRO::CurrentMYIRO();
  if (!instrument || !instrument->isConnected) return false;
  add(parameters, "device_model", QStringLiteral("MYIRO 2"));
  add(parameters, "firmware_family", instrument->firmwareVersion);
  add(parameters, "aperture", QStringLiteral("2.5 mm"));
  return true;
}

void describeVexo(GA4::Parameters& parameters) {
  if (!VEXO::isConnected()) return;
  add(parameters, "device_model", VEXO::DeviceTypeToString(VEXO::GetDeviceType()));
  add(parameters, "aperture", T7NCM::ApertureToString(VEXO::getAperture()));
  if (const std::shared_ptr<VEXO::Device> device = VEXO::GetCurrentDevice()) {
    switch (device->interfaceType) {
      case VEXO::InterfaceType::Bluetooth: add(parameters, "device_interface", QStringLiteral("bluetooth")); break;
      case VEXO::InterfaceType::USB: add(parameters, "device_interface", QStringLiteral("usb")); break;
    }
  }
  add(parameters, "firmware_family", VEXO::FirmwareVersion());
  add(parameters, "battery_percent", VEXO::GetBatteryLevel());
  add(parameters, "life_scan_count", VEXO::DeviceGetScanCount());
  add(parameters, "ref_temp", VEXO::getReferenceTemperature());
}

}  // namespace

namespace VexoGA4Analytics {

void AddDeviceInfo(GA4::Parameters& parameters, const QString& feature) {
  add(parameters, "engagement_time_msec", qint64(100));
  if (const QString word = feature.trimmed(); !word.isEmpty()) add(parameters, "feature", word);
  // Only the first family found connected is described, whatever else is connected too.
  if (describeI1Pro(parameters) || describeExact<eXact>(parameters) || describeExact<eXact2>(parameters) ||
      describeMyiro(parameters))
    return;
  describeVexo(parameters);
}

}  // namespace VexoGA4Analytics
