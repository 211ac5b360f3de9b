#pragma once

#include <QByteArray>

#include "colour/CMColor.h"

// A process-ink build: cyan, magenta, yellow and black coverage in per cent (stored exactly as
// given), with the name of the ICC profile the numbers belong to.
class CMCMYK : public CMColor {
public:
  // The four channels only: the profile name and the record fields keep their defaults.
  // No other value is a NilObjectException.
  explicit CMCMYK(const std::shared_ptr<const CMCMYK>& other);
  CMCMYK(double c, double m, double y, double k);
  // Reads "c", "m", "y", "k" (0 when missing) and "icc"; "type" is not tested. No object leaves
  // the value without coordinates.
  explicit CMCMYK(const QJsonObject* json);
  // Four little-endian floats. A null block is a NilObjectException, one shorter than 16 bytes
  // an OutOfBoundsException; bytes after the sixteenth are ignored.
  explicit CMCMYK(const QByteArray& block);

  // Coordinates 0 to 3, or kNoCoordinate where the value has none.
  double Cyan() const { return CoordinateAtIndex(0); }
  double Magenta() const { return CoordinateAtIndex(1); }
  double Yellow() const { return CoordinateAtIndex(2); }
  double Black() const { return CoordinateAtIndex(3); }

  // Total area coverage.
  double TAC() const;
  // Channels above 0.
  qint64 chanelsUsed() const;
  qint64 ProcessChannelCount() const { return chanelsUsed(); }
  // The index of the only inked channel (0 cyan .. 3 black), -1 unless exactly one is inked.
  qint64 PrimaryChannel() const;

  // Classification of a build; every comparison is exact.
  bool isPaper() const;
  bool IsBlackOnly() const;
  bool isBlue() const;
  bool isGreen() const;
  bool isRed() const;
  bool isOverPrint() const;
  bool isNeutral() const;
  // A single-ink value strictly between 0 and 100 of the ink of a 100 % single-ink solid.
  bool isTintOf(const std::shared_ptr<const CMCMYK>& solid) const;
  // All four channels equal at two decimals; false for no other value.
  bool Matches(const std::shared_ptr<const CMCMYK>& other) const;
  // 0 when all four channels are exactly equal; otherwise -1 when this value has the larger
  // total coverage, else 1. Against no value: -1. Not a strict ordering.
  qint64 operator_compare(const std::shared_ptr<const CMCMYK>& other) const;
  friend bool operator==(const CMCMYK& left, const CMCMYK& right);

  // "C:12 M:51 Y:0 K:100.0" in the user's locale.
  QString PrintString() const;

  QByteArray memoryBlockValue() const;
  QJsonObject toJSON() const;
  // The members of the record into a QJsonObject or a JsonWriter::QtObject, whose text is Qt's.
  template <typename Record>
  void writeJson(Record& json) const;
  // The "cmyk" object under `key`; none for anything else. Never raises.
  static std::shared_ptr<CMCMYK> fromJSON(const QJsonObject* parent, const QString& key);

  QString iccProfileName;
};
