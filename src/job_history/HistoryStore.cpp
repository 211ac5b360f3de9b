// The history connection the engine reads and the text rule of its rows.

#include "job_history/HistoryStore.h"

#include "portal_state/QVDPortal.h"

namespace T7NApp {

std::shared_ptr<Sqlite::Connection> history(QVDPortal::PortalState& portal) { return portal.LocalHistoryDatabase(); }

QString NormalizedText(const QString& text) { return text.trimmed().toLower(); }

}  // namespace T7NApp
