#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// Lenient reading of the JSON forms of colour values. A member that is absent or null gives the
// fallback; a member of another scalar kind is converted (a number as text, numeric text as a
// number); an object or array where a scalar is expected, or text that is no number where a
// number is expected, is a JSONException.
namespace ColourJson {

QString text(const QJsonObject& json, const QString& key, const QString& fallback = {});
double number(const QJsonObject& json, const QString& key, double fallback);
qint64 integer(const QJsonObject& json, const QString& key, qint64 fallback);
bool boolean(const QJsonObject& json, const QString& key, bool fallback);

// True when the member "type" equals `tag`, letter case ignored.
bool hasType(const QJsonObject& json, const QString& tag);

// The member under `key` when it is a JSON object; nothing when the parent is none or the
// member is absent or of another kind.
std::optional<QJsonObject> childObject(const QJsonObject* parent, const QString& key);

}  // namespace ColourJson
