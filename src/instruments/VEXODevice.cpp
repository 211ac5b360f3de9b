/*
 * Translates between the numbers and JSON records that describe instruments and the program's own
 * types. Numbers outside the known ranges collapse to one fallback value instead of being cast
 * blindly. A Device is filled member by member through strict readers that throw on a wrong kind;
 * the constructor catches this, so a damaged record gives a partly filled object, and valid() then
 * tells whether enough was read to use it.
 */
#include "instruments/VEXODevice.h"

#include "texts/Translations.h"

namespace VEXO {

namespace {

constexpr qint64 kRssiMissing = -1000000000;

// Thrown inside the reader only: a member of the wrong kind ends the reading.
struct WrongKind {};

// Only an absent member gives the fallback; a JSON null is present but not a number, so it ends
// the reading.
qint64 integerMember(const QJsonObject& json, const char* key, qint64 missing) {
  const QJsonValue value = json.value(QLatin1String(key));
  if (value.isUndefined()) return missing;
  if (!value.isDouble()) throw WrongKind();
  return value.toInteger();
}

QString textMember(const QJsonObject& json, const char* key) {
  const QJsonValue value = json.value(QLatin1String(key));
  if (value.isUndefined()) return {};
  if (!value.isString()) throw WrongKind();
  return value.toString();
}

bool isKnownInterface(InterfaceType type) {
  return type == InterfaceType::Bluetooth || type == InterfaceType::USB;
}

}  // namespace

QString DeviceTypeToString(DeviceType type) {
  switch (type) {
    case DeviceType::VexoOmbra: return QStringLiteral("Vexo Ombra");
    case DeviceType::VexoOmbra2: return QStringLiteral("Vexo Ombra 2");
    case DeviceType::VexoSabel: return QStringLiteral("Vexo Sabel");
    case DeviceType::VexoSabel2: return QStringLiteral("Vexo Sabel 2");
    case DeviceType::VexoFenna: return QStringLiteral("Vexo Fenna");
    case DeviceType::VexoTorvik2: return QStringLiteral("Vexo Torvik 2");
    case DeviceType::VexoOmbra3: return QStringLiteral("Vexo Ombra 3");
    case DeviceType::VexoTorvikL: return QStringLiteral("Vexo Torvik L");
    case DeviceType::Unknown: return QStringLiteral("Unknown");
    case DeviceType::eXact: return QStringLiteral("eXact");
    case DeviceType::eXact2: return QStringLiteral("eXact2");
    case DeviceType::MYIRO1: return QStringLiteral("MYIRO-1");
    case DeviceType::i1Pro3: return {};
  }
  // Reached only for a value without an enumerator, such as a number cast to DeviceType; the
  // switch has no default, so compilers can warn when a new model is left out.
  return {};
}

// The negative codes of the other makers' instruments also become Unknown here, so a record read
// from JSON never yields them.
DeviceType IntegerToDeviceType(qint64 value) {
  return value >= 0 && value <= 7 ? DeviceType(value) : DeviceType::Unknown;
}

qint64 deviceTypeToInteger(DeviceType type) { return qint64(type); }

// Codes such as 5 have no enumerator but are kept as they are; the enum's fixed underlying type
// makes that cast well defined.
CommandStatus CommandStatusFromInteger(qint64 value) {
  return value >= 0 && value <= 9 ? CommandStatus(value) : CommandStatus::Failed;
}

QString kSuccess(const QString& language) {
  return Translations::lookup(QStringLiteral("VEXO.kSuccess"), QStringLiteral("Success"), language);
}

Device::Device(const QJsonObject* json) {
  if (!json) return;
  try {
    readJson(*json);
  } catch (const WrongKind&) {
    // A damaged record keeps what was read before the damage.
  }
}

// The order decides what survives damage: with "rssi" given as text, name, id and interface are
// kept, while RSSI stays 0 and the model stays at its initial value. An absent type passes through
// -1 to Unknown.
void Device::readJson(const QJsonObject& json) {
  name = textMember(json, "name");
  id = textMember(json, "id");
  const InterfaceType reported = InterfaceType(integerMember(json, "interfaceType", -1));
  interfaceType = isKnownInterface(reported) ? reported : NoInterface;
  RSSI = integerMember(json, "rssi", kRssiMissing);
  mDeviceType = IntegerToDeviceType(integerMember(json, "type", -1));
}

QJsonObject Device::ToJSON() const {
  return QJsonObject{
      {QStringLiteral("id"), id},
      {QStringLiteral("rssi"), RSSI},
      {QStringLiteral("name"), name},
      {QStringLiteral("interfaceType"), isKnownInterface(interfaceType) ? qint64(interfaceType) : 0},
      {QStringLiteral("type"), deviceTypeToInteger(mDeviceType)},
  };
}

bool Device::valid() const {
  return !id.trimmed().isEmpty() && !name.trimmed().isEmpty() && interfaceType != NoInterface;
}

}  // namespace VEXO
