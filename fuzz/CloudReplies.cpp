// The cloud colour-library service's answers: library lists, collections and colours.
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzz/FuzzTarget.h"
#include "cloud_libraries/Tintory.h"
#include "platform/Errors.h"

ORVEL_FUZZ_TARGET(CloudReplies) {
  const QJsonDocument document = QJsonDocument::fromJson(FuzzInput::bytes(data, size));
  const QJsonObject answer = document.object();
  const QJsonObject* given = document.isObject() ? &answer : nullptr;
  for (const auto& library : Tintory::Library::LibraryListFromJSON(given)) library->Copy();
  Tintory::Collection::CollectionsFromJSON(given);
  Tintory::VexoColor::ColorsFromJSON(given);
  // One library's answer is refused with a JSONException when a member has the wrong kind, as its
  // callers expect; anything else escaping is a fault.
  try {
    if (given) Tintory::Library library(given);
  } catch (const JSONException&) {
  }
}
