#include "platform/JsonWriter.h"

#include <QJsonDocument>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/NumberFormat.h"

namespace {

// RFC 8259 string: quote, backslash and control characters escaped; everything else as UTF-8.
QByteArray quoted(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  QByteArray out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (const char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) out += "\\u00" + QByteArray::number(c, 16).rightJustified(2, '0');
        else out += c;
    }
  }
  out += '"';
  return out;
}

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
