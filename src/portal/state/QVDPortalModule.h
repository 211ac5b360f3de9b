#pragma once

#include <QJsonObject>
#include <optional>

#include "portal/state/QVDPortal.h"

// What the module's own source files share beyond the public operations.
namespace QVDPortal::Module {

// The held search page with its offset and page size, copied as one unit.
struct SearchPage {
  std::optional<QJsonObject> page;
  qint64 offset = 0;
  qint64 limit = 50;
};
SearchPage heldSearchPage();

std::optional<QJsonObject> heldSuggestionData();
LocalHistory localHistory();

// Equal as the portal compares texts: trimmed, letter case ignored.
inline bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }
// A user id as compared: trimmed and lower-cased.
inline QString userKey(const QJsonValue& value) { return value.toString().trimmed().toLower(); }

}  // namespace QVDPortal::Module
