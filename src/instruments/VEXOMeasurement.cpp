// Measuring with the maker's instruments, reading results back, and the questions and commands
// that concern the connected instrument.
#include <QJsonArray>
#include <QJsonDocument>
#include <QDebug>
#include <QJsonObject>
#include <algorithm>
#include <optional>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "instruments/VEXODriver.h"
#include "instruments/ReflectanceRange.h"
#include "instruments/VEXODriverState.h"
#include "instruments/VexoLibraryApi.h"
#include "instruments/VexoSpectralCurve.h"

namespace VEXO {

using detail::state;

namespace {

constexpr double kNoTemperature = -2048.0;

QString copied(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// The text is copied into a QString at once, so no pointer into the library is kept; a null answer
// gives an empty text.
QString askText(const char* function) { return copied(libraryFunction<Device_GetText_t>(function)()); }

bool ready() { return isConnected() && !isConnecting(); }

// No value means a blank or unreadable answer. Valid JSON that is not an array gives an empty list
// instead, which GetLastSpectral treats as nothing to read but getLastMeasurement accepts as a
// result without a named condition.
std::optional<QJsonArray> lastConditions() {
  const auto answer = ParsedAnswer(copied(libraryFunction<Measurement_GetLastModesJson_t>(
      "Measurement_GetLastModesJson")()));
  if (!answer) return std::nullopt;
  return answer->array();
}

// Whether a field calibration is due, or nothing when the library cannot tell.
std::optional<bool> calibrationDueIfKnown() {
  // Without an instrument the answer is a definite "not due", distinct from the empty optional
  // that a failed library call gives.
  if (!GetCurrentDevice()) return false;
  try {
    return libraryFunction<Device_GetBoolean_t>("Device_GetFieldCalibrationDue")();
  } catch (const RuntimeException&) {
    return std::nullopt;
  }
}

// Keeps the third case apart: a calibration that is due gives Minus, one that is not gives Plus,
// and a question the library could not answer gives Unknown.
CalibrationStatus calibrationStatusOf(const std::optional<bool>& due) {
  if (!due) return CalibrationStatus::Unknown;
  return *due ? CalibrationStatus::Minus : CalibrationStatus::Plus;
}

// A curve without data passes, since all_of is true for an empty range; GetLastSpectral leaves
// such a curve to its check of valid.
bool holdsOnlyReflectances(const VexoSpectralCurve& curve) {
  return std::all_of(curve.Data.cbegin(), curve.Data.cend(), ReflectanceRange::contains);
}

// A reading the library delivered broken: the listeners learn that the measurement failed.
void measurementFailed(const QString& condition) {
  qWarning().noquote() << "The instrument's" << condition << "curve holds values no reflectance can be; the reading is dropped.";
  // Set before the announcement, so that a listener asking for lastMeasurementStatus already finds
  // the failure rather than the success that started the reading.
  state().lastMeasurementStatus = qint64(CommandStatus::Failed);
  AnnounceMeasurementStatusChanged();
}

QString conditionName(T7NCM::MeasurementModes condition) {
  switch (condition) {
    case T7NCM::MeasurementModes::M0:
    case T7NCM::MeasurementModes::M1:
    case T7NCM::MeasurementModes::M2: return T7NCM::MeasurementModeToString(condition);
  }
  // A condition outside M0 to M2 gets an empty name, which Measure leaves out of the command.
  return {};
}

}  // namespace

// ---- Reading the library's answers.

std::optional<QJsonDocument> ParsedAnswer(const QString& answer) {
  const QByteArray text = answer.trimmed().toUtf8();
  if (text.isEmpty()) return std::nullopt;
  QJsonParseError error;
  QJsonDocument document = QJsonDocument::fromJson(text, &error);
  // fromJson returns a null document on a syntax error; the explicit check keeps callers from
  // taking that for an empty answer.
  if (error.error != QJsonParseError::NoError) return std::nullopt;
  return document;
}

// ---- Measuring.

void Measure() {
  if (!Spectral()) return;
  QList<T7NCM::MeasurementModes> conditions;
  // An empty list of conditions makes the overload below send an empty text; this one firmware
  // gets M0 by name instead.
  if (Firmware().trimmed() == QLatin1String("F1.0.0")) conditions.append(T7NCM::MeasurementModes::M0);
  Measure(conditions);
}

void Measure(const QList<T7NCM::MeasurementModes>& conditions) {
  QJsonArray names;
  for (const T7NCM::MeasurementModes condition : conditions)
    if (const QString name = conditionName(condition); !name.isEmpty()) names.append(name);
  // M0 and M2 become ["M0","M2"]. Without names the command is an empty text, not "[]"; constData
  // of an empty QByteArray still points to a terminating zero, so the library never receives null
  // here.
  const QByteArray command = names.isEmpty() ? QByteArray() : QJsonDocument(names).toJson(QJsonDocument::Compact);
  // The flag must be up before the library is called: DelegateIntegerValue clears it on
  // completion, possibly on another thread before the call returns, and setting it afterwards
  // could leave it true for good.
  state().isMeasuring = true;
  AnnounceMeasurementStatusChanged();
  libraryFunction<Device_TextCommand_t>("Device_Measure")(command.constData());
}

// Works in two passes: first every curve is fetched and checked, then the readable ones are turned
// into spectra that share the same instrument data. Nothing is announced until all are built, so
// listeners get one set per measurement, not one event per condition.
void GetLastSpectral() {
  const std::optional<QJsonArray> conditions = lastConditions();
  if (!conditions) return;
  QStringList names;
  for (const QJsonValue& condition : *conditions)
    if (const QString name = condition.toString(); !name.trimmed().isEmpty()) names.append(name);
  if (names.isEmpty()) return;

  const auto curveOf = libraryFunction<Measurement_GetLastSpectralJson_t>("Measurement_GetLastSpectralJson");
  QList<VexoSpectralCurve> curves;
  for (const QString& name : names) {
    const auto answer = ParsedAnswer(copied(curveOf(name.toUtf8().constData())));
    // A condition without a readable answer is only skipped; the others still count.
    if (!answer) continue;
    const QJsonObject json = answer->object();
    VexoSpectralCurve curve(&json);
    // Tested before valid, so one impossible value ends the reading even when that curve would
    // have been skipped: if M0 is fine and M1 is not, neither is announced.
    if (!holdsOnlyReflectances(curve)) {
      measurementFailed(name);
      return;
    }
    if (!curve.valid) continue;
    curve.aperture = getAperture();
    curves.append(curve);
  }
  if (curves.isEmpty()) return;

  const double scanTemperature = GetScanTemperature();
  const double referenceTemperature = getReferenceTemperature();
  // The shared pointer keeps this instrument alive while the spectra are filled, even if a
  // disconnection clears the driver's current device meanwhile.
  const std::shared_ptr<Device> device = GetCurrentDevice();
  const std::optional<bool> calibrationDue = calibrationDueIfKnown();
  if (!device) return;

  QList<std::shared_ptr<cmSpectral>> spectra;
  for (const VexoSpectralCurve& curve : curves) {
    const std::shared_ptr<cmSpectral> spectrum = curve.toCMSpectral();
    spectrum->DeviceName = DeviceTypeToString(device->deviceType());
    spectrum->interfacetype = T7NCM::InterfaceTypeToString(device->interfaceType);
    // The model name and interface come from the device object held here, but the serial number is
    // asked of the library again for each spectrum.
    spectrum->DeviceSN = SerialNumber();
    spectrum->MeasurementTemperature = scanTemperature;
    spectrum->ReferenceTemperature = referenceTemperature;
    spectrum->calibrationStatus = calibrationStatusOf(calibrationDue);
    spectra.append(spectrum);
  }
  AnnounceMeasurementComplete(cmSpectralSet(spectra));
}

void getLastMeasurement() {
  const std::optional<QJsonArray> conditions = lastConditions();
  if (!conditions) return;
  // Only the first condition is used, since this path delivers a single Lab value; an empty list
  // asks with an empty condition.
  const QString condition = conditions->isEmpty() ? QString() : conditions->first().toString();
  const QString illuminant = ColorImeterILL();
  const QString observer = ColorimeterObs();
  // The library takes illuminant and observer as one argument joined by an underscore, while the
  // CMLab below gets them separately.
  const QString illuminantObserver = illuminant + QLatin1Char('_') + observer;
  const auto answer = ParsedAnswer(copied(libraryFunction<Measurement_GetLastColorJson_t>(
      "Measurement_GetLastColorJson")(condition.toUtf8().constData(), illuminantObserver.toUtf8().constData(),
                                      "CIELAB")));
  if (!answer) return;
  const QJsonArray value = answer->object().value(QLatin1String("value")).toArray();
  // An answer without a "value" array arrives here as an empty array, so this also catches a
  // missing or misshapen member.
  if (value.size() != 3) return;

  auto lab = std::make_shared<CMLab>(value[0].toDouble(), value[1].toDouble(), value[2].toDouble(), illuminant,
                                     observer);
  lab->Colorimeter = true;
  lab->MeasurementMode = condition;
  const std::shared_ptr<Device> device = GetCurrentDevice();
  // The instrument may have gone since the measurement completed; the result is then dropped
  // without an announcement.
  if (!device) return;
  lab->DeviceName = device->name;
  lab->DeviceSN = getSerialNumber();
  AnnounceMeasurementComplete(lab);
}

// ---- Questions.

QString FirmwareVersion() { return askText("Device_GetFirmwareVersion"); }
QString HardwareVersion() { return askText("Device_GetHardwareVersion"); }
QString SerialNumber() { return askText("Device_GetSerialNumber"); }
QString getSerialNumber() { return isConnected() ? SerialNumber() : QString(); }
QString GetID() { return askText("Device_GetId"); }
QString GetNote() { return isConnected() ? askText("Device_GetNote") : QString(); }

// Asks the library, unlike the model stored in the current Device; a number outside 0 to 7 comes
// back as Unknown.
DeviceType GetDeviceType() {
  return IntegerToDeviceType(libraryFunction<Device_GetInteger_t>("Device_GetType")());
}

qint64 GetBatteryLevel() { return libraryFunction<Device_GetInteger_t>("Device_GetBatteryLevel")(); }

qint64 DeviceGetScanCount() { return libraryFunction<Device_GetScanCount_t>("Device_GetScanCount")(); }

double getReferenceTemperature() {
  // While a connection is still being made the library is not asked, and callers must treat -2048
  // as "no temperature", never as a reading.
  if (!ready()) return kNoTemperature;
  return double(libraryFunction<Device_GetFloat_t>("Device_GetReferenceTemperature")());
}

double GetScanTemperature() {
  if (!ready()) return kNoTemperature;
  return double(libraryFunction<Device_GetFloat_t>("Device_GetScanTemperature")());
}

bool isExternalPower() {
  // The order matters: && keeps the library from being asked when nothing is connected.
  return isConnected() && libraryFunction<Device_GetBoolean_t>("Device_GetExtPowerState")();
}

bool SpectralCapable() { return libraryFunction<Device_GetBoolean_t>("Device_GetProvidesSpectral")(); }

T7NCM::apertures getAperture() {
  if (!ready()) return T7NCM::apertures::NotRecorded;
  const QString note = GetNote();
  if (note.isEmpty()) return T7NCM::apertures::NotRecorded;
  // Only the first character counts and case matters: a note starting with "7" gives Large5mm, one
  // starting with "A" Small2mm, and one starting with "a" NotRecorded.
  switch (note.front().unicode()) {
    case '4': case '7': case '9': case 'B': return T7NCM::apertures::Large5mm;
    case '6': case 'A': return T7NCM::apertures::Small2mm;
    default: return T7NCM::apertures::NotRecorded;
  }
}

// An unknown state counts as not due here, whereas a spectrum records it as Unknown.
bool DeviceCalibrationDue() { return calibrationDueIfKnown().value_or(false); }

void setHapticFeedback(bool enabled) {
  if (ready()) libraryFunction<Device_SetFlag_t>("Device_SetHapticFeedbackEnabled")(enabled);
}

void setLEDFeedback(bool enabled) {
  if (ready()) libraryFunction<Device_SetFlag_t>("Device_SetRgbFeedbackEnabled")(enabled);
}

// ---- Field calibration.

bool Calibrate(const QString& tileCode) {
  if (!isConnected()) return false;
  // The UTF-8 buffer lives only until this call returns. The true that follows means the command
  // was sent, not that the calibration succeeded.
  libraryFunction<Device_TextCommand_t>("Device_RunFieldCalibration")(tileCode.trimmed().toUtf8().constData());
  return true;
}

bool IsTileStringValid(const QString& text) {
  try {
    // The text goes to the library untrimmed, and a missing library or export counts as an invalid
    // tile code.
    return libraryFunction<Device_IsTileStringValid_t>("Device_IsTileStringValid")(text.toUtf8().constData());
  } catch (const RuntimeException&) {
    return false;
  }
}

}  // namespace VEXO
