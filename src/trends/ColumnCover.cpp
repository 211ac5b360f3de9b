#include "trends/ColumnCover.h"

#include <algorithm>
#include <vector>

namespace {

// Rows from `top` to `bottom`, both included.
struct Run {
  int top;
  int bottom;
};

// Per pixel column, the rows already taken by later layers, as sorted runs that neither overlap
// nor touch.
class TakenRows {
public:
  TakenRows(int left, int right) : mLeft(left), mColumns(std::size_t(right - left + 1)) {}

  // Appends to `out` the rows of column `x` from `top` to `bottom` not yet taken, and takes them.
  void take(int x, int top, int bottom, QList<QRect>& out) {
    std::vector<Run>& taken = mColumns[std::size_t(x - mLeft)];
    mNext.clear();
    Run joined{top, bottom};
    bool placed = false;
    int from = top;  // the first row not known to be taken
    for (const Run& run : taken) {
      if (run.bottom < top - 1) {
        mNext.push_back(run);
        continue;
      }
      if (run.top > bottom + 1) {
        if (!placed) mNext.push_back(joined);
        placed = true;
        mNext.push_back(run);
        continue;
      }
      if (run.top > from) show(x, from, std::min(run.top - 1, bottom), out);
      from = std::max(from, run.bottom + 1);
      joined = {std::min(joined.top, run.top), std::max(joined.bottom, run.bottom)};
    }
    if (from <= bottom) show(x, from, bottom, out);
    if (!placed) mNext.push_back(joined);
    taken.swap(mNext);
  }

private:
  // A part just right of the layer's last part, with the same rows, widens it.
  static void show(int x, int top, int bottom, QList<QRect>& out) {
    if (!out.isEmpty()) {
      QRect& last = out.last();
      if (last.right() == x - 1 && last.top() == top && last.bottom() == bottom) {
        last.setRight(x);
        return;
      }
    }
    out.append(QRect(QPoint(x, top), QPoint(x, bottom)));
  }

  int mLeft;
  std::vector<std::vector<Run>> mColumns;
  std::vector<Run> mNext;
};

}  // namespace

QList<QList<QRect>> visibleParts(const QList<QList<QRect>>& layers) {
  QList<QList<QRect>> parts(layers.size());
  QRect bounds;
  for (const auto& layer : layers)
    for (const QRect& rect : layer) bounds |= rect;
  if (bounds.isEmpty()) return parts;
  TakenRows taken(bounds.left(), bounds.right());
  for (qsizetype s = layers.size() - 1; s >= 0; --s)
    for (const QRect& rect : layers[s]) {
      if (rect.isEmpty()) continue;
      for (int x = rect.left(); x <= rect.right(); ++x) taken.take(x, rect.top(), rect.bottom(), parts[s]);
    }
  return parts;
}
