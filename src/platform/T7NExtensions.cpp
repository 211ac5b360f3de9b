#include "platform/T7NExtensions.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/Errors.h"
#include "platform/JsonWriter.h"
#include "platform/SplineMBS.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* skipDigits(const char* p, const char* end) {
  while (p < end && isDigit(*p)) ++p;
  return p;
}

// Room for doubleToString's longest text: 21 integer digits, or 7 zeros and 17 digits after
// the point, or an exponent form.
constexpr qsizetype kDoubleRoom = 64;

// Writes doubleToString's text of the value from `out`; the end of what was written.
char* putDouble(char* out, double value) {
  const auto put = [out](const char* text) { return std::copy(text, text + std::strlen(text), out); };
  if (std::isnan(value)) return put("NaN");
  if (std::isinf(value)) return put(value < 0 ? "-Infinity" : "Infinity");
  // Plain decimals where they stay short (matching keys and files read "0.00001", not
  // "1e-05"); exponents only for the very small and the very large.
  const double magnitude = std::fabs(value);
  const bool plain = magnitude == 0.0 || (magnitude >= 1e-7 && magnitude < 1e21);
  return plain ? std::to_chars(out, out + kDoubleRoom, value, std::chars_format::fixed).ptr
               : std::to_chars(out, out + kDoubleRoom, value).ptr;
}

}  // namespace

namespace T7NExtensions {

double leadingNumber(QStringView field) {
  // A number is ASCII: any other character ends it, whatever Latin-1 makes of it.
  const QByteArray text = field.toLatin1();
  const char* p = text.constData();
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
  char buffer[kDoubleRoom];
  return QString::fromLatin1(buffer, putDouble(buffer, value) - buffer);
}

// Written into one buffer: every spectrum of a job's record is one of these texts, and a job's
// density curves hold hundreds of numbers each.
QByteArray doubleArrayToLatin1(const QList<double>& values) {
  QByteArray text(values.size() * (kDoubleRoom + 1), Qt::Uninitialized);
  char* cursor = text.data();
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i > 0) *cursor++ = ' ';
    cursor = putDouble(cursor, values[i]);
  }
  text.truncate(cursor - text.constData());
  return text;
}

QString doubleArrayToString(const QList<double>& values) { return QString::fromLatin1(doubleArrayToLatin1(values)); }

QList<double> StringToDoubleArray(const QString& text) {
  // Line breaks separate numbers too: a list wrapped over several lines (as CxF3 files may
  // wrap their reflectances) keeps every value. Scanned by hand: every spectrum of a record read
  // back comes through here.
  const auto isSeparator = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  const QStringView view(text);
  QList<double> values;
  for (qsizetype i = 0; i < view.size();) {
    while (i < view.size() && isSeparator(view[i])) ++i;
    const qsizetype start = i;
    while (i < view.size() && !isSeparator(view[i])) ++i;
    if (i > start) values.append(leadingNumber(view.sliced(start, i - start)));
  }
  return values;
}

QJsonObject toJSON(const std::shared_ptr<SplineMBS>& spline) { return splineRecord<QJsonObject>(spline); }

template <typename Record>
Record splineRecord(const std::shared_ptr<SplineMBS>& spline) {
  if (!spline) throw NilObjectException(QStringLiteral("There is no spline to write."));
  QList<double> x, y;
  x.reserve(spline->Count());
  y.reserve(spline->Count());
  for (int i = 0; i < spline->Count(); ++i) {
    x.append(spline->X(i));
    y.append(spline->Y(i));
  }
  Record record;
  record.insert(QStringLiteral("type"), QStringLiteral("spline"));
  record.insert(QStringLiteral("x"), QLatin1StringView(doubleArrayToLatin1(x)));
  record.insert(QStringLiteral("y"), QLatin1StringView(doubleArrayToLatin1(y)));
  return record;
}

template QJsonObject splineRecord(const std::shared_ptr<SplineMBS>&);
template JsonWriter::QtObject splineRecord(const std::shared_ptr<SplineMBS>&);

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
