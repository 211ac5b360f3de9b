#pragma once

#include <QByteArray>
#include <QColor>

#include "colour/CMColor.h"

class cmDensity;

// A CIELAB colour: L*, a*, b* with the illuminant and observer under which they hold.
class CMLab : public CMColor {
public:
  // A copy of the numbers, illuminant, observer and every record field (Created is shared).
  // No other value is a NilObjectException.
  explicit CMLab(const std::shared_ptr<const CMLab>& other);
  CMLab(double L, double a, double b, const QString& illuminant, const QString& observer);
  // Reads the "lab" JSON form; stops quietly at a member it cannot read, so the value may be
  // left without coordinates (no object, another "type", a bad member before the numbers).
  explicit CMLab(const QJsonObject* json);
  // The 24-byte block of MemoryBlockValue; any other size leaves the value without coordinates.
  // Illuminant and observer stay empty until setIlluminantAndObserver.
  explicit CMLab(const QByteArray& block);
  // "name\0L\0a\0b" or "L\0a\0b"; any other field count gives 0, 0, 0. Always "D50" and "2".
  explicit CMLab(const QString& text);

  // Coordinates 0, 1 and 2; an OutOfBoundsException on a value without coordinates.
  double L() const { return coordinate(0); }
  double a() const { return coordinate(1); }
  double b() const { return coordinate(2); }
  void setL(double value) { setCoordinate(0, value); }
  void setA(double value) { setCoordinate(1, value); }
  void setB(double value) { setCoordinate(2, value); }

  QString Illuminant() const { return mIlluminant; }
  QString Observer() const { return mObserver; }
  void setIlluminantAndObserver(const QString& illuminant, const QString& observer);

  // L* to 0..100, a* and b* to -128..128.
  void Clip();
  void Constrain() { Clip(); }
  // L* to 0..100, a* and b* to -128..127.
  void Limit();

  // Dark grey for text on a light swatch (L* above 70), light grey otherwise.
  QColor Contrastcolor() const;
  std::shared_ptr<CMLab> Copy() const;
  // Lab values carry no densities; kept for callers that ask every colour for one.
  std::shared_ptr<cmDensity> getDensity_OLD(const QString& status) const;

  // The member under `key` read as a Lab value; none for anything that is not a "lab" object.
  static std::shared_ptr<CMLab> fromJSON(const QJsonObject* container, const QString& key);

  // L*, a*, b* as little-endian doubles.
  QByteArray MemoryBlockValue() const;
  // "53 -3 11": each coordinate rounded to a whole number.
  QString roundedText() const;
  // The name ("Untitled" when blank), L*, a* and b* joined by NUL characters.
  QString toDictionaryString() const;
  QJsonObject toJson() const;
  // The members of the record into a QJsonObject or a JsonWriter::QtObject, whose text is Qt's.
  template <typename Record>
  void writeJson(Record& json) const;

  bool Colorimeter = false;  // delivered as Lab by the instrument, not computed from a spectrum
  QString MeasurementMode = QStringLiteral("M0");

private:
  void readJson(const QJsonObject& json);
  void takeRecordFrom(const CMLab& other);

  QString mIlluminant;
  QString mObserver;
};
