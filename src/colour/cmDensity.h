#pragma once

#include "colour/CMColor.h"

// The cyan, magenta, yellow (red, green and blue filter) and visual densities of one colour,
// with the channel reported for it. A density of 1.7e308 means no value.
class cmDensity : public CMColor {
public:
  // The channel is upper-cased; one other than "C", "M", "Y" or "V" is chosen from the densities.
  cmDensity(double C, double M, double Y, double V, const QString& channel);
  // Densities, channel, name, device name and serial number, comment and creation time.
  // No other value is a NilObjectException.
  explicit cmDensity(const std::shared_ptr<const cmDensity>& other);
  // Reads the "density" JSON form; no object or another "type" leaves the value without
  // coordinates. Conversion errors pass to the caller.
  explicit cmDensity(const QJsonObject* json);

  std::shared_ptr<cmDensity> Copy() const;

  // Coordinates 0 to 3; an OutOfBoundsException on a value without coordinates.
  double C() const { return coordinate(0); }
  double M() const { return coordinate(1); }
  double Y() const { return coordinate(2); }
  double V() const { return coordinate(3); }
  void setC(double value) { setCoordinate(0, value); }
  void setM(double value) { setCoordinate(1, value); }
  void setY(double value) { setCoordinate(2, value); }
  void setV(double value) { setCoordinate(3, value); }

  // The density of a channel letter (empty: the value's own channel); 0 for any other text.
  double Density(const QString& channel = {}) const;
  // Smallest of C, M, Y over the largest, in per cent.
  double Grayness() const;
  // (middle - low) / (high - low) of C, M, Y, in per cent.
  double HueError() const;

  QJsonObject toJSON() const;
  // The members of the record into a QJsonObject or a JsonWriter::QtObject, whose text is Qt's.
  template <typename Record>
  void writeJson(Record& json) const;
  // The "density" record under `key`; none for anything else. Never raises.
  static std::shared_ptr<cmDensity> fromJSON(const QJsonObject* parent, const QString& key);

  QString Channel;  // "C", "M", "Y", "V", or "-" when no density has a value

private:
  void build(double C, double M, double Y, double V, const QString& channel);
  void takeRecordFrom(const cmDensity& other);
};
