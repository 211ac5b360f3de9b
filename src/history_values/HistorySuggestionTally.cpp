#include "history_values/HistorySuggestionTally.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace T7NApp::SuggestionCounting {

void TextRanks::include(QStringList texts) {
  if (mLocale != QLocale()) *this = TextRanks();
  texts.removeIf([this](const QString& text) { return mRanks.contains(text); });
  if (texts.isEmpty()) return;
  std::sort(texts.begin(), texts.end(), mOrder);
  QStringList ordered;
  ordered.reserve(mOrdered.size() + texts.size());
  std::merge(mOrdered.cbegin(), mOrdered.cend(), texts.cbegin(), texts.cend(), std::back_inserter(ordered), mOrder);
  mOrdered = std::move(ordered);
  for (qsizetype rank = 0; rank < mOrdered.size(); ++rank) mRanks.insert(mOrdered[rank], rank);
}

void Tally::add(const RawCounts& counts) {
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() <= 0) continue;
    const QString text = it.key().trimmed();
    if (!text.isEmpty()) mSpellings[text] += it.value();
  }
}

QList<SuggestionPair> Tally::largestFirst(TextRanks& ranks) const {
  struct Entry {
    qint64 total = 0;
    QString shown;
    qint64 shownCount = 0;
  };
  QHash<QString, Entry> entries;  // by the text in lower case
  entries.reserve(mSpellings.size());
  for (auto it = mSpellings.cbegin(); it != mSpellings.cend(); ++it) {
    Entry& entry = entries[it.key().toLower()];
    entry.total += it.value();
    if (it.value() > entry.shownCount || (it.value() == entry.shownCount && it.key() < entry.shown)) {
      entry.shown = it.key();
      entry.shownCount = it.value();
    }
  }
  QStringList texts;
  texts.reserve(entries.size());
  for (const Entry& entry : std::as_const(entries)) texts << entry.shown;
  ranks.include(texts);
  // The texts shown are distinct, so that their ranks order them as TextOrder does.
  std::vector<std::pair<qsizetype, SuggestionPair>> ranked;
  ranked.reserve(size_t(entries.size()));
  for (const Entry& entry : std::as_const(entries))
    ranked.emplace_back(ranks.of(entry.shown), SuggestionPair(entry.shown, entry.total));
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.second.second != b.second.second ? a.second.second > b.second.second : a.first < b.first;
  });
  QList<SuggestionPair> list;
  list.reserve(qsizetype(ranked.size()));
  for (auto& [rank, suggestion] : ranked) list << std::move(suggestion);
  return list;
}

}  // namespace T7NApp::SuggestionCounting
