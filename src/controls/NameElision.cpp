#include "controls/NameElision.h"

#include "controls/ShapedText.h"

namespace NameElision {

namespace {

// The start is what such names share: its first letter is kept, the room goes to the end.
constexpr qsizetype kKeptStart = 1;

template <class Advance>
QString tellApartBy(const QString& name, const Advance& advance, const QFontMetricsF& metrics, double width) {
  if (advance(name) <= width) return name;
  const QString start = name.left(kKeptStart) + QChar(0x2026);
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
