#include "portal/QVDPortalCreationLookup.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace QVDPortal::CreationLookup {

namespace {

constexpr qint64 kColoursPage = 250;  // the most a colour page answers
// Lab values travel as JSON numbers and come back as the portal stored them.
constexpr double kSameValue = 1e-6;

// The library's colours, page by page; none when a page got no answer or was refused.
std::optional<QJsonArray> colours(QVDAPIClient& client, const QString& coloursPath, Outcome& outcome, QString& error) {
  QJsonArray all;
  for (qint64 offset = 0;;) {
    const auto page =
        client.Get(coloursPath + QStringLiteral("?offset=%1&limit=%2").arg(offset).arg(kColoursPage), error);
    if (!page) {
      outcome.unanswered = client.LastHTTPStatusCode == 0;
      return std::nullopt;
    }
    const QJsonArray listed = page->value("colors").toArray();
    for (const QJsonValue& colour : listed) all.append(colour);
    offset += listed.size();
    if (listed.isEmpty() || offset >= page->value("total").toInteger(0)) return all;
  }
}

QString nameOf(const QJsonObject& object) { return object.value("display_name").toString().trimmed(); }

// A portal refusal of the look (the library gone, say) leaves the creation to be sent: its own
// answer then says why it cannot be made.
Outcome notFoundUnless(Outcome outcome, QString& error) {
  if (!outcome.unanswered) error.clear();
  return outcome;
}

}  // namespace

bool SameColour(const QJsonObject& record, const QJsonObject& payload) {
  if (nameOf(record) != nameOf(payload)) return false;
  for (const char* value : {"l_value", "a_value", "b_value"}) {
    const QJsonValue held = record.value(QLatin1String(value)), sent = payload.value(QLatin1String(value));
    if (!held.isDouble() || !sent.isDouble() || std::abs(held.toDouble() - sent.toDouble()) > kSameValue) return false;
  }
  for (const char* text : {"illuminant", "observer", "measurement_condition"}) {
    const QJsonValue held = record.value(QLatin1String(text));
    if (held.isString() &&
        held.toString().trimmed().compare(payload.value(QLatin1String(text)).toString().trimmed(), Qt::CaseInsensitive) != 0)
      return false;
  }
  return true;
}

Outcome Library(QVDAPIClient& client, const QString& librariesPath, const QJsonObject& body, QString& error) {
  Outcome outcome;
  const auto listed = client.Get(librariesPath, error);
  if (!listed) {
    outcome.unanswered = client.LastHTTPStatusCode == 0;
    return notFoundUnless(outcome, error);
  }
  for (const QJsonValue& entry : listed->value("libraries").toArray()) {
    if (nameOf(entry.toObject()) == nameOf(body)) {
      outcome.made = QJsonObject{{"library", entry.toObject()}};
      break;
    }
  }
  return outcome;
}

Outcome Colour(QVDAPIClient& client, const QString& coloursPath, const QJsonObject& payload, QString& error) {
  Outcome outcome;
  const auto held = colours(client, coloursPath, outcome, error);
  if (!held) return notFoundUnless(outcome, error);
  for (const QJsonValue& colour : *held) {
    if (SameColour(colour.toObject(), payload)) {
      outcome.made = QJsonObject{{"color", colour.toObject()}};
      break;
    }
  }
  return outcome;
}

Outcome Import(QVDAPIClient& client, const QString& coloursPath, const QString& libraryID, const QJsonArray& sent,
               QString& error) {
  Outcome outcome;
  const auto held = colours(client, coloursPath, outcome, error);
  if (!held) return notFoundUnless(outcome, error);
  // The library's colours by name, each taken by one colour sent at most.
  QHash<QString, QList<QJsonObject>> byName;
  for (const QJsonValue& colour : *held) byName[nameOf(colour.toObject())].append(colour.toObject());
  for (const QJsonValue& colour : sent) {
    QList<QJsonObject>& named = byName[nameOf(colour.toObject())];
    const auto match = std::find_if(named.begin(), named.end(),
                                    [&](const QJsonObject& record) { return SameColour(record, colour.toObject()); });
    if (match == named.end()) return outcome;
    named.erase(match);
  }
  outcome.made = QJsonObject{{"library_id", libraryID}, {"imported_count", sent.size()}};
  return outcome;
}

}  // namespace QVDPortal::CreationLookup
