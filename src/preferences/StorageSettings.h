#pragma once

#include <QString>

// Settings of the stores. The keys of the colour-bar and history databases are settings
// rather than constants so that a deployment can change them; a database written with a key
// opens again only while that setting is unchanged.
namespace StorageSettings {

// Key of "colorbars.db".
QString colorBarDatabaseKey();
void setColorBarDatabaseKey(const QString& key);

// Key of "history.db".
QString historyDatabaseKey();
void setHistoryDatabaseKey(const QString& key);

// Back to the defaults (tests).
void reset();

}  // namespace StorageSettings
