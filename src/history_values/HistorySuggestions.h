#pragma once

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

#include "portal_cache/HistoryValues.h"

namespace QVDPortal {
class HistoryValuesSession;
class PortalState;
}

// Suggestions for the history browser's filters, counted over the jobs of the history workspace
// whose creator the user may see: the local history and the portal's history values together,
// a job present in both counted once (through its portal record). Texts that differ only in
// letter case (all of Unicode) or surrounding white space share one count, shown in the
// spelling counted most. Every operation answers a list or object, empty when there is no
// history workspace or something fails; none shows a message. Each reads the history workspace,
// the rights and the portal's values of the session's portal state, and keeps its counts with
// the session (HistoryValuesSession) it is given: a new session starts without them.
namespace T7NApp {

// A suggestion text and how often it occurs.
using SuggestionPair = QPair<QString, qint64>;

// Kind "color" (colour names), "key" (metadata keys) or "value" (the values of the metadata
// key), narrowed to one creator unless the creator filter is empty. Largest count first; equal
// counts in the user's alphabetical order. Another kind gives an empty list.
QList<SuggestionPair> HistorySuggestionUsage(QVDPortal::HistoryValuesSession& session, const QString& kind,
                                             const QString& metadataKey, const QString& creator);

// Whether the lists can be answered without reading the local jobs one by one, which takes seconds
// in a history of a hundred thousand: the portal's values hold none of them, or their counts are
// kept for the history, the values and the user's rights as they stand. The lists asked for when
// not count on the calling thread; the user-interface thread counts ahead instead.
bool SuggestionCountsAtHand(QVDPortal::HistoryValuesSession& session);
// Whether counts not at hand wait only for the portal's values set since the counts were made,
// whose jobs they leave out: the history, the scope and the user's rights stand as counted.
bool SuggestionCountsWaitOnlyForNewValues(QVDPortal::HistoryValuesSession& session);
// Makes those counts on a worker thread, the history given free between shares of the count, and
// keeps them unless the history changed meanwhile: ask SuggestionCountsAtHand again when it ends.
// Finished already when they are at hand or the history cannot be read; a count on its way for
// the same history is shared.
QFuture<void> CountSuggestionsAhead(QVDPortal::HistoryValuesSession& session);
// Reads ahead, on a worker thread, what the local counts of new portal values need of the history
// (unless counts of the latest values stand for it), while the values are collected.
void ListSuggestionCapturesAhead(QVDPortal::HistoryValuesSession& session);

// Keeps the counts made before this program saved a new job (not one under an identifier already
// stored), given the history's change marks read inside the save's transaction before and after
// its writes: the job's own rows are added instead of every job being counted again. Call after
// the commit, with the history let go of.
void CarrySuggestionCountsOverSave(QVDPortal::HistoryValuesSession& session, const QString& jobID,
                                   const std::pair<qint64, qint64>& before, const std::pair<qint64, qint64>& after);

// Keeps those counts across writes of the job keys' upload marks alone (between the marks read
// inside their transaction before and after), which no count reads.
void CarrySuggestionCountsOverUploadMarks(QVDPortal::HistoryValuesSession& session, const std::pair<qint64, qint64>& before,
                                          const std::pair<qint64, qint64>& after);
// The same for a count on its way on a worker thread: call with the history's lock still held
// from those writes.
void CarrySuggestionCountAheadOverUploadMarks(QVDPortal::HistoryValuesSession& session, const std::pair<qint64, qint64>& before,
                                              const std::pair<qint64, qint64>& after);

// Colour names with their counts, largest count first.
QList<SuggestionPair> getColorUsage(QVDPortal::HistoryValuesSession& session, const QString& creator);
// Metadata keys in the user's alphabetical order, letter case ignored.
QStringList GetMetaDataFieldNames(QVDPortal::HistoryValuesSession& session, const QString& creator);
// The values of the metadata key, most frequent first.
QStringList getMetaDataValuesForKey(QVDPortal::HistoryValuesSession& session, const QString& metadataKey, const QString& creator);

// The portal's history values counted as the lists above need them. Counting a hundred thousand
// records takes the better part of a second, so their collection counts them on its own thread
// and hands the counts over when it sets the values (PortalState::setHistorySuggestionData).
struct PortalHistoryValueCounts;
std::shared_ptr<const PortalHistoryValueCounts> CountPortalHistoryValues(QVDPortal::HistoryValuesSession& session,
                                                                         const QVDPortal::HistoryValues& values);
// Takes the counts of the values set last, for the lists to use in place of walking the values
// again; passed over when the values or the user's rights change before the lists are asked for.
void TakePortalHistoryValueCounts(QVDPortal::HistoryValuesSession& session,
                                  const std::shared_ptr<const PortalHistoryValueCounts>& counts);
// Makes ahead, on a worker thread, the local counts for the captures of values counted before
// their collection took them (an earlier run's, read as the history browser opens), unless
// counts that stand for the history are kept already: the collection's values, of those
// captures or nearly, then have their counts carried from these. Finished already when nothing
// is counted.
QFuture<void> PrepareSuggestionCountsFor(QVDPortal::HistoryValuesSession& session,
                                         const std::shared_ptr<const PortalHistoryValueCounts>& counts);

// Capture identifier -> local job identifier for the local jobs of those capture identifiers in
// the history workspace whose creator the user may see (whatever the creator filter), so that the
// portal's suggestion worker can find its cached records of jobs uploaded from here. Of two jobs
// with one capture identifier, the later row of the history.
QHash<QString, QString> HistorySuggestionLocalSources(QVDPortal::PortalState& portal, const QSet<QString>& captureIDs);

class HistoryJobRows;

// What the portal's history values take of a local job, as its record holds them: the colour
// names of its patches (trimmed, blank ones left out, repeats kept) and its metadata fields (key
// and value trimmed, as the job reads them back), so that a job held here needs neither its
// portal record nor a cached copy of it.
struct LocalJobValues {
  QStringList colors;
  QList<QPair<QString, QString>> fields;
};
// The values of the local jobs of those identifiers, by identifier; a job not found, or whose
// record does not read, is left out. A job without metadata is told by its colour rows; the
// record of one with metadata is read, since the metadata rows keep keys and values lower-cased.
// Empty when the history cannot be read. With `ahead`, the rows of every job read before, for a
// reading of most of the history's jobs.
QHash<QString, LocalJobValues> HistoryLocalJobValues(QVDPortal::PortalState& portal, const QStringList& jobIDs,
                                                     const HistoryJobRows* ahead = nullptr);
// The rows of every job of the history, read ahead for a reading of the values of that many of
// its jobs where they are most of them; none where they are not, or the history cannot be read.
// Both read a share at a time, giving way to the portal state's history search.
std::shared_ptr<const HistoryJobRows> HistoryJobRowsAheadFor(QVDPortal::PortalState& portal, qint64 jobs);

}  // namespace T7NApp
