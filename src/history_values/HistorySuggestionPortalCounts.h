#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include "history_values/CaptureSet.h"
#include "history_values/HistorySuggestionTally.h"
#include "portal_cache/HistoryValues.h"

class WorkPool;

namespace QVDPortal {
class PortalState;
}

// The portal's history values counted for the filter suggestions, creator by creator.
namespace T7NApp::SuggestionCounting {

// One creator's occurrences in one source.
struct CreatorCounts {
  RawCounts colors;
  RawCounts keys;
  QHash<QString, RawCounts> values;  // by the key normalised as the source compares it
};
using CountsByCreator = QHash<QString, CreatorCounts>;  // by normalised creator

// The user's right to see each creator's jobs, asked of the portal state once per creator and
// kept, so that counts made under these answers can tell when one of them no longer holds. One
// made without a state sees no one; it holds while it has been asked nothing.
class Visibility {
public:
  Visibility() = default;
  explicit Visibility(QVDPortal::PortalState& portal) : mPortal(&portal) {}
  bool operator()(const QString& creator);
  bool stillHolds() const;

private:
  QVDPortal::PortalState* mPortal = nullptr;
  QHash<QString, bool> mAnswers;
};

// The portal's history values walked once: their visible records' occurrences and capture ids.
// Malformed values spoil what they reach: all of it, or a creator's colours or fields.
struct PortalCounts {
  qint64 number = -1;  // PortalState::HistorySuggestionDataNumber; -1: none held
  QString accessKey;
  Visibility visible;
  CountsByCreator creators;
  CaptureSet captures;  // before the creator filter, so that their local copies are never counted
  qint64 capturesNumber = 0;  // changes with the captures only; 0 for none
  // The latest captures' number when the collection's thread compared these with them, and
  // whether they were the same: -1 when not compared.
  qint64 comparedWith = -1;
  bool sameAsCompared = false;
  bool unreadable = false;
  QSet<QString> unreadableColors;
  QSet<QString> unreadableFields;
};

// Counts the values into `portal`, whose visibility and access key are set; the values of many
// jobs in shares on the pool, when one is given.
void countPortal(const QVDPortal::HistoryValues& values, PortalCounts& portal, WorkPool* pool);

}  // namespace T7NApp::SuggestionCounting
