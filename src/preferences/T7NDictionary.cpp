#include "preferences/T7NDictionary.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <utility>

#include "platform/JsonWriter.h"
#include "platform/SafeFile.h"
#include "platform/T7NPrivacy.h"

namespace {

// A floating-point number always with a decimal point ("2.0", not "2"), so that it reads back
// as a floating-point number; otherwise the shortest text that reads back exactly.
JsonWriter::Value floatingPoint(double number) {
  QByteArray text = JsonWriter::Value(number).toJson();
  if (text == "null" || text.contains('.')) return JsonWriter::Value::raw(text);
  const qsizetype exponent = text.indexOf('e');
  return JsonWriter::Value::raw(exponent < 0 ? text + ".0" : text.insert(exponent, ".0"));
}

// The members of a valid JSON object whose value is a number written with a fraction or an
// exponent. Qt's parser reads 2.0 as the integer 2; these members become doubles again, so that
// a floating-point setting keeps its kind through every load and save.
QSet<QString> floatingPointMembers(const QByteArray& json) {
  QSet<QString> names;
  QByteArray key;  // the last member name at the top level, as written
  int depth = 0;
  for (qsizetype i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') {
      const qsizetype start = i;
      for (++i; json[i] != '"'; ++i) {
        if (json[i] == '\\') ++i;
      }
      if (depth == 1) key = json.mid(start, i - start + 1);
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (depth == 1 && (c == '-' || (c >= '0' && c <= '9'))) {
      const qsizetype start = i;
      while (i + 1 < json.size() && QByteArray("+-.eE0123456789").contains(json[i + 1])) ++i;
      const QByteArray number = json.mid(start, i - start + 1);
      if (number.contains('.') || number.contains('e') || number.contains('E')) {
        names.insert(QJsonDocument::fromJson("[" + key + "]").array().at(0).toString());
      }
    }
  }
  return names;
}

JsonWriter::Value jsonValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return floatingPoint(value.toDouble());
    case QMetaType::QString: return value.toString();
    default: return QJsonValue::fromVariant(value);  // nested objects and arrays as read, null
  }
}

}  // namespace

T7NDictionary::T7NDictionary(const QString& file, const QString& key) : mLocation(file), mSolutionKey(key) {
  const QString text = T7NPrivacy::ReadFile(file, key).trimmed();
  if (text.isEmpty()) {
    if (SafeFile::hasContent(file)) keepDamagedFileAside(QStringLiteral("it could not be read or deciphered"));
    else mBlank = QFileInfo::exists(file);
    return;
  }
  const QByteArray json = text.toUtf8();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError) {
    keepDamagedFileAside(QStringLiteral("it is not valid JSON (%1)").arg(error.errorString()));
  } else if (!document.isObject()) {
    keepDamagedFileAside(QStringLiteral("it does not hold a JSON object"));
  } else {
    QVariantMap::operator=(document.object().toVariantMap());
    for (const QString& name : floatingPointMembers(json)) insert(name, value(name).toDouble());
  }
}

void T7NDictionary::keepDamagedFileAside(const QString& reason) {
  mDamageReason = QStringLiteral("The file “%1” could not be used: %2.").arg(QFileInfo(mLocation).fileName(), reason);
  const QString aside = SafeFile::keepAside(mLocation);
  if (!aside.isEmpty()) mDamagedFile = aside;
  else mLocation.clear();
}

bool T7NDictionary::BooleanValue(const QString& key) const { return value(key, false).toBool(); }
void T7NDictionary::BooleanValue(const QString& key, bool value) { insert(key, value); }
double T7NDictionary::DoubleValue(const QString& key) const { return value(key, 0.0).toDouble(); }
void T7NDictionary::DoubleValue(const QString& key, double value) { insert(key, value); }
qint64 T7NDictionary::integerValue(const QString& key) const { return value(key, qint64(0)).toLongLong(); }
void T7NDictionary::IntegerValue(const QString& key, qint64 value) { insert(key, value); }
QString T7NDictionary::StringValue(const QString& key) const { return value(key, QString()).toString(); }
void T7NDictionary::StringValue(const QString& key, const QString& value) { insert(key, value); }

QByteArray T7NDictionary::json() const {
  JsonWriter::Object object;
  for (auto entry = cbegin(); entry != cend(); ++entry) object.add(entry.key(), jsonValue(entry.value()));
  return object.toJson();
}

// The dictionary's own file holds settings: what the disk does not take now waits for it.
bool T7NDictionary::save() {
  if (mLocation.isEmpty()) return false;
  return T7NPrivacy::WriteSettingsFile(json(), mSolutionKey, mLocation);
}

bool T7NDictionary::save(const QString& file, bool asExport) {
  if (!asExport) {
    mLocation = file;
    return save();
  }
  return !file.isEmpty() && T7NPrivacy::WriteUtf8File(json(), mSolutionKey, file);
}
