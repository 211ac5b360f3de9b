/*
 * Turns the connected instrument, a measured patch or a spot reading into key and value pairs
 * appended to a list the caller owns. For the instrument, one helper per family either appends its
 * pairs and answers true or leaves the list untouched and answers false, which lets AddDeviceInfo
 * try them in turn. The two MeasurementToProperties overloads take the instrument's name and
 * aperture from the reading itself, not from the driver, so they still work after the instrument
 * is unplugged. Small helpers turn results, numbers and workflow names into fixed words.
 */
#include "instruments/VexoGA4Analytics.h"

#include <QHash>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NCMTypes.h"
#include "colour/cmSpectral.h"
#include "instruments/ExactFamily.h"
#include "instruments/MYIRO.h"
#include "instruments/VEXODriver.h"
#include "instruments/i1Pro.h"
#include "model/ColorBarPatchDefinition.h"

namespace {

// Appends without looking for an earlier pair of the same key, so a caller that describes two
// things into one list gets both pairs.
void add(GA4::Parameters& parameters, const char* key, const QVariant& value) {
  parameters.append({QString::fromLatin1(key), value});
}

// Each family appends its pairs and answers true when its instrument is connected. Every value
// is read from the driver as it is appended.

bool describeI1Pro(GA4::Parameters& parameters) {
  const std::shared_ptr<i1Pro> instrument = i1Pro::i1();
  // Connected() is more than a query: when the library reports the instrument gone, it closes the
  // handle and clears it.
  if (!instrument || !instrument->Connected()) return false;
  add(parameters, "device_model", instrument->deviceType);
  add(parameters, "aperture", QStringLiteral("4.5 mm"));
  return true;
}

// Family must offer static currentExact(), isConnected() and kDeviceName, and its instances
// getAperture(), getFirmware() and GetFilterPosition(). eXact and eXact2 are described through
// this one body.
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

// Tried last, so it has no answer to give: with nothing connected the list simply gets no
// instrument pairs.
void describeVexo(GA4::Parameters& parameters) {
  if (!VEXO::isConnected()) return;
  add(parameters, "device_model", VEXO::DeviceTypeToString(VEXO::GetDeviceType()));
  add(parameters, "aperture", T7NCM::ApertureToString(VEXO::getAperture()));
  // The connection can end on another thread after the check above, so the pointer is tested
  // again. Without it just the interface pair is left out; holding it keeps the instrument alive
  // through the switch.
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

// None leaves the switch and shares the final return with a value outside the enumeration, so the
// answer is never an empty text.
QString resultWord(T7NCM::DEResults result) {
  switch (result) {
    case T7NCM::DEResults::Pass: return QStringLiteral("pass");
    case T7NCM::DEResults::Fail: return QStringLiteral("fail");
    case T7NCM::DEResults::Caution: return QStringLiteral("caution");
    case T7NCM::DEResults::None: break;
  }
  return QStringLiteral("not_applicable");
}

// A number as text without the locale: "100", "12.5", and "NaN" for a value that is none.
QString plainNumber(double value) {
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3", not
  // "0.30000000000000004". From 1e15 upwards the 'g' format changes to an exponent, as in "1e+15".
  return std::isnan(value) ? QStringLiteral("NaN") : QString::number(value, 'g', 15);
}

}  // namespace

namespace VexoGA4Analytics {

// The helpers are joined by ||, so the first that answers true stops the search. One that answers
// false has appended nothing, so no pairs of a family that was passed over stay in the list.
void AddDeviceInfo(GA4::Parameters& parameters, const QString& feature) {
  add(parameters, "engagement_time_msec", qint64(100));
  if (const QString word = feature.trimmed(); !word.isEmpty()) add(parameters, "feature", word);
  // Only the first family found connected is described, whatever else is connected too.
  if (describeI1Pro(parameters) || describeExact<eXact>(parameters) || describeExact<eXact2>(parameters) ||
      describeMyiro(parameters))
    return;
  describeVexo(parameters);
}

void MeasurementToProperties(const std::shared_ptr<ColorBarPatchDefinition>& patch, const QString& workflow,
                             GA4::Parameters& parameters) {
  if (!patch) return;
  const std::shared_ptr<T7NCM::ToleranceSet> tolerances = patch->getTolerances();
  if (!tolerances) return;
  const std::shared_ptr<CMLab> sample = patch->getSampleLab();
  // The reference is required but not read: a patch without one has nothing to be compared with.
  // These checks come before the first add, so a refused patch leaves the list as it was.
  if (!sample || !patch->ReferenceLab()) return;
  add(parameters, "device_model", sample->DeviceName);
  add(parameters, "aperture", T7NCM::ApertureToString(sample->aperture));
  add(parameters, "illuminant", tolerances->defaultIll);
  add(parameters, "observer", tolerances->DefaultObs);
  add(parameters, "m_cond", T7NCM::MeasurementModeToString(tolerances->defaultMCondition));
  add(parameters, "patch_type", ColorBarPatchDefinition::PatchTypeToString(patch->PatchType).trimmed().toLower());
  add(parameters, "tint", plainNumber(patch->TintValue));
  // A tint of 50 sends "50" and the way its tone value is computed; a solid of 100 sends "100" and
  // no tint_type.
  if (patch->TintValue != 100 && patch->PatchType != ColorBarPatchDefinition::PatchTypes::Substrate)
    add(parameters, "tint_type",
        tolerances->useMurrayDavies ? QStringLiteral("murray-davies") : QStringLiteral("tone value"));
  add(parameters, "density_status", tolerances->DefaultDensitystatus);
  add(parameters, "delta_e_formula", T7NCM::DeltaETypeToString(tolerances->DeltaEType));
  // Written so that a tolerance that is not a number gives "na" too.
  const double tolerance = tolerances->Tolerance(patch->PatchType, patch->isTint());
  // The comparison uses the unrounded value. A tolerance of 2.34 is sent as "2.3", while 0 and NaN
  // both fail the comparison and are sent as "na".
  add(parameters, "tolerance_value",
      tolerance > 0 ? plainNumber(T7NCM::roundTo(tolerance, 10)) : QStringLiteral("na"));
  add(parameters, "qc_result", resultWord(patch->Result));
  if (!workflow.isEmpty()) add(parameters, "measurement_workflow", ControlledFeatureID(workflow));
  add(parameters, "engagement_time_msec", qint64(100));
}

void MeasurementToProperties(const std::shared_ptr<cmSpectral>& spectrum,
                             const std::shared_ptr<T7NCM::ToleranceSet>& tolerances, const QString& workflow,
                             const QString&, GA4::Parameters& parameters) {
  if (!spectrum || !tolerances) return;
  add(parameters, "device_model", spectrum->DeviceName);
  add(parameters, "aperture", T7NCM::ApertureToString(spectrum->aperture));
  add(parameters, "illuminant", tolerances->defaultIll);
  add(parameters, "observer", tolerances->DefaultObs);
  // The condition sent is the tolerance set's default, not the one the spectrum was measured
  // under.
  add(parameters, "m_cond", T7NCM::MeasurementModeToString(tolerances->defaultMCondition));
  add(parameters, "patch_type", QStringLiteral("spot"));
  if (!workflow.isEmpty()) add(parameters, "measurement_workflow", ControlledFeatureID(workflow));
  add(parameters, "engagement_time_msec", qint64(100));
}

// Keys in the table must be lower case without outer blanks, because the name is normalised before
// the lookup: " Color Bar " becomes "color bar" and gives "color_bar". A key written with a
// capital would never match.
QString ControlledFeatureID(const QString& workflow) {
  static const QHash<QString, QString> identifiers{
      {QStringLiteral("cmyk calculator"), QStringLiteral("cmyk_lookup")},
      {QStringLiteral("cmyk lookup"), QStringLiteral("cmyk_lookup")},
      {QStringLiteral("quick compare"), QStringLiteral("quick_compare")},
      {QStringLiteral("library lookup"), QStringLiteral("library")},
      {QStringLiteral("library manager"), QStringLiteral("library")},
      {QStringLiteral("color bar"), QStringLiteral("color_bar")},
  };
  return identifiers.value(workflow.trimmed().toLower(), QStringLiteral("other"));
}

}  // namespace VexoGA4Analytics
