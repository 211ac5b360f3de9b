#pragma once

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>

class SplineMBS;

// Shared helpers on plain values used by every layer of the program.
namespace T7NExtensions {

// A new random identifier: 16 UUID bytes as 32 lower-case hexadecimal digits.
QString GUID();

// Shortest text of each value that reads back to the same double, joined with single blanks
// (NaN and infinities are written "NaN", "Infinity", "-Infinity", which read back as 0).
QString doubleArrayToString(const QList<double>& values);
// The same text as Latin-1 bytes, for a record writer that takes them without converting them.
QByteArray doubleArrayToLatin1(const QList<double>& values);

// The number at the start of field (optional sign, digits, full stop, optional exponent);
// 0 when the field does not begin with one. A number too large for a double reads as an
// infinity, one too small as 0.
double leadingNumber(QStringView field);

// Blanks, tabs and line breaks separate numbers; full stop as decimal separator whatever the
// locale; a part that does not begin with a number reads as 0, one too large ("1e999") as an
// infinity.
QList<double> StringToDoubleArray(const QString& text);

// Shortest text of one value that reads back to the same double: plain decimals ("2", "0.1",
// "0.00001") between 1e-7 and 1e21, an exponent outside ("1e+300").
QString doubleToString(double value);

// {"type":"spline","x":"...","y":"..."}; a null spline is a NilObjectException.
QJsonObject toJSON(const std::shared_ptr<SplineMBS>& spline);
// The same record as a QJsonObject or a JsonWriter::QtObject.
template <typename Record>
Record splineRecord(const std::shared_ptr<SplineMBS>& spline);
// The spline of such an object, or nullptr when it has no points or the counts differ.
std::shared_ptr<SplineMBS> jsonToSpline(const QJsonObject* object);

// {"x":1,"y":2}.
QJsonObject toJson(const QPointF& point);
// The point of such an object, a missing member read as 0; none without an object.
std::optional<QPointF> jsonToPoint(const QJsonObject* object);
// {"point_0":{...},"point_1":{...},...}, in index order; an empty list is the empty object.
QJsonObject toJson(const QList<QPointF>& points);
// The points from "point_0" on, up to the first missing number; empty without an object. A
// member that holds no object is a JSONException.
QList<QPointF> jsonToPointArray(const QJsonObject* object);

// "2024-05-01T14:30:00Z": the moment in UTC, so that the text agrees with its "Z". An invalid
// date-time is a NilObjectException.
QString ToFullTimeString(const QDateTime& when);

// "RRGGBB", upper-case hexadecimal, no prefix.
QString HexColor(const QColor& colour);

// Trimmed; then one double quote dropped at the start and one at the end. Doubled quotes inside
// stay.
QString RemoveQuote(const QString& text);

// Trimmed, every CR, LF or CR LF one line end, blank lines gone, trimmed again; line ends are
// written as "\n", the platform's own.
QString NormalizeLineEndings(const QString& text);

}  // namespace T7NExtensions
