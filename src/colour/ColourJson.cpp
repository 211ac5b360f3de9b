/*
 * Reads single members of a JSON object as text, numbers, flags or child objects, converting
 * between scalar kinds where that is possible. Each scalar reader first returns its fallback for
 * an absent or null member, then converts, and ends in conversionError when nothing fits. The
 * numeric readers share anyNumber and differ in what they do with NaN and infinity.
 */
#include "colour/ColourJson.h"

#include <QJsonValue>
#include <QLocale>
#include <cmath>

#include "platform/Errors.h"

namespace ColourJson {

namespace {

// Being noreturn, it can end a function that returns a value without a return statement after it.
[[noreturn]] void conversionError(const QString& key, const char* expected) {
  throw JSONException(QStringLiteral("The JSON member \"%1\" cannot be read as %2.").arg(key, QLatin1String(expected)));
}

// The member as a number, which may be infinite ("1e999", "inf") or NaN ("nan").
double anyNumber(const QString& key, const QJsonValue& value) {
  if (value.isDouble()) return value.toDouble();
  if (value.isBool()) return value.toBool() ? 1 : 0;
  bool ok = false;
  // For an object or array ok stays false and parsed is 0, so it ends in the error below, as does
  // text that is no number.
  const double parsed = value.isString() ? value.toString().trimmed().toDouble(&ok) : 0;
  if (ok || std::isinf(parsed)) return parsed;  // an overflow converts to an infinity, not ok
  conversionError(key, "a number");
}

}  // namespace

QString text(const QJsonObject& json, const QString& key, const QString& fallback) {
  const QJsonValue value = json.value(key);
  if (value.isNull() || value.isUndefined()) return fallback;
  if (value.isString()) return value.toString();
  // The shortest form that reads back to the same double: 0.1 becomes "0.1", without trailing
  // digits.
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  conversionError(key, "text");
}

double number(const QJsonObject& json, const QString& key, double fallback) {
  const QJsonValue value = json.value(key);
  if (value.isNull() || value.isUndefined()) return fallback;
  const double parsed = anyNumber(key, value);
  // No reading, tolerance or result is infinite: such a member is refused, not carried on.
  if (!std::isfinite(parsed)) conversionError(key, "a finite number");
  return parsed;
}

double numberOrNone(const QJsonObject& json, const QString& key, double none) {
  const QJsonValue value = json.value(key);
  if (value.isNull() || value.isUndefined()) return none;
  const double parsed = anyNumber(key, value);
  // Text that is no number has already thrown in anyNumber; only NaN and infinity turn into the
  // "none" value.
  return std::isfinite(parsed) ? parsed : none;
}

qint64 integer(const QJsonObject& json, const QString& key, qint64 fallback) {
  const QJsonValue value = json.value(key);
  // Returned directly, so a large fallback is not rounded by a trip through double.
  if (value.isNull() || value.isUndefined()) return fallback;
  const double parsed = number(json, key, double(fallback));
  // Beyond this range the conversion to a 64-bit integer is undefined.
  if (!std::isfinite(parsed) || std::fabs(parsed) >= 9.2e18) conversionError(key, "an integer");
  // Fractions are rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  return qint64(std::llround(parsed));
}

bool boolean(const QJsonObject& json, const QString& key, bool fallback) {
  const QJsonValue value = json.value(key);
  if (value.isNull() || value.isUndefined()) return fallback;
  if (value.isBool()) return value.toBool();
  if (value.isDouble()) return value.toDouble() != 0;
  // Only the two words are understood, in any letter case; text such as "1" or "yes" is an error,
  // although the number 1 reads as true.
  if (value.isString()) {
    const QString word = value.toString().trimmed();
    if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  }
  conversionError(key, "true or false");
}

bool hasType(const QJsonObject& json, const QString& tag) {
  // A missing "type" reads as empty text and so does not match a tag such as "lab". An object or
  // array under "type" throws, which readChild turns into no value.
  return text(json, QStringLiteral("type")).compare(tag, Qt::CaseInsensitive) == 0;
}

std::optional<QJsonObject> childObject(const QJsonObject* parent, const QString& key) {
  if (!parent) return std::nullopt;
  const QJsonValue value = parent->value(key);
  // A member of the wrong kind counts as absent here, whereas object() throws for it.
  if (!value.isObject()) return std::nullopt;
  return value.toObject();
}

std::optional<QJsonObject> object(const QJsonObject& json, const QString& key) {
  const QJsonValue value = json.value(key);
  if (value.isNull() || value.isUndefined()) return std::nullopt;
  if (!value.isObject()) conversionError(key, "an object");
  return value.toObject();
}

}  // namespace ColourJson
