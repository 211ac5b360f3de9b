#include "controls/NameElision.h"

#include "platform/ShapedText.h"

#include <algorithm>

namespace NameElision {

namespace {

// Where nothing else fits, the first letter is kept and the room goes to the end.
constexpr qsizetype kKeptStart = 1;

// What tells a name from its neighbours: from its first word with a digit on ("Orange 1495 C",
// "Warm Red 2"), else its last word.
qsizetype distinguishingStart(const QString& name) {
  const QStringList words = name.split(QLatin1Char(' '));
  qsizetype start = 0;
  for (const QString& word : words) {
    if (start > 0 && std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); })) return start;
    start += word.size() + 1;
  }
  const qsizetype lastSpace = name.lastIndexOf(QLatin1Char(' '));
  return lastSpace > 0 && lastSpace + 1 < name.size() ? lastSpace + 1 : name.size();
}

template <class Advance>
QString tellApartBy(const QString& name, const Advance& advance, const QFontMetricsF& metrics, double width) {
  if (advance(name) <= width) return name;
  const QString ellipsis(QChar(0x2026));
  // The shared start is cut at its end, and the part that tells the names apart stays whole.
  const qsizetype split = distinguishingStart(name);
  if (split > 1 && split < name.size()) {
    const QString tail = QLatin1Char(' ') + name.mid(split);
    QString head = name.left(split).trimmed();
    while (head.size() > 1 && advance(head + ellipsis + tail) > width) head.chop(1);
    if (advance(head + ellipsis + tail) <= width) return head.trimmed() + ellipsis + tail;
  }
  // Too narrow even for that: the first letter and as much of the end as fits.
  const QString start = name.left(kKeptStart) + ellipsis;
  qsizetype end = 0;
  while (end < name.size() - start.size() + 1 && advance(start + name.right(end + 1)) <= width) ++end;
  if (end == 0) return metrics.elidedText(name, Qt::ElideRight, width);
  return start + name.right(end);
}

}  // namespace

QString tellApart(const QString& name, const QFontMetricsF& metrics, double width) {
  return tellApartBy(name, [&](const QString& text) { return metrics.horizontalAdvance(text); }, metrics, width);
}

QString tellApart(const QString& name, const QFont& font, double width) {
  return tellApartBy(name, [&](const QString& text) { return ShapedText::advance(font, text); }, QFontMetricsF(font),
                     width);
}

}  // namespace NameElision
