/*
 * Marks the places of a colour list whose name or comment holds a key, by one scan over a single
 * run of lowered texts. find has keptFor compare the run with the colours and lower rebuild it
 * when they differ, so mStarts and mUnlowered fit the run scanned. The marks returned belong to
 * the object, and the next find overwrites them.
 */
#include "colour_views/LibraryColorsSearch.h"

#include <string_view>

namespace ColourSearch {

std::string loweredAscii(const QString& text) {
  std::string lowered(size_t(text.size()), '\0');
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t letter = text[i].unicode();
    lowered[size_t(i)] = char(letter >= u'A' && letter <= u'Z' ? letter + (u'a' - u'A') : letter);
  }
  return lowered;
}

}  // namespace ColourSearch

using ColourSearch::loweredAscii;

const LibraryColors::SearchTexts::Marks& LibraryColors::SearchTexts::find(const SearchKey& key,
                                                                       const QList<Colour>& colours) {
  mFound.assign(size_t(colours.size()), false);
  if (!key.ascii || key.lowered.find('\0') != std::string::npos) {
    for (qsizetype i = 0; i < colours.size(); ++i)
      if (colours[i]) mFound[size_t(i)] = foldedFinds(key, *colours[i], true, true);
    return mFound;
  }
  if (!keptFor(colours)) lower(colours);
  const std::string_view all(mLowered);
  size_t place = 0;
  // With texts "Red" and "Blue" and no comments the run is "red\0\0blue\0\0" and mStarts is 0, 5,
  // 11. Key "lu" stands at 6, so place moves to 1, and the scan goes on from 11: one hit settles a
  // place. A blank key must not come here.
  for (size_t at = all.find(key.lowered); at != std::string_view::npos; at = all.find(key.lowered, mStarts[place + 1])) {
    while (mStarts[place + 1] <= at) ++place;
    mFound[place] = true;
  }
  for (const size_t unlowered : mUnlowered)
    if (!mFound[unlowered]) {
      const Searched& searched = mSearched[unlowered];
      mFound[unlowered] = foldedFinds(key, *colours[qsizetype(unlowered)], !searched.name.ascii, !searched.comment.ascii);
    }
  return mFound;
}

bool LibraryColors::SearchTexts::keptFor(const QList<Colour>& colours) const {
  if (mSearched.size() != size_t(colours.size())) return false;
  constexpr qsizetype kFetchAhead = 8;
  for (qsizetype i = 0; i < colours.size(); ++i) {
    if (i + kFetchAhead < colours.size() && colours[i + kFetchAhead]) {
      __builtin_prefetch(&colours[i + kFetchAhead]->name);
      __builtin_prefetch(&colours[i + kFetchAhead]->Comment);
    }
    const Searched& searched = mSearched[size_t(i)];
    const Colour& colour = colours[i];
    if (colour ? !searched.name.sameAs(colour->name) || !searched.comment.sameAs(colour->Comment)
               : !searched.name.text.isNull() || !searched.comment.text.isNull())
      return false;
  }
  return true;
}

void LibraryColors::SearchTexts::lower(const QList<Colour>& colours) {
  mSearched.assign(size_t(colours.size()), Searched{});
  mLowered.clear();
  mStarts.assign(1, 0);
  mUnlowered.clear();
  const auto keep = [this](Text& kept, const QString& text) {
    kept = {text, QtPrivate::isAscii(QStringView(text))};
    if (kept.ascii) mLowered += loweredAscii(text);
    // The NUL is added even for a text left out of the run, so no key can match across two texts.
    mLowered += '\0';
  };
  for (qsizetype i = 0; i < colours.size(); ++i) {
    Searched& searched = mSearched[size_t(i)];
    if (const Colour& colour = colours[i]) {
      keep(searched.name, colour->name);
      keep(searched.comment, colour->Comment);
      if (!searched.name.ascii || !searched.comment.ascii) mUnlowered.push_back(size_t(i));
    }
    // A place without a colour adds no bytes: its start equals the next one, and the scan in find
    // steps past it.
    mStarts.push_back(mLowered.size());
  }
}
