#include "colour/WeightingTables.h"

namespace T7NCM {

// The known names are upper-case ASCII letters and digits, and no other character folds to one
// of them, so folding ASCII letters is a complete case-insensitive match, without allocating.
static bool sameName(QStringView name, const char* known) {
  qsizetype i = 0;
  for (; known[i] != '\0'; ++i) {
    if (i == name.size()) return false;
    char16_t c = name[i].unicode();
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    if (c != char16_t(known[i])) return false;
  }
  return i == name.size();
}

const WeightingTable* FindWeightingTable(QStringView illuminant, QStringView observer) {
  for (const NamedWeightingTable& entry : kWeightingTables)
    if (sameName(observer, entry.observer) && sameName(illuminant, entry.illuminant)) return &entry.weights;
  return nullptr;
}

}  // namespace T7NCM
