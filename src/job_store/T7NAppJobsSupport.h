#pragma once

#include <QString>
#include <QStringList>

#include "database/Sqlite.h"

// What the writes of measured jobs share: saving them, binding them to the portal workspace and
// noting their uploads.
namespace T7NApp {

inline bool sameIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Binds the texts to the statement's first placeholders, in order.
inline void bindTexts(Sqlite::Statement& statement, const QStringList& values) {
  for (qsizetype i = 0; i < values.size(); ++i) statement.bindText(int(i + 1), values.at(i));
}

// The statement with the texts bound to its first placeholders, in order.
inline Sqlite::Statement prepareWithTexts(Sqlite::Connection& database, const QString& sql, const QStringList& values) {
  Sqlite::Statement statement = database.prepare(sql);
  bindTexts(statement, values);
  return statement;
}

inline void runWithTexts(Sqlite::Connection& database, const QString& sql, const QStringList& values) {
  prepareWithTexts(database, sql, values).step();
}

}  // namespace T7NApp
