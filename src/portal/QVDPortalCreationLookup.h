#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "portal/QVDAPIClient.h"

// Looking on the portal for a creation in the workspace's libraries that was sent before and never
// answered, before it is sent again: a portal that ignores the idempotency key (or a proxy that
// drops it) would make it a second time. What is looked for is what was sent, by name and
// content; the library store keeps names unique within a library list and within a library, so
// a match is the creation itself.
namespace QVDPortal::CreationLookup {

struct Outcome {
  // The answer the creation had when the portal made it; none when it is not there.
  std::optional<QJsonObject> made;
  // The look got no answer (the client's message is in the error): nothing is to be sent now.
  bool unanswered = false;
};

// A library of the name in the workspace's list (`librariesPath`); made: {"library": <entry>}.
Outcome Library(QVDAPIClient& client, const QString& librariesPath, const QJsonObject& body, QString& error);
// A colour of the payload's name and Lab values among the library's (`coloursPath`, paged);
// made: {"color": <record>}.
Outcome Colour(QVDAPIClient& client, const QString& coloursPath, const QJsonObject& payload, QString& error);
// Every colour sent, each matched once, among the library's; made: {"library_id", "imported_count"}.
Outcome Import(QVDAPIClient& client, const QString& coloursPath, const QString& libraryID, const QJsonArray& colours,
               QString& error);

// Whether the portal's colour record is the payload sent: the same name, trimmed, and the same
// L*, a* and b*, and the same illuminant, observer and condition where the record gives them.
bool SameColour(const QJsonObject& record, const QJsonObject& payload);

}  // namespace QVDPortal::CreationLookup
