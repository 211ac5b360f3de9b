// The history connection the engine reads and the text rule of its rows.

#include "job_history/HistoryStore.h"

#include "platform/ProcessState.h"

namespace T7NApp {

namespace {

std::shared_ptr<Sqlite::Connection>& heldHistory() {
  static std::shared_ptr<Sqlite::Connection> database;
  return database;
}

void forgetHistory() { heldHistory().reset(); }
const ProcessState::OnReset kResetWithTheProcess(&forgetHistory);

}  // namespace

std::shared_ptr<Sqlite::Connection> history() { return heldHistory(); }
void holdHistory(std::shared_ptr<Sqlite::Connection> database) { heldHistory() = std::move(database); }

QString NormalizedText(const QString& text) { return text.trimmed().toLower(); }

}  // namespace T7NApp
