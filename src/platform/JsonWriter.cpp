#include "platform/JsonWriter.h"

#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/NumberFormat.h"

namespace {

char* putUtf8(char* out, char32_t code) {
  if (code < 0x800) {
    *out++ = char(0xC0 | (code >> 6));
  } else {
    if (code < 0x10000) {
      *out++ = char(0xE0 | (code >> 12));
    } else {
      *out++ = char(0xF0 | (code >> 18));
      *out++ = char(0x80 | ((code >> 12) & 0x3F));
    }
    *out++ = char(0x80 | ((code >> 6) & 0x3F));
  }
  *out++ = char(0x80 | (code & 0x3F));
  return out;
}

// "\u" and four lower-case hexadecimal digits, as Qt escapes.
char* putEscape(char* out, char16_t unit) {
  static const char digits[] = "0123456789abcdef";
  *out++ = '\\';
  *out++ = 'u';
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = digits[(unit >> shift) & 0xF];
  return out;
}

// The escape letter of a character JSON writes as backslash and letter; 0 for any other.
char shortEscape(char16_t unit) {
  switch (unit) {
    case u'"': return '"';
    case u'\\': return '\\';
    case u'\b': return 'b';
    case u'\f': return 'f';
    case u'\n': return 'n';
    case u'\r': return 'r';
    case u'\t': return 't';
    default: return 0;
  }
}

// Appends the RFC 8259 string as Qt writes it: quote, backslash and control characters
// escaped, a lone surrogate (not UTF-16 text, so not UTF-8 either) escaped, everything else as
// UTF-8. Written through a pointer into room for the longest form (six bytes a unit): records
// hold hundreds of thousands of short texts. Latin-1 text is quoted by the same rules, without
// first widening it to UTF-16: the numbers of a job's spectra and curves come as such.
template <typename View>
void appendQuoted(QByteArray& out, View text) {
  const qsizetype start = out.size();
  out.resize(start + 6 * text.size() + 2);
  char* cursor = out.data() + start;
  *cursor++ = '"';
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t unit = text[i].unicode();
    if (const char letter = shortEscape(unit)) {
      *cursor++ = '\\';
      *cursor++ = letter;
    } else if (unit < 0x20) {
      cursor = putEscape(cursor, unit);
    } else if (unit < 0x80) {
      *cursor++ = char(unit);
    } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
      cursor = putUtf8(cursor, QChar::surrogateToUcs4(unit, text[++i].unicode()));
    } else if (QChar::isSurrogate(unit)) {
      cursor = putEscape(cursor, unit);
    } else {
      cursor = putUtf8(cursor, unit);
    }
  }
  *cursor++ = '"';
  out.truncate(cursor - out.constData());
}

QByteArray quoted(const QString& text) {
  QByteArray out;
  appendQuoted(out, QStringView(text));
  return out;
}

// Qt's sorting of an object's keys: by UTF-16 code units, as QString compares them, here
// without a call per comparison (keys are short, and sorted by the hundred thousand).
bool keyBefore(QStringView a, QStringView b) {
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i)
    if (a[i] != b[i]) return a[i].unicode() < b[i].unicode();
  return a.size() < b.size();
}

}  // namespace

// A double as Qt's JSON writer gives it: a whole number that a double holds exactly (up to
// 2^53) as an integer, "0" for -0 among them; beyond that Qt's shortest 'g' form; any other
// number in its shortest round-trip form, which is Qt's too.
void JsonWriter::QtObject::appendNumber(QByteArray& out, double number) {
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  if (!std::isfinite(number)) {
    out += "null";
  } else if (std::abs(number) <= kExactIntegers && number == std::trunc(number)) {
    out += QByteArray::number(qint64(number));
  } else if (std::abs(number) >= kExactIntegers) {
    out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
  } else {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    out.append(buffer, end - buffer);
  }
}

namespace {

const QByteArray kNull = QByteArrayLiteral("null");

}  // namespace

JsonWriter::Value::Value() : mJson(kNull) {}
JsonWriter::Value::Value(const QString& text) : mJson(quoted(text)) {}
JsonWriter::Value::Value(const char* text) : mJson(quoted(QString::fromUtf8(text))) {}
JsonWriter::Value::Value(bool flag) : mJson(flag ? "true" : "false") {}
JsonWriter::Value::Value(int number) : mJson(QByteArray::number(number)) {}
JsonWriter::Value::Value(qint64 number) : mJson(QByteArray::number(number)) {}

JsonWriter::Value::Value(double number) : mJson(kNull) {
  if (!std::isfinite(number)) return;  // JSON has no NaN or infinity
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  mJson = QByteArray(buffer, end - buffer);
}

JsonWriter::Value::Value(const Object& object) : mJson(object.toJson()) {}
JsonWriter::Value::Value(const Array& array) : mJson(array.toJson()) {}

JsonWriter::Value::Value(const QJsonValue& value) {
  if (value.isObject()) {
    mJson = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  } else if (value.isArray()) {
    mJson = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  } else {
    // Qt writes single values only inside a document: write [value] and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    mJson = wrapped.mid(1, wrapped.size() - 2);
  }
}

JsonWriter::Value JsonWriter::Value::decimal(double number, int decimals) {
  if (!std::isfinite(number)) return {};
  const QString pattern = decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
  return raw(NumberFormat::formatInvariant(number, pattern).toLatin1());
}

JsonWriter::Value JsonWriter::Value::raw(const QByteArray& json) {
  Value value;
  value.mJson = json;
  return value;
}

QByteArray JsonWriter::Value::toJson() const { return mJson; }

JsonWriter::Object& JsonWriter::Object::add(const QString& key, const Value& value) {
  // A repeated key replaces the earlier value in its place: JSON objects hold each key once.
  const auto existing = std::find_if(mMembers.begin(), mMembers.end(),
                                     [&key](const auto& member) { return member.first == key; });
  if (existing != mMembers.end()) existing->second = value;
  else mMembers.emplace_back(key, value);
  return *this;
}

// Members and items are appended piece by piece: a nested record may run to megabytes, and a
// temporary per piece would copy it each time.
QByteArray JsonWriter::Object::toJson() const {
  QByteArray out = "{";
  for (const auto& [key, value] : mMembers) {
    if (out.size() > 1) out += ',';
    out += quoted(key);
    out += ':';
    out += value.toJson();
  }
  out += '}';
  return out;
}

JsonWriter::Array& JsonWriter::Array::add(const Value& value) {
  mItems.push_back(value);
  return *this;
}

QByteArray JsonWriter::Array::toJson() const {
  QByteArray out = "[";
  for (const Value& item : mItems) {
    if (out.size() > 1) out += ',';
    out += item.toJson();
  }
  out += ']';
  return out;
}

JsonWriter::QtObject& JsonWriter::QtObject::member(const QString& key, qsizetype start) {
  mMembers.push_back({key, start, mValues.size() - start});
  return *this;
}

JsonWriter::QtObject& JsonWriter::QtObject::insert(const QString& key, const QString& text) {
  const qsizetype start = mValues.size();
  appendQuoted(mValues, QStringView(text));
  return member(key, start);
}
JsonWriter::QtObject& JsonWriter::QtObject::insert(const QString& key, QLatin1StringView text) {
  const qsizetype start = mValues.size();
  appendQuoted(mValues, text);
  return member(key, start);
}
JsonWriter::QtObject& JsonWriter::QtObject::insert(const QString& key, double number) {
  const qsizetype start = mValues.size();
  appendNumber(mValues, number);
  return member(key, start);
}
JsonWriter::QtObject& JsonWriter::QtObject::insert(const QString& key, int number) {
  return insert(key, qint64(number));
}
JsonWriter::QtObject& JsonWriter::QtObject::insert(const QString& key, qint64 number) {
  const qsizetype start = mValues.size();
  mValues += QByteArray::number(number);
  return member(key, start);
}
JsonWriter::QtObject& JsonWriter::QtObject::insert(const QString& key, bool flag) {
  const qsizetype start = mValues.size();
  mValues += flag ? "true" : "false";
  return member(key, start);
}
JsonWriter::QtObject& JsonWriter::QtObject::insert(const QString& key, const QtObject& object) {
  const qsizetype start = mValues.size();
  object.appendTo(mValues);
  return member(key, start);
}
JsonWriter::QtObject& JsonWriter::QtObject::insert(const QString& key, const Value& value) {
  const QByteArray text = value.toJson();
  mMembers.push_back({key, 0, text.size(), text});
  return *this;
}
JsonWriter::QtObject& JsonWriter::QtObject::insert(const QString& key, const QJsonObject& object) {
  const qsizetype start = mValues.size();
  mValues += QJsonDocument(object).toJson(QJsonDocument::Compact);
  return member(key, start);
}

QByteArray JsonWriter::QtObject::toJson() const {
  QByteArray out;
  appendTo(out);
  return out;
}

void JsonWriter::QtObject::appendTo(QByteArray& out) const {
  std::vector<const Member*> order;
  order.reserve(mMembers.size());
  for (const Member& member : mMembers) order.push_back(&member);
  const auto byKey = [](const Member* a, const Member* b) { return keyBefore(a->key, b->key); };
  if (!std::is_sorted(order.begin(), order.end(), byKey)) std::stable_sort(order.begin(), order.end(), byKey);
  // Only an empty text is sized ahead: sizing one that grows member by member would copy it
  // whole each time, where appending lets it grow geometrically.
  if (out.isEmpty()) {
    qsizetype held = 0;
    for (const Member& member : mMembers) held += member.held.size();
    out.reserve(mValues.size() + held + 16 * qsizetype(mMembers.size()) + 2);
  }
  out += '{';
  bool first = true;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Of members with one key the last inserted stands, as a QJsonObject keeps it.
    if (i + 1 < order.size() && order[i + 1]->key == order[i]->key) continue;
    if (!first) out += ',';
    first = false;
    appendQuoted(out, QStringView(order[i]->key));
    out += ':';
    const Member& member = *order[i];
    out.append(member.held.isNull() ? mValues.constData() + member.start : member.held.constData(), member.size);
  }
  out += '}';
}
