#include "colour/WeightingTables.h"

#include <QString>

namespace T7NCM {

namespace {

// A name of up to four characters folded to upper case and packed into one integer, 0 when it
// cannot be a table's. The known names are ASCII letters and digits, and no other character
// folds to one of them, so folding ASCII letters is a complete case-insensitive match.
quint32 nameKey(QStringView name) {
  if (name.isEmpty() || name.size() > 4) return 0;
  quint32 key = 0;
  for (QChar character : name) {
    char16_t c = character.unicode();
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    if (c == 0 || c > 0x7F) return 0;
    key = key << 8 | c;
  }
  return key;
}

// Every table's key has both halves non-zero, so a name that cannot be a table's matches none.
quint64 pairKey(QStringView illuminant, QStringView observer) {
  return quint64(nameKey(illuminant)) << 32 | nameKey(observer);
}

}  // namespace

// Called for every spectrum converted, so names are matched as integers, not as texts.
const WeightingTable* FindWeightingTable(QStringView illuminant, QStringView observer) {
  static const std::array<quint64, kWeightingTableCount> keys = [] {
    std::array<quint64, kWeightingTableCount> result;
    for (std::size_t i = 0; i < kWeightingTableCount; ++i)
      result[i] = pairKey(QString::fromLatin1(kWeightingTables[i].illuminant),
                          QString::fromLatin1(kWeightingTables[i].observer));
    return result;
  }();
  const quint64 key = pairKey(illuminant, observer);
  for (std::size_t i = 0; i < kWeightingTableCount; ++i)
    if (keys[i] == key) return &kWeightingTables[i].weights;
  return nullptr;
}

}  // namespace T7NCM
