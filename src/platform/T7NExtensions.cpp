#include "platform/T7NExtensions.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/Errors.h"
#include "platform/SplineMBS.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* skipDigits(const char* p, const char* end) {
  while (p < end && isDigit(*p)) ++p;
  return p;
}

}  // namespace

namespace T7NExtensions {

double leadingNumber(const QString& field) {
  const std::string text = field.toStdString();
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;

  const char* const mantissa = p;
  const char* const integerEnd = skipDigits(mantissa, end);
  const char* fraction = integerEnd;
  const char* numberEnd = integerEnd;
  if (integerEnd < end && *integerEnd == '.') numberEnd = skipDigits(++fraction, end);
  if (integerEnd == mantissa && numberEnd == fraction) return 0;  // no digit at all

  bool negativeExponent = false;
  const char* exponentDigits = numberEnd;
  if (numberEnd < end && (*numberEnd == 'e' || *numberEnd == 'E')) {
    const char* q = numberEnd + 1;
    negativeExponent = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (const char* exponentEnd = skipDigits(q, end); exponentEnd > q) {
      exponentDigits = q;
      numberEnd = exponentEnd;
    }
  }

  double value = 0;
  if (std::from_chars(mantissa, numberEnd, value).ec == std::errc::result_out_of_range) {
    // Too large when the first significant digit, moved by the exponent, stands left of the point.
    const char* significant = std::find_if(mantissa, integerEnd, [](char c) { return c != '0'; });
    qint64 magnitude = integerEnd - significant;
    if (magnitude == 0) magnitude = -(std::find_if(fraction, numberEnd, [](char c) { return c != '0'; }) - fraction);
    qint64 exponent = 0;
    for (const char* d = exponentDigits; d < numberEnd && isDigit(*d); ++d)
      exponent = std::min<qint64>(exponent * 10 + (*d - '0'), 1'000'000'000);
    value = magnitude + (negativeExponent ? -exponent : exponent) > 0 ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

QString GUID() { return QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex()); }

QString doubleToString(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  // Plain decimals where they stay short (matching keys and files read "0.00001", not
  // "1e-05"); exponents only for the very small and the very large.
  const double magnitude = std::fabs(value);
  const bool plain = magnitude == 0.0 || (magnitude >= 1e-7 && magnitude < 1e21);
  char buffer[64];
  const auto end = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr
                         : std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return QString::fromLatin1(buffer, end - buffer);
}

QString doubleArrayToString(const QList<double>& values) {
  QStringList texts;
  texts.reserve(values.size());
  for (double value : values) texts.append(doubleToString(value));
  return texts.join(u' ');
}

QList<double> StringToDoubleArray(const QString& text) {
  // Line breaks separate numbers too: a list wrapped over several lines (as CxF3 files may
  // wrap their reflectances) keeps every value.
  static const QRegularExpression separators(QStringLiteral("[ \\t\\r\\n]+"));
  QList<double> values;
  for (const QString& field : text.split(separators, Qt::SkipEmptyParts)) values.append(leadingNumber(field));
  return values;
}

QJsonObject toJSON(const std::shared_ptr<SplineMBS>& spline) {
  if (!spline) throw NilObjectException(QStringLiteral("There is no spline to write."));
  QList<double> x, y;
  for (int i = 0; i < spline->Count(); ++i) {
    x.append(spline->X(i));
    y.append(spline->Y(i));
  }
  return QJsonObject{{QStringLiteral("type"), QStringLiteral("spline")},
                     {QStringLiteral("x"), doubleArrayToString(x)},
                     {QStringLiteral("y"), doubleArrayToString(y)}};
}

std::shared_ptr<SplineMBS> jsonToSpline(const QJsonObject* object) {
  if (!object) return nullptr;
  const QString xText = object->value(QStringLiteral("x")).toString();
  const QString yText = object->value(QStringLiteral("y")).toString();
  if (xText.trimmed().isEmpty() || yText.trimmed().isEmpty()) return nullptr;
  const QList<double> x = StringToDoubleArray(xText), y = StringToDoubleArray(yText);
  if (x.size() != y.size() || x.isEmpty()) return nullptr;
  return std::make_shared<SplineMBS>(x, y);
}

QJsonObject toJson(const QPointF& point) {
  return QJsonObject{{QStringLiteral("x"), point.x()}, {QStringLiteral("y"), point.y()}};
}

std::optional<QPointF> jsonToPoint(const QJsonObject* object) {
  if (!object) return std::nullopt;
  return QPointF(object->value(QStringLiteral("x")).toDouble(), object->value(QStringLiteral("y")).toDouble());
}

QJsonObject toJson(const QList<QPointF>& points) {
  QJsonObject object;
  for (qsizetype i = 0; i < points.size(); ++i) object.insert(QStringLiteral("point_%1").arg(i), toJson(points[i]));
  return object;
}

QList<QPointF> jsonToPointArray(const QJsonObject* object) {
  QList<QPointF> points;
  if (!object) return points;
  for (qsizetype i = 0;; ++i) {
    const QString key = QStringLiteral("point_%1").arg(i);
    const QJsonValue member = object->value(key);
    if (member.isUndefined()) return points;
    if (!member.isObject()) throw JSONException(QStringLiteral("The member %1 holds no point.").arg(key));
    const QJsonObject point = member.toObject();
    points.append(*jsonToPoint(&point));
  }
}

QString ToFullTimeString(const QDateTime& when) {
  if (!when.isValid()) throw NilObjectException(QStringLiteral("There is no date and time to write."));
  return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

QString HexColor(const QColor& colour) {
  return QStringLiteral("%1%2%3")
      .arg(colour.red(), 2, 16, QChar(u'0'))
      .arg(colour.green(), 2, 16, QChar(u'0'))
      .arg(colour.blue(), 2, 16, QChar(u'0'))
      .toUpper();
}

QString RemoveQuote(const QString& text) {
  QString unquoted = text.trimmed();
  if (unquoted.startsWith(u'"')) unquoted.remove(0, 1);
  if (unquoted.endsWith(u'"')) unquoted.chop(1);
  return unquoted;
}

QString NormalizeLineEndings(const QString& text) {
  // Runs of line-end characters are one line end: CR LF counts once and empty lines vanish.
  static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
  return text.trimmed().replace(lineEnds, QStringLiteral("\n")).trimmed();
}

}  // namespace T7NExtensions
