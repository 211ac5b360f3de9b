#include "preferences/StorageSettings.h"

#include "platform/ProcessState.h"

namespace {

const QString kDefaultColorBarKey = QStringLiteral("gadmoltsWEX7K5186#^");
const QString kDefaultHistoryKey = QStringLiteral("gadmoltsWex9F617_QBlorn#^");

QString& colorBarKey() {
  static QString key = kDefaultColorBarKey;
  return key;
}

QString& historyKey() {
  static QString key = kDefaultHistoryKey;
  return key;
}

}  // namespace

namespace StorageSettings {

QString colorBarDatabaseKey() { return colorBarKey(); }
void setColorBarDatabaseKey(const QString& key) { colorBarKey() = key; }

QString historyDatabaseKey() { return historyKey(); }
void setHistoryDatabaseKey(const QString& key) { historyKey() = key; }

void reset() {
  colorBarKey() = kDefaultColorBarKey;
  historyKey() = kDefaultHistoryKey;
}
const ProcessState::OnReset kResetWithTheProcess(&reset);

}  // namespace StorageSettings
