#include "controls/NameElision.h"

namespace NameElision {

namespace {
// The start is what such names share: its first letter is kept, the room goes to the end.
constexpr qsizetype kKeptStart = 1;
}  // namespace

QString tellApart(const QString& name, const QFontMetricsF& metrics, double width) {
  if (metrics.horizontalAdvance(name) <= width) return name;
  const QString start = name.left(kKeptStart) + QChar(0x2026);
  qsizetype end = 0;
  while (end < name.size() - start.size() + 1 && metrics.horizontalAdvance(start + name.right(end + 1)) <= width)
    ++end;
  if (end == 0) return metrics.elidedText(name, Qt::ElideRight, width);
  return start + name.right(end);
}

}  // namespace NameElision
