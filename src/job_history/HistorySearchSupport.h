#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "database/Sqlite.h"

namespace QVDPortal {
class PortalState;
}

// What the history search, its criterion queries, its records and the suggestions share.
namespace T7NApp::HistorySearchSupport {

// Makes the indexes that searching a large history needs (lookups by job, ordered listing, colour
// names, normalised metadata keys) where missing: once, by the schema, as building them reads
// every job's row. A file that cannot take one is still searched, only more slowly. afterEach is
// called once an index is there, kIndexCount times.
inline constexpr int kIndexCount = 8;
void createIndexes(Sqlite::Connection& database, const std::function<void()>& afterEach = {});
// The jobs' own columns (id, stamp, title, comment, workspace_id, created_by_user_id,
// created_by_email) as a source for a select that reads them all: their own table
// (HistoryJobColumns.h), or the earlier index of them in a file an earlier version made
// searchable, either of which spares reading the jobs' records; else the history itself.
QString jobColumns(Sqlite::Connection& database);
// Whether the file holds the jobs' own columns apart from their rows, in either form.
bool hasJobColumns(Sqlite::Connection& database);
// The same as a table to look jobs up in by "id", in a query of its own or a join.
QString jobColumnsByID(Sqlite::Connection& database);
// The open history database of the portal state's job store, or nullptr; its schema has the
// search's indexes.
std::shared_ptr<Sqlite::Connection> searchableHistory(QVDPortal::PortalState& portal);

// A LIKE pattern as SQLite reads one ("%" any run of characters, "_" any one character, no
// escape), matched with the letter case of all of Unicode ignored rather than only A to Z.
class LikePattern {
public:
  explicit LikePattern(const QString& pattern);
  bool matches(const QString& text) const;

private:
  QList<char32_t> mPattern;  // lower case, one element per character
};

// Whether the signed-in user may see jobs of a creator, asked of the portal once per creator for
// the life of one operation, which may test thousands of jobs.
class CreatorVisibility {
public:
  explicit CreatorVisibility(QVDPortal::PortalState& portal) : mPortal(portal) {}
  bool operator()(const QString& creatorUserID);

private:
  QVDPortal::PortalState& mPortal;
  QHash<QString, bool> mAnswers;
};

// The criterion normalised, with "%" before and after it: matches every text that contains it.
QString containsPattern(const QString& criterion);

// Every distinct colour name of the history, as stored (HistoryCriteria.cpp).
QStringList storedColorNames(QVDPortal::PortalState& portal);
// Those of the names that a colour criterion matches: equal with wholeName, else containing it,
// letter case and the blanks around a name ignored ("%" and "_" keep their meaning).
QStringList colorNamesMatching(const QStringList& names, const QString& colorName, bool wholeName);

}  // namespace T7NApp::HistorySearchSupport
