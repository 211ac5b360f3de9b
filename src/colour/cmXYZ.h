#pragma once

#include <QByteArray>

#include "colour/CMColor.h"

// A CIE XYZ tristimulus value.
class cmXYZ : public CMColor {
public:
  // X, Y and Z only; no other value is a NilObjectException.
  explicit cmXYZ(const std::shared_ptr<const cmXYZ>& other);
  cmXYZ(double x, double y, double z);
  // Three little-endian doubles; a block of any size but 24 leaves the value without coordinates.
  explicit cmXYZ(const QByteArray& block);
  // "X\0Y\0Z", each part trimmed (no number reads as 0); fewer than three parts is an
  // OutOfBoundsException.
  explicit cmXYZ(const QString& text);

  // Coordinates 0 to 2; an OutOfBoundsException on a value without coordinates.
  double X() const { return coordinate(0); }
  double Y() const { return coordinate(1); }
  double Z() const { return coordinate(2); }
  void setX(double value) { setCoordinate(0, value); }
  void setY(double value) { setCoordinate(1, value); }
  void setZ(double value) { setCoordinate(2, value); }

  QByteArray MemoryBlockValue() const;
};
