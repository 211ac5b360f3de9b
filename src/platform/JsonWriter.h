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
};
