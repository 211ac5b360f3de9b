#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <utility>
#include <vector>

// JSON text where the written form matters: members stay in the order they were added and
// numbers keep the form they were given. Qt's own writer sorts members and prints 2.0 as 2.
class JsonWriter {
public:
  class Object;
  class Array;

  // A value to write: text, Boolean, null, a nested object or array, or a number in one of
  // three forms: integer (no fraction), shortest round-trip text, or a fixed number of decimals.
  class Value {
  public:
    Value();                                   // null
    Value(const QString& text);                // NOLINT: implicit by design
    Value(const char* text);                   // NOLINT
    Value(bool flag);                          // NOLINT
    Value(int number);                         // NOLINT
    Value(qint64 number);                      // NOLINT
    Value(double number);                      // NOLINT: shortest text that reads back exactly;
                                               // NaN and infinities (not JSON) are null
    Value(const Object& object);               // NOLINT
    Value(const Array& array);                 // NOLINT
    Value(const QJsonValue& value);            // NOLINT: written by Qt's rules
    // "2.0" for (2.0, 1); rounded half away from zero like NumberFormat; null when not finite.
    static Value decimal(double number, int decimals);
    static Value raw(const QByteArray& json);           // already-written JSON text

    QByteArray toJson() const;

  private:
    QByteArray mJson;
  };

  class Object {
  public:
    Object& add(const QString& key, const Value& value);  // a repeated key replaces in place
    QByteArray toJson() const;

  private:
    std::vector<std::pair<QString, Value>> mMembers;
  };

  class Array {
  public:
    Array& add(const Value& value);
    QByteArray toJson() const;

  private:
    std::vector<Value> mItems;
  };

  // An object whose text is byte for byte what Qt's compact writer gives for the QJsonObject of
  // the same members (members sorted by key, Qt's forms of numbers and texts), at a fraction of
  // the cost of building that QJsonObject. Its insert takes what QJsonObject::insert is given,
  // so that one member list can fill either (see nested).
  class QtObject {
  public:
    QtObject& insert(const QString& key, const QString& text);
    QtObject& insert(const QString& key, QLatin1StringView text);  // the same text as that QString
    QtObject& insert(const QString& key, double number);  // a whole number up to 2^53 as an integer
    QtObject& insert(const QString& key, int number);
    QtObject& insert(const QString& key, qint64 number);
    QtObject& insert(const QString& key, bool flag);
    QtObject& insert(const QString& key, const QtObject& object);
    QtObject& insert(const QString& key, const QJsonObject& object);  // through Qt's writer
    // Text written elsewhere, held as it is (shared, not copied) until the object is written: a
    // job's record holds its patches' texts, megabytes that a copy here would write twice.
    QtObject& insert(const QString& key, const Value& value);
    // A repeated key keeps the last value, as QJsonObject::insert replaces.
    QByteArray toJson() const;
    void appendTo(QByteArray& out) const;

    // Qt's form of a double (see insert), for text written elsewhere.
    static void appendNumber(QByteArray& out, double number);

  private:
    struct Member {
      QString key;
      qsizetype start;  // of the value's text in mValues
      qsizetype size;
      QByteArray held;  // the value's text instead, when it was given written
    };
    // Records the value just appended to mValues from `start` on.
    QtObject& member(const QString& key, qsizetype start);

    std::vector<Member> mMembers;  // in the order inserted
    QByteArray mValues;            // the values' texts, one after another
  };

  // The members that `value.writeJson(record)` writes, as a new record of the kind it goes
  // into: a QJsonObject inside a QJsonObject, a QtObject inside a QtObject.
  template <typename Record, typename T>
  static Record nested(const T& value) {
    Record record;
    value.writeJson(record);
    return record;
  }
};
