// The stand-in portal's import of a file's colours into a colour library: every colour checked
// first, then all stored, and the count stored answered as "imported_count".

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "PortalStandIn.h"

namespace {

QJsonObject refusal(const char* reasonCode, const char* message) {
  return {{"reason_code", reasonCode}, {"message", message}};
}

// The three values must be JSON numbers; "50.1" as a string fails, and so does a name made of
// blanks only.
bool importable(const QJsonValue& colour) {
  const QJsonObject record = colour.toObject();
  if (!colour.isObject() || record.value("display_name").toString().trimmed().isEmpty()) return false;
  for (const char* key : {"l_value", "a_value", "b_value"})
    if (!record.value(QLatin1String(key)).isDouble()) return false;
  return true;
}

}  // namespace

void PortalStandIn::handleImport(const QStringList& parts, const Request& request,
                                 const PortalStandInStore::Member& member, QTcpSocket* socket) {
  // The right is checked before the body is read, so a member without it gets 403 even for a
  // malformed import.
  if (!member.canModifyLibraries) {
    replyJson(socket, 403, refusal("LIBRARY_READ_ONLY", "You may not change the libraries of this workspace."));
    return;
  }
  const QJsonArray colours = QJsonDocument::fromJson(request.body).object().value("colors").toArray();
  // all_of holds for an empty array, so emptiness needs its own test. It also catches a body that
  // does not parse or has no "colors".
  if (colours.isEmpty() || !std::all_of(colours.begin(), colours.end(), importable)) {
    replyJson(socket, 400, refusal("VALIDATION_FAILED", "Every color needs a display name and L*, a* and b* values."));
    return;
  }
  const QString workspace = parts[2], library = parts[4];
  qint64 imported = 0;
  for (const QJsonValue& colour : colours) {
    // The first colour the store turns away ends the import; those before it stay stored and are
    // counted.
    if (!mStore->addColor(workspace, library, colour.toObject())) break;
    ++imported;
  }
  // Every colour has passed the checks by now, so none stored is answered as a missing library.
  if (imported == 0) {
    replyJson(socket, 404, refusal("NOT_FOUND", "The color library was not found."));
    return;
  }
  replyJson(socket, 201, {{"library_id", library}, {"imported_count", imported}});
}
