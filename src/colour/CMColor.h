#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

#include "colour/T7NCMTypes.h"
#include "colour/VEXO.h"
#include "platform/Errors.h"

// Base of every colour value: an ordered list of coordinates in a named colour space, and the
// record of where the value came from. Colour values are reference objects held through
// std::shared_ptr; they are copied only through the kinds' own copy operations, never by C++.
class CMColor {
public:
  CMColor(const QList<double>& coordinates, const QString& colorSpace);
  virtual ~CMColor();
  CMColor(const CMColor&) = delete;
  CMColor& operator=(const CMColor&) = delete;

  int ChannelCount() const { return int(Coordinates.size()); }
  QString ColorSpace() const { return mSpace; }
  // What an index without a coordinate answers.
  static constexpr double kNoCoordinate = -1000;

  // kNoCoordinate for an index without a coordinate; never raises.
  double CoordinateAtIndex(qint64 index) const;
  QList<double> GetCoordinates() const { return Coordinates; }

  // Same colour space and channel count, and every coordinate equal to the nearest quarter.
  // A missing `other` is a NilObjectException.
  bool equivalent(const std::shared_ptr<const CMColor>& other) const;

  // Reads "yyyy-MM-dd HH:mm:ss" as local time; empty or unreadable text keeps `Created`.
  void setCreationDate(const QString& text);
  // `Created` in the form setCreationDate reads; empty when none is set.
  QString CreationDateText() const;

  QString TipName() const;
  // Locale-independent: grouped integer digits, point, up to eight decimals.
  QString toRoundedString(int decimals, const QString& separator) const;
  // Each coordinate formatted with the number pattern in the user's locale.
  QString ToString(const QString& format, const QString& separator) const;

  // A copy of a Lab or spectral value; none for every other kind and for no colour.
  static std::shared_ptr<CMColor> Duplicate(const std::shared_ptr<const CMColor>& colour);

  T7NCM::apertures aperture = T7NCM::apertures::NotRecorded;
  VEXO::CalibrationStatus calibrationStatus = VEXO::CalibrationStatus::Unknown;
  QString Comment;
  QDateTime Created;  // invalid when none; QDateTime is shared on copy, never changed in place
  QString DeviceName;
  QString DeviceSN;
  QString GUID;
  QString name;
  QString NetProfilerStatus;
  QVariant Tag;  // no effect of its own: readers leave a sample name or object type here

protected:
  CMColor() = default;

  // The base construction for kinds that build in steps: copies the coordinates, sets the space.
  void setCoordinates(const QList<double>& coordinates, const QString& colorSpace);
  // Direct access for the kinds' accessors: an OutOfBoundsException where there is no coordinate.
  double coordinate(int index) const {
    if (index < 0 || index >= Coordinates.size()) [[unlikely]] throwNoCoordinate(index);
    return Coordinates[index];
  }
  void setCoordinate(int index, double value);

  // The record members shared by the Lab and spectral JSON forms, into either kind of record
  // (QJsonObject or JsonWriter::QtObject).
  template <typename Record>
  void writeRecordMembers(Record& json) const;
  // "comment" only when it is not blank (written untrimmed); "created" only when set.
  template <typename Record>
  void writeCommentAndCreated(Record& json) const;

  // A whole number in plain digits ("-3", never "-0"); "NaN" for a value that is not a number.
  static QString wholeNumberText(double value);

  template <class T>
  static const T& required(const std::shared_ptr<T>& object, const char* what) {
    if (!object) throw NilObjectException(QStringLiteral("No %1 was given.").arg(QLatin1String(what)));
    return *object;
  }

  QList<double> Coordinates;

private:
  // Kept out of line so that reading a coordinate stays cheap in colour-difference loops.
  [[noreturn]] void throwNoCoordinate(int index) const;

  QString mSpace;
};
