#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "colour/VEXO.h"

// The vocabulary of instruments shared by every driver and the windows that show instruments.
namespace VEXO {

// Model of an instrument: 0 to 7 the maker's own models, 255 a model the program does not know
// (and "nothing connected"), negative values the other makers' instruments.
enum class DeviceType : qint64 {
  VexoOmbra = 0,
  VexoOmbra2 = 1,
  VexoSabel = 2,
  VexoSabel2 = 3,
  VexoFenna = 4,
  VexoTorvik2 = 5,
  VexoOmbra3 = 6,
  VexoTorvikL = 7,
  Unknown = 255,
  eXact = -1,
  eXact2 = -2,
  MYIRO1 = -3,
  i1Pro3 = -4,
};

// No interface, or one the program does not know (InterfaceType has Bluetooth 1 and USB 2).
inline constexpr InterfaceType NoInterface = InterfaceType(0);

// Result of a command the instrument carried out. 1, 2, 5, 7, 8 and 9 are failures without a
// meaning of their own; Failed stands for the library's 10 and for any status it should never
// report.
enum class CommandStatus : qint64 {
  Failed = -1,
  Success = 0,
  WrongTile = 3,
  LowBattery = 4,
  AmbientLight = 6,
};

QString DeviceTypeToString(DeviceType type);
// 0 to 7 unchanged, every other number 255.
DeviceType IntegerToDeviceType(qint64 value);
qint64 deviceTypeToInteger(DeviceType type);
// 0 to 9 unchanged; 10 and every value outside the library's table are failures (-1): an
// unexpected status must never pass for success.
CommandStatus CommandStatusFromInteger(qint64 value);

// "Success", the title of the calibration windows' success message.
QString kSuccess(const QString& language = {});

// One instrument the library found, in the JSON form the library reports and the main window
// remembers: {"id", "rssi", "name", "interfaceType", "type"}.
class Device {
public:
  Device() = default;
  // Missing members keep their defaults; a member of the wrong kind ends the reading quietly
  // with the members read so far.
  explicit Device(const QJsonObject* json);

  QJsonObject ToJSON() const;
  // An id and a name that are not blank, and a known interface.
  bool valid() const;

  DeviceType deviceType() const { return mDeviceType; }
  void setDeviceType(DeviceType type) { mDeviceType = type; }

  QString id;
  QString name;
  qint64 RSSI = 0;
  InterfaceType interfaceType = NoInterface;

private:
  void readJson(const QJsonObject& json);

  DeviceType mDeviceType = DeviceType::VexoOmbra;
};

}  // namespace VEXO
