/*
 * Turns one batch of queued events into the JSON text that Trigger puts on the sending list.
 * toJSON writes the identifiers, time and user properties once, then an object for each event, in
 * which eventParameters repeats the session and defaults. These come from the shared state as the
 * body is built, not as an event was queued.
 */
#include <QDateTime>
#include <limits>

#include "platform/JsonWriter.h"
#include "analytics/GA4ClientState.h"

namespace GA4::detail {

namespace {

// A value keeps the kind its producer gave it.
JsonWriter::Value jsonValue(const QVariant &value) {
  switch (value.typeId()) {
  case QMetaType::Bool:
    return value.toBool();
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
    return value.toLongLong();
  case QMetaType::ULongLong:
    // Up to 9223372036854775807 the number stays an integer; one more would turn negative as
    // qint64, so it goes out as a double and may lose its last digits.
    if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
      return value.toLongLong();
    return value.toDouble();
  case QMetaType::Double:
  case QMetaType::Float:
    return value.toDouble();
  default:
    return value.toString();
  }
}

JsonWriter::Object userProperties(const Dictionary &properties) {
  JsonWriter::Object object;
  for (const auto &[key, value] : properties)
    if (!value.isNull())
      object.add(key, JsonWriter::Object().add(QStringLiteral("value"),
                                               jsonValue(value)));
  return object;
}

// The event's pairs, then the session and the defaults, which replace pairs of
// their names.
JsonWriter::Object eventParameters(const Item &item) {
  const State &s = state();
  JsonWriter::Object params;
  // Unlike a default, an invalid value is not skipped here: jsonValue hands it on as an empty
  // text.
  for (const auto &[key, value] : item.properties)
    params.add(key, jsonValue(value));
  params.add(QStringLiteral("session_id"), s.sessionID);
  for (const auto &[key, value] : s.defaults)
    if (!value.isNull())
      params.add(key, jsonValue(value));
  return params;
}

} // namespace

QByteArray toJSON(const QList<Item> &batch) {
  const State &s = state();
  JsonWriter::Object document;
  document.add(QStringLiteral("client_id"), s.clientID);
  document.add(QStringLiteral("user_id"), s.userID);
  // Whole seconds scaled up, so 1700000000 becomes 1700000000000000.
  document.add(QStringLiteral("timestamp_micros"),
               QDateTime::currentSecsSinceEpoch() * qint64(1'000'000));
  if (!s.userProperties.isEmpty())
    document.add(QStringLiteral("user_properties"),
                 userProperties(s.userProperties));
  // Trigger empties the queue from its end, so the newest event leads and any engagement event
  // comes last.
  JsonWriter::Array events;
  for (const Item &item : batch)
    events.add(JsonWriter::Object()
                   .add(QStringLiteral("name"), item.name)
                   .add(QStringLiteral("params"), eventParameters(item)));
  document.add(QStringLiteral("events"), events);
  return document.toJson();
}

} // namespace GA4::detail
