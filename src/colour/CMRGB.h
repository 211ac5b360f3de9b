#pragma once

#include <QByteArray>
#include <QColor>

#include "colour/CMColor.h"

// An RGB value on the 0 to 255 scale (unrounded) with the name of its RGB space.
class CMRGB : public CMColor {
public:
  // Channels and RGB space; no other value is a NilObjectException.
  explicit CMRGB(const std::shared_ptr<const CMRGB>& other);
  CMRGB(double red, double green, double blue, const QString& rgbSpace);
  // The block of MemoryBlockValue (channels / 255), read back to the 0 to 255 scale. A null
  // block is a NilObjectException, one shorter than 24 bytes an OutOfBoundsException.
  explicit CMRGB(const QByteArray& block);

  // Coordinates 0 to 2, or kNoCoordinate where the value has none.
  double Red() const { return CoordinateAtIndex(0); }
  double Green() const { return CoordinateAtIndex(1); }
  double Blue() const { return CoordinateAtIndex(2); }
  QString RGBSpace() const { return mRGBSpace; }

  // The opaque screen colour of the rounded channels, each kept within 0 to 255.
  QColor ColorValue() const;
  // Each channel / 255 as a little-endian double: a double-precision RGB pixel.
  QByteArray MemoryBlockValue() const;

private:
  QString mRGBSpace;
};
