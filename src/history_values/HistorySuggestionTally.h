#pragma once

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "history_values/HistorySuggestions.h"

// The counting behind the history browser's filter suggestions: how texts are ordered and how
// their occurrences add up to one list.
namespace T7NApp::SuggestionCounting {

// Texts in the user's alphabetical order, letter case ignored; texts equal to it by code.
class TextOrder {
public:
  TextOrder() { mCollator.setCaseSensitivity(Qt::CaseInsensitive); }
  bool operator()(const QString& a, const QString& b) const {
    const int order = mCollator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
  }

private:
  QCollator mCollator;
};

// Texts as their source gives them with how often they occur, before texts that differ only in
// letter case or blanks are put together: summing these is cheap, a tally of every occurrence
// is not.
using RawCounts = QHash<QString, qint64>;

// Texts numbered in the user's alphabetical order (TextOrder), kept from list to list: a large
// history's lists hold thousands of texts of one count, which the collator compared anew for
// every list although the texts are mostly the same ones. A text met for the first time is placed
// among those numbered before.
class TextRanks {
public:
  // Numbers the texts not numbered yet.
  void include(QStringList texts);
  // Of a text numbered by include.
  qsizetype of(const QString& text) const { return mRanks.value(text); }

private:
  QLocale mLocale;
  TextOrder mOrder;
  QStringList mOrdered;
  QHash<QString, qsizetype> mRanks;
};

// Counts by suggestion text. Texts that differ only in letter case share one count and are shown
// in the spelling counted most (of equal ones, the first in code order), since the search finds
// them alike anyway.
class Tally {
public:
  // A source's texts; blank ones and counts below one pass over.
  void add(const RawCounts& counts);
  // Largest count first; equal counts in the user's alphabetical order.
  QList<SuggestionPair> largestFirst(TextRanks& ranks) const;

private:
  RawCounts mSpellings;  // by the text trimmed
};

}  // namespace T7NApp::SuggestionCounting
