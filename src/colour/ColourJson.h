#pragma once

#include <QJsonObject>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

// Lenient reading of the JSON forms of colour values. A member that is absent or null gives the
// fallback; a member of another scalar kind is converted (a number as text, numeric text as a
// number); an object or array where a scalar is expected, or text that is no number where a
// number is expected, is a JSONException.
namespace ColourJson {

QString text(const QJsonObject& json, const QString& key, const QString& fallback = {});
// A member that is NaN or infinite ("nan", "inf", "1e999") is a JSONException as well.
double number(const QJsonObject& json, const QString& key, double fallback);
// For members with a value that means "none": absent, null, NaN and infinite members give it.
double numberOrNone(const QJsonObject& json, const QString& key, double none);
qint64 integer(const QJsonObject& json, const QString& key, qint64 fallback);
bool boolean(const QJsonObject& json, const QString& key, bool fallback);

// True when the member "type" equals `tag`, letter case ignored.
bool hasType(const QJsonObject& json, const QString& tag);

// The member under `key` when it is a JSON object; nothing when the parent is none or the
// member is absent or of another kind.
std::optional<QJsonObject> childObject(const QJsonObject* parent, const QString& key);

// The member under `key` when it is a JSON object, nothing when it is absent or null; a member
// of another kind is a JSONException.
std::optional<QJsonObject> object(const QJsonObject& json, const QString& key);

// The class-level readers of colour values: the child under `key` built by T's JSON constructor
// when its "type" is `tag`; none for anything else, and for any error on the way.
template <class T>
std::shared_ptr<T> readChild(const QJsonObject* parent, const QString& key, const QString& tag) {
  try {
    const std::optional<QJsonObject> child = childObject(parent, key);
    if (!child || !hasType(*child, tag)) return nullptr;
    return std::make_shared<T>(&*child);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace ColourJson
