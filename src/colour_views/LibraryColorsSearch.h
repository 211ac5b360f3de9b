#pragma once

#include <QList>
#include <QString>
#include <string>
#include <vector>

#include "colour/CMColor.h"
#include "colour_views/LibraryColors.h"

namespace ColourSearch {

// The text lowered, for ASCII text only, each letter one byte.
std::string loweredAscii(const QString& text);

// A search text as typed, trimmed; lowered too when it is ASCII.
struct SearchKey {
  explicit SearchKey(const QString& typed)
      : text(typed.trimmed()), ascii(QtPrivate::isAscii(QStringView(text))), lowered(ascii ? loweredAscii(text) : std::string()) {}
  QString text;
  bool ascii;
  std::string lowered;
};

}  // namespace ColourSearch

// The names and comments a list searched. Names, comments and search texts are ASCII almost
// always, and between ASCII texts a match that ignores case is a plain match of the texts with
// A-Z lowered, the only ASCII letters that case folding changes. So each colour's name and
// comment are lowered once, when first searched, and a keystroke compares them as they are;
// any other text is matched as Qt folds it, at every keystroke. The lowered texts of all the
// places stand one after another in one run, each ended by a NUL (a key holding one is matched
// as Qt folds it), so that a keystroke searches them all at once and looks at a place only where
// the key stands: matching each name and comment in turn took most of a keystroke.
class LibraryColors::SearchTexts {
public:
  using SearchKey = ColourSearch::SearchKey;
  // Whether each of a list's places is marked, a byte a place.
  using Marks = std::vector<unsigned char>;

  // For each place of the list, whether the key (not blank) stands in the name or comment of
  // its colour, ignoring case; never for a place without a colour.
  const Marks& find(const SearchKey& key, const QList<Colour>& colours);

private:
  // A name or comment as last searched. The copy held keeps its buffer alive, so a text that was
  // changed or replaced since cannot share it: that text is lowered again.
  struct Text {
    QString text;
    bool ascii = false;
    bool sameAs(const QString& now) const { return text.constData() == now.constData() && text.size() == now.size(); }
  };
  struct Searched {
    Text name, comment;
  };

  // Whether the key stands in the name or the comment, as Qt folds them.
  static bool foldedFinds(const SearchKey& key, const CMColor& colour, bool inName, bool inComment) {
    return (inName && colour.name.contains(key.text, Qt::CaseInsensitive)) ||
           (inComment && colour.Comment.contains(key.text, Qt::CaseInsensitive));
  }

  // Whether the texts kept are those of the colours now. Each colour lies elsewhere on the heap,
  // so a few colours ahead are asked of the processor before they are looked at: waiting for
  // each in turn took most of a keystroke.
  bool keptFor(const QList<Colour>& colours) const;

  // Keeps the texts of the colours and lowers them all again: a changed text is rare, and
  // lowering them all costs about what the first search of a list always did.
  void lower(const QList<Colour>& colours);

  std::vector<Searched> mSearched;  // by place
  std::string mLowered;             // the lowered texts of all places, one after another
  std::vector<size_t> mStarts;      // where each place's texts start in mLowered; last, its size
  std::vector<size_t> mUnlowered;   // the places with a text that is not ASCII
  Marks mFound;
};
